/*
 * Checks the value and list types by comparing their GetText output with exact strings, so any
 * change in number form, separators or quoting shows up here. Single values are tested first for
 * rounding and range rules, then the lists that hold them for indexing, item identity, errors and
 * length. Each test builds its own objects, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KelVrmlA/KelVrmlA.h"

using namespace KelVrmlA;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Vectors and colors drop the zero before the point and may use an exponent (150 gives 1.5E2).
// Rotations keep that zero and round to two significant digits, so -1.5708 gives -1.6.
TEST(Values, SingleValueTextsUseTheirOwnNumberForm) {
  EXPECT_EQ(TKelVrmlSFVec3F(0, 3, 0).GetText(), "0 3 0");
  EXPECT_EQ(TKelVrmlSFVec3F(0.5, -20, 150).GetText(), ".5 -20 1.5E2");
  EXPECT_EQ(TKelVRMLSFRotation(0, 0, 1, -M_PI / 2).GetText(), "0 0 1 -1.6");
  EXPECT_EQ(TKelVRMLSFRotation(0.5, 0, 0, 0).GetText(), "0.5 0 0 0");
  EXPECT_EQ(TKelVRMLSFColor(1, 0, 0).GetText(), "1 0 0");
  EXPECT_EQ(TKelVRMLSFColor(0.8, 0.8, 0.8).GetText(), ".8 .8 .8");
}

// Each component is judged alone: a rejected one keeps its earlier value, which is 0 in a
// constructor but 1 for the white color below.
TEST(Values, OutOfRangeComponentsAreIgnored) {
  EXPECT_EQ(TKelVRMLSFColor(2, 0.5, -1).GetText(), "0 .5 0");
  TKelVRMLSFColor white(1, 1, 1);
  white.SetValue(2, 0.5, -1);
  EXPECT_EQ(white.GetText(), "1 .5 1");
  white.SetGreen(kNaN);
  EXPECT_EQ(white.Green(), 0.5);

  EXPECT_EQ(TKelVRMLSFRotation(0, 2, 0, 3.14).GetText(), "0 0 0 3.1");
  TKelVRMLSFRotation r(0, 0, 1, 0);
  r.SetValue(-1.5, kNaN, 1, 100);
  EXPECT_EQ(r.GetText(), "0 0 1 1E2");  // the angle has no range
}

TEST(Values, ColorEqualsIsExact) {
  TKelVRMLSFColor c(0.8, 0.8, 0.8);
  EXPECT_TRUE(c.Equals(0.8, 0.8, 0.8));
  EXPECT_FALSE(c.Equals(0.8, 0.8, 0.8000000000000002));
  // A NaN argument matches whatever the component holds.
  EXPECT_TRUE(c.Equals(kNaN, 0.8, kNaN));
}

TEST(Values, NumericListTexts) {
  TKelVRMLMFInt32 ints;
  TKelVRMLMFFloat floats;
  TKelVRMLMFColor colors;
  TKelVrmlMFVec3F vectors;
  EXPECT_EQ(ints.GetText(), "[]");
  EXPECT_EQ(floats.GetText(), "[]");
  EXPECT_EQ(colors.GetText(), "[]");
  EXPECT_EQ(vectors.GetText(), "[]");

  ints.Add(5);
  EXPECT_EQ(ints.GetText(), "[5]");
  // Add returns the index of the new item, here 1 because 5 sits at 0.
  EXPECT_EQ(ints.Add(0), 1);
  ints.Add(1);
  ints.Add(-1);
  ints.Delete(0);
  EXPECT_EQ(ints.GetText(), "[0,1,-1]");

  floats.Add(0.5);
  floats.Add(2);
  EXPECT_EQ(floats.GetText(), "[.5,2]");
  colors.Add(1, 0, 0);
  colors.Add(0, 0.5, 1);
  EXPECT_EQ(colors.GetText(), "[1 0 0,0 .5 1]");
  vectors.Add(0, -20, 0);
  vectors.Add(0, 20, 0);
  EXPECT_EQ(vectors.GetText(), "[0 -20 0,0 20 0]");
}

TEST(Values, GetItemHandsOutTheListsOwnObject) {
  TKelVrmlMFVec3F vectors;
  vectors.Add(1, 2, 3);
  TKelVrmlSFVec3F* first = vectors.GetItem(0);
  for (int i = 0; i < 1000; ++i) vectors.Add(i, i, i);  // growth keeps it in place
  first->SetValue(0.5, 0.5, 0.5);
  // The list holds 1 + 1000 items, so index 1000 is the last one and item 0 must not move.
  vectors.Delete(1000);
  EXPECT_EQ(vectors.GetItem(0), first);
  EXPECT_EQ(vectors.GetText().substr(0, 13), "[.5 .5 .5,0 0");

  TKelVRMLMFColor colors;
  colors.Add(2, 0.5, -1);  // the color's range rule applies
  colors.GetItem(0)->SetRed(1);
  EXPECT_EQ(colors.GetText(), "[1 .5 0]");
}

TEST(Values, IndexErrorsNameTheIndexAndChangeNothing) {
  TKelVRMLMFInt32 ints;
  ints.Add(1);
  TKelVRMLMFString strings;
  strings.Add("a");
  auto expectIndexError = [](auto&& call, const char* message) {
    try {
      call();
      ADD_FAILURE() << "no error for " << message;
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  };
  // An index equal to the count is already out of bounds.
  expectIndexError([&] { ints.GetItem(1); }, "List index out of bounds (1)");
  expectIndexError([&] { ints.Delete(-1); }, "List index out of bounds (-1)");
  expectIndexError([&] { strings.Delete(5); }, "List index out of bounds (5)");
  TKelVrmlMFVec3F vectors;
  expectIndexError([&] { vectors.GetItem(0); }, "List index out of bounds (0)");
  EXPECT_EQ(ints.GetText(), "[1]");
  EXPECT_EQ(strings.Count(), 1);
}

TEST(Values, StringListsAreQuotedEscapedAndSkipEmptyStrings) {
  TKelVRMLMFString strings;
  EXPECT_EQ(strings.GetText(), "[]");
  strings.Add("");
  EXPECT_EQ(strings.GetText(), "[]");
  EXPECT_EQ(strings.Count(), 1);
  strings.Add("a");
  strings.Add("");
  strings.Add("b");
  // Empty strings count as items but leave no trace in the text, and nothing separates the quoted
  // ones.
  EXPECT_EQ(strings.GetText(), R"(["a""b"])");
  strings.Clear();
  strings.Add(R"(say "hi" \ bye)");
  EXPECT_EQ(strings.GetText(), R"(["say \"hi\" \\ bye"])");
  strings.Delete(0);
  EXPECT_EQ(strings.Count(), 0);
}

TEST(Values, LongListsAreWrittenWhole) {
  TKelVRMLMFFloat floats;
  for (int i = 0; i < 40000; ++i) floats.Add(i % 10);
  const std::string text = floats.GetText();
  // One opening bracket, then 40000 single digits each followed by a comma or the closing bracket:
  // 80001 characters.
  EXPECT_EQ(text.size(), 1 + 40000 * 2);
  EXPECT_EQ(text.substr(text.size() - 5), ",8,9]");
}

}  // namespace
