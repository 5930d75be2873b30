/*
 * One class stands for all the geometry nodes, and its kind decides which members count. SetKind
 * names the node and puts the members of that kind at their starting values; AppendFieldsText then
 * writes the fields of the current kind only, mostly those that differ from the VRML default.
 * Choose the kind first and set values after it, because SetKind overwrites them. Lists and nested
 * nodes are created by the Get methods and looked up by the Find methods.
 */
#include "KelVrmlA/VrmlGeometry.h"

#include "KelVrmlA/VrmlCoordColorText.h"

namespace KelVrmlA {

namespace {

// Suits only flags whose VRML default is true, since a true flag leaves no trace in the text.
void AppendFlagFalse(VrmlWriter& out, bool flag, std::string_view literal) {
  if (!flag) {
    out.Field(literal);
    out.Bool(false);
  }
}

}  // namespace

TKelVRMLGeometry::TKelVRMLGeometry() {
  // In VRML a geometry node belongs in a shape's geometry field, not in a list of children.
  ValidChild = false;
  SetKind(TVrmlGeometryKind::Box);
}

TKelVRMLGeometry::~TKelVRMLGeometry() = default;

// Resets only what the case names; everything else keeps its value. Going from a Cone with Radius
// 3 to a Sphere sets Radius to 1, while a size left from a Box stays stored but is not written.
void TKelVRMLGeometry::SetKind(TVrmlGeometryKind kind) {
  kind_ = kind;
  switch (kind) {
    case TVrmlGeometryKind::Box:
      // Creates the size object if needed, and puts an earlier size back to 2 2 2 when the kind
      // becomes Box again.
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
      // Zero dimensions keep the grid's fields out of the text until both have been set.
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
      CreaseAngle = 0;
      NormalPerVertex = true;
      Solid = true;
      break;
    case TVrmlGeometryKind::IndexedLineSet:
      SetNodeType("IndexedLineSet");
      // The only flag reset here, as it is the only one written for a line set.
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

// The list of an elevation grid's heights, separate from the number Height that cones and
// cylinders use.
TKelVRMLMFFloat* TKelVRMLGeometry::GetHeight() {
  return height_.Get();
}
const TKelVRMLMFFloat* TKelVRMLGeometry::FindHeight() const { return height_.Find(); }

void TKelVRMLGeometry::AppendColorAndCoord(VrmlWriter& out) const {
  out.OptionalField(" color ", color_.Find());
  out.OptionalField(" coord ", coord_.Find());
}

// The flags that ElevationGrid and IndexedFaceSet share, in their order.
void TKelVRMLGeometry::AppendFaceFlags(VrmlWriter& out) const {
  AppendFlagFalse(out, Ccw, " ccw ");
  AppendFlagFalse(out, ColorPerVertex, " colorPerVertex ");
  AppendFlagFalse(out, Solid, " solid ");
  AppendFlagFalse(out, NormalPerVertex, " normalPerVertex ");
  // Zero is the VRML default, so a crease angle appears only when it was changed.
  if (CreaseAngle != 0) {
    out.Field(" creaseAngle ");
    out.Plain(CreaseAngle);
  }
}

void TKelVRMLGeometry::AppendFieldsText(VrmlWriter& out) const {
  switch (kind_) {
    case TVrmlGeometryKind::Box:
      // Not compared with the default: SetKind has created the size, so a Box states it even at 2
      // 2 2.
      if (const TKelVrmlSFVec3F* size = size_.Find()) {
        out.Field(" size ");
        size->AppendPlainText(out);
      }
      break;
    case TVrmlGeometryKind::Cone:
      // A cone's Radius goes out as bottomRadius; cylinder and sphere write the same member as
      // radius.
      if (Radius != 1) {
        out.Field(" bottomRadius ");
        out.Plain(Radius);
      }
      if (Height != 2) {
        out.Field(" height ");
        out.Plain(Height);
      }
      AppendFlagFalse(out, Side, " side ");
      AppendFlagFalse(out, Bottom, " bottom ");
      break;
    case TVrmlGeometryKind::Cylinder:
      if (Radius != 1) {
        out.Field(" radius ");
        out.Plain(Radius);
      }
      if (Height != 2) {
        out.Field(" height ");
        out.Plain(Height);
      }
      AppendFlagFalse(out, Side, " side ");
      AppendFlagFalse(out, Top, " top ");
      AppendFlagFalse(out, Bottom, " bottom ");
      break;
    case TVrmlGeometryKind::ElevationGrid:
      // If either dimension is zero, no field at all is written, and colors, normals and heights
      // stay out as well.
      if (XDimension == 0 || ZDimension == 0) break;
      out.Field(" xDimension ");
      out.Int(XDimension);
      out.InlineField(" zDimension ");
      out.Int(ZDimension);
      // The spacings are written even at their starting value of 1, unlike the flags below.
      out.InlineField(" xSpacing ");
      out.Plain(XSpacing);
      out.InlineField(" zSpacing ");
      out.Plain(ZSpacing);
      out.VrmlOnly(" ");
      // A grid has no coord field; its points follow from the spacings and the height list.
      out.OptionalField(" color ", color_.Find());
      out.OptionalField(" normal ", Normal.get());
      AppendFaceFlags(out);
      out.OptionalField(" height ", height_.Find());
      break;
    case TVrmlGeometryKind::IndexedFaceSet:
      AppendColorAndCoord(out);
      out.OptionalField(" coordIndex ", coordIndex_.Find());
      out.OptionalField(" colorIndex ", ColorIndex.get());
      out.OptionalField(" normal ", Normal.get());
      AppendFaceFlags(out);
      out.OptionalField(" normalIndex ", NormalIndex.get());
      out.OptionalField(" texCoordIndex ", TexCoordIndex.get());
      break;
    // Shares the coordinate and index fields with the face set but leaves out the face flags and
    // normals, which VRML does not define for lines.
    case TVrmlGeometryKind::IndexedLineSet:
      AppendColorAndCoord(out);
      out.OptionalField(" coordIndex ", coordIndex_.Find());
      out.OptionalField(" colorIndex ", ColorIndex.get());
      AppendFlagFalse(out, ColorPerVertex, " colorPerVertex ");
      break;
    case TVrmlGeometryKind::PointSet: AppendColorAndCoord(out); break;
    case TVrmlGeometryKind::Sphere:
      if (Radius != 1) {
        out.Field(" radius ");
        out.Plain(Radius);
      }
      break;
    case TVrmlGeometryKind::Extrusion:
    case TVrmlGeometryKind::Text: break;
  }
}

}  // namespace KelVrmlA
