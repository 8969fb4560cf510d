// The host side's results and exit statuses.

#include "host/common/program/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/common/program/exit_status.h"

namespace {

using host::common::ExitStatus;
using host::common::Result;
using host::common::StatusCode;

// Checks that a Result keeps its message, its system error and the text joined from both, and that
// each ExitStatus maps to its fixed number. A Result made without a system error reports 0, and
// its Text is then the bare message.
TEST(HostResult, IsDoneOrFailedWithItsMessage) {
    const Result done = Result::Done();
    const Result failed = Result::Failed("cannot open the window: no display");
    EXPECT_TRUE(done.Ok());
    EXPECT_EQ(done.Message(), "");
    EXPECT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Message(), "cannot open the window: no display");
    EXPECT_EQ(failed.SystemError(), 0);
    EXPECT_EQ(failed.Text(), failed.Message());
}

TEST(HostResult, TellsTheSystemsReasonAfterItsMessage) {
    const Result failed = Result::Failed("cannot write 'shot.png'", ENOSPC);
    EXPECT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Message(), "cannot write 'shot.png'");
    EXPECT_EQ(failed.SystemError(), ENOSPC);
    // The expected reason comes from strerror because its wording differs between systems.
    EXPECT_EQ(failed.Text(), std::string("cannot write 'shot.png': ") + std::strerror(ENOSPC));
}

TEST(ExitStatus, KeepsTheValuesScriptsRelyOn) {
    struct Case {
        ExitStatus status;
        int code;
    };
    // Usage errors and setup failures share the number 2, so a script cannot tell them apart by
    // status alone.
    for (const Case c : {Case{ExitStatus::Success, 0}, Case{ExitStatus::RuntimeFailure, 1},
                         Case{ExitStatus::UsageError, 2}, Case{ExitStatus::SetupFailure, 2}}) {
        EXPECT_EQ(StatusCode(c.status), c.code);
    }
}

}  // namespace
