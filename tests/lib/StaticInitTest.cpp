// The formatter called from this file's static initialiser, which may run
// before the library's own: its tables and settings must already be there.
#include <gtest/gtest.h>

#include <string>

#include "KelVrmlA/KelVrmlA.h"
#include "numbers/NumberText.h"

namespace {

struct EarlyTexts {
  std::string plain;
  std::string shortForm;
  std::string integer;
  std::string precise;
  std::string longest;
};

EarlyTexts WriteEarly() {
  EarlyTexts texts;
  texts.plain = KelVrmlA::FormatPlain(0.5);
  texts.shortForm = KelVrmlA::FloatToVrml(0.125);
  char text[KelVrmlA::detail::kMaxNumberLength];
  texts.integer.assign(text, KelVrmlA::detail::WriteInt(text, -2147483647 - 1));
  texts.precise.assign(text, KelVrmlA::detail::WritePlain(text, 3.14159265358979, '.', 6));
  texts.longest.assign(text, KelVrmlA::detail::WriteShort(text, 0.1, '.', 17));
  return texts;
}

const EarlyTexts kEarly = WriteEarly();

TEST(StaticInit, FormattingWorksFromAnotherFilesInitialiser) {
  EXPECT_EQ(kEarly.plain, "0.5");
  EXPECT_EQ(kEarly.shortForm, ".13");
  EXPECT_EQ(kEarly.integer, "-2147483648");
  EXPECT_EQ(kEarly.precise, "3.14159");
  EXPECT_EQ(kEarly.longest, ".10000000000000001");
}

}  // namespace
