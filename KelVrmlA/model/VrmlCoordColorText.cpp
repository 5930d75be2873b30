/*
 * Implements the coordinate, normal, colour, font style and text nodes and reports their fields to
 * a visitor. The three list nodes each wrap one list and report it only when it exists and has
 * items. A text node may own a font style, which it reports as a nested node. The font style turns
 * its flags and enums into VRML keywords and leaves out values that equal the defaults.
 */
#include "KelVrmlA/VrmlCoordColorText.h"

#include <array>
#include <span>

#include "KelVrmlA/VrmlFields.h"
#include "model/OptionalFields.h"

namespace KelVrmlA {

TVrmlCoordinate::TVrmlCoordinate() { SetNodeType("Coordinate"); }

TKelVrmlMFVec3F* TVrmlCoordinate::GetPoint() {
  return point_.Get();
}
const TKelVrmlMFVec3F* TVrmlCoordinate::FindPoint() const { return point_.Find(); }

// The null test has to come first: a node whose list does not exist yet gives null from Find. A
// missing list and an empty one both write nothing.
void TVrmlCoordinate::DescribeFields(TVrmlFieldVisitor& visitor) const {
  const TKelVrmlMFVec3F* point = point_.Find();
  if (point != nullptr && point->Count() > 0) visitor.Vec3s("point", *point);
}

// Part of a geometry, never a child of a group.
TVrmlNormal::TVrmlNormal() {
  // CheckChild refuses a node with this flag off, which keeps a normal out of the child lists of
  // groups.
  ValidChild = false;
  SetNodeType("Normal");
}

TKelVrmlMFVec3F* TVrmlNormal::GetVector() { return vector_.Get(); }
const TKelVrmlMFVec3F* TVrmlNormal::FindVector() const { return vector_.Find(); }

void TVrmlNormal::DescribeFields(TVrmlFieldVisitor& visitor) const {
  const TKelVrmlMFVec3F* vector = vector_.Find();
  if (vector != nullptr && vector->Count() > 0) visitor.Vec3s("vector", *vector);
}

TVRMLColor::TVRMLColor() { SetNodeType("Color"); }

TKelVRMLMFColor* TVRMLColor::GetColor() {
  return color_.Get();
}
const TKelVRMLMFColor* TVRMLColor::FindColor() const { return color_.Find(); }

void TVRMLColor::DescribeFields(TVrmlFieldVisitor& visitor) const {
  const TKelVRMLMFColor* color = color_.Find();
  if (color != nullptr && color->Count() > 0) visitor.Colors("color", *color);
}

TVRMLFontStyle::TVRMLFontStyle() { SetNodeType("FontStyle"); }

namespace {

// The VRML default of each position (BEGIN major, FIRST minor) is written
// as the empty string.
const char* JustifyText(TVrmlJustify justify, TVrmlJustify unnamed) {
  // The same enum serves both positions, so the caller names the value to hide: Begin with unnamed
  // Begin gives the empty string, but Begin with unnamed First gives BEGIN.
  if (justify == unnamed) return "";
  switch (justify) {
    case TVrmlJustify::First: return "FIRST";
    case TVrmlJustify::Begin: return "BEGIN";
    case TVrmlJustify::Middle: return "MIDDLE";
    case TVrmlJustify::End: return "END";
  }
  // Reached only by a value outside the enumerators, which is then written like a default.
  return "";
}

const char* StyleText(TVrmlFontStyleKind style) {
  switch (style) {
    case TVrmlFontStyleKind::Plain: return "PLAIN";
    case TVrmlFontStyleKind::Bold: return "BOLD";
    case TVrmlFontStyleKind::Italic: return "ITALIC";
    case TVrmlFontStyleKind::BoldItalic: return "BOLDITALIC";
  }
  return "PLAIN";
}

}  // namespace

// Fields equal to their defaults are skipped, so an untouched style can end up with nothing to
// report. The constants compared here are the defaults a reader will assume for a missing field.
void TVRMLFontStyle::DescribeFields(TVrmlFieldVisitor& visitor) const {
  if (Family != 0) {
    // Three slots are enough because the loop tests three bits and each adds at most one name.
    std::array<std::string, 3> names;
    std::size_t count = 0;
    for (const auto& [bit, name] : {std::pair{FontFamily::Sans, "SANS"}, std::pair{FontFamily::Serif, "SERIF"},
                                    std::pair{FontFamily::Typewriter, "TYPEWRITER"}}) {
      // Names are packed from the front in table order, whatever gaps the bits leave: Sans with
      // Typewriter fills slots 0 and 1 with SANS and TYPEWRITER, count is 2, and the span below
      // stops there.
      if (Family & bit) names[count++] = name;
    }
    visitor.Strings("family", std::span<const std::string>(names.data(), count), TVrmlStringsForm::Words);
  }
  // The two parts are written together as soon as one differs, because the second has meaning only
  // by its position. Major End with minor First gives END and an empty string.
  if (MajorJustify != TVrmlJustify::Begin || MinorJustify != TVrmlJustify::First) {
    const std::array<std::string, 2> justify = {JustifyText(MajorJustify, TVrmlJustify::Begin),
                                                JustifyText(MinorJustify, TVrmlJustify::First)};
    visitor.Strings("justify", justify, TVrmlStringsForm::Pair);
  }
  if (Style != TVrmlFontStyleKind::Plain) visitor.String("style", StyleText(Style));
  DescribeFlag(visitor, "horizontal", Horizontal);
  DescribeFlag(visitor, "leftToRight", LeftToRight);
  DescribeFlag(visitor, "topToBottom", TopToBottom);
  if (Size != 1) visitor.Float("size", Size, TVrmlNumberForm::Plain);
  if (Spacing != 1) visitor.Float("spacing", Spacing, TVrmlNumberForm::Plain);
  if (!Language.empty()) visitor.String("language", Language);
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

// The text takes ownership of the new style, and whatever Replace hands back belongs to the
// caller.
std::unique_ptr<TVRMLFontStyle> TVrmlText::SetFontStyle(std::unique_ptr<TVRMLFontStyle> style) {
  return fontStyle_.Replace(std::move(style));
}

// Also called directly by a geometry of kind Text, which reports these fields as its own.
void TVrmlText::DescribeFields(TVrmlFieldVisitor& visitor) const {
  DescribeList(visitor, "string", string_.Find());
  DescribeNode(visitor, "fontStyle", fontStyle_.Find());
  DescribeList(visitor, "length", Length.get());
  // An extent of 0 stands for no limit given, so the field is left out.
  if (MaxExtent != 0) visitor.Float("maxExtent", MaxExtent, TVrmlNumberForm::Short);
}

}  // namespace KelVrmlA
