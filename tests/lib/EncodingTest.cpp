// One scene in VRML 2.0, X3D classic and X3D XML, each also gzipped.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CollectingSink.h"
#include "KelVrmlA/KelVrmlA.h"

using namespace KelVrmlA;

namespace {

// DEF and USE, every kind of field, and strings with " \ & < > '.
void BuildScene(TKelVRMLFile& file) {
  auto* transform = file.AddTransform();
  transform->DefName = "Frame";
  transform->GetTranslation()->SetValue(1, 2.5, -3);
  transform->GetRotation()->SetValue(0, 1, 0, 1.5);
  auto* shape = transform->AddShape();
  auto* look = shape->GetAppearance();
  look->DefName = "Look";
  look->GetMaterial()->DiffuseColor.SetValue(0.5, 0.25, 1);
  look->GetMaterial()->Transparency = 0.5;
  auto* faces = shape->GetGeometry();
  faces->SetKind(TVrmlGeometryKind::IndexedFaceSet);
  faces->Solid = false;
  faces->CreaseAngle = 0.5;
  faces->GetCoord()->GetPoint()->AddRange(std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0});
  faces->GetColor()->GetColor()->AddRange(std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1});
  faces->GetCoordIndex()->AddRange(std::vector<std::int32_t>{0, 1, 2, -1});
  auto* textShape = transform->AddShape();
  textShape->GetAppearance()->SetRawText("USE Look");
  textShape->GetGeometry()->SetKind(TVrmlGeometryKind::Text);
  auto* anchor = file.AddAnchor();
  anchor->Description = "say \"hi\" \\ & <bye> it's";
  anchor->GetUrl()->Add("a \"b\".wrl");
  anchor->GetUrl()->Add("c&d.wrl");
  auto* label = anchor->AddText();
  label->GetString()->Add("x'<y>");
  label->GetFontStyle()->Family = FontFamily::Sans | FontFamily::Serif;
  label->GetFontStyle()->MajorJustify = TVrmlJustify::Middle;
  label->GetFontStyle()->Style = TVrmlFontStyleKind::Bold;
  auto* background = file.AddBackground();
  background->GetSkyColor()->Add(0.2, 0.2, 1);
  background->GetSkyColor()->Add(0.8, 0.8, 1);
  background->GetSkyAngle()->Add(1.5);
  auto* grid = file.AddShape()->GetGeometry();
  grid->SetKind(TVrmlGeometryKind::ElevationGrid);
  grid->XDimension = grid->ZDimension = 2;
  grid->GetHeight()->AddRange(std::vector<double>{0, 0.5, 1, 1.5});
  auto* view = file.AddViewpoint();
  view->Jump = false;
  view->GetPosition()->SetValue(0, 0, 20);
}

const std::string kVrmlNodes =
    "DEF Frame Transform{children[Shape{ appearance DEF Look Appearance{ material Material{ transparency 0.5 "
    "diffuseColor .5 .25 1}} geometry IndexedFaceSet{ color Color{ color [1 0 0,0 1 0,0 0 1]} coord Coordinate{ "
    "point [0 0 0,1 0 0,0 1 0]} coordIndex [0,1,2,-1] solid FALSE creaseAngle 0.5}}Shape{ appearance USE Look "
    "geometry Text{}}] translation 1 2.5 -3 rotation 0 1 0 1.5}\r\n"
    "Anchor{children[Text{ string [\"x'<y>\"] fontStyle FontStyle{ family [ \"SANS\" \"SERIF\"] justify "
    "[\"MIDDLE\" \"\"] style \"BOLD\"}}] description \"say \\\"hi\\\" \\\\ & <bye> it's\" url [\"a "
    "\\\"b\\\".wrl\"\"c&d.wrl\"]}\r\n"
    "Background{ skyColor [.2 .2 1,.8 .8 1] skyAngle [1.5]}\r\n"
    "Shape{ geometry ElevationGrid{ xDimension 2 zDimension 2 xSpacing 1 zSpacing 1  height [0,.5,1,1.5]}}\r\n"
    "Viewpoint{ jump FALSE position 0 0 20}\r\n";

