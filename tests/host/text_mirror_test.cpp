// The text screen repeated on standard output when the program ends on it.

#include "host/common/screen/text_mirror.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "support/test_host.h"

namespace {

TEST(TextMirror, PlainTextStopsAtTheLastRowThatIsNotBlank) {
    // Given a text screen with a framed line on row 3 and blanks around it
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetCursor(1, 5);
    console.PrintText("THANKS   ");
    console.SetCursor(3, 1);
    console.SetTextColour(14);
    console.PrintText(std::string("\xc9\xcd\xbb", 3));
    console.SetCursor(5, 10);
    console.PrintText("     ");
    // When the mirror is made without colours
    const std::string text = host::common::TextMirrorText(console, host::common::MirrorColours::Plain);
    // Then it holds rows 1 to 3 with their trailing blanks trimmed, in UTF-8
    EXPECT_EQ(text, "    THANKS\n\n╔═╗\n");
}

TEST(TextMirror, BlankScreenWritesNothing) {
    testsupport::TestHost testHost;
    console::Console console(testHost);
    EXPECT_EQ(host::common::TextMirrorText(console, host::common::MirrorColours::Plain), "");
    EXPECT_EQ(host::common::TextMirrorText(console, host::common::MirrorColours::Ansi), "");
}

TEST(TextMirror, ColoursFollowTheCellsAndAreResetAtTheEnd) {
    // Given "A" in light grey, a blank, "B" in light grey, "C" in blue, "D" in yellow
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.PrintText("A B");
    console.SetTextColour(1);
    console.PrintText("C");
    console.SetTextColour(14);
    console.PrintLine("D");
    console.SetTextColour(4);
    console.PrintText("E");
    // When the mirror is made for a terminal
    const std::string text = host::common::TextMirrorText(console, host::common::MirrorColours::Ansi);
    // Then the terminal's colour changes only where a visible character needs it
    EXPECT_EQ(text,
              "\x1b[0;37mA B"
              "\x1b[0;34mC"
              "\x1b[0;93mD\n"
              "\x1b[0;31mE\n"
              "\x1b[0m");
}

TEST(TextMirror, PictureScreenIsNotMirrored) {
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.PrintText("X");
    EXPECT_EQ(host::common::TextMirrorText(console, host::common::MirrorColours::Plain), "");
}

TEST(TextMirror, WritesPlainTextToAFile) {
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.PrintLine("LEVEL INDEX FILE NOT FOUND!");
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    host::common::WriteTextMirror(console, file);
    std::rewind(file);
    char buffer[256] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, n), "LEVEL INDEX FILE NOT FOUND!\n");
}

}  // namespace
