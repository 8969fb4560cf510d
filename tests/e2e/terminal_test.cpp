// The game in a real terminal: the program runs in tmux (a private server,
// an 80 x 30 window) and is played with tmux's keys, against a headless run
// of the same keys. The characters of every screen row and the colours of
// every character match the headless captures cell for cell on the menu, a
// level in play, the level reward, the name entry and the victory; the exit
// banner stays on the normal screen. A terminal made too small shows its
// message and the game goes on where it was once it is large again. Ctrl+C,
// SIGTERM, SIGHUP and the other signals that end a program (SIGUSR1, SIGALRM,
// SIGPIPE) leave the terminal as it was and the score file whole.
// The bytes one move writes to the terminal are counted. The key bindings of
// the settings file apply. On 24 rows every screen is shown whole, one row
// the screen leaves blank left out, or a level's title line, which the
// terminal's title bar shows instead; below that the one message tells the
// size the game needs. The options panel writes its changes into the
// settings file. The tones sound on
// the audio device (SDL's file-writing one) as the recording has them, with
// the lengths and pitches of the headless run's; with /NOSOUND or the bell no
// device is opened, and without the window module the game plays silently.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/png_read.h"
#include "support/process.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Lines;
using testsupport::ReadFile;
using testsupport::WriteFile;

const fs::path ScreensDir = fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "screens";
constexpr int PaneColumns = 80;
constexpr int PaneRows = 30;
constexpr int Rows = 25;
constexpr int Columns = 40;
// The picture is centred in the pane.
constexpr int Top = (PaneRows - Rows) / 2;
constexpr int Left = (PaneColumns - Columns) / 2;
// How long a screen may take to come (the game's own pauses are a few seconds).
constexpr int ScreenWaitMs = 40000;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, count);
        ::pclose(pipe);
    }
    return out;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Colour {
    int red = -1, green = -1, blue = -1;  // -1: the terminal's default
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct PaneCell {
    std::string text = " ";
    Colour foreground;
    Colour background;
};

// The bytes of the UTF-8 character that starts with `lead`.
std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// A pane captured with its colours (tmux capture-pane -e): rows of cells.
std::vector<std::vector<PaneCell>> ParseCapture(const std::string& capture) {
    std::vector<std::vector<PaneCell>> rows;
    for (const std::string& line : Lines(capture)) {
        std::vector<PaneCell> row;
        Colour foreground;
        Colour background;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                const std::size_t end = line.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
                if (end == std::string::npos) break;
                if (line[end] == 'm') {
                    std::vector<int> numbers;
                    std::string number;
                    for (std::size_t j = i + 2; j <= end; ++j) {
                        if (line[j] == ';' || line[j] == 'm') {
                            numbers.push_back(number.empty() ? 0 : std::stoi(number));
                            number.clear();
                        } else {
                            number += line[j];
                        }
                    }
                    for (std::size_t k = 0; k < numbers.size(); ++k) {
                        const int n = numbers[k];
                        if (n == 0) foreground = background = Colour{};
                        if (n == 39) foreground = Colour{};
                        if (n == 49) background = Colour{};
                        if ((n == 38 || n == 48) && k + 4 < numbers.size() && numbers[k + 1] == 2) {
                            (n == 38 ? foreground : background) =
                                Colour{numbers[k + 2], numbers[k + 3], numbers[k + 4]};
                            k += 4;
                        }
                    }
                }
                i = end + 1;
                continue;
            }
            const std::size_t length = Utf8Length(static_cast<unsigned char>(line[i]));
            row.push_back(PaneCell{line.substr(i, length), foreground, background});
            i += length;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The UTF-8 characters of a line of a headless `cells` capture.
std::vector<std::string> Characters(const std::string& line) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t length = Utf8Length(static_cast<unsigned char>(line[i]));
        characters.push_back(line.substr(i, length));
        i += length;
    }
    return characters;
}

// The sound of the tests' games: SDL's device that plays nothing, so that
// no machine's sound card (or the lack of one) changes what they see.
const char* const SilentDevice = "SDL_AUDIODRIVER=dummy";

// One game in a tmux of its own: `program` with `switches`, with `env`
// (NAME=value words) added to its environment.
class TerminalGame {
public:
    TerminalGame(const fs::path& dir, const std::string& switches, const std::string& env = SilentDevice,
                 const std::string& program = VORMLIN_BINARY, int paneRows = PaneRows)
        : dir_(dir),
          tmux_("tmux -L vormlin-test-" + std::to_string(::getpid()) + "-" + dir.filename().string() +
                " -f /dev/null") {
        WriteFile(dir / "run.sh",
                  "cd \"$(dirname \"$0\")\"\n"
                  "sh -c 'echo $$ > game.pid; exec env -u DISPLAY -u WAYLAND_DISPLAY "
                  "COLORTERM=truecolor XDG_CONFIG_HOME=\"$PWD/config\" " +
                      env + " \"$0\" " + switches + " 2>game.err' " + Quoted(program) +
                      "\n"
                      "echo \"status=$?\"\n"
                      "stty -a > stty.txt\n"
                      "exec sleep 600\n");
        Tmux("new-session -d -x " + std::to_string(PaneColumns) + " -y " + std::to_string(paneRows) + " " +
             Quoted("sh " + Quoted((dir / "run.sh").string())));
    }
    ~TerminalGame() { Tmux("kill-server"); }

