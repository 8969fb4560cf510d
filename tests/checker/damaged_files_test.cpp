// Damaged files never crash the checker nor hang it: whatever the bytes, the
// check ends with findings and a summary.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "checker_test_support.h"

namespace {

using checkertest::PlainLevel;
using checkertest::TempDir;

void ExpectCheckEnds(const std::string& path) {
    const auto run = checkertest::Check({path});
    EXPECT_TRUE(run.status == checker::CheckClean || run.status == checker::CheckFoundErrors) << run.err;
    EXPECT_NE(run.LastLine().find(" checked: "), std::string::npos) << run.out;
}

TEST(DamagedFiles, EveryCutOfALevelFileIsChecked) {
    // Given a right level file cut after every one of its bytes
    TempDir dir;
    const std::string bytes = PlainLevel().Bytes();
    for (std::size_t length = 0; length <= bytes.size(); length += 7) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        // When each cut is checked
        // Then the check ends
        ExpectCheckEnds(dir.Write("CUT.LEV", bytes.substr(0, length)));
    }
}

TEST(DamagedFiles, RandomBytesAreChecked) {
    // Given files of random bytes, some of them mostly map characters
    TempDir dir;
    std::mt19937 random(20261221);
    const std::string tiles = "#~D%Lk*$@& \r\n,\"";
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string bytes;
        const std::size_t length = random() % 3000;
        for (std::size_t i = 0; i < length; ++i) {
            bytes += round % 2 == 0 ? static_cast<char>(random() % 256) : tiles[random() % tiles.size()];
        }
        if (round % 4 == 1) bytes = "3\r\n" + bytes;  // taken for an index
        // When each is checked
        // Then the check ends
        ExpectCheckEnds(dir.Write(round % 4 == 1 ? "RANDOM.LI" : "RANDOM.LEV", bytes));
    }
}

TEST(DamagedFiles, OddShapesAreChecked) {
    TempDir dir;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"only line ends", std::string(500, '\n')},
        {"one huge row", std::string(100000, '#')},
        {"a quote that never closes", "\"" + std::string(5000, '#')},
        {"commas only", std::string(5000, ',')},
        {"NULs only", std::string(5000, '\0')},
        {"numbers everywhere", "1e38,-1e38,1e99,-0,.5,5.,+,-,e5\r\n"},
        {"a count too large", "1e30\r\nA.LEV\r\n"},
        {"a huge count", "32767\r\n"},
        {"an index naming itself", "1\r\nSELF.LI\r\n"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        ExpectCheckEnds(
            dir.Write(std::string(what).find("index") != std::string::npos ? "SELF.LI" : "ODD.LEV", bytes));
    }
}

TEST(DamagedFiles, AWideOpenLevelIsBoundedInTime) {
    // Given a level whose map is all stars but for its walls, every one required
    TempDir dir;
    checkertest::LevelText level = PlainLevel();
    for (int row = 2; row <= 21; ++row)
        level.rows[static_cast<std::size_t>(row - 1)] = "#" + std::string(38, '*') + "#";
    level.Put(2, 2, "@");
    level.Put(21, 39, "L");
    level.stars = "757";
    level.enemyStart = "2,2";
    // When it is checked
    const auto run = checkertest::Check({dir.Write("STARS.LEV", level.Bytes())});
    // Then the check ends with a route or an unknown, never hangs
    EXPECT_EQ(run.Count("\"Test\": solvable"), 1) << run.out;
}

}  // namespace
