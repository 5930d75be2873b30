// Writing a document: checked whole first, then written in its format,
// gzipped where asked, into a sink, a stream, a string or a file.

#include <filesystem>
#include <ostream>

#include "KelVrmlA/VrmlFile.h"
#include "KelVrmlA/VrmlSave.h"
#include "KelVrmlA/VrmlSink.h"
#include "encoders/TextSize.h"
#include "formats/DocumentWriter.h"

namespace KelVrmlA {

namespace {

// The writer of the document's format, once every check has passed: a
// refused document leaves nothing in any sink.
std::unique_ptr<DocumentWriter> CheckedWriter(RootNodes roots, const TVrmlWriteOptions& options) {
  const TVrmlFormat& format = VrmlFormatOf(options.Encoding);
  CheckDocument(roots, format, options);
  std::unique_ptr<DocumentWriter> writer = FormatWritersOf(options.Encoding).makeDocumentWriter(options);
  writer->Check(roots);
  return writer;
}

void WriteChecked(const DocumentWriter& writer, RootNodes roots, TVrmlSink& sink, const TVrmlWriteOptions& options) {
  if (!options.Gzip) return writer.Write(roots, sink);
  TVrmlGzipSink gzip(sink, options.CompressionLevel, options.GzipSecondThread);
  writer.Write(roots, gzip);
  gzip.Finish();
}

// What a file gives the options that they leave open: its name as a page's
// title, its folder as where the images of textures are found.
TVrmlWriteOptions ForFile(const TVrmlWriteOptions& options, const std::string& path) {
  TVrmlWriteOptions forFile = options;
  const std::filesystem::path file(path);
  if (forFile.Title.empty()) forFile.Title = file.stem().string();
  if (forFile.ResourceFolder.empty()) {
    const std::string folder = file.parent_path().string();
    forFile.ResourceFolder = folder.empty() ? "." : folder;
  }
  return forFile;
}

}  // namespace

void TKelVRMLFile::Check(const TVrmlWriteOptions& options) const { CheckedWriter(nodes_, options); }

void TKelVRMLFile::Save(TVrmlSink& sink, const TVrmlWriteOptions& options) const {
  const auto writer = CheckedWriter(nodes_, options);
  WriteChecked(*writer, nodes_, sink, options);
}

void TKelVRMLFile::Save(std::ostream& stream, const TVrmlWriteOptions& options) const {
  const auto writer = CheckedWriter(nodes_, options);
  TVrmlStreamSink sink(stream);
  WriteChecked(*writer, nodes_, sink, options);
  sink.Flush();
}

std::string TKelVRMLFile::GetText(const TVrmlWriteOptions& options) const {
  const auto writer = CheckedWriter(nodes_, options);
  std::string text;
  // Reserved whole: a string that grows copies a large text several times.
  if (!options.Gzip) ReserveText(text, writer->EstimateSize(nodes_));
  TVrmlStringSink sink(text);
  WriteChecked(*writer, nodes_, sink, options);
  return text;
}

void TKelVRMLFile::SaveToFile(const std::string& path, const TVrmlWriteOptions& options) const {
  const TVrmlWriteOptions forFile = ForFile(options, path);
  // Checked before the file is touched: a device or pipe is opened only for
  // a document that will be written whole.
  const auto writer = CheckedWriter(nodes_, forFile);
  SaveFile(path, [&](TVrmlSink& file) { WriteChecked(*writer, nodes_, file, forFile); });
}

}  // namespace KelVrmlA