    std::string Tmux(const std::string& arguments) const { return Output(tmux_ + " " + arguments + " 2>&1"); }
    void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }
    std::string Capture(bool colours) const {
        return Tmux(std::string("capture-pane -p") + (colours ? " -e" : ""));
    }
    void Resize(int columns, int rows) const {
        Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    }
    void KillServer() const { Tmux("kill-server"); }

    // The picture's rows as the pane shows them, once they are `want`; the
    // last rows seen when they never are.
    std::vector<std::vector<PaneCell>> WaitForScreen(const std::vector<std::string>& want) const {
        std::vector<std::vector<PaneCell>> picture;
        for (int waited = 0; waited < ScreenWaitMs; waited += 50) {
            picture = PictureOf(ParseCapture(Capture(true)));
            if (Matches(picture, want)) break;
            Pause(50);
        }
        return picture;
    }

    // Waits for the pane to show `text` somewhere; false when it never does.
    bool WaitForText(const std::string& text) const {
        for (int waited = 0; waited < ScreenWaitMs; waited += 50) {
            if (Capture(false).find(text) != std::string::npos) return true;
            Pause(50);
        }
        return false;
    }

    pid_t GamePid() const { return static_cast<pid_t>(std::stol(ReadFile(dir_ / "game.pid"))); }

    static std::vector<std::vector<PaneCell>> PictureOf(const std::vector<std::vector<PaneCell>>& pane) {
        std::vector<std::vector<PaneCell>> picture;
        for (int row = 0; row < Rows; ++row) {
            std::vector<PaneCell> cells(Columns);
            if (Top + row < static_cast<int>(pane.size())) {
                const auto& line = pane[static_cast<std::size_t>(Top + row)];
                for (int column = 0; column < Columns; ++column) {
                    if (Left + column < static_cast<int>(line.size()))
                        cells[static_cast<std::size_t>(column)] =
                            line[static_cast<std::size_t>(Left + column)];
                }
            }
            picture.push_back(std::move(cells));
        }
        return picture;
    }

    // Whether the picture shows the characters of a headless capture: each
    // of its characters, and a blank or a block of picture content where it
    // shows a blank.
    static bool Matches(const std::vector<std::vector<PaneCell>>& picture,
                        const std::vector<std::string>& want) {
        if (want.size() != static_cast<std::size_t>(Rows)) return false;
        for (int row = 0; row < Rows; ++row) {
            const std::vector<std::string> characters = Characters(want[static_cast<std::size_t>(row)]);
            if (characters.size() != static_cast<std::size_t>(Columns)) return false;
            for (int column = 0; column < Columns; ++column) {
                const std::string& shown =
                    picture[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].text;
                const std::string& wanted = characters[static_cast<std::size_t>(column)];
                if (shown == wanted) continue;
                // U+2580-U+259F, the blocks.
                const bool block = shown.size() == 3 && shown[0] == '\xe2' && shown[1] == '\x96' &&
                                   static_cast<unsigned char>(shown[2]) >= 0x80 &&
                                   static_cast<unsigned char>(shown[2]) <= 0x9f;
                if (wanted != " " || !block) return false;
            }
        }
        return true;
    }

    static std::vector<std::string> TextOf(const std::vector<std::vector<PaneCell>>& picture) {
        std::vector<std::string> rows;
        for (const auto& row : picture) {
            std::string line;
            for (const PaneCell& cell : row) line += cell.text;
            rows.push_back(line);
        }
        return rows;
    }

private:
    fs::path dir_;
    std::string tmux_;
};

