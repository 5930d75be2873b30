/*
 * Turns the strings of a Text node into one flat triangle mesh. MakeTextMesh gets a Font through
 * FontCache, which starts FreeType on first use and keeps opened fonts by file; the file comes
 * from fontconfig where built in, else from the DejaVu folder. Strings become characters, then
 * glyph indexes with pen positions in font units, and only the final placing scales them to the
 * Text's size. Each glyph's outline is flattened and triangulated once per Font, then copied for
 * every place it appears. Without FreeType, a smaller second half is compiled that refuses any
 * Text holding strings.
 */
#include "gltf/TextMesh.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "KelVrmlA/VrmlErrors.h"
#include "gltf/ExplicitMesh.h"
#include "gltf/Triangulate.h"

#if KELVRML_WITH_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#endif
#if KELVRML_WITH_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace KelVrmlA::gltf {

namespace {

// VRML's font families and styles as files: SERIF is VRML's default.
enum class Family { Serif, Sans, Typewriter };

// With several family bits set the first test that matches wins: Sans, then Serif, then
// Typewriter. No style or no known bit gives Serif. Its only caller needs FreeType, hence
// maybe_unused.
[[maybe_unused]] Family FamilyOf(const TVRMLFontStyle* style) {
  if (style == nullptr) return Family::Serif;
  if (style->Family & FontFamily::Sans) return Family::Sans;
  if (style->Family & FontFamily::Serif) return Family::Serif;
  if (style->Family & FontFamily::Typewriter) return Family::Typewriter;
  return Family::Serif;
}

// The characters of UTF-8 text; a byte that starts no character stands
// for itself (Latin-1).
[[maybe_unused]] std::vector<char32_t> Characters(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The leading bits give the length: 0xC3 is 110 00011, so b >> 5 is 6 and two bytes are
    // expected. A continuation byte (10xxxxxx) in leading place gives 0, so it is taken as
    // invalid.
    const int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Checked before the loop reads ahead, so a sequence cut off by the end of the text never
    // reads past it.
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      // Each continuation byte adds six bits: C3 A9 starts with 3, then 3 << 6 | 0x29 gives 233,
      // an e with acute accent.
      c = c << 6 | (next & 0x3F);
    }
    if (!valid) {
      // Only one byte is consumed, so the bytes that failed as continuations are read again as
      // starts: E9 74 gives 0xE9 and then 't', not one lost pair.
      out.push_back(b);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

}  // namespace

#if KELVRML_WITH_FREETYPE

namespace {

// The triangles index into points. A glyph such as a space has no triangles but still an advance,
// which moves the pen.
struct GlyphShape {
  std::vector<Point2> points;  // font units
  std::vector<Triangle> triangles;
  double advance = 0;
};

// Outline contours flattened into polygons, in font units.
struct Flattener {
  std::vector<std::vector<Point2>> contours;
  Point2 pen;
  // Line segments for each curve, whatever its size; more gives rounder letters and more triangles
  // for each glyph.
  static constexpr int kSteps = 8;

