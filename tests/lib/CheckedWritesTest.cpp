// A document is checked whole for its encoding before its first byte: what a
// reader of that encoding rejects is refused, and a refused document leaves
// nothing in any sink. Sinks never get a piece larger than 64 KiB.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"
#include "test_files.h"

using namespace KelVrmlA;

namespace {

class PieceSink : public TVrmlSink {
 public:
  void Write(const char* data, std::size_t size) override {
    ++pieces;
    largest = std::max(largest, size);
    text.append(data, size);
  }
  std::size_t pieces = 0, largest = 0;
  std::string text;
};

// 100,000 points with a NaN at the end: far more text than one buffer holds
// comes before the fault.
void FillWithLateNan(TKelVRMLFile& file) {
  auto* geometry = file.AddShape()->GetGeometry();
  geometry->SetKind(TVrmlGeometryKind::PointSet);
  auto* points = geometry->GetCoord()->GetPoint();
  for (int i = 0; i < 100000; ++i) points->Add(i, i * 0.5, -i);
  points->Add(0, std::numeric_limits<double>::quiet_NaN(), 0);
}

std::string ReadAvailable(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

TEST(CheckedWrites, ARefusedDocumentLeavesNothingInAnySink) {
  TKelVRMLFile file;
  FillWithLateNan(file);
  const std::string message = "Cannot write NaN in Coordinate.point";
  auto expectRefused = [&](const std::function<void()>& write, const char* sink) {
    try {
      write();
      ADD_FAILURE() << sink << ": written";
    } catch (const EKelVrmlError& e) {
      EXPECT_EQ(e.what(), message) << sink;
    }
  };
  const test_files::ScratchFolder folder("checked");

  expectRefused([&] { file.GetText(); }, "string");
  PieceSink sink;
  expectRefused([&] { file.Save(sink); }, "sink");
  TVrmlWriteOptions gzip;
  gzip.Gzip = true;
  expectRefused([&] { file.Save(sink, gzip); }, "gzip");
  EXPECT_EQ(sink.pieces, 0u);
  std::ostringstream stream;
  expectRefused([&] { file.Save(stream); }, "stream");
  EXPECT_EQ(stream.str(), "");

  const std::string path = folder.Write("old.wrl", "old");
  expectRefused([&] { file.SaveToFile(path); }, "file");
  EXPECT_EQ(test_files::ReadFile(path), "old");

  // A pipe reached through the process's own descriptor, and a FIFO: their
  // reader gets nothing.
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_NONBLOCK), 0);
  expectRefused([&] { file.SaveToFile("/dev/fd/" + std::to_string(pipeEnds[1])); }, "pipe");
  EXPECT_EQ(ReadAvailable(pipeEnds[0]), "");
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  expectRefused([&] { file.SaveToFile(fifo); }, "fifo");
  EXPECT_EQ(ReadAvailable(reader), "");
  ::close(reader);
}

struct RefusalCase {
  const char* name;
  TVrmlEncoding encoding;
  std::function<void(TKelVRMLFile&)> fill;
  const char* message;
};

void AddText(TKelVRMLFile& file, const std::string& text) {
  auto node = std::make_unique<TVrmlText>();
  node->GetString()->Add(text);
  file.AddNode(std::move(node));
}

void AddNodeOfType(TKelVRMLFile& file, const std::string& type) {
  auto node = std::make_unique<TKelVrmlSFNode>();
  node->SetNodeType(type);
  file.AddNode(std::move(node));
}

// DEF <name> Group { children [ ..., USE <used> ] }
TVrmlGroup* AddGroupUsing(TKelVRMLFile& file, const std::string& name, const std::string& used) {
  TVrmlGroup* group = file.AddGroup();
  group->DefName = name;
  auto use = std::make_unique<TKelVrmlSFNode>();
  use->SetRawText("USE " + used);
  group->AddGroup()->AddChild(std::move(use));
  return group;
}

void AddGrid(TKelVRMLFile& file, double height) {
  TKelVRMLGeometry* grid = file.AddShape()->GetGeometry();
  grid->SetKind(TVrmlGeometryKind::ElevationGrid);
  grid->XDimension = 2;
  grid->ZDimension = 1;
  grid->GetHeight()->AddRange(std::vector<double>{0, height});
}

