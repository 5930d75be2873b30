// Writing a document: checked whole first, then written in its format,
// gzipped where asked, into a sink, a stream, a string or a file.

#include <ostream>

#include "KelVrmlA/VrmlFile.h"
#include "KelVrmlA/VrmlSave.h"
#include "KelVrmlA/VrmlSink.h"
#include "encoders/Encoders.h"
#include "encoders/TextSize.h"

namespace KelVrmlA {

void TKelVRMLFile::Check(const TVrmlWriteOptions& options) const { CheckDocument(nodes_, options); }

namespace {

void WriteChecked(RootNodes roots, TVrmlSink& sink, const TVrmlWriteOptions& options) {
  if (!options.Gzip) return WriteCheckedDocument(roots, sink, options);
  TVrmlGzipSink gzip(sink, options.CompressionLevel);
  WriteCheckedDocument(roots, gzip, options);
  gzip.Finish();
}

}  // namespace

void TKelVRMLFile::Save(TVrmlSink& sink, const TVrmlWriteOptions& options) const {
  Check(options);
  WriteChecked(nodes_, sink, options);
}

void TKelVRMLFile::Save(std::ostream& stream, const TVrmlWriteOptions& options) const {
  Check(options);
  TVrmlStreamSink sink(stream);
  WriteChecked(nodes_, sink, options);
  sink.Flush();
}

std::string TKelVRMLFile::GetText(const TVrmlWriteOptions& options) const {
  Check(options);
  std::string text;
  // Reserved whole: a string that grows copies a large text several times.
  if (!options.Gzip) ReserveText(text, nodes_, options);
  TVrmlStringSink sink(text);
  WriteChecked(nodes_, sink, options);
  return text;
}

void TKelVRMLFile::SaveToFile(const std::string& path, const TVrmlWriteOptions& options) const {
  // Checked before the file is touched: a device or pipe is opened only for
  // a document that will be written whole.
  Check(options);
  SaveFile(path, [&](TVrmlSink& file) { WriteChecked(nodes_, file, options); });
}

}  // namespace KelVrmlA
