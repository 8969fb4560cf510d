// The terminal host's pure parts: the keys read from a terminal's bytes, the
// colour depth read from the environment, the nearest colours, the painter
// that writes only the cells that changed, and the game's clock that stands
// still while the game cannot go on.

#include "host/terminal/terminal_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_screen.h"

namespace {

using host::terminal::ColourDepth;
using host::terminal::KeyDecoder;
using host::terminal::Painter;
using host::terminal::TermCell;
using host::terminal::TerminalKey;
using host::terminal::TermScreen;
using Kind = TerminalKey::Kind;

TerminalKey Key(std::string_view text) { return TerminalKey{Kind::Key, std::string(text)}; }
const TerminalKey Press{Kind::Press, {}};
TerminalKey Pointer(console::PointerAction action, int row, int column) {
    TerminalKey key;
    key.kind = Kind::Pointer;
    key.pointer = console::PointerEvent{action, row, column};
    return key;
}

// Each call starts a fresh decoder, so no half-read sequence leaks from one case into the next.
// The flush settles what is still held back: a lone escape byte yields no key from Feed alone and
// becomes the Escape key only here.
std::vector<TerminalKey> Decode(const std::string& bytes, bool flush) {
    KeyDecoder decoder;
    std::vector<TerminalKey> keys;
    decoder.Feed(bytes, keys);
    if (flush) decoder.Flush(keys);
    return keys;
}

TEST(TerminalKeys, BytesBecomeThePcKeys) {
    struct Case {
        std::string bytes;
        std::vector<TerminalKey> keys;
    };
    const std::vector<Case> cases = {
        {"aZ7!", {Key("a"), Key("Z"), Key("7"), Key("!")}},
        {"\r\n\x7f\b\t ",
         {Key(console::EnterKey), Key(console::EnterKey), Key(console::BackspaceKey),
          Key(console::BackspaceKey), Key(console::TabKey), Key(console::SpaceKey)}},
        {"\x1b[A\x1b[B\x1b[C\x1b[D",
         {Key(console::UpKey), Key(console::DownKey), Key(console::RightKey), Key(console::LeftKey)}},
        {"\x1bOA\x1b[1;5D\x1b[H\x1b[4~",
         {Key(console::UpKey), Key(console::LeftKey), Key(console::HomeKey), Key(console::EndKey)}},
        {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
         {Key(console::PageUpKey), Key(console::PageDownKey), Key(console::InsertKey),
          Key(console::DeleteKey)}},
        {"\x1bOP\x1b[15~\x1b[21~\x1b[24~\x1b[[B",
         {Key(console::FunctionKeys[0]), Key(console::FunctionKeys[4]), Key(console::FunctionKeys[9]),
          Key(console::FunctionKeys[11]), Key(console::FunctionKeys[1])}},
        {"\x1b", {Key(console::EscapeKey)}},
        {"\x1b\x1b", {Key(console::EscapeKey), Key(console::EscapeKey)}},
        {"\x1bx", {Key(console::EscapeKey), Key("x")}},
        {"\x1b[", {Key(console::EscapeKey), Key("[")}},
        {"\xc3\xa9\xe2\x82\xac", {Key("\x82"), Press}},  // é is in code page 437, € is not
        {"\x03\x1c\x1a\x01",
         {TerminalKey{Kind::End, {}}, TerminalKey{Kind::End, {}}, TerminalKey{Kind::Suspend, {}}, Press}},
        {"\x1b[Z\x1b[99~", {Press, Press}},
        // The mouse in the SGR mode: the main button's press, drag and release;
        // another button, a move with none and the wheel give nothing.
        {"\x1b[<0;5;3M\x1b[<32;6;3M\x1b[<0;6;4mq",
         {Pointer(console::PointerAction::Press, 3, 5), Pointer(console::PointerAction::Drag, 3, 6),
          Pointer(console::PointerAction::Release, 4, 6), Key("q")}},
        {"\x1b[<2;1;1M\x1b[<35;1;1M\x1b[<64;1;1M\x1b[<0;1M\x1b[<0;1;1;1M\x1b[<0;99999999;1M", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes, true), c.keys) << c.bytes;
}

// Feed appends to the vector and keeps unfinished bytes between calls. The Up sequence arrives
// here in three pieces, and no key may come out for the escape or the bracket until the final A
// decides what they were.
TEST(TerminalKeys, AnEscapeWaitsOnlyWhileASequenceMayFollow) {
    KeyDecoder decoder;
    std::vector<TerminalKey> keys;
    decoder.Feed("a\x1b", keys);
    EXPECT_EQ(keys, std::vector<TerminalKey>{Key("a")});
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed("[", keys);
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed("A", keys);
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(keys, (std::vector<TerminalKey>{Key("a"), Key(console::UpKey)}));
    // A whole key leaves nothing to wait for.
    decoder.Feed("q\r", keys);
    EXPECT_FALSE(decoder.Pending());
}

TEST(TerminalColours, TheDepthComesFromTheEnvironment) {
    struct Case {
        const char* term;
        const char* colourTerm;
        const char* noColour;
        ColourDepth depth;
    };
    // The order of precedence matters. A noColour that is set wins over everything, even as an
    // empty string; only null counts as unset. Next comes colourTerm, which lifts plain "xterm" to
    // true colour, and then the name in term. An empty colourTerm changes nothing, and no
    // information at all gives sixteen colours.
    const Case cases[] = {
        {"xterm-256color", "truecolor", nullptr, ColourDepth::TrueColour},
        {"xterm", "24bit", nullptr, ColourDepth::TrueColour},
        {"xterm-direct", nullptr, nullptr, ColourDepth::TrueColour},
        {"tmux-256color", nullptr, nullptr, ColourDepth::Palette256},
        {"xterm", nullptr, nullptr, ColourDepth::Sixteen},
        {"linux", "", nullptr, ColourDepth::Sixteen},
        {nullptr, nullptr, nullptr, ColourDepth::Sixteen},
        {"xterm-256color", "truecolor", "", ColourDepth::None},
        {"xterm-256color", nullptr, "1", ColourDepth::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::terminal::DetectColourDepth(c.term, c.colourTerm, c.noColour), c.depth)
            << (c.term ? c.term : "(no TERM)");
    }
}

TEST(TerminalColours, NearestColours) {
    using host::common::Rgb8;
    struct Case {
        Rgb8 colour;
        int of256;
        int of16;
    };
    // The 256-colour cube is 16 + 36r + 6g + b, with steps 0 to 5 standing for 0, 95, 135, 175,
    // 215 and 255. For {170, 85, 0} the nearest steps are 3, 1 and 0, so 16 + 108 + 6 = 130. The
    // grey {128, 128, 128} is met exactly by the grey ramp, 8 + 10 * 12, at 232 + 12 = 244.
    const Case cases[] = {
        {{0, 0, 0}, 16, 0},       {{255, 255, 255}, 231, 15}, {{0, 0, 170}, 19, 4},    {{170, 85, 0}, 130, 3},
        {{85, 255, 255}, 87, 14}, {{128, 128, 128}, 244, 7},  {{255, 85, 85}, 203, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::terminal::Nearest256(c.colour), c.of256) << int{c.colour.red};
        EXPECT_EQ(host::terminal::Nearest16(c.colour), c.of16) << int{c.colour.red};
    }
}

TermScreen Blank(int columns, int rows) {
    TermScreen screen;
    screen.columns = columns;
    screen.rows = rows;
    screen.cells.resize(static_cast<std::size_t>(columns * rows));
    return screen;
}

// Row and column count from 0 and are not checked against the screen. The background is left as it
// was, so a cell keeps any colour set there earlier.
void Put(TermScreen& screen, int row, int column, char c, host::common::Rgb8 ink) {
    TermCell& cell = screen.cells[static_cast<std::size_t>(row * screen.columns + column)];
    cell.text = {c, 0, 0, 0};
    cell.length = 1;
    cell.foreground = ink;
}

TEST(TerminalPainter, OnlyTheCellsThatChangedAreWritten) {
    // Given a painter that has shown a screen
    Painter painter(ColourDepth::TrueColour);
    TermScreen screen = Blank(40, 25);
    Put(screen, 1, 1, '@', {255, 255, 85});
    std::string first;
    painter.Paint(screen, 2, 20, 80, first);
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the first paint opens with a reset and a clear.
    EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_NE(first.find("\x1b[38;2;255;255;85m@"), std::string::npos) << first;

    // When the same screen is painted again, nothing is written
    std::string again;
    painter.Paint(screen, 2, 20, 80, again);
    EXPECT_EQ(again, "");

    // When the hero moves one cell on, the two cells are written, in the colours already set
    Put(screen, 1, 1, ' ', {});
    Put(screen, 1, 2, '@', {255, 255, 85});
    std::string move;
    painter.Paint(screen, 2, 20, 80, move);
    // Screen offsets count from 0 and the terminal from 1: row 1 + 2 + 1 = 4, column 1 + 20 + 1 =
    // 22. One cursor move serves both neighbouring cells, and the blank's different ink costs no
    // colour code because a space shows none.
    EXPECT_EQ(move, "\x1b[4;22H @");

    // A blank on another colour sets only the background
    screen.cells[5].background = {0, 0, 170};
    std::string paper;
    painter.Paint(screen, 2, 20, 80, paper);
    // Cell 5 is row 0, column 5, hence terminal row 3 and column 26.
    EXPECT_EQ(paper, "\x1b[3;26H\x1b[48;2;0;0;170m ");

    // After the terminal was forgotten (resized, continued) all is written again
    painter.Forget();
    std::string redraw;
    painter.Paint(screen, 2, 20, 80, redraw);
    // The screen has 40 * 25 = 1000 cells of at least one byte each, so a full repaint must exceed
    // 1000 bytes once its control codes are added.
    EXPECT_GT(redraw.size(), 1000u);
}

TEST(TerminalPainter, ColoursAtEachDepth) {
    struct Case {
        ColourDepth depth;
        const char* written;
    };
    // The same brown on black at each depth: palette entries 130 and 16, or basic colours 3 and 0
    // written as 30 + 3 and 40 + 0. Without colour only the reset remains.
    const Case cases[] = {
        {ColourDepth::TrueColour, "\x1b[0;38;2;170;85;0;48;2;0;0;0mx"},
        {ColourDepth::Palette256, "\x1b[0;38;5;130;48;5;16mx"},
        {ColourDepth::Sixteen, "\x1b[0;33;40mx"},
        {ColourDepth::None, "\x1b[0mx"},
    };
    for (const Case& c : cases) {
        Painter painter(c.depth);
        TermScreen screen = Blank(1, 1);
        Put(screen, 0, 0, 'x', {170, 85, 0});
        std::string out;
        painter.Paint(screen, 0, 0, 80, out);
        EXPECT_EQ(out, std::string("\x1b[0m\x1b[2J\x1b[1;1H") + c.written) << static_cast<int>(c.depth);
    }
}

// The index is a set of four bits: 1 upper left, 2 upper right, 4 lower left, 8 lower right. So 3
// is the upper half, 12 the lower half and 5 = 1 + 4 the left half.
TEST(TerminalPainter, QuarterBlocks) {
    EXPECT_STREQ(host::terminal::QuarterBlock(0), " ");
    EXPECT_STREQ(host::terminal::QuarterBlock(3), "▀");
    EXPECT_STREQ(host::terminal::QuarterBlock(12), "▄");
    EXPECT_STREQ(host::terminal::QuarterBlock(5), "▌");
    EXPECT_STREQ(host::terminal::QuarterBlock(15), "█");
}

// Stops are counted, not just flagged: after two stops the first start leaves one outstanding, and
// the time may move again only when the second start matches it.
TEST(TerminalClock, StandsStillFromTheFirstStopToTheLastStart) {
    host::terminal::GameClock clock;
    const std::int64_t before = clock.NowNs();
    clock.Stop();
    const std::int64_t stopped = clock.NowNs();
    EXPECT_GE(stopped, before);
    // A stop within a stop (a suspend while the terminal is too small) keeps it still.
    clock.Stop();
    clock.Start();
    EXPECT_TRUE(clock.Stopped());
    EXPECT_EQ(clock.NowNs(), stopped);
    // Read through the speaker's view of it, the same.
    const host::common::ToneClock& tones = clock;
    EXPECT_EQ(tones.NowNs(), stopped);
    clock.Start();
    EXPECT_FALSE(clock.Stopped());
    // The clock resumes from the frozen value and must not run backwards. Equality is allowed
    // because two readings can fall on the same instant.
    EXPECT_GE(clock.NowNs(), stopped);
}

}  // namespace
