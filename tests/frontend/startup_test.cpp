// The command text and the search for the game's switches in it.

#include "frontend/startup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandText, DropsLeadingBlanksAndCapitalisesLettersOnly) {
    // Given a typed command line with leading blanks, letters, digits and signs
    // When it becomes the command text
    // Then only the leading blanks go and only a-z change
    EXPECT_EQ(frontend::MakeCommandText("   /li:levels-2.li  x"), "/LI:LEVELS-2.LI  X");
    EXPECT_EQ(frontend::MakeCommandText("\xe4z"), "\xe4Z");
    EXPECT_EQ(frontend::MakeCommandText("    "), "");
    EXPECT_EQ(frontend::MakeCommandText(""), "");
}

struct SwitchCase {
    const char* typed;
    const char* levelIndexFile;
    float soundOn;
    float logoOn;
};

class SwitchSearch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchSearch, FindsSwitchesAnywhereInTheCommandText) {
    // Given the typed command line
    const SwitchCase& c = GetParam();
    // When the switches are searched in its command text
    const frontend::Switches found = frontend::SearchSwitches(frontend::MakeCommandText(c.typed));
    // Then the level index name, sound and logo are as expected
    EXPECT_EQ(found.levelIndexFile, c.levelIndexFile);
    EXPECT_EQ(found.soundOn, c.soundOn);
    EXPECT_EQ(found.logoOn, c.logoOn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchSearch,
    ::testing::Values(SwitchCase{"", "NVLEVELS.LI", 1, 1},                       // nothing typed
                      SwitchCase{"/nosound", "NVLEVELS.LI", 0, 1},               // lower case
                      SwitchCase{"/NoLogo", "NVLEVELS.LI", 1, 0},                // mixed case
                      SwitchCase{"/LI:MY.LI /NOSOUND", "MY.LI", 0, 1},           // name ends at its blank
                      SwitchCase{"/li:levels.li", "LEVELS.LI", 1, 1},            // name upper-cased
                      SwitchCase{"/LI:ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL", 1, 1},  // cut to 12
                      SwitchCase{"/LI:ABCDEFGHIJKL", "ABCDEFGHIJKL", 1, 1},      // exactly 12
                      SwitchCase{"/LI:", "", 1, 1},                              // at the very end
                      SwitchCase{"/LI: X.LI", "", 1, 1},                         // blank right behind
                      SwitchCase{"/LI:A.LI /LI:B.LI", "B.LI", 1, 1},             // the later one wins
                      SwitchCase{"/LI:FIRST.LI /NOLOGO /LI:SECOND", "SECOND", 1, 0},  // each to its own end
                      SwitchCase{"/NOLOGO/NOSOUND", "NVLEVELS.LI", 0, 0},             // no blank between
                      SwitchCase{"/LI:/NOSOUND", "/NOSOUND", 0, 1},                   // a name is tested too
                      SwitchCase{"/LI:X/LI:Y.LI", "Y.LI", 1, 1},                // a "/LI:" inside a name
                      SwitchCase{"XX/NOSOUNDYY", "NVLEVELS.LI", 0, 1},          // no blanks needed
                      SwitchCase{"   /NOSOUND /NOSOUND", "NVLEVELS.LI", 0, 1},  // leading blanks, twice
                      SwitchCase{"/NOSOUN /NOLOG /LI", "NVLEVELS.LI", 1, 1},    // cut-short switches
                      SwitchCase{"/LI:ABCDEFGHIJKLMNOP /NOLOGO", "ABCDEFGHIJKL", 1,
                                 0}));  // cut name, then switch

}  // namespace
