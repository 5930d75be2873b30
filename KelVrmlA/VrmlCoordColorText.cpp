#include "KelVrmlA/VrmlCoordColorText.h"

namespace KelVrmlA {

TVrmlCoordinate::TVrmlCoordinate() { SetNodeType("Coordinate"); }

TKelVrmlMFVec3F* TVrmlCoordinate::GetPoint() {
  return detail::CreatedOnce(point_);
}

void TVrmlCoordinate::AppendFieldsText(VrmlWriter& out) const {
  if (point_ && point_->Count() > 0) {
    out.Field(" point ");
    point_->AppendText(out);
  }
}

TVRMLColor::TVRMLColor() { SetNodeType("Color"); }

TKelVRMLMFColor* TVRMLColor::GetColor() {
  return detail::CreatedOnce(color_);
}

void TVRMLColor::AppendFieldsText(VrmlWriter& out) const {
  if (color_ && color_->Count() > 0) {
    out.Field(" color ");
    color_->AppendText(out);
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
  return detail::CreatedOnce(string_);
}

TVRMLFontStyle* TVrmlText::GetFontStyle() {
  return detail::CreatedOnce(fontStyle_);
}

void TVrmlText::AppendFieldsText(VrmlWriter& out) const {
  out.OptionalField(" string ", string_.get());
  out.OptionalField(" fontStyle ", fontStyle_.get());
  out.OptionalField(" length ", Length.get());
  if (MaxExtent != 0) {
    out.Field(" maxExtent ");
    out.Short(MaxExtent);
  }
}

}  // namespace KelVrmlA
