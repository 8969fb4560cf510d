// A level played in the real window as a player plays it: under a virtual X
// server of the test's own, real key presses (xdotool) start a game, solve the
// first of two small levels and leave the game through the menu. PrintScreen
// captures taken at fixed points (the menu, the level drawn, after some moves,
// the reward box, the next level, the menu again) must equal, pixel for pixel
// and colour for colour, what a headless run of the same keys shows at the same
// points; and the sound recorded in the window must hold the level's effects,
// tone by tone, in the right order, pitch and length, just as the headless
// recording does. The enemy of both levels is walled into a cell of its own,
// so its random moves cannot make the two runs differ.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/png_read.h"
#include "support/process.h"
#include "support/test_files.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BackgroundProcess;
using testsupport::InstalledInPath;
using testsupport::ProcessOptions;
using testsupport::ReadBytes;
using testsupport::RunProcess;
using testsupport::TemporaryDirectory;
using testsupport::VirtualDisplay;
using testsupport::WaitFor;
using testsupport::WriteFile;

const fs::path FixtureDir = fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "fixtures" / "window_play";

// ------------------------------------------------------------ the plan of play

// The keys of one stretch of play, typed together, and the capture that ends it.
struct Stretch {
    std::vector<std::string> keys;   // headless key names
    std::string capture;             // name of the picture both runs take afterwards
    double headlessWaitSeconds = 0;  // how long the headless run lets the game go on before it
    int windowTimeoutMs = 0;         // how long the window may take to show that picture
};

// Level 1, "Key Corridor": a star, the key, the barrier in front of the door,
// the door, a coin, the second star, and the exit above.
const std::vector<Stretch> Plan = {
    {{}, "menu", 12, 30000},
    {{"S"}, "level1", 10, 30000},
    {{"d", "d", "d", "s", "s", "s"}, "moves", 2, 10000},
    // The reward box shows for two seconds: the picture must be caught in them.
    {{"d", "d", "w", "w", "d", "d", "a", "a", "w"}, "reward", 1, 10000},
    {{}, "level2", 10, 30000},
    {{"ESC"}, "menu2", 12, 30000},
};

// The last key: Escape on the menu ends the program through its exit banner.
const std::string FinalKey = "ESC";

// The keys as xdotool names them.
std::string XKeyName(const std::string& key) {
    if (key == "ESC") return "Escape";
    return key;
}

// ------------------------------------------------------------ small helpers

void CopyFixtures(const fs::path& into) {
    for (const auto& entry : fs::directory_iterator(FixtureDir)) {
        fs::copy_file(entry.path(), into / entry.path().filename());
    }
}

// A PNG file is whole once it ends with its closing chunk; the game may still
// be writing it when the test first looks.
bool CompletePng(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    return bytes.size() >= 20 && std::string(bytes.end() - 8, bytes.end() - 4) == "IEND";
}

// How two screens differ, in words; empty when they are the same.
std::string Difference(const testsupport::PngImage& seen, const testsupport::PngImage& expected) {
    if (!seen.ok) return seen.error;
    if (!expected.ok) return expected.error;
    if (seen.widthPx != expected.widthPx || seen.heightPx != expected.heightPx) {
        return "size " + std::to_string(seen.widthPx) + "x" + std::to_string(seen.heightPx) + " instead of " +
               std::to_string(expected.widthPx) + "x" + std::to_string(expected.heightPx);
    }
    if (!seen.indexed()) return "not an indexed-colour picture";
    if (seen.palette != expected.palette) return "a different palette";
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < seen.indices.size(); ++i) {
        if (seen.indices[i] != expected.indices[i]) {
            if (differing == 0) first = i;
            ++differing;
        }
    }
    if (differing == 0) return {};
    const auto x = static_cast<int>(first % static_cast<std::size_t>(seen.widthPx));
    const auto y = static_cast<int>(first / static_cast<std::size_t>(seen.widthPx));
    return std::to_string(differing) + " pixels differ, the first at (" + std::to_string(x) + ", " +
           std::to_string(y) + "): " + std::to_string(seen.At(x, y)) + " instead of " +
           std::to_string(expected.At(x, y));
}