const std::string kXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<X3D profile='Immersive' version='3.3'>\r\n"
    "<Scene>\r\n"
    "<Transform DEF='Frame' translation='1 2.5 -3' rotation='0 1 0 1.5'><Shape><Appearance DEF='Look'><Material "
    "transparency='0.5' diffuseColor='.5 .25 1'/></Appearance><IndexedFaceSet coordIndex='0 1 2 -1' solid='false' "
    "creaseAngle='0.5'><Color color='1 0 0 0 1 0 0 0 1'/><Coordinate point='0 0 0 1 0 0 0 1 "
    "0'/></IndexedFaceSet></Shape><Shape><Appearance USE='Look'/><Text/></Shape></Transform>\r\n"
    "<Anchor description='say &quot;hi&quot; \\ &amp; &lt;bye&gt; it&apos;s' url='\"a \\&quot;b\\&quot;.wrl\" "
    "\"c&amp;d.wrl\"'><Text containerField='children' string='\"x&apos;&lt;y&gt;\"'><FontStyle family='\"SANS\" "
    "\"SERIF\"' justify='\"MIDDLE\" \"\"' style='BOLD'/></Text></Anchor>\r\n"
    "<Background skyColor='.2 .2 1 .8 .8 1' skyAngle='1.5'/>\r\n"
    "<Shape><ElevationGrid xDimension='2' zDimension='2' xSpacing='1' zSpacing='1' height='0 .5 1 "
    "1.5'/></Shape>\r\n"
    "<Viewpoint jump='false' position='0 0 20'/>\r\n"
    "</Scene>\r\n"
    "</X3D>\r\n";

std::string Text(TVrmlEncoding encoding, const std::string& lineBreak = "") {
  TKelVRMLFile file;
  BuildScene(file);
  TVrmlWriteOptions options;
  options.LineBreak = lineBreak;
  options.Encoding = encoding;
  return file.GetText(options);
}

// Unpacks one gzip member, which must hold everything: some readers stop
// at the end of the first.
std::string Gunzip(const std::string& compressed) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  std::string text;
  char piece[4096];
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(piece);
    z.avail_out = sizeof piece;
    result = inflate(&z, Z_NO_FLUSH);
    text.append(piece, sizeof piece - z.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the first gzip member";
  inflateEnd(&z);
  return text;
}

TEST(Encodings, OneSceneInEachEncoding) {
  EXPECT_EQ(Text(TVrmlEncoding::Vrml2), "#VRML V2.0 utf8\r\n" + kVrmlNodes);
  EXPECT_EQ(Text(TVrmlEncoding::X3dClassic), "#X3D V3.3 utf8\r\nPROFILE Immersive\r\n" + kVrmlNodes);
  EXPECT_EQ(Text(TVrmlEncoding::X3dXml), kXml);
}

