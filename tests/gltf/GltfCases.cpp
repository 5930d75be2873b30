/*
 * Builds small VRML scenes in memory, one per named case, for tests to write out and hand to other
 * programs. The table pairs a name with a function that fills a file the caller passes in, so a
 * scene exists only once its function has run. Two helpers add the face sets and the textured
 * shapes, and several cases share one set of points, so changing those points changes each of
 * them. The PNG and JPEG cases write their image into the caller's folder while building; the GIF
 * case only names a file that must be there already.
 */
#include "GltfCases.h"

#include <QImage>

#include <cmath>
#include <numbers>

namespace gltf_cases {

namespace {

using namespace KelVrmlA;

// Takes three numbers a point and point numbers a face, with -1 between faces. The returned
// geometry belongs to the shape just added to the file, so a case goes on setting fields on it in
// place.
TKelVRMLGeometry* FaceSet(TKelVRMLFile& file, const std::vector<double>& xyz, const std::vector<std::int32_t>& index) {
  TKelVRMLGeometry* g = file.AddShape()->GetGeometry();
  g->SetKind(TVrmlGeometryKind::IndexedFaceSet);
  g->GetCoord()->GetPoint()->AddRange(xyz);
  g->GetCoordIndex()->AddRange(index);
  return g;
}

// Six points of two unit squares side by side: 0 to 3 are the left one's corners, 4 and 5 the
// right one's far edge.
const std::vector<double> kSquares = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0};
// Both faces use points 1 and 2, so a color or normal that differs by face meets its neighbor
// along that edge.
const std::vector<std::int32_t> kTwoFaces = {0, 1, 2, 3, -1, 1, 4, 5, 2, -1};

// A picture with a different color in each quarter, so that a flip shows.
std::string Picture(const std::string& folder, const char* name, const char* format) {
  // Row 0 is the top: red and blue above, green and yellow below. A left-right flip swaps red with
  // blue, an upside-down one red with green.
  QImage image(16, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, x < 8 ? (y < 4 ? 0xFF0000u : 0x00FF00u) : (y < 4 ? 0x0000FFu : 0xFFFF00u));
  // No separator is put between the two parts, so the folder must end in one.
  image.save(QString::fromStdString(folder + name), format);
  // The bare name goes into the texture's Url, which keeps the scene free of the folder's path.
  return name;
}

void Textured(TKelVRMLFile& file, const std::string& url, TVrmlGeometryKind kind) {
  TVrmlShape* shape = file.AddShape();
  // Called only so that the shape has a Material; VRML draws a shape without one unlit.
  shape->GetAppearance()->GetMaterial();
  shape->GetAppearance()->GetTexture()->Url = url;
  TKelVRMLGeometry* g = shape->GetGeometry();
  g->SetKind(kind);
  if (kind == TVrmlGeometryKind::IndexedFaceSet) {
    g->GetCoord()->GetPoint()->AddRange(kSquares);
    g->GetCoordIndex()->AddRange(kTwoFaces);
  }
  if (kind == TVrmlGeometryKind::ElevationGrid) {
    // Nine heights for 3 x 3 points; only the middle one, at 1 * 3 + 1 = 4, is raised.
    g->XDimension = g->ZDimension = 3;
    g->GetHeight()->AddRange(std::vector<double>{0, 0, 0, 0, 1, 0, 0, 0, 0});
  }
}

}  // namespace