// Where the pane's colours differ from the headless shot's: every character
// in the colour most of its lit pixels have, on colour 0.
std::string ColourDifferences(const std::vector<std::vector<PaneCell>>& picture,
                              const std::vector<std::string>& cells, const testsupport::PngImage& shot) {
    std::string report;
    for (int row = 0; row < Rows; ++row) {
        const std::vector<std::string> characters = Characters(cells[static_cast<std::size_t>(row)]);
        for (int column = 0; column < Columns; ++column) {
            if (characters[static_cast<std::size_t>(column)] == " ") continue;
            int counts[256] = {};
            for (int y = row * 8; y < row * 8 + 8; ++y) {
                for (int x = column * 8; x < column * 8 + 8; ++x) ++counts[shot.At(x, y)];
            }
            int ink = 0;
            for (int i = 1; i < 256; ++i) {
                if (counts[i] > 0 && (ink == 0 || counts[i] > counts[ink])) ink = i;
            }
            const auto& inkColour = shot.palette[static_cast<std::size_t>(ink)];
            const auto& paper = shot.palette[0];
            const PaneCell& cell = picture[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            const Colour wantInk{inkColour.red, inkColour.green, inkColour.blue};
            const Colour wantPaper{paper.red, paper.green, paper.blue};
            if (!(cell.foreground == wantInk) || !(cell.background == wantPaper)) {
                report += "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) + " '" +
                          cell.text + "': " + std::to_string(cell.foreground.red) + "," +
                          std::to_string(cell.foreground.green) + "," + std::to_string(cell.foreground.blue) +
                          " instead of " + std::to_string(wantInk.red) + "," + std::to_string(wantInk.green) +
                          "," + std::to_string(wantInk.blue) + "\n";
            }
        }
    }
    return report;
}

// The samples of a WAV file's data, or of the raw 16-bit samples SDL's
// file-writing audio device wrote.
std::vector<std::int16_t> Samples(const std::string& bytes, bool wav) {
    std::size_t from = 0;
    std::size_t to = bytes.size();
    if (wav) {
        const std::size_t data = bytes.find("data", 12);
        if (data == std::string::npos || data + 8 > bytes.size()) return {};
        std::uint32_t size = 0;
        for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(bytes[data + 4 + i]);
        from = data + 8;
        to = std::min<std::size_t>(to, from + size);
    }
    std::vector<std::int16_t> samples;
    for (std::size_t i = from; i + 1 < to; i += 2) {
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return samples;
}

// The largest sample, as a level.
int Loudest(const std::vector<std::int16_t>& samples) {
    int loudest = 0;
    for (const std::int16_t sample : samples) loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    return loudest;
}

// A sound: a run of samples between silences of at least 1 ms, its length
// and the times its wave rises through zero (its pitch).
struct Sound {
    std::size_t samples = 0;
    int risings = 0;
};

std::vector<Sound> SoundsOf(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t SilenceSamples = 44;
    std::vector<Sound> sounds;
    std::size_t zeros = SilenceSamples;
    std::size_t start = 0;
    std::int16_t before = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::int16_t sample = samples[i];
        if (sample == 0) {
            ++zeros;
            continue;
        }
        if (zeros >= SilenceSamples) {
            sounds.push_back(Sound{});
            start = i;
            before = 0;
        }
        zeros = 0;
        sounds.back().samples = i + 1 - start;
        if (before < 0 && sample > 0) ++sounds.back().risings;
        before = sample;
    }
    return sounds;
}

// All the sounds of a stream as one: on the real clock a sound may follow the
// one before it closer than on the virtual one.
std::vector<Sound> AllAsOne(const std::vector<Sound>& sounds) {
    Sound all;
    for (const Sound& sound : sounds) {
        all.samples += sound.samples;
        all.risings += sound.risings;
    }
    return {all};
}

// Whether two streams hold the same sounds, give or take 3 ms of length and 2% of pitch.
std::string SoundDifferences(const std::vector<Sound>& got, const std::vector<Sound>& want) {
    if (got.size() != want.size())
        return std::to_string(got.size()) + " sounds instead of " + std::to_string(want.size());
    std::string report;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double lengthMs = static_cast<double>(got[i].samples) / 44.1;
        const double wantMs = static_cast<double>(want[i].samples) / 44.1;
        if (std::abs(lengthMs - wantMs) > 3 ||
            std::abs(got[i].risings - want[i].risings) > 2 + want[i].risings / 50)
            report += "sound " + std::to_string(i + 1) + ": " + std::to_string(lengthMs) + " ms and " +
                      std::to_string(got[i].risings) + " waves instead of " + std::to_string(wantMs) +
                      " ms and " + std::to_string(want[i].risings) + "\n";
    }
    return report;
}

class Terminal : public testsupport::RunDirectoryTest {
protected:
    Terminal() : RunDirectoryTest("vormlin-terminal-") {}

