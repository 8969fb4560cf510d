// Every input the fuzzers ever found a fault with, and every seed they start
// from, run once more through the same entries, in the ordinary test build (no
// libFuzzer needed): a fault that comes back fails here, with the input named.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;  // its folder under corpus/ and regressions/
    const char* testName;
    fuzz::Entry entry;
};

constexpr Target Targets[] = {
    {"level_index", "LevelIndex", fuzz::LevelIndexInput},
    {"level_file", "LevelFile", fuzz::LevelFileInput},
    {"score_file", "ScoreFile", fuzz::ScoreFileInput},
    {"logo", "Logo", fuzz::LogoInput},
    {"script", "Script", fuzz::ScriptInput},
    {"command_text", "CommandText", fuzz::CommandTextInput},
    {"checker", "Checker", fuzz::CheckerInput},
    {"settings", "Settings", fuzz::SettingsInput},
    {"editor_level", "EditorLevel", fuzz::EditorLevelInput},
    {"level_set", "LevelSet", fuzz::LevelSetInput},
};

// Names the target in test listings.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

std::string currentInput;

void ReportFailure(const char* file, int line, const char* condition) {
    ADD_FAILURE_AT(file, line) << "check failed: " << condition << "\n  input: " << currentInput;
}

std::vector<fs::path> InputsIn(const fs::path& dir) {
    std::vector<fs::path> inputs;
    std::error_code error;
    if (!fs::is_directory(dir, error)) return inputs;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
            inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public testing::TestWithParam<Target> {
protected:
    void SetUp() override { fuzz::SetFailureHandler(ReportFailure); }
    void TearDown() override { fuzz::SetFailureHandler(nullptr); }

    // Runs every input of one folder; the number run.
    std::size_t Replay(const char* folder) {
        const fs::path dir = fs::path(VORMLIN_TEST_DATA_DIR) / "fuzz" / folder / GetParam().name;
        const std::vector<fs::path> inputs = InputsIn(dir);
        for (const fs::path& input : inputs) {
            currentInput = input.string();
            const std::string bytes = ReadBytes(input);
            GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        }
        currentInput.clear();
        return inputs.size();
    }
};

TEST_P(FuzzReplay, FoundFaultsStayMended) {
    // Given every input a fuzzer once found a fault with
    // When each runs through the fuzzer's entry again
    // Then no check fails (and a sanitized build reports nothing)
    Replay("regressions");
}

TEST_P(FuzzReplay, SeedInputsPassTheChecks) {
    // Given the seeds the fuzzer starts from (the bundled files and the tests' fixtures)
    // When each runs through the fuzzer's entry
    // Then no check fails
    EXPECT_GT(Replay("corpus"), 0u) << "no seed inputs for " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(Targets),
                         [](const testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.testName);
                         });

}  // namespace
