#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "KelVrmlA/KelVrmlA.h"
#include "test_files.h"

using namespace KelVrmlA;
namespace fs = std::filesystem;

namespace {

class Document : public ::testing::Test {
 protected:
  void TearDown() override {
    VrmlLineBreak.clear();
    DecimalSeparator = '.';
  }
};

// A node whose whole text is given, to feed the line rules.
std::unique_ptr<TKelVrmlSFNode> Raw(const std::string& text) {
  auto node = std::make_unique<TKelVrmlSFNode>();
  node->SetRawText(text);
  return node;
}

using test_files::ReadFile;

TEST_F(Document, HeaderAndOneLinePerRootNode) {
  TKelVRMLFile file;
  EXPECT_EQ(file.GetText(), "#VRML V2.0 utf8\r\n");
  file.AddGroup();
  file.AddShape();
  EXPECT_EQ(file.GetText(), "#VRML V2.0 utf8\r\nGroup{children[]}\r\nShape{}\r\n");
  // A node that may not be a child may still be a root.
  file.AddNode(std::make_unique<TKelVRMLGeometry>());
  EXPECT_EQ(file.NodeCount(), 3);
  EXPECT_EQ(file.GetText().substr(45), "Box{ size 2 2 2}\r\n");
  file.Clear();
  EXPECT_EQ(file.NodeCount(), 0);
  EXPECT_EQ(file.GetText(), "#VRML V2.0 utf8\r\n");
}

TEST_F(Document, LineBreaksInsideNodesBecomeCrLf) {
  struct Case {
    const char* name;
    std::string nodeText;
    std::string lines;
  };
  const Case cases[] = {
      {"lone LF", "a\nb", "a\r\nb\r\n"},
      {"lone CR", "a\rb", "a\r\nb\r\n"},
      {"CR LF kept", "a\r\nb", "a\r\nb\r\n"},
      {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb\r\n"},
      {"trailing break adds no empty line", "a\n", "a\r\n"},
      {"lone break is an empty line", "\n", "\r\n"},
      {"CR, then LF, then LF", "a\r\n\nb", "a\r\n\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    TKelVRMLFile file;
    file.AddNode(Raw(c.nodeText));
    file.AddShape();
    EXPECT_EQ(file.GetText(), "#VRML V2.0 utf8\r\n" + c.lines + "Shape{}\r\n") << c.name;
  }
}

TEST_F(Document, LineBreakStringAfterTheHeader) {
  VrmlLineBreak = "\n";
  TKelVRMLFile file;
  file.AddShape();
  EXPECT_EQ(file.GetText(), "#VRML V2.0 utf8\r\n\r\nShape{\r\n}\r\n");
}

TEST_F(Document, EveryRootNodeIsWrittenHoweverLongTheText) {
  TKelVRMLFile file;
  for (int i = 0; i < 3; ++i) {
    auto* geometry = file.AddShape()->GetGeometry();
    geometry->SetKind(TVrmlGeometryKind::PointSet);
    auto* points = geometry->GetCoord()->GetPoint();
    for (int p = 0; p < 20000; ++p) points->Add(p, 1, 2);
  }
  file.AddViewpoint()->Description = "last";
  const std::string text = file.GetText();
  EXPECT_GT(text.size(), 3u * 65536);
  EXPECT_TRUE(text.ends_with("]}}}\r\nViewpoint{ description \"last\"}\r\n"));
}

TEST_F(Document, WritesFullStopsAndLeavesTheSeparatorAlone) {
  DecimalSeparator = ',';
  TKelVRMLFile file;
  file.AddTransform()->GetScale()->SetValue(0.5, 1.5, 2);
  EXPECT_EQ(file.GetText(), "#VRML V2.0 utf8\r\nTransform{children[] scale .5 1.5 2}\r\n");
  EXPECT_EQ(DecimalSeparator, ',');
  EXPECT_EQ(TKelVrmlSFVec3F(0.5, 1.5, 2).GetText(), "0,5 1,5 2");
}

TEST_F(Document, GetNodeOutsideTheListIsAnIndexError) {
  TKelVRMLFile file;
  TVrmlShape* shape = file.AddShape();
  EXPECT_EQ(file.GetNode(0), shape);
  EXPECT_THROW(file.GetNode(1), EListError);
}

class SaveToFile : public Document {
 protected:
  const test_files::ScratchFolder scratch_{"save"};
  const fs::path folder_{scratch_.Path()};
};

TEST_F(SaveToFile, WritesExactlyTheTextBytes) {
  TKelVRMLFile file;
  VrmlLineBreak = "\n";
  auto* geometry = file.AddShape()->GetGeometry();
  geometry->SetKind(TVrmlGeometryKind::PointSet);
  auto* points = geometry->GetCoord()->GetPoint();
  for (int p = 0; p < 100000; ++p) points->Add(p * 0.1, -p, 0.5);  // several drained pieces
  file.AddNode(Raw("x\ry\n"));
  const fs::path path = folder_ / "scene.wrl";
  file.SaveToFile(path.string());
  EXPECT_EQ(ReadFile(path), file.GetText());
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(SaveToFile, ReplacesAnOldFileAndFailsWithoutTouchingIt) {
  const fs::path path = folder_ / "scene.wrl";
  std::ofstream(path) << "old";
  TKelVRMLFile file;
  file.SaveToFile(path.string());
  EXPECT_EQ(ReadFile(path), "#VRML V2.0 utf8\r\n");

  const std::string missing = (folder_ / "no-such-folder" / "scene.wrl").string();
  try {
    file.SaveToFile(missing);
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + missing + ": No such file or directory");
  }
  // A folder in the way: the rename fails, the temporary file is gone.
  fs::create_directories(folder_ / "taken" / "inside");
  EXPECT_THROW(file.SaveToFile((folder_ / "taken").string()), EFileError);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
  EXPECT_EQ(ReadFile(path), "#VRML V2.0 utf8\r\n");
}

}  // namespace