// A label that turns to face the viewer, inside a placed frame.
TEST(Encodings, BillboardInEachEncoding) {
  TKelVRMLFile file;
  TVrmlTransform* place = file.AddTransform();
  place->GetTranslation()->SetValue(1, 2, 3);
  TVrmlBillboard* facing = place->AddBillboard();
  facing->AxisOfRotation.SetValue(0, 0, 0);
  facing->AddShape()->GetGeometry()->SetKind(TVrmlGeometryKind::Text);
  TVrmlBillboard* upright = file.AddBillboard();
  upright->DefName = "Sign";
  upright->BBoxCenter = std::make_unique<TKelVrmlSFVec3F>(0, 0.5, 0);
  const auto text = [&file](TVrmlEncoding encoding) {
    TVrmlWriteOptions options;
    options.Encoding = encoding;
    return file.GetText(options);
  };
  const std::string nodes =
      "Transform{children[Billboard{children[Shape{ geometry Text{}}] axisOfRotation 0 0 0}] translation 1 2 3}\r\n"
      "DEF Sign Billboard{children[] bboxCenter 0 0.5 0}\r\n";
  EXPECT_EQ(text(TVrmlEncoding::Vrml2), "#VRML V2.0 utf8\r\n" + nodes);
  EXPECT_EQ(text(TVrmlEncoding::X3dClassic), "#X3D V3.3 utf8\r\nPROFILE Immersive\r\n" + nodes);
  EXPECT_EQ(text(TVrmlEncoding::X3dXml),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<X3D profile='Immersive' version='3.3'>\r\n"
            "<Scene>\r\n"
            "<Transform translation='1 2 3'><Billboard axisOfRotation='0 0 0'><Shape><Text/></Shape></Billboard>"
            "</Transform>\r\n"
            "<Billboard DEF='Sign' bboxCenter='0 0.5 0'/>\r\n"
            "</Scene>\r\n"
            "</X3D>\r\n");
  EXPECT_NO_THROW(file.Check(TVrmlWriteOptions()));
}

// The model's own Normal node, in a face set's normal field.
TEST(Encodings, NormalNodeInEachEncoding) {
  TKelVRMLFile file;
  TKelVRMLGeometry* faces = file.AddShape()->GetGeometry();
  faces->SetKind(TVrmlGeometryKind::IndexedFaceSet);
  faces->GetCoord()->GetPoint()->AddRange(std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0});
  faces->GetCoordIndex()->AddRange(std::vector<std::int32_t>{0, 1, 2, -1});
  auto normal = std::make_unique<TVrmlNormal>();
  normal->GetVector()->Add(0, 0, 1);
  normal->DefName = "Up";
  faces->Normal = std::move(normal);
  faces->NormalPerVertex = false;
  const auto text = [&file](TVrmlEncoding encoding) {
    TVrmlWriteOptions options;
    options.Encoding = encoding;
    return file.GetText(options);
  };
  EXPECT_EQ(text(TVrmlEncoding::Vrml2),
            "#VRML V2.0 utf8\r\nShape{ geometry IndexedFaceSet{ coord Coordinate{ point [0 0 0,1 0 0,0 1 0]} "
            "coordIndex [0,1,2,-1] normal DEF Up Normal{ vector [0 0 1]} normalPerVertex FALSE}}\r\n");
  EXPECT_EQ(text(TVrmlEncoding::X3dXml),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<X3D profile='Immersive' version='3.3'>\r\n"
            "<Scene>\r\n"
            "<Shape><IndexedFaceSet coordIndex='0 1 2 -1' normalPerVertex='false'><Coordinate point='0 0 0 1 0 0 "
            "0 1 0'/><Normal DEF='Up' vector='0 0 1'/></IndexedFaceSet></Shape>\r\n"
            "</Scene>\r\n"
            "</X3D>\r\n");
}

TEST(Encodings, XmlIsIndentedWhenTheLineBreakIsSet) {
  const std::string text = Text(TVrmlEncoding::X3dXml, "\n");
  EXPECT_NE(text.find("\r\n<Transform DEF='Frame' translation='1 2.5 -3' rotation='0 1 0 1.5'>\r\n  <Shape>\r\n"
                      "    <Appearance DEF='Look'>\r\n      <Material "),
            std::string::npos);
  EXPECT_NE(text.find("\r\n    <Appearance USE='Look'/>\r\n    <Text/>\r\n  </Shape>\r\n</Transform>\r\n"),
            std::string::npos);
}

