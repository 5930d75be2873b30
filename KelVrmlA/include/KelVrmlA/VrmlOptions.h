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
  GltfBinary,  // glTF 2.0 binary (.glb)
  GltfJson,    // glTF 2.0 as one JSON file, its data embedded (.gltf)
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
  // .x3dz, .glb, .gltf, .html, .htm); any other name gives VRML 2.0.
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
  // Long lists of a document are formatted on a second thread too, where
  // the process may run on more than one processor; the text and the order
  // of its pieces stay the same, and the caller's thread waits for the
  // second one no longer than two pieces would take it. false keeps the
  // whole write on the caller's thread.
  bool SecondThread = true;
  // gzip at levels 2 to 9 compresses every other 4 MiB chunk on a second
  // thread too (the same bytes), where the process may run on more than one
  // processor.
  bool GzipSecondThread = false;
  // glTF files and web pages hold the images that textures name: a relative
  // url is read from this folder. Empty: SaveToFile reads from the folder of
  // the file it writes, the other writes from the current folder.
  std::string ResourceFolder;
  // A web page's title. Empty: SaveToFile takes the file's name without its
  // ending, other writes "KelVrmlA scene".
  std::string Title;
};

}  // namespace KelVrmlA
