#pragma once
// The text encodings, each a walk over the model's field descriptions: their
// document writers for the table of formats, and the texts of single nodes
// and values.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "KelVrmlA/VrmlOptions.h"
#include "KelVrmlA/VrmlSink.h"
#include "encoders/TextOutput.h"
#include "formats/DocumentWriter.h"
#include "model/NodeWalk.h"

namespace KelVrmlA {

class Encoder : public NodeWalk {
 public:
  // The encoder of options.Encoding writing into `out`; an encoding outside
  // the table, or one without texts of single nodes, throws EKelVrmlError.
  static std::unique_ptr<Encoder> Make(TextOutput& out, const TVrmlWriteOptions& options);

  // Field items are written without their names: the text of a value alone.
  void WriteValuesOnly() { valuesOnly_ = true; }
  // The header lines, one line each.
  virtual void BeginDocument() = 0;
  virtual void EndDocument() {}
  // A grouping node's children field alone.
  virtual void Children(const TKelVrmlMFNode& group) = 0;

 protected:
  bool valuesOnly_ = false;
};

std::unique_ptr<Encoder> MakeClassicEncoder(TextOutput& out, const TVrmlWriteOptions& options);
std::unique_ptr<Encoder> MakeXmlEncoder(TextOutput& out, const TVrmlWriteOptions& options);
std::unique_ptr<DocumentWriter> MakeClassicDocumentWriter(const TVrmlWriteOptions& options);
std::unique_ptr<DocumentWriter> MakeXmlDocumentWriter(const TVrmlWriteOptions& options);

// Appends the text of what `describe` tells a visitor, outside a document.
template <class Describe>
void AppendLooseText(std::string& text, const TVrmlWriteOptions& options, Describe describe) {
  TVrmlStringSink sink(text);
  TextOutput out = TextOutput::Loose(sink, options.DecimalSeparator, options.Precision);
  const std::unique_ptr<Encoder> encoder = Encoder::Make(out, options);
  describe(*encoder);
  out.Flush();
}

// A value's text: the value told as a nameless field.
template <class Describe>
void AppendValueText(std::string& text, const TVrmlWriteOptions& options, Describe describe) {
  AppendLooseText(text, options, [&describe](Encoder& encoder) {
    encoder.WriteValuesOnly();
    describe(encoder);
  });
}

}  // namespace KelVrmlA
