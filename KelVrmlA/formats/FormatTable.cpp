// The table of formats. A new format adds its row here and its writer.

#include <algorithm>
#include <array>
#include <string>

#include "KelVrmlA/VrmlErrors.h"
#include "encoders/Encoders.h"
#include "formats/DocumentWriter.h"
#include "gltf/GltfWriter.h"
#include "html/HtmlWriter.h"

namespace KelVrmlA {

namespace {

// Endings are compared without regard to case, so each is listed once, in lower case and with its
// dot.
constexpr std::string_view kWrl[] = {".wrl"};
constexpr std::string_view kWrlGzip[] = {".wrl.gz", ".wrz"};
constexpr std::string_view kX3dv[] = {".x3dv"};
constexpr std::string_view kX3dvGzip[] = {".x3dv.gz", ".x3dvz"};
constexpr std::string_view kX3d[] = {".x3d"};
constexpr std::string_view kX3dGzip[] = {".x3d.gz", ".x3dz"};
constexpr std::string_view kGlb[] = {".glb"};
constexpr std::string_view kGltf[] = {".gltf"};
constexpr std::string_view kHtml[] = {".html", ".htm"};

// Keeps a format's public description beside its makers, so one row index serves both lookups and
// the two cannot drift apart.
struct FormatRow {
  TVrmlFormat format;
  FormatWriters writers;
};

// Row order is what callers of VrmlFormats see, and it settles ties in the lookups below: the
// first row that matches wins.
constexpr FormatRow kRows[] = {
    {{TVrmlEncoding::Vrml2, "wrl", "VRML 2.0", kWrl, kWrlGzip, TVrmlNameRules::Vrml, false, false},
     {MakeClassicDocumentWriter, MakeClassicEncoder}},
    {{TVrmlEncoding::X3dClassic, "x3dv", "X3D classic encoding", kX3dv, kX3dvGzip, TVrmlNameRules::X3dClassic,
      false, false},
     {MakeClassicDocumentWriter, MakeClassicEncoder}},
    {{TVrmlEncoding::X3dXml, "x3d", "X3D XML encoding", kX3d, kX3dGzip, TVrmlNameRules::X3dXml, true, false},
     {MakeXmlDocumentWriter, MakeXmlEncoder}},
    {{TVrmlEncoding::GltfBinary, "glb", "glTF binary", kGlb, {}, TVrmlNameRules::Vrml, false, true},
     {MakeGlbDocumentWriter, nullptr}},
    {{TVrmlEncoding::GltfJson, "gltf", "glTF JSON", kGltf, {}, TVrmlNameRules::Vrml, false, true},
     {MakeGltfDocumentWriter, nullptr}},
    // The page holds the scene as X3D XML: it takes what that takes. A
    // single node has no page.
    {{TVrmlEncoding::Html, "html", "Web page", kHtml, {}, TVrmlNameRules::X3dXml, true, false},
     {MakeHtmlDocumentWriter, nullptr}},
};

// Searches by encoding instead of using the enum's value as an index, so rows may stand in any
// order. An encoding without a row throws, which lets both callers index with the result
// unchecked.
std::size_t RowIndex(TVrmlEncoding encoding) {
  for (std::size_t i = 0; i < std::size(kRows); ++i)
    if (kRows[i].format.Encoding == encoding) return i;
  throw EKelVrmlError("Not an encoding: " + std::to_string(static_cast<int>(encoding)));
}

bool SameInAnyCase(std::string_view a, std::string_view b) {
  // Given both ends, std::equal also compares lengths, so a mere prefix is not equal. Only ASCII
  // letters fold, whatever the locale.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool EndsInAnyCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && SameInAnyCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

std::span<const TVrmlFormat> VrmlFormats() {
  // Copied from the rows once, on the first call, and kept in a static: the span returned here,
  // and the references and pointers that the lookups below take from it, stay valid after the
  // call. The copy keeps the row order, so RowIndex fits it too.
  static const auto formats = [] {
    std::array<TVrmlFormat, std::size(kRows)> all{};
    std::transform(std::begin(kRows), std::end(kRows), all.begin(), [](const FormatRow& row) { return row.format; });
    return all;
  }();
  return formats;
}

const TVrmlFormat& VrmlFormatOf(TVrmlEncoding encoding) { return VrmlFormats()[RowIndex(encoding)]; }

const FormatWriters& FormatWritersOf(TVrmlEncoding encoding) { return kRows[RowIndex(encoding)].writers; }

// The whole key or title must match: "X3DV" finds the row with key "x3dv", while "x3" finds
// nothing and gives nullptr.
const TVrmlFormat* FindVrmlFormat(std::string_view name) {
  for (const TVrmlFormat& format : VrmlFormats())
    if (SameInAnyCase(name, format.Key) || SameInAnyCase(name, format.Title)) return &format;
  return nullptr;
}

TVrmlFileForm VrmlFileFormOf(std::string_view path) {
  // The longest ending wins: ".x3dv" before ".x3d", ".wrl.gz" before ".gz".
  TVrmlFileForm form;
  std::size_t longest = 0;
  auto consider = [&](const TVrmlFormat& format, std::span<const std::string_view> suffixes, bool gzip) {
    for (std::string_view suffix : suffixes) {
      // Strictly longer, so between equal endings the earlier one stays. For "scene.WRL.GZ" the
      // ending ".wrl.gz" matches among the gzip suffixes, giving the VRML 2.0 row with gzip true.
      if (suffix.size() > longest && EndsInAnyCase(path, suffix)) {
        longest = suffix.size();
        form = {&format, gzip};
      }
    }
  };
  for (const TVrmlFormat& format : VrmlFormats()) {
    consider(format, format.Suffixes, false);
    consider(format, format.GzipSuffixes, true);
  }
  return form;
}

}  // namespace KelVrmlA