using enum TVrmlEncoding;

const RefusalCase kRefusals[] = {
    {"ControlInString", X3dXml, [](TKelVRMLFile& f) { AddText(f, "a\x01z"); },
     "Cannot write the control character 0x01 in Text.string in X3D XML"},
    {"BellInUrl", X3dXml, [](TKelVRMLFile& f) { f.AddAnchor()->GetUrl()->Add("x\x07.wrl"); },
     "Cannot write the control character 0x07 in Anchor.url in X3D XML"},
    {"EscapeInTextureUrl", X3dXml, [](TKelVRMLFile& f) { f.AddShape()->GetAppearance()->GetTexture()->Url = "\x1b[0m"; },
     "Cannot write the control character 0x1B in ImageTexture.url in X3D XML"},
    {"BrokenUtf8InString", X3dXml, [](TKelVRMLFile& f) { AddText(f, "caf\xe9"); },
     "Cannot write Text.string in X3D XML: it is not UTF-8 text that XML allows"},
    {"BrokenUtf8InDefName", X3dXml, [](TKelVRMLFile& f) { f.AddGroup()->DefName = "a\xc3("; },
     "Not an X3D XML name: 'a\xc3(' (DEF of Group)"},
    {"BrokenUtf8InNodeType", X3dXml, [](TKelVRMLFile& f) { AddNodeOfType(f, "N\xff"); },
     "Not an X3D XML name: 'N\xff' (node type)"},
    {"AmpersandInNodeType", X3dXml, [](TKelVRMLFile& f) { AddNodeOfType(f, "A&B"); }, "Not an X3D XML name: 'A&B' (node type)"},
    {"LessInNodeType", X3dXml, [](TKelVRMLFile& f) { AddNodeOfType(f, "A<B"); }, "Not an X3D XML name: 'A<B' (node type)"},
    {"EqualsInNodeType", X3dXml, [](TKelVRMLFile& f) { AddNodeOfType(f, "A=B"); }, "Not an X3D XML name: 'A=B' (node type)"},
    {"SlashInNodeType", X3dXml, [](TKelVRMLFile& f) { AddNodeOfType(f, "A/B"); }, "Not an X3D XML name: 'A/B' (node type)"},
    {"StarNodeType", X3dXml, [](TKelVRMLFile& f) { AddNodeOfType(f, "*"); }, "Not an X3D XML name: '*' (node type)"},
    {"PlusInDefName", X3dXml, [](TKelVRMLFile& f) { f.AddGroup()->DefName = "a+b"; }, "Not an X3D XML name: 'a+b' (DEF of Group)"},
    {"MarkupInDefName", X3dXml, [](TKelVRMLFile& f) { f.AddGroup()->DefName = "a<>"; }, "Not an X3D XML name: 'a<>' (DEF of Group)"},
    {"PunctuationDefName", X3dXml, [](TKelVRMLFile& f) { f.AddGroup()->DefName = "a;=?@"; },
     "Not an X3D XML name: 'a;=?@' (DEF of Group)"},
    {"ProfileAsDefName", X3dClassic, [](TKelVRMLFile& f) { f.AddGroup()->DefName = "PROFILE"; },
     "Not an X3D name: 'PROFILE' (DEF of Group)"},
    {"InputOutputAsDefName", X3dClassic, [](TKelVRMLFile& f) { f.AddShape()->DefName = "inputOutput"; },
     "Not an X3D name: 'inputOutput' (DEF of Shape)"},
    {"NodeTypeWithBraces", Vrml2, [](TKelVRMLFile& f) { AddNodeOfType(f, "Not a type {{"); },
     "Not a VRML name: 'Not a type {{' (node type)"},
    // Readers keep floats: a larger finite double reads as infinity.
    {"BeyondFloatsInTranslation", Vrml2, [](TKelVRMLFile& f) { f.AddTransform()->GetTranslation()->SetValue(0, 1e39, 0); },
     "Cannot write 1E39 in Transform.translation: readers keep numbers as floats, which end at 3.4E38"},
    {"LargestDoubleInPoints", X3dClassic,
     [](TKelVRMLFile& f) {
       TKelVRMLGeometry* points = f.AddShape()->GetGeometry();
       points->SetKind(TVrmlGeometryKind::PointSet);
       points->GetCoord()->GetPoint()->Add(1, -std::numeric_limits<double>::max(), 0);
     },
     "Cannot write -1.8E308 in Coordinate.point: readers keep numbers as floats, which end at 3.4E38"},
    {"BeyondFloatsInHeights", X3dXml, [](TKelVRMLFile& f) { AddGrid(f, 3.5e38); },
     "Cannot write 3.5E38 in ElevationGrid.height: readers keep numbers as floats, which end at 3.4E38"},
    // The classic X3D grammar keeps the colon out of names.
    {"ColonInX3dNodeType", X3dClassic, [](TKelVRMLFile& f) { AddNodeOfType(f, "my:Node"); },
     "Not an X3D name: 'my:Node' (node type)"},
    {"ColonInX3dDefName", X3dClassic, [](TKelVRMLFile& f) { f.AddGroup()->DefName = "a:b"; },
     "Not an X3D name: 'a:b' (DEF of Group)"},
    // X3D statements where a VRML 2.0 node type stands stop readers of both.
    {"ImportAsNodeType", Vrml2, [](TKelVRMLFile& f) { AddNodeOfType(f, "IMPORT"); },
     "Not a VRML node type: 'IMPORT' (readers of X3D take it for their statement)"},
    {"ExportAsNodeType", Vrml2, [](TKelVRMLFile& f) { AddNodeOfType(f, "EXPORT"); },
     "Not a VRML node type: 'EXPORT' (readers of X3D take it for their statement)"},
    {"AsAsNodeType", Vrml2, [](TKelVRMLFile& f) { AddNodeOfType(f, "AS"); },
     "Not a VRML node type: 'AS' (readers of X3D take it for their statement)"},
    {"MetaAsNodeType", Vrml2, [](TKelVRMLFile& f) { f.AddGroup()->AddShape()->GetAppearance()->SetNodeType("META"); },
     "Not a VRML node type: 'META' (readers of X3D take it for their statement)"},
    // A node that holds itself is a cycle, in every encoding.
    {"UseInsideItsOwnNode", Vrml2, [](TKelVRMLFile& f) { AddGroupUsing(f, "C", "C"); },
     "Cannot write USE C inside the node it names (Group C)"},
    {"UseInsideItsOwnNodeInX3d", X3dClassic, [](TKelVRMLFile& f) { AddGroupUsing(f, "C", "C"); },
     "Cannot write USE C inside the node it names (Group C)"},
    {"UseInsideItsOwnNodeInXml", X3dXml, [](TKelVRMLFile& f) { AddGroupUsing(f, "C", "C"); },
     "Cannot write USE C inside the node it names (Group C)"},
    {"UseOfAShapeInItsOwnNormal", Vrml2,
     [](TKelVRMLFile& f) {
       TVrmlShape* shape = f.AddShape();
       shape->DefName = "S";
       auto use = std::make_unique<TKelVrmlSFNode>();
       use->SetRawText("USE S");
       shape->GetGeometry()->SetKind(TVrmlGeometryKind::IndexedFaceSet);
       shape->GetGeometry()->Normal = std::move(use);
     },
     "Cannot write USE S inside the node it names (Shape S)"},
};

