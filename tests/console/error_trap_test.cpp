// The failure trap on its own: what Fail() and Record() keep, and what they
// leave of a shared routine and of the main flow.

#include "console/error_trap.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorTrap, FailAbandonsASharedRoutineAndRecordOnlyKeepsTheCode) {
    struct Case {
        const char* what;
        bool record;  // Record() rather than Fail()
        bool inside;  // inside a shared routine
        bool restRuns;
    };
    const Case cases[] = {
        {"a failure inside a shared routine", false, true, false},
        {"a failure in the main flow", false, false, true},
        {"a recorded failure inside a shared routine", true, true, true},
        {"a recorded failure in the main flow", true, false, true},
    };
    for (const Case& c : cases) {
        // Given a fresh trap and a step that fails, followed by one more step
        console::ErrorTrap trap;
        bool restRan = false;
        const auto steps = [&] {
            if (c.record) {
                trap.Record(console::FileNotFound);
            } else {
                trap.Fail(console::FileNotFound);
            }
            restRan = true;
        };
        // When the steps run (nothing escapes the outermost routine)
        if (c.inside) {
            trap.Shared(steps);
        } else {
            steps();
        }
        // Then the code is kept, and only Fail() inside a routine skips its rest
        EXPECT_EQ(trap.fileError, console::FileNotFound) << c.what;
        EXPECT_EQ(restRan, c.restRuns) << c.what;
        EXPECT_FALSE(trap.InsideSharedRoutine()) << c.what;
    }
}

}  // namespace
