// The colored N x N surface from the caller's arrays to a .glb, against its
// peers writing the same mesh:
//   kelvrml_gltf_write ifs|grid|faces N OUT|none kelvrmla|write|tinygltf
// faces is the face set with a color a triangle (colorPerVertex FALSE),
// whose vertices must be split; tinygltf is not given that one.
// kelvrmla: the library's lists borrow the arrays and SaveToFile writes
//   OUT (.glb, or .gltf); none builds the model alone (for the peak memory).
// write: the same .glb bytes, made before the clock starts, through
//   write() 64 KiB at a time.
// tinygltf: tinygltf 2.7 (Debian's libtinygltf-dev) given the same mesh
//   from the same arrays (float32 positions with bounds, colors, 32-bit
//   indices) and writing OUT as a GLB.
// Prints the CPU time of this thread for the save (for tinygltf: filling its
// model and writing); run under /usr/bin/time -v for the peak memory.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if KELVRML_BENCH_TINYGLTF
#include <tiny_gltf.h>
#endif

#include "Surface.h"
#include "ThreadSeconds.h"

using namespace KelVrmlA;

namespace {

void WriteBytes(const std::string& bytes, const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (std::size_t at = 0; at < bytes.size(); at += 65536) {
    const std::size_t size = std::min<std::size_t>(65536, bytes.size() - at);
    if (::write(fd, bytes.data() + at, size) != static_cast<ssize_t>(size)) std::abort();
  }
  ::close(fd);
}

#if KELVRML_BENCH_TINYGLTF

template <class T>
int AddView(tinygltf::Model& model, const std::vector<T>& values, int target) {
  tinygltf::Buffer& buffer = model.buffers[0];
  const std::size_t offset = buffer.data.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
  buffer.data.insert(buffer.data.end(), bytes, bytes + values.size() * sizeof(T));
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = offset;
  view.byteLength = values.size() * sizeof(T);
  view.target = target;
  model.bufferViews.push_back(view);
  return static_cast<int>(model.bufferViews.size()) - 1;
}

int AddAccessor(tinygltf::Model& model, int view, int componentType, std::size_t count, int type) {
  tinygltf::Accessor accessor;
  accessor.bufferView = view;
  accessor.componentType = componentType;
  accessor.count = count;
  accessor.type = type;
  model.accessors.push_back(accessor);
  return static_cast<int>(model.accessors.size()) - 1;
}

// The same mesh as the library writes: positions and colors float32 VEC3,
// 32-bit indices of two triangles a cell, positions with their bounds.
void SaveWithTinygltf(const bench::SurfaceArrays& arrays, bool faceSet, const char* path) {
  const auto n = static_cast<std::size_t>(arrays.n);
  std::vector<float> positions;
  positions.reserve(3 * n * n);
  if (faceSet) {
    for (double v : arrays.points) positions.push_back(static_cast<float>(v));
  } else {
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t i = 0; i < n; ++i)
        positions.insert(positions.end(), {static_cast<float>(static_cast<double>(i) * arrays.spacing), static_cast<float>(arrays.heights[j * n + i]),
                                           static_cast<float>(static_cast<double>(j) * arrays.spacing)});
  }
  std::vector<float> colors(arrays.colors.begin(), arrays.colors.end());
  std::vector<std::uint32_t> indices;
  if (faceSet) {
    indices.reserve(arrays.faces.size() * 3 / 4);
    for (std::int32_t i : arrays.faces)
      if (i >= 0) indices.push_back(static_cast<std::uint32_t>(i));
  } else {
    indices.reserve(6 * (n - 1) * (n - 1));
    for (std::size_t j = 0; j + 1 < n; ++j)
      for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto a = static_cast<std::uint32_t>(j * n + i), b = a + 1, c = a + static_cast<std::uint32_t>(n) + 1,
                   d = a + static_cast<std::uint32_t>(n);
        indices.insert(indices.end(), {a, d, c, a, c, b});
      }
  }
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.buffers.resize(1);
  const int position = AddAccessor(model, AddView(model, positions, TINYGLTF_TARGET_ARRAY_BUFFER),
                                   TINYGLTF_COMPONENT_TYPE_FLOAT, n * n, TINYGLTF_TYPE_VEC3);
  std::vector<double> lo(3, 1e300), hi(3, -1e300);
  for (std::size_t k = 0; k < positions.size(); ++k) {
    lo[k % 3] = std::min<double>(lo[k % 3], positions[k]);
    hi[k % 3] = std::max<double>(hi[k % 3], positions[k]);
  }
  model.accessors[static_cast<std::size_t>(position)].minValues = lo;
  model.accessors[static_cast<std::size_t>(position)].maxValues = hi;
  const int color = AddAccessor(model, AddView(model, colors, TINYGLTF_TARGET_ARRAY_BUFFER),
                                TINYGLTF_COMPONENT_TYPE_FLOAT, n * n, TINYGLTF_TYPE_VEC3);
  const int index = AddAccessor(model, AddView(model, indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                                TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, indices.size(), TINYGLTF_TYPE_SCALAR);
  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] = position;
  primitive.attributes["COLOR_0"] = color;
  primitive.indices = index;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.primitives.push_back(primitive);
  model.meshes.push_back(mesh);
  tinygltf::Node node;
  node.mesh = 0;
  model.nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes.push_back(0);
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  tinygltf::TinyGLTF writer;
  if (!writer.WriteGltfSceneToFile(&model, path, true, true, false, true)) std::abort();
}

