#include "KelVrmlA/VrmlGeometry.h"

#include "KelVrmlA/VrmlCoordColorText.h"

namespace KelVrmlA {

namespace {

void AppendFlagFalse(VrmlWriter& out, bool flag, std::string_view literal) {
  if (!flag) {
    out.Field(literal);
    out.Put("FALSE");
  }
}

}  // namespace

TKelVRMLGeometry::TKelVRMLGeometry() {
  ValidChild = false;
  SetKind(TVrmlGeometryKind::Box);
}

TKelVRMLGeometry::~TKelVRMLGeometry() = default;

void TKelVRMLGeometry::SetKind(TVrmlGeometryKind kind) {
  kind_ = kind;
  switch (kind) {
    case TVrmlGeometryKind::Box:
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
  return detail::CreatedOnce(size_);
}

TVRMLColor* TKelVRMLGeometry::GetColor() {
  return detail::CreatedOnce(color_);
}

TVrmlCoordinate* TKelVRMLGeometry::GetCoord() {
  return detail::CreatedOnce(coord_);
}

TKelVRMLMFInt32* TKelVRMLGeometry::GetCoordIndex() {
  return detail::CreatedOnce(coordIndex_);
}

TKelVRMLMFFloat* TKelVRMLGeometry::GetHeight() {
  return detail::CreatedOnce(height_);
}

void TKelVRMLGeometry::AppendColorAndCoord(VrmlWriter& out) const {
  out.OptionalField(" color ", color_.get());
  out.OptionalField(" coord ", coord_.get());
}

// The flags that ElevationGrid and IndexedFaceSet share, in their order.
void TKelVRMLGeometry::AppendFaceFlags(VrmlWriter& out) const {
  AppendFlagFalse(out, Ccw, " ccw ");
  AppendFlagFalse(out, ColorPerVertex, " colorPerVertex ");
  AppendFlagFalse(out, Solid, " solid ");
  AppendFlagFalse(out, NormalPerVertex, " normalPerVertex ");
  if (CreaseAngle != 0) {
    out.Field(" creaseAngle ");
    out.Plain(CreaseAngle);
  }
}

void TKelVRMLGeometry::AppendFieldsText(VrmlWriter& out) const {
  switch (kind_) {
    case TVrmlGeometryKind::Box:
      if (size_) {
        out.Field(" size ");
        size_->AppendPlainText(out);
      }
      break;
    case TVrmlGeometryKind::Cone:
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
      if (XDimension == 0 || ZDimension == 0) break;
      out.Field(" xDimension ");
      out.Int(XDimension);
      out.Put(" zDimension ");
      out.Int(ZDimension);
      out.Put(" xSpacing ");
      out.Plain(XSpacing);
      out.Put(" zSpacing ");
      out.Plain(ZSpacing);
      out.Put(' ');
      out.OptionalField(" color ", color_.get());
      out.OptionalField(" normal ", Normal.get());
      AppendFaceFlags(out);
      out.OptionalField(" height ", height_.get());
      break;
    case TVrmlGeometryKind::IndexedFaceSet:
      AppendColorAndCoord(out);
      out.OptionalField(" coordIndex ", coordIndex_.get());
      out.OptionalField(" colorIndex ", ColorIndex.get());
      out.OptionalField(" normal ", Normal.get());
      AppendFaceFlags(out);
      out.OptionalField(" normalIndex ", NormalIndex.get());
      out.OptionalField(" texCoordIndex ", TexCoordIndex.get());
      break;
    case TVrmlGeometryKind::IndexedLineSet:
      AppendColorAndCoord(out);
      out.OptionalField(" coordIndex ", coordIndex_.get());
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