class EncodingRefuses : public testing::TestWithParam<RefusalCase> {};

TEST_P(EncodingRefuses, WhatItsReadersReject) {
  TKelVRMLFile file;
  GetParam().fill(file);
  TVrmlWriteOptions options;
  options.Encoding = GetParam().encoding;
  PieceSink sink;
  try {
    file.Save(sink, options);
    ADD_FAILURE() << "written:\n" << sink.text;
  } catch (const EKelVrmlError& e) {
    EXPECT_EQ(e.what(), std::string(GetParam().message));
  }
  EXPECT_EQ(sink.pieces, 0u);
}

INSTANTIATE_TEST_SUITE_P(CheckedWrites, EncodingRefuses, testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CheckedWrites, EachEncodingKeepsWhatItsReadersAccept) {
  // X3D's keywords are ordinary names in VRML 2.0, and XML names may be
  // UTF-8; tab, CR and LF are written as character references in XML.
  TKelVRMLFile file;
  file.AddGroup()->DefName = "PROFILE";
  EXPECT_NO_THROW(file.GetText());
  TKelVRMLFile xml;
  xml.AddGroup()->DefName = "\xc3\xa9t\xc3\xa9";
  AddText(xml, "tab\tcr\rlf\n caf\xc3\xa9");
  TVrmlWriteOptions options;
  options.Encoding = X3dXml;
  EXPECT_NE(xml.GetText(options).find("string='\"tab&#9;cr&#13;lf&#10; caf\xc3\xa9\"'"), std::string::npos);
  // Between elements XML holds white space only.
  for (const char* lineBreak : {"<!--", "x&y"}) {
    options.LineBreak = lineBreak;
    EXPECT_THROW(xml.GetText(options), EKelVrmlError) << lineBreak;
  }
}

