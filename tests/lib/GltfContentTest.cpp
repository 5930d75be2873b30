// What glTF files carry beside shapes: textures (images embedded as they
// are or converted, VRML's texture coordinates turned the way glTF reads
// images, repeat flags) and text (letters where VRML lays them out).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GltfRead.h"
#include "KelVrmlA/KelVrmlA.h"
#include "gltf/ImageCodecs.h"
#include "test_files.h"

using namespace KelVrmlA;
using gltf_read::File;
using gltf_read::Json;

namespace {

File SaveGlb(const TKelVRMLFile& file, const std::string& folder) {
  TVrmlWriteOptions options;
  options.Encoding = TVrmlEncoding::GltfBinary;
  options.ResourceFolder = folder;
  return File::Read(file.GetText(options));
}

// A 2 x 1 PNG: red, then blue.
std::string TwoPixelPng() {
  return std::string(
      "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x02"
      "\x00\x00\x00\x7B\x40\xE8\xDD\x00\x00\x00\x0D\x49\x44\x41\x54\x78\xDA\x63\xF8\xCF\x00\x04\xFF\x01\x07\x00"
      "\x01\xFF\x3D\x7D\x8C\x49\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
      70);
}

TVrmlShape* TexturedShape(TKelVRMLFile& file, const std::string& url, TVrmlGeometryKind kind) {
  TVrmlShape* shape = file.AddShape();
  shape->GetAppearance()->GetTexture()->Url = url;
  shape->GetGeometry()->SetKind(kind);
  return shape;
}

// The texture coordinates glTF reads at the vertex nearest to `at`.
std::pair<double, double> TexCoordAt(const File& glb, const Json& primitive, double x, double y, double z) {
  const std::vector<double> p = glb.Attribute(primitive, "POSITION");
  const std::vector<double> t = glb.Attribute(primitive, "TEXCOORD_0");
  std::size_t best = 0;
  double bestDistance = 1e300;
  for (std::size_t v = 0; v < p.size() / 3; ++v) {
    const double d = std::pow(p[3 * v] - x, 2) + std::pow(p[3 * v + 1] - y, 2) + std::pow(p[3 * v + 2] - z, 2);
    if (d < bestDistance) {
      bestDistance = d;
      best = v;
    }
  }
  return {t[2 * best], t[2 * best + 1]};
}

// PNG and JPEG files go in byte for byte, each file once, with samplers
// from the repeat flags; VRML's t runs up the image, glTF's down.
TEST(GltfTextures, ImagesAreEmbeddedOnceWithTheirSamplers) {
  const test_files::ScratchFolder folder("gltf-images");
  const std::string png = folder.Write("red-blue.png", TwoPixelPng());
  const std::string jpeg = folder.Write("photo.jpg", std::string("\xFF\xD8\xFF\xE0 not decoded", 17));
  TKelVRMLFile file;
  TexturedShape(file, "red-blue.png", TVrmlGeometryKind::Box)->GetAppearance()->GetMaterial();
  TexturedShape(file, "red-blue.png", TVrmlGeometryKind::Sphere)->GetAppearance()->GetTexture()->RepeatT = false;
  TexturedShape(file, "file://" + jpeg, TVrmlGeometryKind::Cylinder);
  const File glb = SaveGlb(file, folder.Path());

  ASSERT_EQ(glb.json["images"].Size(), 2u);
  const Json& first = glb.json["images"][0];
  EXPECT_EQ(first["mimeType"].text, "image/png");
  EXPECT_EQ(first["name"].text, "red-blue.png");
  const Json& view = glb.json["bufferViews"][static_cast<std::size_t>(first["bufferView"].Int())];
  EXPECT_EQ(glb.bin.substr(static_cast<std::size_t>(view["byteOffset"].number), static_cast<std::size_t>(view["byteLength"].number)),
            test_files::ReadFile(png));
  EXPECT_EQ(glb.json["images"][1]["mimeType"].text, "image/jpeg");
  EXPECT_EQ(glb.json["samplers"][0]["wrapT"].Int(), 10497);
  EXPECT_EQ(glb.json["samplers"][1]["wrapT"].Int(), 33071);
  // A texture takes the diffuse color's place: white, lit.
  const Json& material = glb.Material(glb.Primitive(0));
  EXPECT_EQ(material["pbrMetallicRoughness"]["baseColorTexture"]["index"].Int(), 0);
  EXPECT_EQ(material["pbrMetallicRoughness"]["baseColorFactor"][1].number, 1);

  // The box's front face shows the image upright: its lower left corner at
  // s 0, t 0, which glTF reads as v 1.
  const auto lowerLeft = TexCoordAt(glb, glb.Primitive(0), -1, -1, 1.01);
  EXPECT_EQ(lowerLeft, std::make_pair(0.0, 1.0));
  const auto upperRight = TexCoordAt(glb, glb.Primitive(0), 1, 1, 1.01);
  EXPECT_EQ(upperRight, std::make_pair(1.0, 0.0));
  // The sphere's seam at the back, s a quarter turn on at -X, t 1 at the top.
  EXPECT_NEAR(TexCoordAt(glb, glb.Primitive(1), -1, 0, 0).first, 0.25, 1e-9);
  EXPECT_NEAR(TexCoordAt(glb, glb.Primitive(1), 0, 0, 1).first, 0.5, 1e-9);
  EXPECT_NEAR(TexCoordAt(glb, glb.Primitive(1), 0, 1, 0).second, 0, 1e-9);
}

// A face set without texture coordinates of its own: s along the longest
// side of its box, t along the next, in the same scale.
TEST(GltfTextures, FaceSetsAndGridsGetVrmlsTextureCoordinates) {
  const test_files::ScratchFolder folder("gltf-texcoords");
  folder.Write("red-blue.png", TwoPixelPng());
  TKelVRMLFile file;
  TKelVRMLGeometry* faces = TexturedShape(file, "red-blue.png", TVrmlGeometryKind::IndexedFaceSet)->GetGeometry();
  faces->GetCoord()->GetPoint()->AddRange(std::vector<double>{0, 0, 0, 0, 0, 4, 0, 2, 4, 0, 2, 0});
  faces->GetCoordIndex()->AddRange(std::vector<std::int32_t>{0, 1, 2, 3});
  TKelVRMLGeometry* grid = TexturedShape(file, "red-blue.png", TVrmlGeometryKind::ElevationGrid)->GetGeometry();
  grid->XDimension = 3;
  grid->ZDimension = 2;
  grid->GetHeight()->AddRange(std::vector<double>(6, 0));
  const File glb = SaveGlb(file, folder.Path());
  // Z is the longest side: s = z / 4, t = y / 4.
  EXPECT_EQ(TexCoordAt(glb, glb.Primitive(0), 0, 2, 4), std::make_pair(1.0, 0.5));
  EXPECT_EQ(TexCoordAt(glb, glb.Primitive(0), 0, 0, 0), std::make_pair(0.0, 1.0));
  // A grid: s = i / (xDimension - 1), t = j / (zDimension - 1).
  EXPECT_EQ(TexCoordAt(glb, glb.Primitive(1), 1, 0, 0), std::make_pair(0.5, 1.0));
  EXPECT_EQ(TexCoordAt(glb, glb.Primitive(1), 2, 0, 1), std::make_pair(1.0, 0.0));
}

TEST(GltfTextures, ImagesGlTFCannotHoldAreRefusedNamingTheNodeAndFile) {
  const test_files::ScratchFolder folder("gltf-bad-images");
  folder.Write("picture.bmp", "BM not a PNG");
  folder.Write("broken.gif", "GIF89a\x02");
  struct Case {
    std::string url;
    std::string message;
  };
  const Case cases[] = {
      {"picture.bmp", "Cannot write ImageTexture in glTF: the image " + folder.Path() + "picture.bmp is no PNG, JPEG or GIF file"},
#if KELVRML_TEST_ZLIB
      {"broken.gif", "Cannot write ImageTexture in glTF: cannot convert the image " + folder.Path() +
                         "broken.gif: the GIF file ends too early"},
#else
      {"broken.gif", "Cannot write ImageTexture in glTF: the image " + folder.Path() +
                         "broken.gif is a GIF, which is converted to PNG only where zlib is built in"},
#endif
      {"https://example.org/a.png",
       "Cannot write ImageTexture in glTF: the image https://example.org/a.png is not a file here, and the file must "
       "hold every image"},
  };
  for (const Case& c : cases) {
    TKelVRMLFile file;
    TexturedShape(file, c.url, TVrmlGeometryKind::Box);
    try {
      SaveGlb(file, folder.Path());
      ADD_FAILURE() << c.url << " written";
    } catch (const EKelVrmlError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  // Lines take no texture: its image is not even read.
  TKelVRMLFile lines;
  TKelVRMLGeometry* line = TexturedShape(lines, "picture.bmp", TVrmlGeometryKind::IndexedLineSet)->GetGeometry();
  line->GetCoord()->GetPoint()->AddRange(std::vector<double>{0, 0, 0, 1, 0, 0});
  line->GetCoordIndex()->AddRange(std::vector<std::int32_t>{0, 1});
  EXPECT_FALSE(SaveGlb(lines, folder.Path()).json.Has("images"));
}

// A GIF's first frame, interlaced or not, with its transparent color.
TEST(GltfTextures, GifFramesAreDecoded) {
  // 3 x 2, colors 0 red, 1 green, 2 blue, 3 transparent; LZW codes of
  // 0 1 2 3 0 1 with a minimum code size of 2.
  const std::string gif = std::string("GIF89a\x03\x00\x02\x00\xF1\x00\x00", 13) +
                          std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 12) +
                          std::string("\x21\xF9\x04\x01\x00\x00\x03\x00", 8) +
                          std::string("\x2C\x00\x00\x00\x00\x03\x00\x02\x00\x00", 10) + std::string("\x02\x03\x44\x34\x56\x00\x3B", 7);
  const gltf::Pixels pixels = gltf::DecodeGif(gif);
  ASSERT_EQ(pixels.width, 3u);
  ASSERT_EQ(pixels.height, 2u);
  ASSERT_EQ(pixels.channels, 4);
  const std::vector<std::uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                              0,   0, 0, 0,   255, 0, 0, 255, 0, 255, 0, 255};
  EXPECT_EQ(pixels.data, expected);
}

// The bounds of a one-mesh text's letters.
struct Extent {
  double minX, minY, maxX, maxY;
};

[[maybe_unused]] Extent TextExtent(const std::vector<std::string>& lines, void (*style)(TVRMLFontStyle&)) {
  TKelVRMLFile file;
  TKelVRMLGeometry* geometry = file.AddShape()->GetGeometry();
  geometry->SetKind(TVrmlGeometryKind::Text);
  for (const std::string& line : lines) geometry->GetTextFields()->GetString()->Add(line);
  style(*geometry->GetTextFields()->GetFontStyle());
  const File glb = SaveGlb(file, ".");
  const Json& position = glb.Accessor(glb.Primitive(0)["attributes"]["POSITION"].Int());
  EXPECT_TRUE(glb.Material(glb.Primitive(0))["doubleSided"].boolean);
  return {position["min"][0].number, position["min"][1].number, position["max"][0].number, position["max"][1].number};
}

#if KELVRML_TEST_FREETYPE

// Letters at their size, lines spacing times size apart, justified about
// the origin as VRML says.
TEST(GltfText, TextIsLaidOutAsVrmlLaysItOut) {
  const Extent plain = TextExtent({"HH"}, [](TVRMLFontStyle&) {});
  // FIRST: the baseline at 0; capitals rise about 0.7 of the size.
  EXPECT_NEAR(plain.minY, 0, 1e-6);
  EXPECT_GT(plain.maxY, 0.6);
  EXPECT_LT(plain.maxY, 0.8);
  EXPECT_GE(plain.minX, 0);
  const Extent large = TextExtent({"HH"}, [](TVRMLFontStyle& s) { s.Size = 3; });
  EXPECT_NEAR(large.maxY, 3 * plain.maxY, 1e-5);
  EXPECT_NEAR(large.maxX, 3 * plain.maxX, 1e-5);

  const Extent middle = TextExtent({"HH"}, [](TVRMLFontStyle& s) { s.MajorJustify = TVrmlJustify::Middle; });
  EXPECT_NEAR(middle.minX, -middle.maxX, 0.05);
  const Extent end = TextExtent({"HH"}, [](TVRMLFontStyle& s) { s.MajorJustify = TVrmlJustify::End; });
  EXPECT_LE(end.maxX, 0);
  EXPECT_GT(end.maxX, -0.2);
  // BEGIN puts the top of the first line at 0, END the bottom of the last.
  const Extent top = TextExtent({"HH"}, [](TVRMLFontStyle& s) { s.MinorJustify = TVrmlJustify::Begin; });
  EXPECT_LT(top.maxY, 0);
  EXPECT_GT(top.maxY, -0.4);
  const Extent bottom = TextExtent({"HH"}, [](TVRMLFontStyle& s) { s.MinorJustify = TVrmlJustify::End; });
  EXPECT_GT(bottom.minY, 0);

  // Two lines, the second spacing times size below the first.
  const Extent two = TextExtent({"H", "H"}, [](TVRMLFontStyle& s) {
    s.Size = 2;
    s.Spacing = 1.5;
  });
  EXPECT_NEAR(two.minY, -3, 1e-5);
  EXPECT_NEAR(two.maxY, large.maxY * 2 / 3, 1e-5);
}

// Every family and style has letters; holes (the inside of an O) stay open:
// an O covers less than its box, a filled one would not.
TEST(GltfText, FamiliesAndStylesHaveLettersWithHoles) {
  for (const std::uint8_t family : {FontFamily::Serif, FontFamily::Sans, FontFamily::Typewriter})
    for (const TVrmlFontStyleKind kind :
         {TVrmlFontStyleKind::Plain, TVrmlFontStyleKind::Bold, TVrmlFontStyleKind::Italic, TVrmlFontStyleKind::BoldItalic}) {
      TKelVRMLFile file;
      TKelVRMLGeometry* geometry = file.AddShape()->GetGeometry();
      geometry->SetKind(TVrmlGeometryKind::Text);
      geometry->GetTextFields()->GetString()->Add("O");
      geometry->GetTextFields()->GetFontStyle()->Family = family;
      geometry->GetTextFields()->GetFontStyle()->Style = kind;
      const File glb = SaveGlb(file, ".");
      const std::vector<double> p = glb.Attribute(glb.Primitive(0), "POSITION");
      const std::vector<std::uint32_t> index = glb.Indices(glb.Primitive(0));
      double area = 0, minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
      for (std::size_t v = 0; v < p.size(); v += 3) {
        minX = std::min(minX, p[v]);
        maxX = std::max(maxX, p[v]);
        minY = std::min(minY, p[v + 1]);
        maxY = std::max(maxY, p[v + 1]);
      }
      for (std::size_t t = 0; t < index.size(); t += 3) {
        const double* a = &p[3 * index[t]];
        const double* b = &p[3 * index[t + 1]];
        const double* c = &p[3 * index[t + 2]];
        const double twice = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        EXPECT_GE(twice, -1e-9) << "a triangle faces away";
        area += twice / 2;
      }
      EXPECT_GT(area, 0.2 * (maxX - minX) * (maxY - minY)) << int(family) << " " << int(kind);
      EXPECT_LT(area, 0.7 * (maxX - minX) * (maxY - minY)) << int(family) << " " << int(kind);
    }
}

#else

TEST(GltfText, TextIsRefusedWithoutFreeType) {
  TKelVRMLFile file;
  TKelVRMLGeometry* geometry = file.AddShape()->GetGeometry();
  geometry->SetKind(TVrmlGeometryKind::Text);
  geometry->GetTextFields()->GetString()->Add("label");
  EXPECT_THROW(SaveGlb(file, "."), EKelVrmlError);
}

#endif

}  // namespace
