#pragma once
// One geometry node class for the ten VRML geometry kinds.

#include <cstdint>
#include <memory>

#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlValues.h"

namespace KelVrmlA {

class TVRMLColor;
class TVrmlCoordinate;
class TVrmlText;

enum class TVrmlGeometryKind : std::uint8_t {
  Box,
  Cone,
  Cylinder,
  ElevationGrid,
  Extrusion,
  IndexedFaceSet,
  IndexedLineSet,
  PointSet,
  Sphere,
  Text,
};

// Holds the fields of every kind side by side; the kind chooses the keyword,
// the defaults set by SetKind and the fields that are written.
class TKelVRMLGeometry : public TKelVrmlSFNode {
 public:
  TVrmlNodeKind NodeKind() const override { return TVrmlNodeKind::Geometry; }
  TKelVRMLGeometry();
  ~TKelVRMLGeometry() override;

  // Sets the keyword and the kind's VRML defaults; other fields keep their
  // values.
  void SetKind(TVrmlGeometryKind kind);
  TVrmlGeometryKind Kind() const { return kind_; }

  // Sub-objects, each created empty on the first call (the Box size as 0 0 0
  // if it is missing).
  TKelVrmlSFVec3F* GetSize();
  const TKelVrmlSFVec3F* FindSize() const;
  // A Box's size as readers take it: 2 2 2 where it is missing.
  TKelVrmlSFVec3F SizeValue() const;
  TVRMLColor* GetColor();
  const TVRMLColor* FindColor() const;
  TVrmlCoordinate* GetCoord();
  const TVrmlCoordinate* FindCoord() const;
  TKelVRMLMFInt32* GetCoordIndex();
  const TKelVRMLMFInt32* FindCoordIndex() const;
  TKelVRMLMFFloat* GetHeight();
  const TKelVRMLMFFloat* FindHeight() const;
  // What the kind Text writes: the string, font style, length and maxExtent
  // of this text node (its own keyword is not written), so that a shape can
  // show text. Created empty on the first call.
  TVrmlText* GetTextFields();
  const TVrmlText* FindTextFields() const;
  // Each puts the given node in its place (nullptr empties it) and hands
  // back the one it held.
  std::unique_ptr<TVRMLColor> SetColor(std::unique_ptr<TVRMLColor> color);
  std::unique_ptr<TVrmlCoordinate> SetCoord(std::unique_ptr<TVrmlCoordinate> coord);
  std::unique_ptr<TVrmlText> SetTextFields(std::unique_ptr<TVrmlText> text);

  void DescribeFields(TVrmlFieldVisitor& visitor) const override;

  bool Side = false;
  bool Bottom = false;
  bool Top = false;
  double Height = 0;
  double Radius = 0;
  bool ColorPerVertex = false;
  // Fields without a getter: a caller who assigns one hands it over.
  std::unique_ptr<TKelVRMLMFInt32> ColorIndex;
  std::unique_ptr<TKelVRMLMFInt32> NormalIndex;
  std::unique_ptr<TKelVrmlSFNode> Normal;
  bool NormalPerVertex = false;
  bool Ccw = false;
  bool Solid = false;
  double CreaseAngle = 0;
  // IndexedFaceSet: every face is convex. False asks readers to cut concave
  // faces into triangles correctly.
  bool Convex = true;
  std::unique_ptr<TKelVRMLMFInt32> TexCoordIndex;
  double ZSpacing = 0;
  double XSpacing = 0;
  std::int32_t ZDimension = 0;
  std::int32_t XDimension = 0;

 private:
  void DescribeColorAndCoord(TVrmlFieldVisitor& visitor) const;
  void DescribeFaceFlags(TVrmlFieldVisitor& visitor) const;

  TVrmlGeometryKind kind_ = TVrmlGeometryKind::Box;
  OnDemand<TKelVrmlSFVec3F> size_;
  OnDemand<TVRMLColor> color_;
  OnDemand<TVrmlCoordinate> coord_;
  OnDemand<TKelVRMLMFInt32> coordIndex_;
  OnDemand<TKelVRMLMFFloat> height_;
  OnDemand<TVrmlText> textFields_;
};

}  // namespace KelVrmlA