    void SetUp() override {
        RunDirectoryTest::SetUp();
        if (Output("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        for (const fs::path& game : {dir_ / "headless", dir_ / "terminal"}) {
            fs::create_directories(game);
            WriteFile(game / "NVLEVELS.LI", "1\r\nEXIT.LEV\r\n");
            fs::copy_file(ScreensDir / "EXIT.LEV", game / "EXIT.LEV");
        }
    }

    // The headless run of the keys the terminal is given: its captures are
    // NAME.cells and NAME.png in the headless directory.
    void RunHeadless(const std::string& script, const std::vector<std::string>& more = {}) {
        WriteFile(dir_ / "headless" / "keys.script", script);
        testsupport::ProcessOptions options;
        options.program = VORMLIN_BINARY;
        options.args = {"--headless", "--script", "keys.script", "/NOLOGO"};
        options.args.insert(options.args.end(), more.begin(), more.end());
        options.workingDir = (dir_ / "headless").string();
        const testsupport::ProcessResult result = testsupport::RunProcess(options);
        ASSERT_EQ(result.exitStatus, 0) << result.Describe();
    }
    std::vector<std::string> HeadlessCells(const std::string& name) {
        return Lines(ReadFile(dir_ / "headless" / (name + ".cells")));
    }

    // The pane shows the headless screen NAME, characters and colours.
    void ExpectScreen(const TerminalGame& game, const std::string& name) {
        const std::vector<std::string> want = HeadlessCells(name);
        const auto picture = game.WaitForScreen(want);
        ASSERT_TRUE(TerminalGame::Matches(picture, want)) << name << ": the pane shows\n"
                                                          << game.Capture(false) << "\ninstead of\n"
                                                          << ReadFile(dir_ / "headless" / (name + ".cells"));
        const testsupport::PngImage shot =
            testsupport::ReadPng((dir_ / "headless" / (name + ".png")).string());
        ASSERT_TRUE(shot.ok) << shot.error;
        EXPECT_EQ(ColourDifferences(picture, want, shot), "") << name;
    }
};

// The keys of one whole game on the one level: the star, the exit, the name,
// the victory, the menu again and Escape for the exit banner.
const char* const HeadlessGame =
    "wait 5\ncells menu.cells\nshot menu.png\n"
    "key S\nwait 10\ncells level.cells\nshot level.png\n"
    "key d\nwait 0.5\ncells moved.cells\nshot moved.png\n"
    "key d\nwait 1\ncells reward.cells\nshot reward.png\n"
    "wait 3\ncells name.cells\nshot name.png\n"
    "key ENTER\nwait 12\ncells victory.cells\nshot victory.png\n"
    "key x\nkey SPACE\nwait 5\ncells title.cells\nshot title.png\n"
    "key ESC\nwait 5\n";

// The settings `stty -a` gave after the game, each between blanks.
std::string SttyWords(const fs::path& dir) {
    std::string words = " " + ReadFile(dir / "stty.txt") + " ";
    for (char& c : words) {
        if (c == '\n') c = ' ';
    }
    return words;
}

std::uintmax_t SettledSize(const fs::path& file) {
    std::uintmax_t size = 0;
    for (int same = 0; same < 4;) {
        Pause(100);
        std::error_code error;
        const std::uintmax_t now = fs::exists(file, error) ? fs::file_size(file, error) : 0;
        same = now == size ? same + 1 : 0;
        size = now;
    }
    return size;
}

// The picture's characters, a line a row, each without the blanks at its end.
std::string PictureText(const std::vector<std::vector<PaneCell>>& picture) {
    std::string text;
    for (const std::vector<PaneCell>& row : picture) {
        std::string line;
        for (const PaneCell& cell : row) line += cell.text;
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    }
    return text;
}

// The terminal's picture in the README: the text block after "Playing in a terminal".
std::string ReadmeTerminalPicture() {
    const std::string readme = ReadFile(fs::path(VORMLIN_SOURCE_DIR) / "README.md");
    const std::size_t section = readme.find("## Playing in a terminal");
    const std::size_t start = readme.find("```text\n", section);
    const std::size_t end = readme.find("```\n", start + 8);
    if (section == std::string::npos || start == std::string::npos || end == std::string::npos) return {};
    return readme.substr(start + 8, end - start - 8);
}

// The program has ended, its exit banner whole on the normal screen.
void ExpectTheExitBanner(const TerminalGame& game) {
    ASSERT_TRUE(game.WaitForText("status=0")) << game.Capture(false);
    const std::string after = game.Capture(false);
    for (const std::string& line : Lines(ReadFile(ScreensDir / "banner.txt"))) {
        if (line.empty()) continue;
        EXPECT_NE(after.find(line), std::string::npos) << line << "\n" << after;
    }
}

TEST_F(Terminal, AWholeGameShowsWhatTheHeadlessRunShows) {
    // Given the headless run of a whole game, and the program in a terminal
    RunHeadless(HeadlessGame);
    TerminalGame game(dir_ / "terminal", "--terminal /NOLOGO");

    // When the same keys are typed, screen by screen
    // Then every screen shows the same characters in the same colours
    ExpectScreen(game, "menu");
    game.Keys("S");
    ExpectScreen(game, "level");

    // A move rewrites only what changed: a few dozen bytes, not a screen.
    game.Tmux("pipe-pane -O " + Quoted("cat >> " + Quoted((dir_ / "bytes.out").string())));
    const std::uintmax_t before = SettledSize(dir_ / "bytes.out");
    game.Keys("d");
    ExpectScreen(game, "moved");
    // The README shows this screen as the pane shows it, without its colours.
    EXPECT_EQ(PictureText(game.WaitForScreen(HeadlessCells("moved"))), ReadmeTerminalPicture());
    const std::uintmax_t moveBytes = SettledSize(dir_ / "bytes.out") - before;
    game.Tmux("pipe-pane");
    std::printf("bytes written for one move (the hero, the star taken, the status lines): %ju\n", moveBytes);
    EXPECT_GT(moveBytes, 0u);
    EXPECT_LT(moveBytes, 400u);

    game.Keys("d");
    ExpectScreen(game, "reward");
    ExpectScreen(game, "name");

    // A terminal too small for the screen says so, and the game waits where it was.
    game.Resize(30, 20);
    EXPECT_TRUE(game.WaitForText("Vormlin needs 80 x 24;")) << game.Capture(false);
    EXPECT_TRUE(game.WaitForText("this terminal is 30 x 20:")) << game.Capture(false);
    game.Resize(PaneColumns, PaneRows);
    ExpectScreen(game, "name");

    game.Keys("Enter");
    ExpectScreen(game, "victory");
    game.Keys("x Space");
    ExpectScreen(game, "title");
    game.Keys("Escape");

    // The exit banner stays on the normal screen above what comes after it,
    // and the terminal is as it was.
    ExpectTheExitBanner(game);
    EXPECT_EQ(game.Tmux("display -p '#{alternate_on}'"), "0\n");
    const std::string stty = SttyWords(dir_ / "terminal");
    for (const char* setting : {" icanon ", " echo ", " isig ", " icrnl ", " opost "}) {
        EXPECT_NE(stty.find(setting), std::string::npos) << setting << "\n" << stty;
    }
    // The score saved is the headless run's.
    EXPECT_EQ(ReadFile(dir_ / "terminal" / "TOPSCORE.ASC").size(),
              ReadFile(dir_ / "headless" / "TOPSCORE.ASC").size());
}

// The pane's first 24 rows, the picture's 40 columns of each, as text.
std::vector<std::string> PaneRowsOf(const TerminalGame& game) {
    std::vector<std::string> rows;
    const auto pane = ParseCapture(game.Capture(false));
    for (int row = 0; row < 24; ++row) {
        std::string line;
        for (int column = Left; column < Left + Columns; ++column) {
            const bool there = row < static_cast<int>(pane.size()) &&
                               column < static_cast<int>(pane[static_cast<std::size_t>(row)].size());
            line += there ? pane[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].text : " ";
        }
        rows.push_back(line);
    }
    return rows;
}

// Which row of the headless screen `want` the 24 rows of `shown` leave out
// (a block of picture content may stand for a blank); -1 when none fits.
int RowLeftOut(const std::vector<std::string>& shown, const std::vector<std::string>& want) {
    if (want.size() != static_cast<std::size_t>(Rows) || shown.size() != 24) return -1;
    for (int out = Rows - 1; out >= 0; --out) {
        std::vector<std::vector<PaneCell>> picture;
        std::vector<std::string> rest;
        for (int row = 0; row < Rows; ++row) {
            if (row == out) continue;
            rest.push_back(want[static_cast<std::size_t>(row)]);
            std::vector<PaneCell> cells;
            for (const std::string& character : Characters(shown[rest.size() - 1]))
                cells.push_back({character, {}, {}});
            picture.push_back(std::move(cells));
        }
        // The comparison of the full screens, with the row left out shown blank on both.
        rest.insert(rest.begin() + out, std::string(Columns, ' '));
        picture.insert(picture.begin() + out, std::vector<PaneCell>(Columns, PaneCell{" ", {}, {}}));
        if (TerminalGame::Matches(picture, rest)) return out;
    }
    return -1;
}

TEST_F(Terminal, OnTwentyFourRowsEveryScreenIsShownWhole) {
    // Given the headless run of a game through the menu, a page, the level,
    // the name entry and the victory
    RunHeadless(
        "wait 5\ncells menu.cells\nkey i\nwait 0.5\ncells info.cells\nkey SPACE\nwait 0.5\n"
        "key S\nwait 10\ncells level.cells\nkey d\nwait 0.5\nkey d\nwait 4\ncells name.cells\n"
        "key ENTER\nwait 12\ncells victory.cells\nkey x\nkey SPACE\nwait 5\ncells title.cells\n"
        "key ESC\nwait 5\n");
    // And the program in a terminal of 80 x 24
    TerminalGame game(dir_ / "terminal", "--terminal /NOLOGO", SilentDevice, VORMLIN_BINARY, 24);
    // Each screen shows every row of the headless one but one left out: a
    // blank one, or the level's title line, which is the title bar's
    const auto expect = [&](const std::string& name, bool caption) {
        const std::vector<std::string> want = HeadlessCells(name);
        int out = -1;
        for (int waited = 0; waited < ScreenWaitMs && out < 0; waited += 50) {
            out = RowLeftOut(PaneRowsOf(game), want);
            if (out < 0) Pause(50);
        }
        ASSERT_GE(out, 0) << name << ": the pane shows\n"
                          << game.Capture(false) << "\ninstead of\n"
                          << ReadFile(dir_ / "headless" / (name + ".cells"));
        std::string left = want[static_cast<std::size_t>(out)];
        left.erase(0, left.find_first_not_of(' '));
        left.erase(left.find_last_not_of(' ') + 1);
        if (caption) {
            EXPECT_EQ(out, Rows - 3) << name;
            EXPECT_EQ(game.Tmux("display -p '#{pane_title}'"), left + "\n") << name;
        } else {
            EXPECT_EQ(left, "") << name << ": row " << out + 1 << " left out";
        }
    };
    expect("menu", false);
    game.Keys("i");
    expect("info", false);
    game.Keys("Space");
    ASSERT_TRUE(game.WaitForText("S > Start Game")) << game.Capture(false);
    game.Keys("S");
    expect("level", true);
    game.Keys("d");
    game.Keys("d");
    expect("name", true);
    game.Keys("Enter");
    expect("victory", false);
    game.Keys("x Space");
    expect("title", false);
    // And below 24 rows the one message says the size the game needs
    game.Resize(PaneColumns, 23);
    EXPECT_TRUE(game.WaitForText("Vormlin needs 80 x 24;")) << game.Capture(false);
    EXPECT_TRUE(game.WaitForText("this terminal is 80 x 23:")) << game.Capture(false);
    game.Resize(PaneColumns, 24);
    expect("title", false);
    // And the exit banner stays whole on the normal screen
    game.Keys("Escape");
    ExpectTheExitBanner(game);
}

TEST_F(Terminal, TheOptionsPanelWritesItsChangesIntoTheSettingsFile) {
    // Given a settings file of the player's, and the game on its menu
    const fs::path settings = dir_ / "terminal" / "config" / "vormlin" / "vormlin.conf";
    fs::create_directories(settings.parent_path());
    WriteFile(settings, "# mine\n[sound]\nvolume = 50\n[mystery]\nx = 1\n");
    TerminalGame game(dir_ / "terminal", "--terminal /NOLOGO");
    ASSERT_TRUE(game.WaitForText("S > Start Game")) << game.Capture(false);
    // When F10 opens the options panel, the volume goes one step down and
    // the arrow keys are made to walk
    game.Keys("F10");
    ASSERT_TRUE(game.WaitForText("Arrow keys walk")) << game.Capture(false);
    game.Keys("Left");
    game.Keys("Up");  // round to the last line
    game.Keys("Right");
    ASSERT_TRUE(game.WaitForText("< yes")) << game.Capture(false);
    // Then the file holds the changes, and what it held
    EXPECT_EQ(
        ReadFile(settings),
        "# mine\n[sound]\nvolume = 40\n[mystery]\nx = 1\n\n[keys]\nUp = w\nDown = s\nLeft = a\nRight = d\n");
    // And Escape gives the menu back whole, the keys never having reached the game
    game.Keys("Escape");
    for (int waited = 0; waited < ScreenWaitMs && game.Capture(false).find("Options") != std::string::npos;
         waited += 50)
        Pause(50);
    EXPECT_EQ(game.Capture(false).find("Options"), std::string::npos) << game.Capture(false);
    EXPECT_TRUE(game.WaitForText("S > Start Game")) << game.Capture(false);
    game.Keys("C-c");
    ASSERT_TRUE(game.WaitForText("status=0")) << game.Capture(false);
}

TEST_F(Terminal, TheKeyBindingsOfTheSettingsFileApplyAsInTheWindow) {
    // Given settings that bind the cursor keys to the game's letters
    RunHeadless(
        "wait 3\nkey S\nwait 10\ncells level.cells\nshot level.png\n"
        "key d\nwait 0.5\ncells moved.cells\nshot moved.png\n");
    fs::create_directories(dir_ / "terminal" / "config" / "vormlin");
    WriteFile(dir_ / "terminal" / "config" / "vormlin" / "vormlin.conf",
              "# the arrows as the letters\n[keys]\nRight = d\nUp = w\n");
    TerminalGame game(dir_ / "terminal", "--terminal /NOLOGO");
    ASSERT_TRUE(game.WaitForText("S > Start Game")) << game.Capture(false);
    game.Keys("S");
    ExpectScreen(game, "level");
    // When the right arrow is pressed in the level
    game.Keys("Right");
    // Then the hero moves as with the letter bound to it
    ExpectScreen(game, "moved");
    game.Keys("C-c");
    ASSERT_TRUE(game.WaitForText("status=0")) << game.Capture(false);
    EXPECT_EQ(ReadFile(dir_ / "terminal" / "game.err"), "");
}

TEST_F(Terminal, EveryWayOutOfALevelGivesTheTerminalBackAndKeepsTheScores) {
    // The headless run has the same table, whose best score the status lines show.
    const std::string scores =
        ReadFile(fs::path(VORMLIN_TEST_DATA_DIR) / "fixtures" / "scores" / "TOPSCORE.ASC");
    WriteFile(dir_ / "headless" / "TOPSCORE.ASC", scores);
    RunHeadless("wait 3\nkey S\nwait 10\ncells level.cells\nshot level.png\n");
    struct Way {
        const char* name;
        const char* keys;  // typed, or
        int signal;        // sent to the game
        const char* status;
    };
    const Way ways[] = {
        {"Ctrl+C", "C-c", 0, "status=0"},
        {"SIGTERM", nullptr, SIGTERM, "status=143"},
        {"SIGHUP", nullptr, SIGHUP, "status=129"},
        // Signals the game never asked for end it as their default action
        // does, with the terminal given back first (the pane's shell is dash).
        {"SIGUSR1", nullptr, SIGUSR1, "status=138"},
        {"SIGALRM", nullptr, SIGALRM, "status=142"},
        {"SIGPIPE", nullptr, SIGPIPE, "status=141"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Given a game in a level, with a table of scores
        const fs::path dir = dir_ / (std::string("way-") + std::to_string(&way - ways));
        fs::create_directories(dir);
        fs::copy(dir_ / "terminal", dir);
        WriteFile(dir / "TOPSCORE.ASC", scores);
        TerminalGame game(dir, "--terminal /NOLOGO");
        ASSERT_TRUE(game.WaitForText("S > Start Game")) << game.Capture(false);
        game.Keys("S");
        ASSERT_TRUE(game.WaitForText("S > Start Game")) << game.Capture(false);
        game.Keys("S");
        ASSERT_TRUE(TerminalGame::Matches(game.WaitForScreen(HeadlessCells("level")), HeadlessCells("level")))
            << game.Capture(false);
        const std::string before = ReadFile(dir / "TOPSCORE.ASC");

        // When it is ended in the level
        if (way.keys != nullptr) {
            game.Keys(way.keys);
        } else {
            ASSERT_EQ(::kill(game.GamePid(), way.signal), 0);
        }

        // Then the terminal is as it was, and the scores are whole
        ASSERT_TRUE(game.WaitForText(way.status)) << game.Capture(false);
        EXPECT_EQ(game.Tmux("display -p '#{alternate_on}'"), "0\n");
        EXPECT_EQ(game.Tmux("display -p '#{cursor_flag}'"), "1\n");
        const std::string stty = SttyWords(dir);
        for (const char* setting : {" icanon ", " echo ", " isig ", " icrnl ", " opost "}) {
            EXPECT_NE(stty.find(setting), std::string::npos) << setting << "\n" << stty;
        }
        EXPECT_EQ(ReadFile(dir / "TOPSCORE.ASC"), before);
        EXPECT_EQ(ReadFile(dir / "game.err"), "");
    }
}

TEST_F(Terminal, ATerminalThatGoesAwayEndsTheGameWithTheScoresWhole) {
    // Given a game in the terminal by default (no display), in a level
    RunHeadless("wait 3\nkey S\nwait 10\ncells level.cells\nshot level.png\n");
    TerminalGame game(dir_ / "terminal", "/NOLOGO");
    ASSERT_TRUE(game.WaitForText("S > Start Game")) << game.Capture(false);
    game.Keys("S");
    ASSERT_TRUE(TerminalGame::Matches(game.WaitForScreen(HeadlessCells("level")), HeadlessCells("level")))
        << game.Capture(false);
    const pid_t pid = game.GamePid();
    const std::string before = ReadFile(dir_ / "terminal" / "TOPSCORE.ASC");

    // When the terminal goes away (its server ends, as an SSH connection drops)
    game.KillServer();

    // Then the game ends, and the score file is whole
    bool ended = false;
    for (int waited = 0; waited < ScreenWaitMs && !ended; waited += 50) {
        // Ended: gone, or a zombie that nobody has collected yet.
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t state = stat.rfind(')');
        ended = stat.empty() || (state != std::string::npos && stat.compare(state, 3, ") Z") == 0);
        if (!ended) Pause(50);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(ReadFile(dir_ / "terminal" / "TOPSCORE.ASC"), before);
    // The one line on how to get the window came before the game took the terminal.
    const std::vector<std::string> err = Lines(ReadFile(dir_ / "terminal" / "game.err"));
    ASSERT_EQ(err.size(), 1u);
    EXPECT_NE(err[0].find("DISPLAY"), std::string::npos) << err[0];
}

// A level with a star taken and its end, then the name entry.
const char* const SoundingLevel =
    "wait 3\nkey S\nwait 10\ncells level.cells\n"
    "key d\nwait 1\ncells moved.cells\nkey d\nwait 1\ncells reward.cells\nwait 4\n";

// Plays SoundingLevel's keys in `game` up to the name entry, and ends it with Ctrl+C.
void PlaySoundingLevel(const TerminalGame& game, const std::vector<std::string>& cells) {
    ASSERT_TRUE(game.WaitForText("S > Start Game")) << game.Capture(false);
    game.Keys("S");
    ASSERT_TRUE(TerminalGame::Matches(game.WaitForScreen(cells), cells)) << game.Capture(false);
    game.Keys("d");
    Pause(1000);
    game.Keys("d");
    ASSERT_TRUE(game.WaitForText("SCORE")) << game.Capture(false);
    Pause(4000);
    game.Keys("C-c");
    ASSERT_TRUE(game.WaitForText("status=0")) << game.Capture(false);
}

TEST_F(Terminal, TheTonesSoundOnTheAudioDeviceAtTheVolumeOfTheSettings) {
    // Given the headless run of a level that sounds, recorded
    RunHeadless(SoundingLevel, {"--wav", "headless.wav"});
    // And the program in a terminal whose audio device writes what it plays
    // to a file (a touch slower than real time, as a sound card may be), and
    // which records as well, with the volume at a quarter in the settings
    const fs::path device = dir_ / "device.raw";
    fs::create_directories(dir_ / "terminal" / "config" / "vormlin");
    fs::create_directories(dir_ / "terminal" / "config" / "vormlin");
    WriteFile(dir_ / "terminal" / "config" / "vormlin" / "vormlin.conf", "[sound]\nvolume = 25\n");
    TerminalGame game(dir_ / "terminal", "--terminal --wav terminal.wav /NOLOGO",
                      "SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=12 SDL_DISKAUDIOFILE=" + device.string());

    // When the same keys are typed
    PlaySoundingLevel(game, HeadlessCells("level"));

    // Then the device played the sounds of the recording, and they sound as
    // long and as high as the headless run's
    const auto recorded = SoundsOf(Samples(ReadFile(dir_ / "terminal" / "terminal.wav"), true));
    const auto played = SoundsOf(Samples(ReadFile(device), false));
    const auto headless = SoundsOf(Samples(ReadFile(dir_ / "headless" / "headless.wav"), true));
    ASSERT_GE(headless.size(), 2u);
    EXPECT_EQ(SoundDifferences(played, recorded), "");
    EXPECT_EQ(SoundDifferences(AllAsOne(recorded), AllAsOne(headless)), "");
    // And the device played them at a quarter of the recording's level
    EXPECT_NEAR(Loudest(Samples(ReadFile(device), false)),
                Loudest(Samples(ReadFile(dir_ / "terminal" / "terminal.wav"), true)) / 4, 200);
}

TEST_F(Terminal, NoDeviceIsOpenedWithoutSoundOrWithTheBell) {
    RunHeadless(SoundingLevel);
    for (const char* switches : {"--terminal /NOLOGO /NOSOUND", "--terminal --terminal-bell /NOLOGO"}) {
        SCOPED_TRACE(switches);
        // Given a game with no sound, or with the bell for it, where the audio
        // device would write what it plays to a file
        const fs::path dir = dir_ / (std::string("quiet-") + (switches[11] == '-' ? "bell" : "nosound"));
        fs::create_directories(dir);
        fs::copy(dir_ / "terminal", dir);
        const fs::path device = dir / "device.raw";
        TerminalGame game(dir, switches, "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + device.string());

        // When a level that sounds is played
        PlaySoundingLevel(game, HeadlessCells("level"));

        // Then no device was opened (SDL's file-writing one says so when it is)
        EXPECT_FALSE(fs::exists(device));
        EXPECT_EQ(ReadFile(dir / "game.err"), "");
    }
}

TEST_F(Terminal, WithoutTheWindowModuleTheGamePlaysSilently) {
    // Given a copy of the program in a directory of its own, without its window module
    RunHeadless(SoundingLevel);
    const fs::path program = dir_ / "bin" / "vormlin";
    fs::create_directories(program.parent_path());
    fs::copy_file(VORMLIN_BINARY, program);
    fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
    TerminalGame game(dir_ / "terminal", "--terminal /NOLOGO", SilentDevice, program.string());

    // When a level that sounds is played, the game goes as ever
    PlaySoundingLevel(game, HeadlessCells("level"));

    // And one line said, before the game took the terminal, that there is no sound
    const std::vector<std::string> err = Lines(ReadFile(dir_ / "terminal" / "game.err"));
    ASSERT_EQ(err.size(), 1u);
    EXPECT_EQ(err[0].rfind("vormlin: no sound: its module vormlin-window.so is not installed", 0), 0u)
        << err[0];
}

}  // namespace
