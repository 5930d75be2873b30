#pragma once
// Coordinate and Color nodes (the point and color lists of a geometry), and
// the Text node with its font style.

#include <cstdint>
#include <memory>
#include <string>

#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlValues.h"

namespace KelVrmlA {

class TVrmlCoordinate : public TKelVrmlSFNode {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Coordinate; }
  TVrmlCoordinate();
  // Created empty on the first call.
  TKelVrmlMFVec3F* GetPoint();
  const TKelVrmlMFVec3F* FindPoint() const;
  // Writes nothing while the list is missing or empty.
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

 private:
  OnDemand<TKelVrmlMFVec3F> point_;
};

// The normal vectors of a face set or elevation grid, for its Normal field.
class TVrmlNormal : public TKelVrmlSFNode {
 public:
  TVrmlNormal();
  // Created empty on the first call.
  TKelVrmlMFVec3F* GetVector();
  const TKelVrmlMFVec3F* FindVector() const;
  // Writes nothing while the list is missing or empty.
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

 private:
  OnDemand<TKelVrmlMFVec3F> vector_;
};

class TVRMLColor : public TKelVrmlSFNode {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Color; }
  TVRMLColor();
  // Created empty on the first call.
  TKelVRMLMFColor* GetColor();
  const TKelVRMLMFColor* FindColor() const;
  // Writes nothing while the list is missing or empty.
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

 private:
  OnDemand<TKelVRMLMFColor> color_;
};

enum class TVrmlFontStyleKind : std::uint8_t { Plain, Bold, Italic, BoldItalic };
enum class TVrmlJustify : std::uint8_t { First, Begin, Middle, End };

// Bits of TVRMLFontStyle::Family.
namespace FontFamily {
constexpr std::uint8_t Sans = 1;
constexpr std::uint8_t Serif = 2;
constexpr std::uint8_t Typewriter = 4;
}  // namespace FontFamily

class TVRMLFontStyle : public TKelVrmlSFNode {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::FontStyle; }
  TVRMLFontStyle();
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

  bool TopToBottom = true;
  bool LeftToRight = true;
  bool Horizontal = true;
  double Size = 1;
  double Spacing = 1;
  // Written quoted when not empty, e.g. "en".
  std::string Language;
  TVrmlFontStyleKind Style = TVrmlFontStyleKind::Plain;
  // A set of FontFamily bits; empty writes no family.
  std::uint8_t Family = 0;
  TVrmlJustify MajorJustify = TVrmlJustify::Begin;
  TVrmlJustify MinorJustify = TVrmlJustify::First;
};

class TVrmlText : public TKelVrmlSFNode {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Text; }
  TVrmlText();
  ~TVrmlText() override;
  // Each created on the first call.
  TKelVRMLMFString* GetString();
  const TKelVRMLMFString* FindString() const;
  TVRMLFontStyle* GetFontStyle();
  const TVRMLFontStyle* FindFontStyle() const;
  // Puts the font style in place (nullptr empties it) and hands back the
  // one it held.
  std::unique_ptr<TVRMLFontStyle> SetFontStyle(std::unique_ptr<TVRMLFontStyle> style);
  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

  // No getter: a caller who assigns one hands it over.
  std::unique_ptr<TKelVRMLMFFloat> Length;
  double MaxExtent = 0;

 private:
  OnDemand<TKelVRMLMFString> string_;
  OnDemand<TVRMLFontStyle> fontStyle_;
};

}  // namespace KelVrmlA
