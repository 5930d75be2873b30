#include "KelVrmlA/VrmlCoordColorText.h"

namespace KelVrmlA {

TVrmlCoordinate::TVrmlCoordinate() { SetNodeType("Coordinate"); }

TKelVrmlMFVec3F* TVrmlCoordinate::GetPoint() {
  return point_.Get();
}
const TKelVrmlMFVec3F* TVrmlCoordinate::FindPoint() const { return point_.Find(); }

void TVrmlCoordinate::AppendFieldsText(VrmlWriter& out) const {
  const TKelVrmlMFVec3F* point = point_.Find();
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
std::string_view MajorJustifyText(TVrmlJustify justify) {
  switch (justify) {
    case TVrmlJustify::First: return "\"FIRST\" ";
    case TVrmlJustify::Begin: return "\"\" ";
    case TVrmlJustify::Middle: return "\"MIDDLE\" ";
    case TVrmlJustify::End: return "\"END\" ";
  }
  return "\"\" ";
}

std::string_view MinorJustifyText(TVrmlJustify justify) {
  switch (justify) {
    case TVrmlJustify::First: return "\"\"";
    case TVrmlJustify::Begin: return "\"BEGIN\"";
    case TVrmlJustify::Middle: return "\"MIDDLE\"";
    case TVrmlJustify::End: return "\"END\"";
  }
  return "\"\"";
}

std::string_view StyleText(TVrmlFontStyleKind style) {
  switch (style) {
    case TVrmlFontStyleKind::Plain: return "\"PLAIN\"";
    case TVrmlFontStyleKind::Bold: return "\"BOLD\"";
    case TVrmlFontStyleKind::Italic: return "\"ITALIC\"";
    case TVrmlFontStyleKind::BoldItalic: return "\"BOLDITALIC\"";
  }
  return "\"PLAIN\"";
}

}  // namespace

void TVRMLFontStyle::AppendFieldsText(VrmlWriter& out) const {
  if (Family != 0) {
    out.Field(" family [");
    if (Family & FontFamily::Sans) out.Put(" \"SANS\"");
    if (Family & FontFamily::Serif) out.Put(" \"SERIF\"");
    if (Family & FontFamily::Typewriter) out.Put(" \"TYPEWRITER\"");
    out.Put(']');
  }
  if (MajorJustify != TVrmlJustify::Begin || MinorJustify != TVrmlJustify::First) {
    out.Field(" justify [");
    out.Put(MajorJustifyText(MajorJustify));
    out.Put(MinorJustifyText(MinorJustify));
    out.Put(']');
  }
  if (Style != TVrmlFontStyleKind::Plain) {
    out.Field(" style ");
    out.Put(StyleText(Style));
  }
  if (!Horizontal) out.Field(" horizontal FALSE");
  if (!LeftToRight) out.Field(" leftToRight FALSE");
  if (!TopToBottom) out.Field(" topToBottom FALSE");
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
  if (MaxExtent != 0) {
    out.Field(" maxExtent ");
    out.Short(MaxExtent);
  }
}

}  // namespace KelVrmlA
