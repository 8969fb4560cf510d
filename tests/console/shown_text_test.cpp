// Text from outside shown in messages: control bytes escaped, a game file's
// bytes decoded from code page 437 as the screen shows them.

#include "console/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "host/common/screen/screen_capture.h"

namespace {

using namespace std::string_literals;

TEST(ShownText, ControlBytesAreEscapedAndEverythingElseKept) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"LEVEL1.TXT", "LEVEL1.TXT"},
        {"\x1b]0;PWNED\x07.lev", "\\x1b]0;PWNED\\x07.lev"},  // a terminal's title
        {"a\tb\r\nc\x7f", "a\\x09b\\x0d\\x0ac\\x7f"},
        {"nul\0here"s, "nul\\x00here"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},  // UTF-8 as it is
    };
    for (const auto& c : cases) EXPECT_EQ(console::EscapedText(c.text), c.shown) << c.text;
}

TEST(ShownText, GameFileTextIsCodePage437AsTheCellsCaptureShowsIt) {
    // Every byte that is no control byte reads as the cells capture reads it.
    for (int code = 32; code < 256; ++code) {
        if (code == 127) continue;
        const std::string byte(1, static_cast<char>(code));
        EXPECT_EQ(console::GameFileText(byte), host::common::Cp437ToUtf8(static_cast<unsigned char>(code)))
            << code;
    }
    EXPECT_EQ(console::GameFileText("Caf\x82 \x1b[2J"), "Caf\xc3\xa9 \\x1b[2J");
}

}  // namespace
