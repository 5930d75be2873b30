#pragma once
// The files of the page's viewer, built into the library from the source
// tree (third_party/x_ite and the page's own script and style): a page never
// needs anything from outside, and the library needs no data folder.

#include <span>
#include <string_view>

namespace KelVrmlA {

struct ViewerFile {
  // The file's place in the viewer's folder, e.g. "assets/lib/woff2_decoder.js".
  std::string_view Name;
  // gzip-compressed: text the page inflates (DecompressionStream) before use.
  bool Gzipped;
  std::span<const unsigned char> Bytes;
};

// Every file; a name outside them throws EKelVrmlError.
std::span<const ViewerFile> ViewerFiles();
const ViewerFile& ViewerFileNamed(std::string_view name);

// The viewer's name and version, for the page's line on what made it.
inline constexpr std::string_view kViewerName = "X_ITE";
inline constexpr std::string_view kViewerVersion = "15.0.1";

}  // namespace KelVrmlA