TEST(CheckedWrites, WhatReadersTakeIsNotRefused) {
  const auto passes = [](const std::function<void(TKelVRMLFile&)>& fill, TVrmlEncoding encoding, int precision,
                         const char* what) {
    TKelVRMLFile file;
    fill(file);
    TVrmlWriteOptions options;
    options.Encoding = encoding;
    options.Precision = precision;
    try {
      file.Check(options);
    } catch (const EKelVrmlError& e) {
      ADD_FAILURE() << what << " at precision " << precision << ": " << e.what();
    }
  };
  for (const TVrmlEncoding encoding : {Vrml2, X3dClassic, X3dXml}) {
    // The largest float, at every precision; and a larger double written as
    // one that a float holds.
    for (const int precision : {0, 1, 2, 9, 17})
      passes([](TKelVRMLFile& f) { AddGrid(f, -std::numeric_limits<float>::max()); }, encoding, precision,
             "the largest float");
    passes([](TKelVRMLFile& f) { AddGrid(f, 3.41e38); }, encoding, 2, "3.41E38 written as 3.4E38");
    // A DEF name given again inside its node stands for the newer node there.
    passes(
        [](TKelVRMLFile& f) {
          TVrmlGroup* outer = f.AddGroup();
          outer->DefName = "C";
          outer->AddShape()->DefName = "C";
          auto use = std::make_unique<TKelVrmlSFNode>();
          use->SetRawText("USE C");
          outer->AddChild(std::move(use));
          AddGroupUsing(f, "D", "C");
        },
        encoding, 2, "USE of a newer DEF, and of one that is complete");
  }
  // VRML 2.0 names are free of the X3D rules.
  passes([](TKelVRMLFile& f) { AddNodeOfType(f, "my:Node"); }, Vrml2, 2, "a colon in VRML 2.0");
  passes([](TKelVRMLFile& f) { f.AddGroup()->DefName = "IMPORT"; }, Vrml2, 2, "IMPORT as a DEF name");
}

// The header line is exactly what readers look for: a line break that would
// run into it ("#VRML V2.0 utf8,") starts a line of its own; one that starts
// with a blank stays behind it, where readers take it for a comment.
TEST(CheckedWrites, HeaderLineStaysWhatReadersRead) {
  TKelVRMLFile file;
  file.AddGroup();
  TVrmlWriteOptions options;
  options.LineBreak = ",";
  EXPECT_EQ(file.GetText(options), "#VRML V2.0 utf8\r\n,\r\n,Group{,children[,],}\r\n");
  options.Encoding = X3dClassic;
  EXPECT_EQ(file.GetText(options), "#X3D V3.3 utf8\r\n,\r\nPROFILE Immersive\r\n,Group{,children[,],}\r\n");
  options.Encoding = Vrml2;
  options.LineBreak = " ,";
  EXPECT_EQ(file.GetText(options), "#VRML V2.0 utf8 ,\r\n ,Group{ ,children[ ,] ,}\r\n");
  options.LineBreak = "\n,";
  EXPECT_TRUE(file.GetText(options).starts_with("#VRML V2.0 utf8\r\n,\r\n"));
}