#endif

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc == 5 ? argv[1] : "";
  if (kind != "ifs" && kind != "grid" && kind != "faces") {
    std::fprintf(stderr, "usage: %s ifs|grid|faces N OUT|none kelvrmla|write|tinygltf\n", argv[0]);
    return 2;
  }
  const bool faceSet = kind != "grid";
  const std::string writer = argv[4];
  const char* out = argv[3];
  bench::SurfaceArrays arrays = bench::MakeSurfaceArrays(faceSet, std::atoi(argv[2]));
  if (kind == "faces") {
    // A color a triangle, from the color of its first corner's point.
    std::vector<double> faceColors;
    faceColors.reserve(arrays.faces.size() * 3 / 4);
    for (std::size_t i = 0; i < arrays.faces.size(); i += 4)
      faceColors.insert(faceColors.end(), arrays.colors.begin() + 3 * arrays.faces[i],
                        arrays.colors.begin() + 3 * arrays.faces[i] + 3);
    arrays.colors = std::move(faceColors);
  }
  TKelVRMLFile file;
  bench::BuildBorrowedSurface(file, faceSet, arrays);
  if (kind == "faces") static_cast<TVrmlShape*>(file.GetNode(0))->GetGeometry()->ColorPerVertex = false;
  // OUT's name chooses .glb or .gltf; any other name gets a GLB.
  TVrmlWriteOptions options = TVrmlWriteOptions::ForFileName(out);
  if (!VrmlFormatOf(options.Encoding).Binary) options.Encoding = TVrmlEncoding::GltfBinary;

  std::string bytes;
  if (writer == "write") bytes = file.GetText(options);
  const double start = bench::ThreadSeconds();
  if (writer == "kelvrmla") {
    if (std::strcmp(out, "none") != 0) file.SaveToFile(out, options);
  } else if (writer == "write") {
    WriteBytes(bytes, out);
#if KELVRML_BENCH_TINYGLTF
  } else if (writer == "tinygltf" && kind != "faces") {
    SaveWithTinygltf(arrays, faceSet, out);
#endif
  } else {
    std::fprintf(stderr, "%s: no writer %s in this build\n", argv[0], writer.c_str());
    return 2;
  }
  const double saved = bench::ThreadSeconds();
  std::printf("kind=%s N=%s writer=%s save_cpu_s=%.4f\n", argv[1], argv[2], writer.c_str(), saved - start);
  return 0;
}
