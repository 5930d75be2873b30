#pragma once
// What writes a document in one format, and the private side of the table
// of formats: how each format's documents and texts are made.

#include <memory>
#include <span>

#include "KelVrmlA/VrmlFormats.h"
#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlSink.h"

namespace KelVrmlA {

using RootNodes = std::span<const std::unique_ptr<TKelVrmlSFNode>>;

class Encoder;
class TextOutput;

// Writes whole documents of one format into a sink. A text format makes its
// own text output from the sink; a binary one writes its bytes as it needs.
class DocumentWriter {
 public:
  virtual ~DocumentWriter() = default;
  // Throws what this format refuses beyond the check that every format
  // shares. Called before the first byte is written.
  virtual void Check(RootNodes /*roots*/) const {}
  // About how many bytes Write will hand on, for a caller that reserves
  // room; 0 where the writer cannot tell.
  virtual std::size_t EstimateSize(RootNodes /*roots*/) const { return 0; }
  // Writes a document that both checks have passed.
  virtual void Write(RootNodes roots, TVrmlSink& sink) const = 0;
};

struct FormatWriters {
  std::unique_ptr<DocumentWriter> (*makeDocumentWriter)(const TVrmlWriteOptions& options);
  // The encoder of single nodes' and values' texts; nullptr for a binary
  // format.
  std::unique_ptr<Encoder> (*makeEncoder)(TextOutput& out, const TVrmlWriteOptions& options);
};

// Throws EKelVrmlError for an encoding outside the table, as VrmlFormatOf.
const FormatWriters& FormatWritersOf(TVrmlEncoding encoding);

// Throws what writing the document in `format` with these options would
// refuse in every format: numbers, texts, names.
void CheckDocument(RootNodes roots, const TVrmlFormat& format, const TVrmlWriteOptions& options);

}  // namespace KelVrmlA
