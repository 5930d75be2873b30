#pragma once
// How a node, a value or a document is written.

#include <cstdint>
#include <string>
#include <string_view>

namespace KelVrmlA {

// The file formats a document can be written in.
enum class TVrmlEncoding : std::uint8_t {
  Vrml2,       // VRML 2.0 (.wrl)
  X3dClassic,  // X3D 3.3 in the classic VRML encoding (.x3dv)
  X3dXml,      // X3D 3.3 in the XML encoding (.x3d)
  Html,        // a web page that shows the scene (.html): its X3D XML and a viewer
};

// A default-made options object copies the process-wide settings
// (VrmlLineBreak, DecimalSeparator) as they are at that moment; a write reads
// nothing global after it has started.
struct TVrmlWriteOptions {
  TVrmlWriteOptions();
  // Options for a file whose name asks for a format and compression by its
  // ending, in any case (the table of formats, VrmlFormats(), lists them:
  // .wrl, .x3dv, .x3d, each optionally followed by .gz, and .wrz, .x3dvz,
  // .x3dz, and .html, .htm); any other name gives VRML 2.0.
  static TVrmlWriteOptions ForFileName(std::string_view path);

  // Written in front of every field item, children field and closing brace;
  // in the XML encoding, an empty line break writes every root element on
  // one line, any other (blanks and line ends only) indents the elements.
  std::string LineBreak;
  // Separator of the decimals in the texts of single nodes and values. A
  // document always writes '.'.
  char DecimalSeparator;
  // Precision's value for the fewest digits that read back as the same
  // float: what VRML, X3D and glTF readers store, so nothing they keep is
  // lost.
  static constexpr int kFloat32Exact = 0;
  // Significant digits of numbers: 1 to 17 (below 1 counts as 1, above 17
  // as 17), or kFloat32Exact.
  int Precision = 2;
  // 0: the compact text (LineBreak between items). Above 0: one field or
  // node per line, each level indented by this many blanks, lines ended by
  // CR LF; LineBreak is then not used.
  int Indent = 0;
  TVrmlEncoding Encoding = TVrmlEncoding::Vrml2;
  // gzip-compressed output, at CompressionLevel (1 fastest to 9 smallest).
  bool Gzip = false;
  int CompressionLevel = 6;

  // For a web page (TVrmlEncoding::Html):
  // Its title. Empty: SaveToFile takes the file's name without its ending,
  // other writes "KelVrmlA scene".
  std::string Title;
  // Where the images of textures named by a relative url are read, to be
  // held in the page. Empty: SaveToFile takes the file's folder, other
  // writes the current folder.
  std::string TextureFolder;
};

}  // namespace KelVrmlA