const std::vector<Case>& Cases() {
  // Made on the first call and kept, so references to a case stay valid. The functions capture
  // nothing, as a plain function pointer requires; that is why the folder comes as an argument.
  static const std::vector<Case> cases = {
      {"faces-colors-per-point",
       [](TKelVRMLFile& f, const std::string&) {
         FaceSet(f, kSquares, kTwoFaces)->GetColor()->GetColor()->AddRange(
             std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1});
       }},
      {"faces-colors-per-face",
       [](TKelVRMLFile& f, const std::string&) {
         TKelVRMLGeometry* g = FaceSet(f, kSquares, kTwoFaces);
         g->ColorPerVertex = false;
         // One color a face: red for the left square, blue for the right.
         g->GetColor()->GetColor()->AddRange(std::vector<double>{1, 0, 0, 0, 0, 1});
       }},
      {"faces-color-index",
       [](TKelVRMLFile& f, const std::string&) {
         TKelVRMLGeometry* g = FaceSet(f, kSquares, kTwoFaces);
         g->GetColor()->GetColor()->AddRange(std::vector<double>{1, 0, 0, 0, 0, 1});
         g->ColorIndex = std::make_unique<TKelVRMLMFInt32>();
         // Runs parallel to the coordinate index, with -1 at the same places. Shared point 1 gets
         // color 1 and shared point 2 color 0 in both faces.
         g->ColorIndex->AddRange(std::vector<std::int32_t>{0, 1, 0, 1, -1, 1, 1, 0, 0, -1});
       }},
      {"faces-concave",
       [](TKelVRMLFile& f, const std::string&) {
         // Point 3 makes a notch and point 5 lies on the edge from 0 to 1. A plain fan from the
         // first corner would give 0, 5, 1 no area and turn 0, 2, 3 the wrong way. The list ends
         // without a -1.
         TKelVRMLGeometry* g = FaceSet(f, {0, 0, 0, 4, 0, 0, 4, 4, 0, 2, 1, 0, 0, 4, 0, 1, 0, 0}, {0, 5, 1, 2, 3, 4});
         g->Convex = false;
         g->Solid = false;
       }},
      {"faces-crease-ccw",
       [](TKelVRMLFile& f, const std::string&) {
         // Both faces run clockwise seen from +z, which matches Ccw = false. Point 2 is lifted, so
         // the first face is not flat.
         TKelVRMLGeometry* g = FaceSet(f, {0, 0, 0, 1, 0, 0, 1, 1, 0.5, 0, 1, 0, 2, 0, 1}, {0, 3, 2, 1, -1, 1, 2, 4});
         g->CreaseAngle = 1;
         g->Ccw = false;
       }},
      {"grid-colors-per-cell",
       [](TKelVRMLFile& f, const std::string&) {
         TKelVRMLGeometry* g = f.AddShape()->GetGeometry();
         g->SetKind(TVrmlGeometryKind::ElevationGrid);
         g->XDimension = 3;
         g->ZDimension = 2;
         g->GetHeight()->AddRange(std::vector<double>{0, 1, 0, 1, 2, 1});
         g->ColorPerVertex = false;
         // 3 x 2 points leave (3 - 1) * (2 - 1) = 2 cells, hence two colors.
         g->GetColor()->GetColor()->AddRange(std::vector<double>{1, 0, 0, 0, 1, 0});
       }},
      {"grid-smooth",
       [](TKelVRMLFile& f, const std::string&) {
         TKelVRMLGeometry* g = f.AddShape()->GetGeometry();
         g->SetKind(TVrmlGeometryKind::ElevationGrid);
         g->XDimension = g->ZDimension = 4;
         for (int i = 0; i < 16; ++i) g->GetHeight()->Add(std::sin(i));
         g->CreaseAngle = 2;
         g->Solid = false;
       }},
      {"lines-colors-per-polyline",
       [](TKelVRMLFile& f, const std::string&) {
         TVrmlShape* s = f.AddShape();
         // Neither polyline's own color is red, so red lines would mean that the material won over
         // the Color node.
         s->GetAppearance()->GetMaterial()->EmissiveColor.SetValue(1, 0, 0);
         TKelVRMLGeometry* g = s->GetGeometry();
         g->SetKind(TVrmlGeometryKind::IndexedLineSet);
         g->GetCoord()->GetPoint()->AddRange(kSquares);
         // A closed loop of four segments, then a single segment whose list ends without a -1.
         g->GetCoordIndex()->AddRange(std::vector<std::int32_t>{0, 1, 2, 3, 0, -1, 4, 5});
         g->ColorPerVertex = false;
         g->GetColor()->GetColor()->AddRange(std::vector<double>{0, 1, 0, 0, 0, 1});
       }},
      {"points-colored",
       [](TKelVRMLFile& f, const std::string&) {
         TKelVRMLGeometry* g = f.AddShape()->GetGeometry();
         g->SetKind(TVrmlGeometryKind::PointSet);
         g->GetCoord()->GetPoint()->AddRange(kSquares);
         g->GetColor()->GetColor()->AddRange(std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1});
       }},
      {"solids",
       [](TKelVRMLFile& f, const std::string&) {
         const TVrmlGeometryKind kinds[] = {TVrmlGeometryKind::Box, TVrmlGeometryKind::Sphere, TVrmlGeometryKind::Cone,
                                            TVrmlGeometryKind::Cylinder, TVrmlGeometryKind::Extrusion};
         double x = 0;
         for (TVrmlGeometryKind kind : kinds) {
           TVrmlTransform* t = f.AddTransform();
           t->GetTranslation()->SetValue(x, 0, 0);
           x += 3;
           TVrmlShape* s = t->AddShape();
           s->GetAppearance()->GetMaterial()->DiffuseColor.SetValue(0.2, 0.6, 1);
           s->GetGeometry()->SetKind(kind);
         }
         TKelVRMLGeometry* open = f.AddShape()->GetGeometry();
         open->SetKind(TVrmlGeometryKind::Cylinder);
         // Without its ends only the cylinder's side is left.
         open->Top = open->Bottom = false;
       }},
      {"materials",
       [](TKelVRMLFile& f, const std::string&) {
         TVrmlShape* s = f.AddShape();
         TVrmlMaterial* m = s->GetAppearance()->GetMaterial();
         m->DiffuseColor.SetValue(1, 0.5, 0);
         m->EmissiveColor.SetValue(0.1, 0, 0);
         m->Transparency = 0.5;
         m->Shininess = 0.9;
         s->GetGeometry()->SetKind(TVrmlGeometryKind::Sphere);
       }},
      {"texture-png",
       [](TKelVRMLFile& f, const std::string& folder) {
         // The picture test finds this case by its name; under another name its scene would stay
         // empty.
         Textured(f, Picture(folder, "quarters.png", "PNG"), TVrmlGeometryKind::Box);
       }},
      {"texture-jpeg",
       [](TKelVRMLFile& f, const std::string& folder) {
         Textured(f, Picture(folder, "quarters.jpg", "JPEG"), TVrmlGeometryKind::IndexedFaceSet);
       }},
      // The examples' GIF, which the folder holds.
      {"texture-gif-clamped",
       [](TKelVRMLFile& f, const std::string&) {
         Textured(f, "kel_logo2.gif", TVrmlGeometryKind::ElevationGrid);
         Textured(f, "kel_logo2.gif", TVrmlGeometryKind::Cylinder);
         // Root node 1 is the cylinder, the second shape added. The cast is unchecked, so this
         // order must hold. Only the cylinder stops repeating, while both shapes name the same
         // image.
         auto* second = static_cast<TVrmlShape*>(f.GetNode(1));
         second->GetAppearance()->GetTexture()->RepeatS = false;
       }},
      {"text",
       [](TKelVRMLFile& f, const std::string&) {
         TVrmlTransform* t = f.AddTransform();
         TVrmlShape* s = t->AddShape();
         s->GetAppearance()->GetMaterial()->DiffuseColor.SetValue(0, 0, 0.8);
         TKelVRMLGeometry* g = s->GetGeometry();
         g->SetKind(TVrmlGeometryKind::Text);
         TVrmlText* text = g->GetTextFields();
         text->GetString()->Add("Label 0.5 m");
         // Letters outside ASCII take several bytes each in UTF-8.
         text->GetString()->Add("Ñandú ö");
         text->GetFontStyle()->Size = 0.5;
         // Spacing multiplies Size: lines stand 1.5 * 0.5 = 0.75 apart.
         text->GetFontStyle()->Spacing = 1.5;
         text->GetFontStyle()->MajorJustify = TVrmlJustify::Middle;
         text->GetFontStyle()->Family = FontFamily::Sans;
         text->GetFontStyle()->Style = TVrmlFontStyleKind::Bold;
       }},
      {"use-geometry-and-group",
       [](TKelVRMLFile& f, const std::string&) {
         TVrmlGroup* g = f.AddGroup();
         g->DefName = "pair";
         TVrmlShape* s = g->AddShape();
         s->DefName = "ball";
         s->GetGeometry()->SetKind(TVrmlGeometryKind::Sphere);
         // A USE must come after its DEF in the text, so the ball is defined first.
         g->AddTransform()->AddShape()->SetRawText("USE ball");
         // The group holds two balls and is shown twice: four spheres from one geometry.
         f.AddTransform()->AddGroup()->SetRawText("USE pair");
       }},
      {"viewpoints-background-anchor",
       [](TKelVRMLFile& f, const std::string&) {
         TVrmlViewpoint* v = f.AddViewpoint();
         v->Description = "Side";
         v->GetPosition()->SetValue(10, 0, 0);
         // A viewpoint looks along -z; a quarter turn about y makes that -x, from (10, 0, 0)
         // towards the origin.
         v->GetOrientation()->SetValue(0, 1, 0, std::numbers::pi / 2);
         f.AddBackground()->GetSkyColor()->Add(0.5, 0.5, 1);
         TVrmlAnchor* a = f.AddAnchor();
         // The quotes inside the address must be escaped in VRML and in JSON.
         a->GetUrl()->Add("https://example.org/#\"quoted\"");
         a->Description = "Link";
         a->AddShape()->GetGeometry();
       }},
      {"transform-scale-orientation",
       [](TKelVRMLFile& f, const std::string&) {
         TVrmlTransform* t = f.AddTransform();
         t->GetScale()->SetValue(1, 3, 0.5);
         // An uneven scale along turned axes shears the shape, which a single glTF translation,
         // rotation and scale cannot express.
         t->ScaleOrientation = std::make_unique<TKelVRMLSFRotation>(0, 0, 1, 0.5);
         // The scaling leaves this point where it is.
         t->Center = std::make_unique<TKelVrmlSFVec3F>(1, 0, 0);
         t->AddShape()->GetGeometry();
       }},
      {"nothing-to-draw",
       [](TKelVRMLFile& f, const std::string&) {
         // Four shapes without a surface: no geometry, a face set without points, a grid without
         // heights, and raw text that holds a light in the shape's place.
         f.AddShape();
         f.AddShape()->GetGeometry()->SetKind(TVrmlGeometryKind::IndexedFaceSet);
         f.AddShape()->GetGeometry()->SetKind(TVrmlGeometryKind::ElevationGrid);
         f.AddGroup()->AddShape()->SetRawText("DirectionalLight { direction 0 -1 0 }");
       }},
  };
  return cases;
}

}  // namespace gltf_cases
