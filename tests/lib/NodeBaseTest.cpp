/*
 * Checks what nodes have in common: the frame of their text with DEF names and raw text, the place
 * of line breaks, and the adding, reading and taking of children. Nodes are built in memory and
 * compared by text or by address. A child belongs to its parent until it is taken back, and a
 * refused one stays with the caller. The line break is a process-wide setting, so the fixture
 * clears it after each test.
 */
#include <gtest/gtest.h>

#include "KelVrmlA/KelVrmlA.h"

using namespace KelVrmlA;

namespace {

class NodeBase : public ::testing::Test {
 protected:
  // Without this, the line break set in one test would show up in the texts of those that run
  // after it.
  void TearDown() override { VrmlLineBreak.clear(); }
};

TEST_F(NodeBase, FramesDefAndRawText) {
  TVrmlShape shape;
  EXPECT_EQ(shape.GetText(), "Shape{}");
  shape.DefName = "green";
  EXPECT_EQ(shape.GetText(), "DEF green Shape{}");
  shape.SetRawText("USE green");
  EXPECT_EQ(shape.GetText(), "USE green");

  TVrmlGroup axis;
  EXPECT_EQ(axis.GetText(), "Group{children[]}");
  axis.DefName = "axis";
  axis.AddGroup();
  axis.AddShape();
  EXPECT_EQ(axis.GetText(), "DEF axis Group{children[Group{children[]}Shape{}]}");
  axis.SetRawText("USE axis");
  EXPECT_EQ(axis.GetText(), "USE axis");
  // Raw text replaces what is written, not what is held.
  EXPECT_EQ(axis.ChildCount(), 2);  // still owned
}

TEST_F(NodeBase, ChildrenTextsTouchExceptAfterARawText) {
  TVrmlGroup group;
  group.AddShape();
  group.AddShape()->SetRawText("USE axis");
  group.AddShape();
  group.AddShape()->SetRawText("USE axis");
  // The blank keeps "USE axis" apart from the next keyword; none at the end.
  EXPECT_EQ(group.GetChildrenText(), "children[Shape{}USE axis Shape{}USE axis]");
}

TEST_F(NodeBase, LineBreakStandsAfterDefForLeavesAndBeforeItForGroups) {
  VrmlLineBreak = "\n";
  TVrmlShape shape;
  shape.DefName = "s";
  EXPECT_EQ(shape.GetText(), "DEF s \nShape{\n}");
  TVrmlGroup group;
  group.DefName = "g";
  EXPECT_EQ(group.GetText(), "\nDEF g Group{\nchildren[\n]\n}");
}

TEST_F(NodeBase, AddChildRefusesNodesThatAreNoChildrenAndLeavesThemWithTheCaller) {
  TVrmlGroup group;
  // The array holds base class pointers, so each entry is passed to AddChild without a conversion.
  // The null at the end is refused with the same message as the wrong node classes.
  std::unique_ptr<TKelVrmlSFNode> refused[] = {
      std::make_unique<TVrmlAppearance>(), std::make_unique<TVrmlMaterial>(),
      std::make_unique<TKelVRMLTexture>(), std::make_unique<TKelVRMLGeometry>(), nullptr};
  for (auto& node : refused) {
    try {
      group.AddChild(std::move(node));
      ADD_FAILURE() << "accepted";
    } catch (const EKelVrmlError& e) {
      EXPECT_STREQ(e.what(), "Cannot insert not valid children node into childrens.");
    }
  }
  // The last entry was null from the start, so it is left out.
  for (std::size_t i = 0; i + 1 < std::size(refused); ++i) EXPECT_NE(refused[i], nullptr);
  // Also when the caller's pointer is of the node's own class.
  auto material = std::make_unique<TVrmlMaterial>();
  // A plain conversion to the base pointer would move the node into a temporary and destroy it
  // with the exception, leaving material null.
  EXPECT_THROW(group.AddChild(std::move(material)), EKelVrmlError);
  EXPECT_NE(material, nullptr);
  EXPECT_EQ(group.ChildCount(), 0);

  std::unique_ptr<TKelVrmlSFNode> accepted[] = {
      std::make_unique<TVrmlShape>(),     std::make_unique<TVrmlCoordinate>(),
      std::make_unique<TVRMLColor>(),     std::make_unique<TVRMLFontStyle>(),
      std::make_unique<TVrmlText>(),      std::make_unique<TVrmlViewpoint>(),
      std::make_unique<TVrmlBackground>(), std::make_unique<TVrmlGroup>(),
      std::make_unique<TVrmlTransform>(), std::make_unique<TVrmlAnchor>()};
  int index = 0;
  for (auto& node : accepted) {
    TKelVrmlSFNode* handle = node.get();
    // AddChild returns the position of the new child, which counts up from 0 because the refused
    // nodes left the group empty.
    EXPECT_EQ(group.AddChild(std::move(node)), index);
    EXPECT_EQ(group.GetChild(index++), handle);
  }
}

TEST_F(NodeBase, TakeChildHandsItBackAndTheOthersMoveUp) {
  TVrmlGroup group;
  group.AddShape();
  TVrmlTransform* middle = group.AddTransform();
  group.AddGroup();
  std::unique_ptr<TKelVrmlSFNode> taken = group.TakeChild(1);
  EXPECT_EQ(taken.get(), middle);
  EXPECT_EQ(group.ChildCount(), 2);
  EXPECT_EQ(group.GetText(), "Group{children[Shape{}Group{children[]}]}");
  // Two children are left, so 2 is the first index past the end.
  EXPECT_THROW(group.TakeChild(2), EListError);
  EXPECT_THROW(group.TakeChild(-1), EListError);

  TKelVRMLFile document;
  document.AddShape();
  TVrmlViewpoint* camera = document.AddViewpoint();
  document.AddNode(std::move(taken));
  // The camera is destroyed at the end of this statement; only its address is compared. The
  // transform moves from 2 to 1, so index 2 is out of range below.
  EXPECT_EQ(document.TakeNode(1).get(), camera);
  EXPECT_EQ(document.GetText(), "#VRML V2.0 utf8\r\nShape{}\r\nTransform{children[]}\r\n");
  try {
    document.TakeNode(2);
    ADD_FAILURE() << "no exception for index 2";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (2)");
  }
}

TEST_F(NodeBase, GetChildOutsideTheListIsAnIndexError) {
  TVrmlGroup group;
  group.AddShape();
  EXPECT_THROW(group.GetChild(1), EListError);
  try {
    group.GetChild(-3);
    ADD_FAILURE() << "no exception for index -3";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (-3)");
  }
}

}  // namespace