// ------------------------------------------------------------ the sound

// One tone as heard in a recording.
struct HeardTone {
    double startSeconds = 0;
    double frequencyHz = 0;
    double lengthMs = 0;
};

// One tone as the game plays it: a pitch and a length in clock ticks.
struct Tone {
    int frequencyHz = 0;
    int ticks = 0;
};

// The level's effects, in the order the plan above meets them.
std::vector<Tone> ExpectedTones() {
    const std::vector<Tone> levelDone = {{800, 2}, {1200, 2}, {900, 2}, {1600, 2}, {1000, 4}};
    const std::vector<Tone> star = {{650, 1}, {1300, 1}};
    const std::vector<Tone> key = {{500, 1}, {1000, 1}};
    const std::vector<Tone> barrier = {{250, 1}, {500, 1}};
    const std::vector<Tone> door = {{350, 1}, {700, 1}};
    const std::vector<Tone> coin = {{800, 1}, {1400, 1}};
    std::vector<Tone> tones;
    for (const auto* effect : {&levelDone, &star, &key, &barrier, &door, &coin, &star, &levelDone}) {
        tones.insert(tones.end(), effect->begin(), effect->end());
    }
    return tones;
}

// The speaker's length of a tone: 22 timer counts a tick and half as many
// again, each 2048 / 1,193,182 seconds.
double ToneLengthMs(int ticks) {
    const int counts = ticks * 22 + ticks * 22 / 2;
    return counts * 2048.0 / 1193182.0 * 1000.0;
}

struct Recording {
    bool ok = false;
    std::string error;
    int sampleRateHz = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t LittleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Reads a mono 16-bit PCM WAV file.
Recording ReadWav(const fs::path& path) {
    Recording recording;
    const auto bytes = ReadBytes(path);
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
        recording.error = "not a WAV file: " + path.string();
        return recording;
    }
    bool format = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const std::size_t size = LittleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) break;
        if (id == "fmt " && size >= 16) {
            format = LittleEndian(bytes, body, 2) == 1 && LittleEndian(bytes, body + 2, 2) == 1 &&
                     LittleEndian(bytes, body + 14, 2) == 16;
            recording.sampleRateHz = static_cast<int>(LittleEndian(bytes, body + 4, 4));
        } else if (id == "data" && format) {
            recording.samples.resize(size / 2);
            for (std::size_t i = 0; i < recording.samples.size(); ++i) {
                recording.samples[i] = static_cast<std::int16_t>(LittleEndian(bytes, body + 2 * i, 2));
            }
            recording.ok = recording.sampleRateHz > 0;
            return recording;
        }
        at = body + size + (size & 1);
    }
    recording.error = "no mono 16-bit PCM sound in " + path.string();
    return recording;
}

// Splits a recording into its tones by counting the square wave's edges: the
// rising crossings of zero (after a dip well below it, so the fades and the
// quiet between tones count nothing) come one period apart; a run of crossings
// with the same period is one tone, and a change of period or a gap ends it.
std::vector<HeardTone> HeardTones(const Recording& recording) {
    constexpr double Threshold = 0.05 * 32767;  // the wave's peak is 0.3 of full scale
    constexpr double SamePeriod = 0.03;         // the game's tones differ by far more
    constexpr std::size_t FewestCrossings = 4;  // less is the seam between two tones
    const double rate = recording.sampleRateHz;
    std::vector<double> crossings;
    bool below = false;
    for (std::size_t i = 1; i < recording.samples.size(); ++i) {
        const double now = recording.samples[i];
        if (now < -Threshold) {
            below = true;
        } else if (below && now > 0) {
            const double before = recording.samples[i - 1];
            crossings.push_back(static_cast<double>(i - 1) + (0 - before) / (now - before));
            below = false;
        }
    }
    std::vector<HeardTone> tones;
    const auto finish = [&](std::size_t first, std::size_t last) {
        if (last - first + 1 < FewestCrossings) return;
        const double spanSamples = crossings[last] - crossings[first];
        HeardTone tone;
        tone.startSeconds = crossings[first] / rate;
        tone.frequencyHz = static_cast<double>(last - first) * rate / spanSamples;
        tone.lengthMs = (spanSamples / rate + 1 / tone.frequencyHz) * 1000;
        tones.push_back(tone);
    };
    std::size_t first = 0;
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        const double period = crossings[i] - crossings[i - 1];
        bool ends = period > rate / 50;  // a gap: no game tone is below 100 Hz
        if (i - first >= 2) {
            const double before = crossings[i - 1] - crossings[i - 2];
            ends = ends || std::fabs(period - before) > SamePeriod * before;
        }
        if (ends) {
            finish(first, i - 1);
            first = i;
        }
    }
    if (!crossings.empty()) finish(first, crossings.size() - 1);
    return tones;
}

