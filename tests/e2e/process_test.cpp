// The end-to-end tests' own runner: what it starts, what it captures, and that a
// program which hangs cannot hang the tests.

#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

TEST(Process, CapturesOutputStatusWorkingDirectoryAndEnvironment) {
    // Given a shell command that prints its directory and two variables, and fails
    ::setenv("VORMLIN_DROPPED", "inherited", 1);
    testsupport::ProcessOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", "pwd; echo \"$VORMLIN_PROBE\" \"${VORMLIN_DROPPED-gone}\"; echo oops >&2; exit 3"};
    options.workingDir = "/";
    options.env = {{"VORMLIN_PROBE", "set here"}};
    options.unsetEnv = {"VORMLIN_DROPPED"};
    // When it runs
    const auto result = testsupport::RunProcess(options);
    // Then its output, error output and status come back
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.out, "/\nset here gone\n");
    EXPECT_EQ(result.err, "oops\n");
}

TEST(Process, KillsAProgramThatOutlivesItsTimeout) {
    testsupport::ProcessOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", "echo started; sleep 30"};
    options.timeoutMs = 300;
    const auto begin = std::chrono::steady_clock::now();
    const auto result = testsupport::RunProcess(options);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.signal, SIGKILL);
    EXPECT_EQ(result.out, "started\n");
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(Process, ReportsAProgramThatCannotStart) {
    testsupport::ProcessOptions options;
    options.program = "/nonexistent/vormlin-binary";
    const auto result = testsupport::RunProcess(options);
    EXPECT_FALSE(result.started);
    EXPECT_NE(result.err.find("cannot start"), std::string::npos);
}

TEST(Process, BackgroundProcessRunsUntilStopped) {
    testsupport::BackgroundProcess process;
    testsupport::ProcessOptions options;
    options.program = "sleep";
    options.args = {"30"};
    ASSERT_TRUE(process.Start(options));
    EXPECT_TRUE(process.Running());
    EXPECT_FALSE(process.Wait(100));
    const auto& result = process.Stop();
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_FALSE(process.Running());
}

}  // namespace