TEST(Encodings, GzipHoldsExactlyTheSameBytes) {
  for (TVrmlEncoding encoding : {TVrmlEncoding::Vrml2, TVrmlEncoding::X3dClassic, TVrmlEncoding::X3dXml}) {
    for (int level : {1, 6, 9}) {
      TKelVRMLFile file;
      BuildScene(file);
      TVrmlWriteOptions options;
      options.LineBreak.clear();
      options.Encoding = encoding;
      const std::string plain = file.GetText(options);
      options.Gzip = true;
      options.CompressionLevel = level;
      const std::string compressed = file.GetText(options);
      EXPECT_EQ(compressed.substr(0, 2), "\x1f\x8b");
      EXPECT_EQ(Gunzip(compressed), plain);
    }
  }
  // Large enough to fill the compressor's buffer many times over.
  TKelVRMLFile large;
  auto* points = large.AddShape()->GetGeometry()->GetCoord()->GetPoint();
  for (int i = 0; i < 200000; ++i) points->Add(i, i * 0.37, -i);
  TVrmlWriteOptions options;
  options.Gzip = true;
  options.CompressionLevel = 1;
  EXPECT_EQ(Gunzip(large.GetText(options)), large.GetText());
}

// The compressors work in pieces (libdeflate in chunks of 4 MiB whose
// streams are joined into one, every other chunk on a second thread when
// asked): texts that end on, just past and well past a chunk's end,
// incompressible bytes (stored blocks), the empty text, and writes of odd
// sizes, at every level; two threads give the bytes of one.
TEST(Encodings, GzipSinkKeepsEveryByteAtEveryLevel) {
  constexpr std::size_t kChunk = 4 * 1024 * 1024;
  std::string numbers;
  for (int i = 0; numbers.size() < 3 * kChunk; ++i) numbers += std::to_string(i * 0.37) + (i % 7 ? " " : ",\n");
  std::string noise(kChunk / 4 + 333, '\0');
  std::uint32_t state = 12345;
  for (char& c : noise) c = static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"one chunk exactly", numbers.substr(0, kChunk)},
      {"one chunk and a byte", numbers.substr(0, kChunk + 1)},
      {"noise between numbers, three chunks", numbers.substr(0, kChunk) + noise + numbers.substr(0, kChunk + kChunk / 2)},
  };
  for (const Case& c : cases) {
    for (int level = 1; level <= 9; ++level) {
      std::string oneThread;
      for (bool secondThread : {false, true}) {
        if (secondThread && level != 2 && level != 9) continue;
        CollectingSink out;
        TVrmlGzipSink gzip(out, level, secondThread);
        // Pieces of 1, 1000 and 70000 bytes in turn.
        std::size_t at = 0;
        for (int i = 0; at < c.text.size(); ++i) {
          const std::size_t piece = std::min<std::size_t>(i % 3 == 0 ? 1 : i % 3 == 1 ? 1000 : 70000, c.text.size() - at);
          gzip.Write(c.text.data() + at, piece);
          at += piece;
        }
        gzip.Finish();
        gzip.Finish();  // a second Finish adds nothing
        const std::string where = std::string(c.name) + " at level " + std::to_string(level) +
                                  (secondThread ? " on two threads" : "");
        EXPECT_LE(out.largest, TVrmlSink::kMaxPiece) << where;
        if (!secondThread) {
          ASSERT_EQ(out.bytes.substr(0, 3), "\x1f\x8b\x08") << where;
          EXPECT_TRUE(Gunzip(out.bytes) == c.text) << where;
          oneThread = std::move(out.bytes);
        } else {
          EXPECT_TRUE(out.bytes == oneThread) << where;
        }
      }
    }
  }
}

// Text handed on after the trailer would be lost to every reader.
TEST(Encodings, GzipSinkRefusesWritesAfterFinish) {
  for (int level : {1, 6, 9}) {
    std::string compressed;
    TVrmlStringSink out(compressed);
    TVrmlGzipSink gzip(out, level);
    gzip.Write("abc", 3);
    gzip.Finish();
    const std::string finished = compressed;
    try {
      gzip.Write("def", 3);
      ADD_FAILURE() << "written after Finish at level " << level;
    } catch (const EKelVrmlError& e) {
      EXPECT_STREQ(e.what(), "Cannot write to a gzip stream after its Finish");
    }
    EXPECT_EQ(compressed, finished) << "level " << level;
    EXPECT_EQ(Gunzip(compressed), "abc") << "level " << level;
  }
}