std::string Describe(const std::vector<HeardTone>& tones) {
    std::string text;
    for (const auto& tone : tones) {
        char line[96];
        std::snprintf(line, sizeof line, "  at %7.3f s: %7.1f Hz for %5.1f ms\n", tone.startSeconds,
                      tone.frequencyHz, tone.lengthMs);
        text += line;
    }
    return text;
}

// Checks a recording against the tones the level plays; empty when it holds them.
std::string ToneMismatch(const fs::path& wav) {
    const Recording recording = ReadWav(wav);
    if (!recording.ok) return recording.error;
    const std::vector<HeardTone> heard = HeardTones(recording);
    const std::vector<Tone> expected = ExpectedTones();
    std::string problems;
    if (heard.size() != expected.size()) {
        problems +=
            std::to_string(heard.size()) + " tones instead of " + std::to_string(expected.size()) + "\n";
    }
    for (std::size_t i = 0; i < std::min(heard.size(), expected.size()); ++i) {
        const double wantHz = expected[i].frequencyHz;
        const double wantMs = ToneLengthMs(expected[i].ticks);
        // The first and last edge of a tone fall up to a period inside its ends.
        const double slackMs = 2 + 2000 / wantHz;
        if (std::fabs(heard[i].frequencyHz - wantHz) > 0.01 * wantHz ||
            std::fabs(heard[i].lengthMs - wantMs) > slackMs) {
            char line[128];
            std::snprintf(line, sizeof line, "tone %zu: %.1f Hz for %.1f ms instead of %.0f Hz for %.1f ms\n",
                          i + 1, heard[i].frequencyHz, heard[i].lengthMs, wantHz, wantMs);
            problems += line;
        }
    }
    if (problems.empty()) return {};
    return problems + "heard in " + wav.filename().string() + ":\n" + Describe(heard);
}

// ------------------------------------------------------------ the two runs

std::string HeadlessScript() {
    std::string script = "# The plan of the window test, for the headless reference run.\n";
    for (const auto& stretch : Plan) {
        for (const auto& key : stretch.keys) script += "key " + key + "\n";
        char wait[32];
        std::snprintf(wait, sizeof wait, "wait %.1f\n", stretch.headlessWaitSeconds);
        script += wait;
        script += "shot " + stretch.capture + ".png\n";
    }
    script += "key " + FinalKey + "\nwait 1\n";
    return script;
}

