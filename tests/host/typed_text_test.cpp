// What the window's typed text gives the game's keyboard.

#include "host/sdl/typed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::string>;

TEST(TypedText, GivesEachCharacterAsItsCodePage437Key) {
    struct Case {
        const char* typed;
        Keys keys;
    };
    const Case cases[] = {
        {"w", {"w"}},
        {"S", {"S"}},
        {"!", {"!"}},
        {" ", {" "}},
        {"ab", {"a", "b"}},
        {"\xC3\xA9", {"\x82"}},              // é
        {"\xC3\x84", {"\x8E"}},              // Ä
        {"\xC2\xA3", {"\x9C"}},              // £
        {"\xC3\x9F", {"\xE1"}},              // ß
        {"x\xC3\xBCy", {"x", "\x81", "y"}},  // xüy
    };
    for (const auto& c : cases) {
        // Given the text the window reports as typed, when it is translated,
        // then each character becomes one key of the PC's character set
        EXPECT_EQ(host::sdl::TypedTextKeys(c.typed), c.keys) << c.typed;
    }
}

TEST(TypedText, GivesAPressWithoutACharacterForWhatThePcCannotShow) {
    // Given characters outside code page 437 and a broken UTF-8 byte
    const Keys keys = host::sdl::TypedTextKeys(
        "\xE2\x82\xAC"
        "\xF0\x9F\x98\x80"
        "\xFF");

    // Then each is a press that puts nothing into the keyboard buffer
    EXPECT_EQ(keys, (Keys{"", "", ""}));
}

}  // namespace