TEST(Encodings, FileNamesChooseEncodingAndCompression) {
  struct Case {
    const char* name;
    TVrmlEncoding encoding;
    bool gzip;
  };
  const Case cases[] = {
      {"a.wrl", TVrmlEncoding::Vrml2, false},      {"a.WRL.GZ", TVrmlEncoding::Vrml2, true},
      {"a.wrz", TVrmlEncoding::Vrml2, true},       {"a.x3dv", TVrmlEncoding::X3dClassic, false},
      {"a.x3dv.gz", TVrmlEncoding::X3dClassic, true}, {"a.x3dvz", TVrmlEncoding::X3dClassic, true},
      {"a.x3d", TVrmlEncoding::X3dXml, false},     {"a.x3d.gz", TVrmlEncoding::X3dXml, true},
      {"a.x3dz", TVrmlEncoding::X3dXml, true},     {"a.txt", TVrmlEncoding::Vrml2, false},
      {"a.html", TVrmlEncoding::Html, false},      {"a.HTM", TVrmlEncoding::Html, false},
  };
  for (const Case& c : cases) {
    const TVrmlWriteOptions options = TVrmlWriteOptions::ForFileName(c.name);
    EXPECT_EQ(options.Encoding, c.encoding) << c.name;
    EXPECT_EQ(options.Gzip, c.gzip) << c.name;
  }
}

// Every row of the table of formats is reachable by its key, its title and
// each of its file endings, and says what its writer refuses.
TEST(Encodings, TheTableOfFormatsAnswersForEveryRow) {
  for (const TVrmlFormat& format : VrmlFormats()) {
    SCOPED_TRACE(std::string(format.Title));
    EXPECT_EQ(&VrmlFormatOf(format.Encoding), &format);
    EXPECT_EQ(FindVrmlFormat(format.Key), &format);
    std::string upper(format.Title);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(FindVrmlFormat(upper), &format);
    ASSERT_FALSE(format.Suffixes.empty());
    for (const auto& [suffixes, gzip] : {std::pair{format.Suffixes, false}, std::pair{format.GzipSuffixes, true}}) {
      for (std::string_view suffix : suffixes) {
        const TVrmlFileForm form = VrmlFileFormOf("dir.x3d/scene" + std::string(suffix));
        EXPECT_EQ(form.Format, &format) << suffix;
        EXPECT_EQ(form.Gzip, gzip) << suffix;
      }
    }
  }
  EXPECT_EQ(FindVrmlFormat("vrml"), nullptr);
  EXPECT_EQ(VrmlFileFormOf("scene.txt").Format, nullptr);
  EXPECT_THROW(VrmlFormatOf(static_cast<TVrmlEncoding>(200)), EKelVrmlError);
}

TEST(Encodings, XmlRefusesRawTextsItCannotExpress) {
  struct Case {
    const char* raw;
    const char* message;
  };
  const Case cases[] = {
      {"USE Later", "Cannot write USE Later: no node before it has that DEF name"},
      {"Shape{}", "Cannot write a raw node text in the X3D XML encoding: 'Shape{}'"},
      {"USE a b", "Cannot write a raw node text in the X3D XML encoding: 'USE a b'"},
  };
  for (const Case& c : cases) {
    TKelVRMLFile file;
    file.AddGroup()->AddShape()->SetRawText(c.raw);
    file.AddGroup()->DefName = "Later";
    TVrmlWriteOptions options;
    options.Encoding = TVrmlEncoding::X3dXml;
    try {
      file.GetText(options);
      ADD_FAILURE() << "written: " << c.raw;
    } catch (const EKelVrmlError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The VRML encodings write raw texts as they are.
    options.Encoding = TVrmlEncoding::X3dClassic;
    EXPECT_NE(file.GetText(options).find(c.raw), std::string::npos);
  }
}

}  // namespace
