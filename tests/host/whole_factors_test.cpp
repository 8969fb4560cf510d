// Strict integer scaling: the largest whole factors that fit the window, near
// the shape the screen is shown in.

#include "host/common/screen/whole_factors.h"

#include <gtest/gtest.h>

namespace {

TEST(WholeFactors, TheLargestThatFitNearTheShape) {
    struct Case {
        int sourceWidthPx, sourceHeightPx, outputWidthPx, outputHeightPx;
        double downPerAcross;
        int across, down;  // 0: nothing fits
    };
    const Case cases[] = {
        // 320x200 at 4:3 (each pixel 1.2 times as high as wide)
        {320, 200, 960, 720, 1.2, 2, 2},  // 3 across would need 4 down: 800 rows
        {320, 200, 1280, 1024, 1.2, 4, 5},
        {320, 200, 1920, 1080, 1.2, 4, 5},
        {320, 200, 320, 240, 1.2, 1, 1},
        {320, 200, 2560, 1440, 1.2, 6, 7},
        // square pixels
        {320, 200, 960, 720, 1.0, 3, 3},
        {320, 200, 1920, 1080, 1.0, 5, 5},
        // the text screen at 4:3
        {640, 400, 1280, 960, 1.2, 2, 2},
        {640, 400, 960, 720, 1.2, 1, 1},
        // a window wide and low: as tall as it goes at one across
        {320, 200, 1280, 200, 1.2, 1, 1},
        // smaller than the screen itself
        {640, 400, 320, 240, 1.2, 0, 0},
    };
    for (const Case& c : cases) {
        const auto factors = host::common::FitWholeFactors(c.sourceWidthPx, c.sourceHeightPx, c.outputWidthPx,
                                                           c.outputHeightPx, c.downPerAcross);
        if (c.across == 0) {
            EXPECT_FALSE(factors.has_value()) << c.outputWidthPx << "x" << c.outputHeightPx;
            continue;
        }
        ASSERT_TRUE(factors.has_value()) << c.outputWidthPx << "x" << c.outputHeightPx;
        EXPECT_EQ(factors->across, c.across) << c.outputWidthPx << "x" << c.outputHeightPx;
        EXPECT_EQ(factors->down, c.down) << c.outputWidthPx << "x" << c.outputHeightPx;
    }
}

}  // namespace
