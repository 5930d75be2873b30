// page_write [N]: what a web page costs against its X3D XML payload alone.
// Sizes: the viewer's share of a page (with and without Text), the five
// examples' pages and the N x N surface's (ElevationGrid and face set)
// against their X3D XML. Time: writing the face set's page against writing
// its X3D XML alone into a sink that counts bytes, CPU time of this thread,
// the best of 7 runs each, interleaved.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ExampleTable.h"
#include "KelVrmlA/KelVrmlA.h"
#include "Surface.h"
#include "ThreadSeconds.h"

using namespace KelVrmlA;

namespace {

struct CountingSink final : TVrmlSink {
  std::size_t bytes = 0;
  void Write(const char*, std::size_t size) override { bytes += size; }
};

TVrmlWriteOptions Options(TVrmlEncoding encoding) {
  TVrmlWriteOptions options;
  options.Encoding = encoding;
  options.LineBreak.clear();
  return options;
}

std::size_t Size(const TKelVRMLFile& file, TVrmlEncoding encoding) {
  CountingSink sink;
  file.Save(sink, Options(encoding));
  return sink.bytes;
}

void PrintSizes(const char* name, const TKelVRMLFile& file, std::size_t viewer) {
  const std::size_t payload = Size(file, TVrmlEncoding::X3dXml), page = Size(file, TVrmlEncoding::Html);
  std::printf("%-28s page %9zu  x3d %9zu  page - viewer = %.3f x x3d\n", name, page, payload,
              static_cast<double>(page - viewer) / static_cast<double>(payload));
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;

  // The viewer's share: a page of an empty scene, less the scene's bytes.
  TKelVRMLFile empty;
  TKelVRMLFile labelled;
  labelled.AddGroup()->AddText()->GetString()->Add("label");
  const std::size_t viewer = Size(empty, TVrmlEncoding::Html) - Size(empty, TVrmlEncoding::X3dXml);
  const std::size_t viewerWithText = Size(labelled, TVrmlEncoding::Html) - Size(labelled, TVrmlEncoding::X3dXml);
  std::printf("viewer in a page: %zu bytes, with Text and one font %zu\n", viewer, viewerWithText);

  for (int id : {2, 12, 22, 32, 42}) {
    TKelVRMLFile file;
    KelScenes::FindExample(id)->Build(file);
    const std::size_t ownViewer = Size(file, TVrmlEncoding::Html) > viewerWithText ? viewerWithText : viewer;
    PrintSizes(("example " + std::to_string(id) + (id == 22 ? " (Text)" : "")).c_str(), file,
               id == 22 ? ownViewer : viewer);
  }
  TKelVRMLFile grid, faces;
  bench::BuildSurface(grid, false, n);
  bench::BuildSurface(faces, true, n);
  PrintSizes(("surface " + std::to_string(n) + " (grid)").c_str(), grid, viewer);
  PrintSizes(("surface " + std::to_string(n) + " (faces)").c_str(), faces, viewer);

  double payloadBest = 1e9, pageBest = 1e9;
  for (int run = 0; run < 7; ++run) {
    for (TVrmlEncoding encoding : {TVrmlEncoding::X3dXml, TVrmlEncoding::Html}) {
      CountingSink sink;
      const TVrmlWriteOptions options = Options(encoding);
      const double start = bench::ThreadSeconds();
      faces.Save(sink, options);
      const double seconds = bench::ThreadSeconds() - start;
      double& best = encoding == TVrmlEncoding::Html ? pageBest : payloadBest;
      best = std::min(best, seconds);
    }
  }
  std::printf("writing the %d x %d face set: x3d %.3f s, page %.3f s CPU, page / x3d = %.3f\n", n, n, payloadBest,
              pageBest, pageBest / payloadBest);
  return 0;
}