TEST(WindowPlay, KeysPicturesAndSoundInTheWindowMatchAHeadlessRun) {
    if (!InstalledInPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(InstalledInPath("xdotool")) << "xdotool is needed to press keys in the window";

    // Given the two small levels, played headless with the plan's keys, taking
    // a picture at each of the plan's points and recording the sound
    TemporaryDirectory headlessDir("vormlin-window-play");
    ASSERT_FALSE(headlessDir.path.empty());
    CopyFixtures(headlessDir.path);
    WriteFile(headlessDir.path / "plan.script", HeadlessScript());
    ProcessOptions headlessOptions;
    headlessOptions.program = VORMLIN_BINARY;
    headlessOptions.args = {"--headless", "--script", "plan.script", "--wav", "headless.wav", "/NOLOGO"};
    headlessOptions.workingDir = headlessDir.path.string();
    headlessOptions.timeoutMs = 60000;
    const auto headless = RunProcess(headlessOptions);
    ASSERT_EQ(headless.exitStatus, 0) << headless.Describe();
    ASSERT_NE(headless.out.find("Make your own levels!"), std::string::npos) << headless.Describe();

    // And a virtual X server of the test's own (it picks a free display and
    // names it once it accepts connections; it is stopped however the test ends)
    VirtualDisplay display;
    ASSERT_EQ(display.Ready(), "");

    // When the game runs in a window on the same levels, recording its sound
    TemporaryDirectory windowDir("vormlin-window-play");
    ASSERT_FALSE(windowDir.path.empty());
    CopyFixtures(windowDir.path);
    BackgroundProcess game(
        display.GameIn(windowDir.path, {"--scale", "2", "--wav", "window.wav", "/NOLOGO"}));
    ASSERT_TRUE(game.Result().started) << game.Result().err;
    std::string why;
    const std::string windowId = display.FocusedGameWindow(why);
    ASSERT_FALSE(windowId.empty()) << why << "\n--- game ---\n" << game.Err();

    // Presses PrintScreen until the window's picture is the headless one (the
    // game takes its time to get there: the title, the wipe, the fanfare).
    int shotNumber = 0;
    const auto captureMatching = [&](const Stretch& stretch) -> std::string {
        const auto expected = testsupport::ReadPng((headlessDir.path / (stretch.capture + ".png")).string());
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(stretch.windowTimeoutMs);
        std::string difference = "no picture taken";
        do {
            char name[32];
            std::snprintf(name, sizeof name, "vormlin-%04d.png", ++shotNumber);
            const fs::path shot = windowDir.path / name;
            const auto pressed = display.Xdotool({"key", "Print"});
            if (pressed.exitStatus != 0) return "PrintScreen not pressed: " + pressed.Describe();
            if (!WaitFor([&] { return CompletePng(shot) || !game.Running(); }, 10000, 20) ||
                !CompletePng(shot)) {
                return std::string("PrintScreen saved no ") + name;
            }
            difference = Difference(testsupport::ReadPng(shot.string()), expected);
            if (difference.empty()) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        return difference;
    };

    // And the plan's keys are pressed, each stretch followed by its picture
    for (const auto& stretch : Plan) {
        if (!stretch.keys.empty()) {
            std::vector<std::string> args = {"key", "--delay", "50"};
            for (const auto& key : stretch.keys) args.push_back(XKeyName(key));
            const auto typed = display.Xdotool(args);
            ASSERT_EQ(typed.exitStatus, 0) << typed.Describe();
        }
        // Then the window shows what the headless run showed at that point
        const std::string difference = captureMatching(stretch);
        ASSERT_EQ(difference, "") << "the window's picture \"" << stretch.capture
                                  << "\" is not the headless one\n--- game ---\n"
                                  << game.Err();
    }

    // And Escape on the menu ends the program with status 0, the exit banner on
    // standard output as after the headless run
    const auto typed = display.Xdotool({"key", XKeyName(FinalKey)});
    ASSERT_EQ(typed.exitStatus, 0) << typed.Describe();
    ASSERT_TRUE(game.Wait(15000)) << "still running after Escape on the menu";
    EXPECT_EQ(game.Result().exitStatus, 0) << game.Result().Describe();
    EXPECT_EQ(game.Result().out, headless.out);

    // And both recordings hold the level's effects, tone by tone
    EXPECT_EQ(ToneMismatch(headlessDir.path / "headless.wav"), "");
    EXPECT_EQ(ToneMismatch(windowDir.path / "window.wav"), "");
}

}  // namespace
