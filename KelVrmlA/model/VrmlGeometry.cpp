/*
 * Represents the supported geometry nodes with a single class whose kind selects the node keyword
 * and the fields that count. SetKind stores the kind and resets the fields belonging to it;
 * DescribeFields later switches on the same kind and reports those fields to the visitor. Fields
 * are shared between kinds, so Radius serves cone, cylinder and sphere. A new kind needs a case in
 * both switches, and the defaults in the two must agree.
 */
#include "KelVrmlA/VrmlGeometry.h"

#include "KelVrmlA/VrmlCoordColorText.h"
#include "KelVrmlA/VrmlFields.h"
#include "model/OptionalFields.h"

namespace KelVrmlA {

TKelVRMLGeometry::TKelVRMLGeometry() {
  ValidChild = false;
  // Gives a new geometry a keyword and a kind that match from the start, along with a size of 2 2
  // 2.
  SetKind(TVrmlGeometryKind::Box);
}

TKelVRMLGeometry::~TKelVRMLGeometry() = default;

// Only fields of the new kind are reset, and others keep what they held. A cylinder with Radius 3
// turned into a sphere gets Radius 1 but keeps its Height. Choosing the current kind again also
// resets its fields, so set the kind before the values.
void TKelVRMLGeometry::SetKind(TVrmlGeometryKind kind) {
  kind_ = kind;
  switch (kind) {
    case TVrmlGeometryKind::Box:
      // This goes through GetSize, so the size field exists afterwards and a box reports its size
      // even when it is 2 2 2.
      GetSize()->SetValue(2, 2, 2);
      SetNodeType("Box");
      break;
    case TVrmlGeometryKind::Cone:
      SetNodeType("Cone");
      Radius = 1;
      Height = 2;
      Side = true;
      Bottom = true;
      break;
    case TVrmlGeometryKind::Cylinder:
      SetNodeType("Cylinder");
      Radius = 1;
      Height = 2;
      Side = true;
      Top = true;
      Bottom = true;
      break;
    case TVrmlGeometryKind::ElevationGrid:
      SetNodeType("ElevationGrid");
      ColorPerVertex = true;
      Ccw = true;
      CreaseAngle = 0;
      NormalPerVertex = true;
      Solid = true;
      // With both dimensions at 0 the grid reports no fields; the caller has to set both to get
      // output.
      ZDimension = 0;
      XDimension = 0;
      XSpacing = 1;
      ZSpacing = 1;
      break;
    case TVrmlGeometryKind::Extrusion: SetNodeType("Extrusion"); break;
    case TVrmlGeometryKind::IndexedFaceSet:
      SetNodeType("IndexedFaceSet");
      ColorPerVertex = true;
      Ccw = true;
      Convex = true;
      CreaseAngle = 0;
      NormalPerVertex = true;
      Solid = true;
      break;
    case TVrmlGeometryKind::IndexedLineSet:
      SetNodeType("IndexedLineSet");
      ColorPerVertex = true;
      break;
    case TVrmlGeometryKind::PointSet: SetNodeType("PointSet"); break;
    case TVrmlGeometryKind::Sphere:
      SetNodeType("Sphere");
      Radius = 1;
      break;
    case TVrmlGeometryKind::Text: SetNodeType("Text"); break;
  }
}

TKelVrmlSFVec3F* TKelVRMLGeometry::GetSize() {
  return size_.Get();
}
const TKelVrmlSFVec3F* TKelVRMLGeometry::FindSize() const { return size_.Find(); }
// Falls back to the same 2 2 2 that SetKind stores for a box, so a missing size reads as the
// default one.
TKelVrmlSFVec3F TKelVRMLGeometry::SizeValue() const { return ValueOr(size_.Find(), TKelVrmlSFVec3F(2, 2, 2)); }

TVRMLColor* TKelVRMLGeometry::GetColor() {
  return color_.Get();
}
const TVRMLColor* TKelVRMLGeometry::FindColor() const { return color_.Find(); }

TVrmlCoordinate* TKelVRMLGeometry::GetCoord() {
  return coord_.Get();
}
const TVrmlCoordinate* TKelVRMLGeometry::FindCoord() const { return coord_.Find(); }

TKelVRMLMFInt32* TKelVRMLGeometry::GetCoordIndex() {
  return coordIndex_.Get();
}
const TKelVRMLMFInt32* TKelVRMLGeometry::FindCoordIndex() const { return coordIndex_.Find(); }

// This is the list of heights for an elevation grid. The similarly named Height is the single
// number used by cone and cylinder.
TKelVRMLMFFloat* TKelVRMLGeometry::GetHeight() {
  return height_.Get();
}
const TKelVRMLMFFloat* TKelVRMLGeometry::FindHeight() const { return height_.Find(); }

TVrmlText* TKelVRMLGeometry::GetTextFields() { return textFields_.Get(); }
const TVrmlText* TKelVRMLGeometry::FindTextFields() const { return textFields_.Find(); }

// Ownership of the colour passes to the geometry. The caller owns the returned pointer, and
// dropping it destroys what it holds.
std::unique_ptr<TVRMLColor> TKelVRMLGeometry::SetColor(std::unique_ptr<TVRMLColor> color) {
  return color_.Replace(std::move(color));
}
std::unique_ptr<TVrmlCoordinate> TKelVRMLGeometry::SetCoord(std::unique_ptr<TVrmlCoordinate> coord) {
  return coord_.Replace(std::move(coord));
}
std::unique_ptr<TVrmlText> TKelVRMLGeometry::SetTextFields(std::unique_ptr<TVrmlText> text) {
  return textFields_.Replace(std::move(text));
}

// Shared by face sets, line sets and point sets, so that these two nodes come first and in the
// same order in each.
void TKelVRMLGeometry::DescribeColorAndCoord(TVrmlFieldVisitor& visitor) const {
  DescribeNode(visitor, "color", color_.Find());
  DescribeNode(visitor, "coord", coord_.Find());
}

// The flags that ElevationGrid and IndexedFaceSet share, in their order.
void TKelVRMLGeometry::DescribeFaceFlags(TVrmlFieldVisitor& visitor) const {
  DescribeFlag(visitor, "ccw", Ccw);
  DescribeFlag(visitor, "colorPerVertex", ColorPerVertex);
  DescribeFlag(visitor, "solid", Solid);
  DescribeFlag(visitor, "normalPerVertex", NormalPerVertex);
  if (CreaseAngle != 0) visitor.Float("creaseAngle", CreaseAngle, TVrmlNumberForm::Plain);
}

// Only the fields of the current kind are reported; leftovers from an earlier kind stay hidden.
// The order of the calls is the order in which the visitor receives the fields.
void TKelVRMLGeometry::DescribeFields(TVrmlFieldVisitor& visitor) const {
  using enum TVrmlNumberForm;
  switch (kind_) {
    case TVrmlGeometryKind::Box:
      if (const TKelVrmlSFVec3F* size = size_.Find()) visitor.Vec3("size", *size, Plain);
      break;
    case TVrmlGeometryKind::Cone:
      // The shared Radius goes out under the name bottomRadius for a cone. The numbers compared
      // here must equal those set in SetKind: with Radius 1 and Height 5 only the height is
      // written, and a reader fills in the radius.
      if (Radius != 1) visitor.Float("bottomRadius", Radius, Plain);
      if (Height != 2) visitor.Float("height", Height, Plain);
      DescribeFlag(visitor, "side", Side);
      DescribeFlag(visitor, "bottom", Bottom);
      break;
    case TVrmlGeometryKind::Cylinder:
      if (Radius != 1) visitor.Float("radius", Radius, Plain);
      if (Height != 2) visitor.Float("height", Height, Plain);
      DescribeFlag(visitor, "side", Side);
      DescribeFlag(visitor, "top", Top);
      DescribeFlag(visitor, "bottom", Bottom);
      break;
    case TVrmlGeometryKind::ElevationGrid:
      // A grid without points in one direction is left out as a whole, including its colour,
      // normal and heights.
      if (XDimension == 0 || ZDimension == 0) break;
      // The four numbers are bracketed so that the visitor can treat them as one row. The spacings
      // are written here even at their default of 1, unlike the sizes of the other kinds.
      visitor.BeginRow();
      visitor.Int32("xDimension", XDimension);
      visitor.Int32("zDimension", ZDimension);
      visitor.Float("xSpacing", XSpacing, Plain);
      visitor.Float("zSpacing", ZSpacing, Plain);
      visitor.EndRow();
      DescribeNode(visitor, "color", color_.Find());
      DescribeNode(visitor, "normal", Normal.get());
      DescribeFaceFlags(visitor);
      DescribeList(visitor, "height", height_.Find());
      break;
    case TVrmlGeometryKind::IndexedFaceSet:
      DescribeColorAndCoord(visitor);
      // The index list follows the coordinates it refers to, and the colour indexes come after it.
      DescribeList(visitor, "coordIndex", coordIndex_.Find());
      DescribeList(visitor, "colorIndex", ColorIndex.get());
      DescribeNode(visitor, "normal", Normal.get());
      DescribeFaceFlags(visitor);
      DescribeFlag(visitor, "convex", Convex);
      DescribeList(visitor, "normalIndex", NormalIndex.get());
      DescribeList(visitor, "texCoordIndex", TexCoordIndex.get());
      break;
    case TVrmlGeometryKind::IndexedLineSet:
      DescribeColorAndCoord(visitor);
      DescribeList(visitor, "coordIndex", coordIndex_.Find());
      DescribeList(visitor, "colorIndex", ColorIndex.get());
      DescribeFlag(visitor, "colorPerVertex", ColorPerVertex);
      break;
    case TVrmlGeometryKind::PointSet: DescribeColorAndCoord(visitor); break;
    case TVrmlGeometryKind::Sphere:
      if (Radius != 1) visitor.Float("radius", Radius, Plain);
      break;
    case TVrmlGeometryKind::Text:
      // The text fields are described directly instead of as a nested node, because this geometry
      // already carries the keyword Text. Without a text object nothing is written.
      if (const TVrmlText* text = textFields_.Find()) text->DescribeFields(visitor);
      break;
    // An extrusion has a keyword but reports no fields.
    case TVrmlGeometryKind::Extrusion: break;
  }
}

}  // namespace KelVrmlA
