// How a document is written: options per call, streaming to any sink, any
// depth, bulk lists, moving documents, and what a document refuses to hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"
#include "test_files.h"

using namespace KelVrmlA;
namespace fs = std::filesystem;

namespace {

// Builds small documents in memory, writes them, and compares the result character by character
// where it is short, or by size and position where it is huge. Text leaves a document through
// GetText, Save to a stream or sink, or SaveToFile. PieceSink takes the place of a real
// destination and records how the writer cuts its output. The expected texts rest on two
// significant digits and no line breaks inside nodes, so a case that changes the process-wide
// VrmlLineBreak has to clear it again before it ends.
constexpr const char* kHeader = "#VRML V2.0 utf8\r\n";

// Counts the pieces a sink is handed and keeps the largest.
class PieceSink : public TVrmlSink {
 public:
  // With keep off only the counters grow, so a text of many megabytes can be measured without
  // holding it in memory.
  void Write(const char* data, std::size_t size) override {
    ++pieces;
    largest = std::max(largest, size);
    total += size;
    if (keep) text.append(data, size);
  }
  bool keep = true;
  std::size_t pieces = 0, largest = 0, total = 0;
  std::string text;
};

// Precision counts significant digits: 1.23456 becomes 1.2 by default and 1.235 with 4. A line
// break given as "\n" comes out as "\r\n", while the breaks after the header and after a root node
// are written even when the setting is empty.
TEST(WriteOptions, EachCallChoosesItsLineBreakAndPrecision) {
  TKelVRMLFile file;
  file.AddTransform()->GetTranslation()->SetValue(1.23456, 0, 0);
  EXPECT_EQ(file.GetText(), std::string(kHeader) + "Transform{children[] translation 1.2 0 0}\r\n");

  TVrmlWriteOptions options;
  options.LineBreak = "\n";
  options.Precision = 4;
  EXPECT_EQ(file.GetText(options),
            std::string(kHeader) + "\r\nTransform{\r\nchildren[\r\n]\r\n translation 1.235 0 0\r\n}\r\n");
  // The line break's default is the process-wide setting at the moment
  // options are made.
  VrmlLineBreak = "\n";
  const TVrmlWriteOptions madeNow;
  // Clearing the setting after madeNow exists shows that the options hold their own value, and
  // brings back the compact form that the next GetText expects.
  VrmlLineBreak.clear();
  EXPECT_EQ(madeNow.LineBreak, "\n");
  EXPECT_EQ(file.GetText(), std::string(kHeader) + "Transform{children[] translation 1.2 0 0}\r\n");

  std::ostringstream stream;
  file.Save(stream, options);
  EXPECT_EQ(stream.str(), file.GetText(options));
}

TEST(Streaming, TheWriterHandsOnBoundedPiecesByItself) {
  TKelVRMLFile file;
  auto* geometry = file.AddShape()->GetGeometry();
  geometry->SetKind(TVrmlGeometryKind::PointSet);
  auto* points = geometry->GetCoord()->GetPoint();
  std::vector<double> xyz;
  for (int i = 0; i < 1000000; ++i) xyz.insert(xyz.end(), {i * 0.001, -i * 0.5, 3.0});
  points->AddRange(xyz);

  PieceSink sink;
  sink.keep = false;
  file.Save(sink);
  EXPECT_GT(sink.total, 10'000'000u);
  EXPECT_LE(sink.largest, TVrmlSink::kMaxPiece);
  // As no piece exceeds kMaxPiece, the count cannot be below this quotient. A writer that gathered
  // the whole text first would fail here with one huge piece.
  EXPECT_GE(sink.pieces, sink.total / TVrmlSink::kMaxPiece);
}

// Each number takes at least a digit and a separator, so 200000 of them give the writer plenty
// left to send after the first throw. A second call, for instance from a flush during unwinding,
// would raise calls to 2.
TEST(Streaming, WhatTheSinkThrowsStopsTheWrite) {
  struct Failing : TVrmlSink {
    int calls = 0;
    void Write(const char*, std::size_t) override {
      ++calls;
      throw std::runtime_error("pipe closed");
    }
  } sink;
  TKelVRMLFile file;
  auto* floats = file.AddBackground()->GetSkyAngle();
  for (int i = 0; i < 200000; ++i) floats->Add(i);
  EXPECT_THROW(file.Save(sink), std::runtime_error);
  EXPECT_EQ(sink.calls, 1);
}

// Writing or destroying one nested group per call frame would exhaust the stack at this depth, so
// both have to work without recursion over the tree.
TEST(Depth, AMillionNestedGroupsAreWrittenAndDestroyed) {
  constexpr int kDepth = 1000000;
  // Held by pointer so that the document's destruction happens at the reset inside the test.
  auto file = std::make_unique<TKelVRMLFile>();
  TVrmlGroup* group = file->AddGroup();
  for (int i = 1; i < kDepth; ++i) group = group->AddGroup();
  group->AddShape();

  PieceSink sink;
  file->Save(sink);
  const std::string open = "Group{children[";
  // Each level costs 15 characters to open and 2 to close, then come 7 for "Shape{}" and 2 for the
  // last line break. With the 17 of the header that makes 17,000,026.
  EXPECT_EQ(sink.text.size(), std::strlen(kHeader) + kDepth * (open.size() + 2) + 7 + 2);
  const std::size_t shape = sink.text.find("Shape{}");
  EXPECT_EQ(shape, std::strlen(kHeader) + kDepth * open.size());
  EXPECT_EQ(sink.text.substr(shape + 7, 6), "]}]}]}");
  EXPECT_EQ(sink.text.substr(std::strlen(kHeader), 2 * open.size()), open + open);
  file.reset();  // no stack overflow
}

TEST(DocumentMove, MovesWithItsNodes) {
  auto make = [] {
    TKelVRMLFile file;
    file.AddShape();
    return file;
  };
  std::vector<TKelVRMLFile> files;
  files.push_back(make());
  // Growing the vector may relocate the first document too, so its node count is checked
  // afterwards. Adding a group to the second shows that a moved document still accepts nodes.
  files.push_back(make());
  files[1].AddGroup();
  EXPECT_EQ(files[0].NodeCount(), 1);
  // Move assignment has to drop the single Shape held so far and take over both nodes of the
  // source.
  files[0] = std::move(files[1]);
  EXPECT_EQ(files[0].NodeCount(), 2);
  EXPECT_EQ(files[0].GetText(), std::string(kHeader) + "Shape{}\r\nGroup{children[]}\r\n");
}

TEST(Errors, OneBaseClassCatchesEveryLibraryError) {
  const std::vector<std::function<void()>> throwers = {
      [] { TKelVRMLFile().AddNode(nullptr); },
      [] { TVrmlGroup().AddChild(std::make_unique<TVrmlMaterial>()); },
      [] { TKelVRMLMFInt32().GetItem(0); },
      [] { TKelVRMLFile().SaveToFile("/no/such/folder/x.wrl"); },
  };
  for (std::size_t i = 0; i < throwers.size(); ++i) {
    // An exception outside the EKelVrmlException family is not caught here and fails the test by
    // escaping from it.
    try {
      throwers[i]();
      ADD_FAILURE() << "case " << i << " threw nothing";
    } catch (const EKelVrmlException& e) {
      EXPECT_NE(std::string(e.what()), "") << i;
    }
  }
  // Still the standard exception it always was.
  EXPECT_THROW(TKelVRMLMFInt32().GetItem(0), std::out_of_range);
}

TEST(BulkLists, FillFromArraysLikeItemByItem) {
  const std::vector<double> xyz = {0.5, -1, 2, 1e-7, 123456, 0, -0.25, 7, 8};
  TKelVrmlMFVec3F oneByOne, bulk;
  for (std::size_t i = 0; i < xyz.size(); i += 3) oneByOne.Add(xyz[i], xyz[i + 1], xyz[i + 2]);
  bulk.Reserve(3);
  // AddRange returns the index of the first item it added: 0 here, although Reserve(3) came
  // before, and 3 for the second batch. Nine numbers make three points.
  EXPECT_EQ(bulk.AddRange(xyz), 0);
  EXPECT_EQ(bulk.GetText(), oneByOne.GetText());
  EXPECT_EQ(bulk.AddRange(xyz), 3);
  EXPECT_EQ(bulk.Count(), 6);

  // Components outside 0..1 are refused one by one, as by Add.
  const std::vector<double> rgb = {0.5, 2, 0.25, -1, 1, 0};
  TKelVRMLMFColor colorsOneByOne, colors;
  colorsOneByOne.Add(0.5, 2, 0.25);
  colorsOneByOne.Add(-1, 1, 0);
  // A refused component stays 0 while its neighbours are kept: (0.5, 2, 0.25) gives .5 0 .25.
  // Clamping would have given .5 1 .25.
  colors.AddRange(rgb);
  EXPECT_EQ(colors.GetText(), colorsOneByOne.GetText());
  EXPECT_EQ(colors.GetText(), "[.5 0 .25,0 1 0]");

  TKelVRMLMFInt32 indices;
  const std::vector<std::int32_t> ints = {0, 1, 2, -1};
  indices.AddRange(ints);
  EXPECT_EQ(indices.GetText(), "[0,1,2,-1]");
  TKelVRMLMFFloat floats;
  floats.AddRange(std::vector<double>{0.5, 10});
  EXPECT_EQ(floats.GetText(), "[.5,10]");

  // Two numbers do not fill a three-component point.
  EXPECT_THROW(bulk.AddRange(std::vector<double>{1, 2}), EKelVrmlError);
  // Items added in bulk are the list's own objects like any other.
  bulk.GetItem(4)->X = 9;
  // Deleting the first item moves the changed one from index 4 to 3.
  bulk.Delete(0);
  EXPECT_EQ(bulk.GetItem(3)->X, 9);
}

// Documents hold only what every reader accepts; each refusal leaves a file
// being replaced as it was.
class Refused : public ::testing::Test {
 protected:
  // Must be declared before folder_, which is initialised from its path; members are initialised
  // in order of declaration.
  const test_files::ScratchFolder scratch_{"refused"};
  const fs::path folder_{scratch_.Path()};
};

TEST_F(Refused, NonFiniteNumbersNulCharactersAndBadNames) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The length is needed: without it the string would end at the NUL and hold just "a".
  const std::string nul("a\0b", 3);
  struct Case {
    const char* message;
    std::function<void(TKelVRMLFile&)> fill;
  };
  // Each entry puts one bad value into a fresh document and names the exact message, including the
  // node and field, or the DEF, at fault.
  const Case cases[] = {
      {"Cannot write NaN in Transform.translation",
       [&](TKelVRMLFile& f) { f.AddTransform()->GetTranslation()->Y = nan; }},
      {"Cannot write infinity in Material.transparency",
       [&](TKelVRMLFile& f) { f.AddShape()->GetAppearance()->GetMaterial()->Transparency = inf; }},
      {"Cannot write -infinity in Viewpoint.orientation",
       [&](TKelVRMLFile& f) { f.AddViewpoint()->GetOrientation()->Angle = -inf; }},
      {"Cannot write NaN in Coordinate.point",
       [&](TKelVRMLFile& f) {
         auto* g = f.AddGroup()->AddShape()->GetGeometry();
         g->SetKind(TVrmlGeometryKind::PointSet);
         g->GetCoord()->GetPoint()->Add(1, 2, 3);
         // The bad point follows a good one, so checking the first item alone would miss it.
         g->GetCoord()->GetPoint()->Add(1, nan, 3);
       }},
      {"Cannot write NaN in ElevationGrid.height",
       [&](TKelVRMLFile& f) {
         auto* g = f.AddShape()->GetGeometry();
         g->SetKind(TVrmlGeometryKind::ElevationGrid);
         g->XDimension = g->ZDimension = 1;
         // 0/0 gives a NaN whose sign bit may be set; the message has to read the same either way.
         g->GetHeight()->Add(std::sin(0.0) / 0.0);
       }},
      {"Cannot write infinity in ElevationGrid.zSpacing",
       [&](TKelVRMLFile& f) {
         auto* g = f.AddShape()->GetGeometry();
         g->SetKind(TVrmlGeometryKind::ElevationGrid);
         g->XDimension = g->ZDimension = 1;
         g->ZSpacing = inf;
       }},
      {"Cannot write a NUL character in Anchor.description",
       [&](TKelVRMLFile& f) {
         auto* a = f.AddAnchor();
         // A valid address leaves the description as the one thing to refuse.
         a->GetUrl()->Add("x.wrl");
         a->Description = nul;
       }},
      {"Cannot write a NUL character in Anchor.url",
       [&](TKelVRMLFile& f) { f.AddAnchor()->GetUrl()->Add(nul); }},
      {"Cannot write a NUL character in Text.string",
       [&](TKelVRMLFile& f) {
         auto text = std::make_unique<TVrmlText>();
         text->GetString()->Add(nul);
         f.AddNode(std::move(text));
       }},
      {"Cannot write a NUL character in ImageTexture.url",
       [&](TKelVRMLFile& f) { f.AddShape()->GetAppearance()->GetTexture()->Url = nul; }},
      {"Cannot write a NUL character in a raw node text",
       [&](TKelVRMLFile& f) { f.AddGroup()->AddShape()->SetRawText("USE " + nul); }},
      {"Not a VRML name: 'my shape' (DEF of Shape)", [](TKelVRMLFile& f) { f.AddShape()->DefName = "my shape"; }},
      {"Not a VRML name: 'a\"b' (DEF of Group)", [](TKelVRMLFile& f) { f.AddGroup()->DefName = "a\"b"; }},
      {"Not a VRML name: '1st' (DEF of Group)", [](TKelVRMLFile& f) { f.AddGroup()->DefName = "1st"; }},
      {"Not a VRML name: 'a.b' (DEF of Group)", [](TKelVRMLFile& f) { f.AddGroup()->DefName = "a.b"; }},
      {"Not a VRML name: '{x}' (DEF of Group)", [](TKelVRMLFile& f) { f.AddGroup()->DefName = "{x}"; }},
      {"Not a VRML name: 'USE' (DEF of Group)", [](TKelVRMLFile& f) { f.AddGroup()->DefName = "USE"; }},
  };
  const fs::path path = folder_ / "scene.wrl";
  for (const Case& c : cases) {
    test_files::WriteFile(path, "old");
    TKelVRMLFile file;
    c.fill(file);
    try {
      file.SaveToFile(path.string());
      ADD_FAILURE() << "saved: " << c.message;
    } catch (const EKelVrmlError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_THROW(file.GetText(), EKelVrmlError) << c.message;
    EXPECT_EQ(test_files::ReadFile(path), "old") << c.message;
    // A count of 1 means scene.wrl alone: a temporary file left behind by the failed save would
    // make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << c.message;
  }

  // A NUL in the line break refuses even an empty document.
  TVrmlWriteOptions options;
  options.LineBreak = nul;
  EXPECT_THROW(TKelVRMLFile().GetText(options), EKelVrmlError);

  // Good names, UTF-8 included, and loose node texts keep writing what they hold.
  TKelVRMLFile good;
  for (const char* name : {"a", "_x1", "a-b+c", "\xc3\xa9t\xc3\xa9"}) good.AddGroup()->DefName = name;
  EXPECT_NO_THROW(good.GetText());
  TVrmlTransform loose;
  loose.GetTranslation()->X = nan;
  // The refusal belongs to writing a document. The same NaN in a node outside any document is
  // written as NAN, without a throw.
  EXPECT_EQ(loose.GetText(), "Transform{children[] translation NAN 0 0}");
}

}  // namespace
