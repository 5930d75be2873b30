// Choosing an encoder, and writing a checked document with it.

#include "encoders/Encoders.h"
#include "KelVrmlA/VrmlErrors.h"

namespace KelVrmlA {

void CheckEncoding(TVrmlEncoding encoding) {
  switch (encoding) {
    case TVrmlEncoding::Vrml2:
    case TVrmlEncoding::X3dClassic:
    case TVrmlEncoding::X3dXml: return;
  }
  throw EKelVrmlError("Not an encoding: " + std::to_string(static_cast<int>(encoding)));
}

std::unique_ptr<Encoder> Encoder::Make(TextOutput& out, const TVrmlWriteOptions& options) {
  CheckEncoding(options.Encoding);
  if (options.Encoding == TVrmlEncoding::X3dXml) return MakeXmlEncoder(out, options);
  return MakeClassicEncoder(out, options);
}

void WriteCheckedDocument(RootNodes roots, TVrmlSink& sink, const TVrmlWriteOptions& options) {
  TextOutput out = TextOutput::Document(sink, options.Precision, options.SecondThread);
  const std::unique_ptr<Encoder> encoder = Encoder::Make(out, options);
  encoder->BeginDocument();
  for (const auto& root : roots) {
    out.BeginLines();
    encoder->Walk(*root);
    out.EndLines();
  }
  encoder->EndDocument();
  out.Flush();
}

}  // namespace KelVrmlA