  // The four callbacks have the signatures FreeType asks for, so the Flattener comes in through
  // user; returning 0 lets the decomposition go on. MoveTo must come first in a contour, since the
  // others append to contours.back().
  static int MoveTo(const FT_Vector* to, void* user) {
    auto& self = *static_cast<Flattener*>(user);
    self.contours.emplace_back();
    self.pen = {static_cast<double>(to->x), static_cast<double>(to->y)};
    self.contours.back().push_back(self.pen);
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    auto& self = *static_cast<Flattener*>(user);
    self.pen = {static_cast<double>(to->x), static_cast<double>(to->y)};
    self.contours.back().push_back(self.pen);
    return 0;
  }
  // Quadratic Bezier from the pen. The loop starts at 1 because the pen's point is already in the
  // contour. From (0, 0) by control (100, 200) to (200, 0), step 4 has t = 0.5 and gives (100,
  // 100).
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto& self = *static_cast<Flattener*>(user);
    const Point2 p0 = self.pen, p1{static_cast<double>(control->x), static_cast<double>(control->y)},
                 p2{static_cast<double>(to->x), static_cast<double>(to->y)};
    for (int i = 1; i <= kSteps; ++i) {
      const double t = static_cast<double>(i) / kSteps, u = 1 - t;
      self.contours.back().push_back(
          {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
    self.pen = p2;
    return 0;
  }
  // The same for a cubic curve: the four weights sum to 1, at t = 0.5 they are 1/8, 3/8, 3/8, 1/8.
  // At the last step u is 0, so the curve ends exactly on p3.
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto& self = *static_cast<Flattener*>(user);
    const Point2 p0 = self.pen, p1{static_cast<double>(c1->x), static_cast<double>(c1->y)},
                 p2{static_cast<double>(c2->x), static_cast<double>(c2->y)},
                 p3{static_cast<double>(to->x), static_cast<double>(to->y)};
    for (int i = 1; i <= kSteps; ++i) {
      const double t = static_cast<double>(i) / kSteps, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      self.contours.back().push_back(
          {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
    self.pen = p3;
    return 0;
  }
};

// Owns one FreeType face, so it can't be copied: two owners would both close it. The face is never
// given a size; its measures stay in font units and the caller scales them. It must be destroyed
// before the FT_Library it was opened with.
class Font {
 public:
  Font(FT_Library library, const std::string& path, bool slant) : slant_(slant) {
    if (FT_New_Face(library, path.c_str(), 0, &face_) != 0) throw EKelVrmlError("Cannot read the font " + path);
  }
  ~Font() { FT_Done_Face(face_); }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The caller divides by this, so a face that states no units gets 1000 instead of 0.
  double UnitsPerEm() const { return face_->units_per_EM > 0 ? face_->units_per_EM : 1000; }
  double Ascender() const { return face_->ascender; }
  double Descender() const { return face_->descender; }
  bool Slanted() const { return slant_; }
  unsigned GlyphIndex(char32_t c) const { return FT_Get_Char_Index(face_, c); }
  double Kerning(unsigned left, unsigned right) const {
    // Index 0 is the font's missing glyph, and also what the caller passes as left neighbour at
    // the start of a line.
    if (!FT_HAS_KERNING(face_) || left == 0 || right == 0) return 0;
    FT_Vector kerning{};
    FT_Get_Kerning(face_, left, right, FT_KERNING_UNSCALED, &kerning);
    return static_cast<double>(kerning.x);
  }

  // The returned reference stays good while other glyphs are added, since unordered_map doesn't
  // move its elements when it grows.
  const GlyphShape& Glyph(unsigned index) {
    const auto found = glyphs_.find(index);
    if (found != glyphs_.end()) return found->second;
    // The entry is made before loading, so a glyph that fails to load is remembered as an empty
    // shape with advance 0 and isn't tried again.
    GlyphShape& shape = glyphs_[index];
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return shape;
    shape.advance = static_cast<double>(face_->glyph->advance.x);
    // The advance is already stored, so a glyph without an outline draws nothing but keeps its
    // room in the line.
    if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return shape;
    FT_Outline_Funcs funcs{};
    funcs.move_to = Flattener::MoveTo;
    funcs.line_to = Flattener::LineTo;
    funcs.conic_to = Flattener::ConicTo;
    funcs.cubic_to = Flattener::CubicTo;
    Flattener flattener;
    FT_Outline_Decompose(&face_->glyph->outline, &funcs, &flattener);
    TriangulateOutline(flattener.contours, shape.points, shape.triangles);
    return shape;
  }

 private:
  FT_Face face_ = nullptr;
  bool slant_;
  std::unordered_map<unsigned, GlyphShape> glyphs_;
};

// An empty path means that no file was found.
struct FontFile {
  std::string path;
  bool slant = false;  // an italic asked for and not found: slanted by hand
};

// Debian's DejaVu fonts (fonts-dejavu-core), where fontconfig finds none.
FontFile DejaVuFile(Family family, bool bold, bool italic) {
  const std::string folder = "/usr/share/fonts/truetype/dejavu/";
  const std::string base = family == Family::Sans ? "DejaVuSans" : family == Family::Serif ? "DejaVuSerif"
                                                                                            : "DejaVuSansMono";
  const std::string slanted = family == Family::Serif ? "Italic" : "Oblique";
  // Serif, bold and italic gives DejaVuSerif-BoldItalic; Sans and italic gives DejaVuSans-Oblique;
  // with neither there is no dash.
  const std::string exact = base + (bold || italic ? "-" : "") + (bold ? "Bold" : "") + (italic ? slanted : "");
  if (std::filesystem::exists(folder + exact + ".ttf")) return {folder + exact + ".ttf", false};
  // Falls back to the upright file of the same weight, never from bold to regular, and passes
  // italic on as the slant to be made by hand.
  const std::string upright = base + (bold ? "-Bold" : "");
  if (std::filesystem::exists(folder + upright + ".ttf")) return {folder + upright + ".ttf", italic};
  return {"", false};
}

#if KELVRML_WITH_FONTCONFIG
FontFile FontconfigFile(Family family, bool bold, bool italic) {
  // fontconfig shares state between its configurations without locks of its
  // own: documents written on several threads take turns here.
  static std::mutex fontconfig;
  const std::lock_guard<std::mutex> turn(fontconfig);
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return {};
  FontFile file;
  const char* name = family == Family::Sans ? "sans-serif" : family == Family::Serif ? "serif" : "monospace";
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // Both substitutions must be done before FcFontMatch: the configuration's rules first, then
  // defaults for what is still unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* path = nullptr;
    int slant = FC_SLANT_ROMAN;
    // The string belongs to match, so it is copied into file.path before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file.path = reinterpret_cast<char*>(path);
    // Where the match states no slant the variable stays roman, and an italic that was asked for
    // is slanted by hand.
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    file.slant = italic && slant == FC_SLANT_ROMAN;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  // Other endings, such as .ttc collections, count as not found, and FontFor goes on to the DejaVu
  // files. Font opens face 0 of a file, and nothing here carries another face's number to it.
  if (!file.path.ends_with(".ttf") && !file.path.ends_with(".otf") && !file.path.ends_with(".pfb")) return {};
  return file;
}
#endif

}  // namespace

struct FontCache::Library {
  FT_Library library = nullptr;
  // The slant is part of the key: one file used upright and slanted by hand makes two Fonts.
  std::map<std::pair<std::string, bool>, std::unique_ptr<Font>> fonts;

  Library() {
    if (FT_Init_FreeType(&library) != 0) throw EKelVrmlError("Cannot start FreeType for the text");
  }
  ~Library() {
    // The faces must be closed while the library still lives, because FT_Done_FreeType also frees
    // the faces left open in it.
    fonts.clear();
    FT_Done_FreeType(library);
  }

  // The file is searched for on each call; the map saves opening it again and cutting its glyphs
  // again.
  Font& FontFor(const TVRMLFontStyle* style) {
    const Family family = FamilyOf(style);
    const TVrmlFontStyleKind kind = style != nullptr ? style->Style : TVrmlFontStyleKind::Plain;
    const bool bold = kind == TVrmlFontStyleKind::Bold || kind == TVrmlFontStyleKind::BoldItalic;
    const bool italic = kind == TVrmlFontStyleKind::Italic || kind == TVrmlFontStyleKind::BoldItalic;
    FontFile file;
#if KELVRML_WITH_FONTCONFIG
    file = FontconfigFile(family, bold, italic);
#endif
    if (file.path.empty()) file = DejaVuFile(family, bold, italic);
    if (file.path.empty())
      throw EKelVrmlError("Cannot write Text in glTF: no font file found (install fonts-dejavu-core)");
    auto& font = fonts[{file.path, file.slant}];
    // If opening throws, the entry stays null and a later call tries again.
    if (!font) font = std::make_unique<Font>(library, file.path, file.slant);
    return *font;
  }
};

// Defaulted here and not in the header, because deleting through unique_ptr needs the complete
// Library.
FontCache::FontCache() = default;
FontCache::~FontCache() = default;

FontCache::Library& FontCache::Fonts() {
  if (!library_) library_ = std::make_unique<Library>();
  return *library_;
}

// Works in three steps: lines measured in font units, stretch factors for each line, then vertices
// placed with scale, stretch and justification.
std::unique_ptr<PrimitiveSource> MakeTextMesh(const TVrmlText& text, FontCache& fonts) {
  const TKelVRMLMFString* strings = text.FindString();
  if (strings == nullptr || strings->Count() == 0) return nullptr;
  const TVRMLFontStyle* style = text.FindFontStyle();
  const double size = style != nullptr ? style->Size : 1;
  const double spacing = style != nullptr ? style->Spacing : 1;
  const TVrmlJustify major = style != nullptr ? style->MajorJustify : TVrmlJustify::Begin;
  const TVrmlJustify minor = style != nullptr ? style->MinorJustify : TVrmlJustify::First;
  const bool leftToRight = style == nullptr || style->LeftToRight;
  const bool topToBottom = style == nullptr || style->TopToBottom;
  if (!(size > 0)) return nullptr;
  Font& font = fonts.Fonts().FontFor(style);
  // Font units to scene units: size 1 with 2048 units per em makes an advance of 1024 half a unit
  // wide.
  const double scale = size / font.UnitsPerEm();

  // Each line's glyphs at their pen positions, in font units.
  struct Placed {
    unsigned glyph;
    double x;
  };
  struct Line {
    std::vector<Placed> glyphs;
    double width = 0;
  };
  std::vector<Line> lines;
  // An empty string still makes a line, without glyphs, and so keeps its baseline step.
  for (const std::string& string : strings->Strings) {
    Line line;
    double pen = 0;
    unsigned previous = 0;
    for (char32_t c : Characters(string)) {
      const unsigned glyph = font.GlyphIndex(c);
      pen += font.Kerning(previous, glyph);
      line.glyphs.push_back(Placed{glyph, pen});
      pen += font.Glyph(glyph).advance;
      previous = glyph;
    }
    line.width = pen;
    lines.push_back(std::move(line));
  }
  // length and maxExtent compress or stretch lines along the baseline.
  std::vector<double> stretch(lines.size(), 1);
  const auto lengths = text.Length ? text.Length->Values() : std::span<const double>();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (i < lengths.size() && lengths[i] > 0 && lines[i].width > 0) stretch[i] = lengths[i] / (lines[i].width * scale);
  if (text.MaxExtent > 0) {
    double longest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) longest = std::max(longest, lines[i].width * scale * stretch[i]);
    // All lines shrink by one factor and keep their proportions: with maxExtent 4 and a longest
    // line of 8, a line of 6 becomes 3. Shorter text isn't stretched.
    if (longest > text.MaxExtent)
      for (double& s : stretch) s *= text.MaxExtent / longest;
  }

  // Baselines: the first at 0, then spacing times size apart.
  const double step = (topToBottom ? -1 : 1) * size * spacing;
  // FreeType's descender is negative below the baseline, so it is added, not subtracted.
  const double ascent = font.Ascender() * scale, descent = font.Descender() * scale;
  const double last = step * static_cast<double>(lines.size() - 1);
  const double top = std::max(0.0, last) + ascent, bottom = std::min(0.0, last) + descent;
  double shiftY = 0;
  // Moves the whole block. Three lines downward at step -1, ascent 0.9 and descent -0.2 reach from
  // 0.9 to -2.2: Begin shifts by -0.9, Middle by 0.65, End by 2.2.
  switch (minor) {
    case TVrmlJustify::First: break;
    case TVrmlJustify::Begin: shiftY = topToBottom ? -top : -bottom; break;
    case TVrmlJustify::Middle: shiftY = -(top + bottom) / 2; break;
    case TVrmlJustify::End: shiftY = topToBottom ? -bottom : -top; break;
  }

  auto mesh = std::make_unique<ExplicitMesh>();
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    const double width = line.width * scale * stretch[l];
    double startX = 0;  // where the line's first glyph begins
    const double direction = leftToRight ? 1 : -1;
    switch (major) {
      case TVrmlJustify::First:
      case TVrmlJustify::Begin: startX = leftToRight ? 0 : width; break;
      case TVrmlJustify::Middle: startX = leftToRight ? -width / 2 : width / 2; break;
      case TVrmlJustify::End: startX = leftToRight ? -width : 0; break;
    }
    const double baseline = step * static_cast<double>(l) + shiftY;
    for (const Placed& placed : line.glyphs) {
      const GlyphShape& glyph = font.Glyph(placed.glyph);
      if (glyph.triangles.empty()) continue;
      // An outline is drawn rightward from its origin. Running right to left, the origin therefore
      // sits one advance further on, so that the glyph's cell ends where the pen stood.
      const double along = leftToRight ? placed.x : placed.x + glyph.advance;
      const double originX = startX + direction * along * scale * stretch[l];
      // Vertices already in the mesh, three coordinates each. Taken before this glyph's points are
      // added, it turns the glyph's own indices into the mesh's.
      const std::uint32_t first = static_cast<std::uint32_t>(mesh->Positions.size() / 3);
      for (const Point2& p : glyph.points) {
        // Shears in proportion to height: a point 1500 units up moves 300 to the right, one on the
        // baseline stays.
        const double slantX = font.Slanted() ? 0.2 * p.y : 0;
        // Only x is stretched, so length and maxExtent leave the letters' height alone.
        mesh->AddVertex({originX + (p.x + slantX) * scale * stretch[l], baseline + p.y * scale, 0});
      }
      for (const Triangle& t : glyph.triangles) mesh->AddTriangle(first + t[0], first + t[1], first + t[2]);
    }
  }
  mesh->Finish();
  if (mesh->IndexCount == 0) return nullptr;
  return mesh;
}

#else

// Empty, but it must be defined for unique_ptr to delete it.
struct FontCache::Library {};
FontCache::FontCache() = default;
FontCache::~FontCache() = default;
FontCache::Library& FontCache::Fonts() { throw EKelVrmlError("Cannot write Text in glTF: built without FreeType"); }

// A Text without strings is still accepted as nothing to draw; only one with strings throws.
std::unique_ptr<PrimitiveSource> MakeTextMesh(const TVrmlText& text, FontCache&) {
  const TKelVRMLMFString* strings = text.FindString();
  if (strings == nullptr || strings->Count() == 0) return nullptr;
  throw EKelVrmlError("Cannot write Text in glTF: the library was built without FreeType, which draws the letters");
}

#endif

}  // namespace KelVrmlA::gltf
