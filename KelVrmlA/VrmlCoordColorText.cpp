/*
 * Writes the coordinate, color, font style and text nodes as VRML fields. Each AppendFieldsText
 * leaves out values that equal the VRML default, so a fresh node adds little or nothing to the
 * text. List and font style objects are created by the Get methods and only looked up by the Find
 * methods, which writing uses. A text node holds its font style as a nested node.
 */
#include "KelVrmlA/VrmlCoordColorText.h"

#include <utility>

namespace KelVrmlA {

TVrmlCoordinate::TVrmlCoordinate() { SetNodeType("Coordinate"); }

TKelVrmlMFVec3F* TVrmlCoordinate::GetPoint() {
  return point_.Get();
}
const TKelVrmlMFVec3F* TVrmlCoordinate::FindPoint() const { return point_.Find(); }

void TVrmlCoordinate::AppendFieldsText(VrmlWriter& out) const {
  const TKelVrmlMFVec3F* point = point_.Find();
  // A list that was fetched but left empty counts as unset, so no "point" field appears.
  if (point != nullptr && point->Count() > 0) {
    out.Field(" point ");
    point->AppendText(out);
  }
}

TVRMLColor::TVRMLColor() { SetNodeType("Color"); }

TKelVRMLMFColor* TVRMLColor::GetColor() {
  return color_.Get();
}
const TKelVRMLMFColor* TVRMLColor::FindColor() const { return color_.Find(); }

void TVRMLColor::AppendFieldsText(VrmlWriter& out) const {
  const TKelVRMLMFColor* color = color_.Find();
  if (color != nullptr && color->Count() > 0) {
    out.Field(" color ");
    color->AppendText(out);
  }
}

TVRMLFontStyle::TVRMLFontStyle() { SetNodeType("FontStyle"); }

namespace {

// The VRML default of each position (BEGIN major, FIRST minor) is written
// as the empty string.
std::string_view JustifyText(TVrmlJustify justify, TVrmlJustify unnamed) {
  // The same value can differ by position: Begin is "" as major but "BEGIN" as minor, and First
  // the other way round.
  if (justify == unnamed) return "";
  switch (justify) {
    case TVrmlJustify::First: return "FIRST";
    case TVrmlJustify::Begin: return "BEGIN";
    case TVrmlJustify::Middle: return "MIDDLE";
    case TVrmlJustify::End: return "END";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

std::string_view StyleText(TVrmlFontStyleKind style) {
  switch (style) {
    case TVrmlFontStyleKind::Plain: return "PLAIN";
    case TVrmlFontStyleKind::Bold: return "BOLD";
    case TVrmlFontStyleKind::Italic: return "ITALIC";
    case TVrmlFontStyleKind::BoldItalic: return "BOLDITALIC";
  }
  return "PLAIN";
}

}  // namespace

void TVRMLFontStyle::AppendFieldsText(VrmlWriter& out) const {
  // Family is a set of bits; with none set the field is left out.
  if (Family != 0) {
    out.Field(" family ");
    out.ListBegin();
    out.VrmlOnly(" ");
    bool first = true;
    // The table fixes the order, not the caller: Typewriter and Sans together give "SANS"
    // "TYPEWRITER".
    for (const auto& [bit, name] : {std::pair{FontFamily::Sans, "SANS"}, std::pair{FontFamily::Serif, "SERIF"},
                                    std::pair{FontFamily::Typewriter, "TYPEWRITER"}}) {
      if (!(Family & bit)) continue;
      if (!first) out.ListNext(" ");
      first = false;
      out.QuotedItem(name);
    }
    out.ListEnd();
  }
  // One changed position is enough to write both, because the list is read by position. Middle
  // with First gives "MIDDLE" and "".
  if (MajorJustify != TVrmlJustify::Begin || MinorJustify != TVrmlJustify::First) {
    out.Field(" justify ");
    out.ListBegin();
    out.QuotedItem(JustifyText(MajorJustify, TVrmlJustify::Begin));
    out.ListNext(" ");
    out.QuotedItem(JustifyText(MinorJustify, TVrmlJustify::First));
    out.ListEnd();
  }
  if (Style != TVrmlFontStyleKind::Plain) {
    out.Field(" style ");
    out.Quoted(StyleText(Style));
  }
  // These flags are true by default in VRML, so only a false one is written.
  for (const auto& [flag, literal] : {std::pair{Horizontal, " horizontal "}, std::pair{LeftToRight, " leftToRight "},
                                      std::pair{TopToBottom, " topToBottom "}}) {
    if (!flag) {
      out.Field(literal);
      out.Bool(false);
    }
  }
  // An exact comparison: only a size of exactly 1 is left out.
  if (Size != 1) {
    out.Field(" size ");
    out.Plain(Size);
  }
  if (Spacing != 1) {
    out.Field(" spacing ");
    out.Plain(Spacing);
  }
  if (!Language.empty()) {
    out.Field(" language ");
    out.Quoted(Language);
  }
}

TVrmlText::TVrmlText() { SetNodeType("Text"); }
TVrmlText::~TVrmlText() = default;

TKelVRMLMFString* TVrmlText::GetString() {
  return string_.Get();
}
const TKelVRMLMFString* TVrmlText::FindString() const { return string_.Find(); }

TVRMLFontStyle* TVrmlText::GetFontStyle() {
  return fontStyle_.Get();
}
const TVRMLFontStyle* TVrmlText::FindFontStyle() const { return fontStyle_.Find(); }

void TVrmlText::AppendFieldsText(VrmlWriter& out) const {
  out.OptionalField(" string ", string_.Find());
  out.OptionalField(" fontStyle ", fontStyle_.Find());
  out.OptionalField(" length ", Length.get());
  // In VRML a maxExtent of 0 sets no limit, so it needs no field.
  if (MaxExtent != 0) {
    out.Field(" maxExtent ");
    out.Short(MaxExtent);
  }
}

}  // namespace KelVrmlA
