#pragma once
// The file formats a document can be written in, one row a format: what the
// file names, the programs, the window and the Python module know of each.

#include <cstdint>
#include <span>
#include <string_view>

#include "KelVrmlA/VrmlOptions.h"

namespace KelVrmlA {

// Which texts a format's readers take as DEF names and node types.
enum class TVrmlNameRules : std::uint8_t {
  Vrml,        // VRML 2.0 identifiers
  X3dClassic,  // the same, less the X3D keywords
  X3dXml,      // X3D classic names that are also XML names without a colon
};

struct TVrmlFormat {
  TVrmlEncoding Encoding;
  // A short name, as programs and the Python module take it ("wrl").
  std::string_view Key;
  // What a file dialog calls it ("VRML 2.0").
  std::string_view Title;
  // File name endings of the plain form, the usual one first.
  std::span<const std::string_view> Suffixes;
  // Endings of the gzipped form, the usual one first; empty where the
  // format has none.
  std::span<const std::string_view> GzipSuffixes;
  TVrmlNameRules Names;
  // Texts must be what XML can hold.
  bool XmlText;
  // Bytes rather than text: a single node or value has no text in it.
  bool Binary;
};

// Every format, in the order a file dialog offers them.
std::span<const TVrmlFormat> VrmlFormats();
// The row of an encoding; one outside the table throws EKelVrmlError.
const TVrmlFormat& VrmlFormatOf(TVrmlEncoding encoding);
// The row whose Key or Title is `name`, in any case; nullptr for none.
const TVrmlFormat* FindVrmlFormat(std::string_view name);

// The format and compression that a file name asks for by its ending (in
// any case); Format is nullptr when no ending is known.
struct TVrmlFileForm {
  const TVrmlFormat* Format = nullptr;
  bool Gzip = false;
};
TVrmlFileForm VrmlFileFormOf(std::string_view path);

}  // namespace KelVrmlA
