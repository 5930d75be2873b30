// Choosing an encoder, and writing a document with one.

#include "encoders/Encoders.h"

#include <string>

#include "KelVrmlA/VrmlErrors.h"
#include "encoders/TextSize.h"

namespace KelVrmlA {

namespace {

using MakeEncoder = std::unique_ptr<Encoder> (*)(TextOutput&, const TVrmlWriteOptions&);

// A text document: header lines, then each root node's lines.
class TextDocumentWriter final : public DocumentWriter {
 public:
  TextDocumentWriter(const TVrmlWriteOptions& options, MakeEncoder makeEncoder)
      : options_(options), makeEncoder_(makeEncoder) {}

  // Each call makes its own output and encoder, so depth and DEF names do not carry over from one
  // document to the next. One encoder serves all roots, which lets a USE in the second root find a
  // DEF in the first. Flush must come last, after the encoder's closing lines.
  void Write(RootNodes roots, TVrmlSink& sink) const override {
    TextOutput out = TextOutput::Document(sink, options_.Precision, options_.SecondThread);
    const std::unique_ptr<Encoder> encoder = makeEncoder_(out, options_);
    encoder->BeginDocument();
    for (const auto& root : roots) {
      out.BeginLines();
      encoder->Walk(*root);
      out.EndLines();
    }
    encoder->EndDocument();
    out.Flush();
  }

  std::size_t EstimateSize(RootNodes roots) const override { return EstimateTextSize(roots, options_); }

 private:
  // Held by reference, so the options must outlive this writer.
  const TVrmlWriteOptions& options_;
  const MakeEncoder makeEncoder_;
};

}  // namespace

std::unique_ptr<Encoder> Encoder::Make(TextOutput& out, const TVrmlWriteOptions& options) {
  // A null entry marks a format that has no encoder for single nodes, which is refused here before
  // anything is written.
  const MakeEncoder make = FormatWritersOf(options.Encoding).makeEncoder;
  if (make == nullptr)
    throw EKelVrmlError("Cannot write a single node or value as " + std::string(VrmlFormatOf(options.Encoding).Title) +
                        ": only whole documents");
  return make(out, options);
}

// One writer covers both classic encodings, since the encoder itself picks the header from
// options.Encoding.
std::unique_ptr<DocumentWriter> MakeClassicDocumentWriter(const TVrmlWriteOptions& options) {
  return std::make_unique<TextDocumentWriter>(options, MakeClassicEncoder);
}

std::unique_ptr<DocumentWriter> MakeXmlDocumentWriter(const TVrmlWriteOptions& options) {
  return std::make_unique<TextDocumentWriter>(options, MakeXmlEncoder);
}

}  // namespace KelVrmlA