TEST(CheckedWrites, NoSinkEverGetsAPieceOverSixtyFourKiB) {
  const std::string big(1 << 20, 'a');
  struct Case {
    const char* what;
    std::function<void(TKelVRMLFile&, TVrmlWriteOptions&)> fill;
  };
  const Case cases[] = {
      {"raw text", [&](TKelVRMLFile& f, TVrmlWriteOptions&) { f.AddGroup()->AddShape()->SetRawText(big); }},
      {"DEF name", [&](TKelVRMLFile& f, TVrmlWriteOptions&) { f.AddShape()->DefName = big; }},
      {"node type", [&](TKelVRMLFile& f, TVrmlWriteOptions&) { AddNodeOfType(f, big); }},
      {"line break", [&](TKelVRMLFile& f, TVrmlWriteOptions& o) {
         f.AddShape();
         o.LineBreak = std::string(1 << 20, ' ');
       }},
      {"string", [&](TKelVRMLFile& f, TVrmlWriteOptions&) { AddText(f, big); }},
  };
  for (const Case& c : cases) {
    TKelVRMLFile file;
    TVrmlWriteOptions options;
    c.fill(file, options);
    PieceSink sink;
    file.Save(sink, options);
    EXPECT_LE(sink.largest, TVrmlSink::kMaxPiece) << c.what;
    EXPECT_GT(sink.text.size(), std::size_t{1} << 20) << c.what;
    EXPECT_EQ(sink.text, file.GetText(options)) << c.what;
  }
}

TEST(CheckedWrites, StreamsAreFlushedAndTheirFailuresAreTheLibrarysErrors) {
  TKelVRMLFile file;
  file.AddShape();
  // A full disk shows only when the stream is flushed.
  std::ofstream full("/dev/full", std::ios::binary);
  ASSERT_TRUE(full.is_open());
  try {
    file.Save(full);
    ADD_FAILURE() << "saved to /dev/full";
  } catch (const EKelVrmlError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write to the stream: No space left on device");
  }
  // A stream that throws on failure gives the library's error all the same.
  std::ofstream throwing("/dev/full", std::ios::binary);
  throwing.exceptions(std::ios::badbit | std::ios::failbit);
  EXPECT_THROW(file.Save(throwing), EKelVrmlError);
  std::ostringstream good;
  file.Save(good);
  EXPECT_EQ(good.str(), file.GetText());
}

TEST(CheckedWrites, BadArgumentsAreTheLibrarysErrors) {
  TVrmlWriteOptions options;
  options.Encoding = static_cast<TVrmlEncoding>(7);
  PieceSink sink;
  EXPECT_THROW(TKelVRMLFile().Save(sink, options), EKelVrmlError);
  EXPECT_EQ(sink.pieces, 0u);
  EXPECT_THROW(TVrmlGroup().GetText(options), EKelVrmlError);
  TKelVRMLMFInt32 ints;
  TKelVRMLMFFloat floats;
  TKelVRMLMFColor colors;
  TKelVrmlMFVec3F vectors;
  for (TKelVRMLMFType1* list : std::initializer_list<TKelVRMLMFType1*>{&ints, &floats, &colors, &vectors})
    EXPECT_THROW(list->Reserve(-1), EKelVrmlException);
}

TEST(CheckedWrites, SingleNodesAndValuesTakeOptionsToo) {
  TVrmlTransform transform;
  transform.GetTranslation()->SetValue(1.23456, 0.5, 0);
  TVrmlWriteOptions options;
  options.Precision = 4;
  options.DecimalSeparator = ',';
  EXPECT_EQ(transform.GetText(options), "Transform{children[] translation 1,235 0,5 0}");
  EXPECT_EQ(transform.FindTranslation()->GetText(options), "1,235 0,5 0");
  options.Encoding = X3dXml;
  options.DecimalSeparator = '.';
  EXPECT_EQ(transform.GetText(options), "<Transform translation='1.235 .5 0'/>");
  options = {};
  options.Indent = 2;
  EXPECT_EQ(transform.GetText(options), "Transform {\r\n  children []\r\n  translation 1.2 .5 0\r\n}");
}

}  // namespace
