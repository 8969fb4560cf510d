/*
 * Turns the byte stream of a terminal into key, pointer, end and suspend events. Bytes gather in
 * one pending buffer, which a single loop reads from the front: escape sequences first, then UTF-8
 * characters, then plain bytes. Each recognised item is appended to the caller's list, and what
 * may still be the start of a sequence stays in the buffer for the next bytes. When no more come,
 * the caller flushes, and the same loop reads the rest as it stands.
 */
#include "host/terminal/terminal_keys.h"

#include <array>
#include <optional>

#include "console/keys.h"
#include "host/common/screen/screen_capture.h"

namespace host::terminal {

namespace {

using Kind = TerminalKey::Kind;

TerminalKey Key(std::string_view text) { return TerminalKey{Kind::Key, std::string(text)}; }
TerminalKey Press() { return TerminalKey{Kind::Press, {}}; }

// The key of a CSI sequence's final byte with its first number; a press for
// one the game has no key for.
TerminalKey CsiKey(int number, char final) {
    // A letter names the key by itself, so the number is ignored and modifiers are lost: ESC [ 1 ;
    // 5 C arrives as 1 and 'C' and gives the right cursor key. Only '~' goes on to the number
    // below.
    switch (final) {
        case 'A':
            return Key(console::UpKey);
        case 'B':
            return Key(console::DownKey);
        case 'C':
            return Key(console::RightKey);
        case 'D':
            return Key(console::LeftKey);
        case 'H':
            return Key(console::HomeKey);
        case 'F':
            return Key(console::EndKey);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return Key(console::FunctionKeys[final - 'P']);  // F1-F4 with a modifier
        case '~':
            break;
        default:
            return Press();
    }
    switch (number) {
        case 1:
        case 7:
            return Key(console::HomeKey);
        case 2:
            return Key(console::InsertKey);
        case 3:
            return Key(console::DeleteKey);
        case 4:
        case 8:
            return Key(console::EndKey);
        case 5:
            return Key(console::PageUpKey);
        case 6:
            return Key(console::PageDownKey);
        default:
            break;
    }
    // F1-F12: 11-15, 17-21, 23, 24.
    static constexpr std::array<int, console::FunctionKeyCount> Numbers = {11, 12, 13, 14, 15, 17,
                                                                           18, 19, 20, 21, 23, 24};
    // The position in the list is the function key's index: 15 stands at 4 and gives F5, 17 stands
    // at 5 and gives F6. The gaps 16 and 22 fall through to a press.
    for (std::size_t i = 0; i < Numbers.size(); ++i) {
        if (Numbers[i] == number) return Key(console::FunctionKeys[i]);
    }
    return Press();
}

// The cursor letters share CsiKey's table; the 1 passed along has no effect, since a letter
// decides there alone.
TerminalKey Ss3Key(char final) {
    switch (final) {
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'H':
        case 'F':
            return CsiKey(1, final);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return Key(console::FunctionKeys[final - 'P']);
        case 'M':
            return Key(console::EnterKey);  // the keypad's Enter
        default:
            return Press();
    }
}

// The code page 437 code of a character, 0 for none.
unsigned char Cp437Of(std::string_view utf8) {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> made;
        for (int code = 0; code < 256; ++code)
            made[static_cast<std::size_t>(code)] = common::Cp437ToUtf8(static_cast<unsigned char>(code));
        return made;
    }();
    // Only 128 to 254 are searched, so a character found nowhere but in the rest of the table
    // gives 0. ASCII needs no search, as Decode hands it to PlainKey.
    for (int code = 128; code < 255; ++code) {
        if (table[static_cast<std::size_t>(code)] == utf8) return static_cast<unsigned char>(code);
    }
    return 0;
}

// A stray continuation byte (0x80 to 0xBF) or a byte from 0xF8 up counts as one. Decode makes a
// press of it and moves on by that byte.
std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// A byte below 128 on its own.
TerminalKey PlainKey(unsigned char byte) {
    switch (byte) {
        case '\r':
        case '\n':
            return Key(console::EnterKey);
        case 0x7f:
        case 0x08:
            return Key(console::BackspaceKey);
        case '\t':
            return Key(console::TabKey);
        case 0x1b:
            return Key(console::EscapeKey);
        case 0x03:  // Ctrl+C
        case 0x1c:  // Ctrl+backslash
            return TerminalKey{Kind::End, {}};
        case 0x1a:  // Ctrl+Z
            return TerminalKey{Kind::Suspend, {}};
        default:
            break;
    }
    if (byte >= 0x20 && byte < 0x7f) return Key(std::string(1, static_cast<char>(byte)));
    return Press();  // Ctrl with another key
}

// An SGR mouse report's numbers "button;column;row" and its final byte:
// the main button's press, drag or release, nothing for any other.
std::optional<TerminalKey> SgrPointer(std::string_view numbers, char final) {
    std::array<int, 3> values{};
    std::size_t value = 0;
    for (const char ch : numbers) {
        if (ch == ';') {
            // Counted before it is used as an index, so a third separator ends the reading instead
            // of writing past the array.
            if (++value == values.size()) return std::nullopt;
        } else if (ch >= '0' && ch <= '9') {
            // Checked before the multiplication: 100000 may still take one digit, giving at most
            // 1000009, so the int cannot overflow.
            if (values[value] > 100000) return std::nullopt;
            values[value] = values[value] * 10 + (ch - '0');
        } else {
            return std::nullopt;
        }
    }
    if (value != 2 || (final != 'M' && final != 'm')) return std::nullopt;
    // Modifier bits such as 4 pass the test below. "0;10;5" with M is a press at column 10, row 5;
    // with 32 for the button it is a drag, with m a release.
    const int button = values[0];
    // The low two bits name the button, 32 a move, 64 and up the wheel.
    if ((button & 3) != 0 || button >= 64) return std::nullopt;
    TerminalKey key;
    key.kind = Kind::Pointer;
    key.pointer.action = final == 'm'          ? console::PointerAction::Release
                         : (button & 32) != 0 ? console::PointerAction::Drag
                                              : console::PointerAction::Press;
    key.pointer.column = values[1];
    key.pointer.row = values[2];
    return key;
}

}  // namespace

// A sequence may be split anywhere between calls: ESC alone gives no key yet, and "[A" in the next
// call completes the up key.
void KeyDecoder::Feed(std::string_view bytes, std::vector<TerminalKey>& keys) {
    pending_.append(bytes);
    Decode(keys, false);
}

// Leaves nothing pending, because the loop's early exits are taken only when `complete` is false.
void KeyDecoder::Flush(std::vector<TerminalKey>& keys) { Decode(keys, true); }

void KeyDecoder::Decode(std::vector<TerminalKey>& keys, bool complete) {
    std::size_t at = 0;
    const std::size_t size = pending_.size();
    // Char may be signed, and a negative value would fail the comparisons with 0x80 and above.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(pending_[i]); };
    while (at < size) {
        const unsigned char first = byte(at);
        if (first == 0x1b) {
            if (at + 1 >= size) {
                if (!complete) break;
                keys.push_back(Key(console::EscapeKey));
                at += 1;
                continue;
            }
            const unsigned char second = byte(at + 1);
            if (second == '[') {
                // CSI: numbers and separators (0x30-0x3f), then one final byte;
                // the Linux console's F1-F5 are "[[A" to "[[E".
                std::size_t end = at + 2;
                // Tested ahead of the general form, where the second '[' would itself count as the
                // final byte and leave the letter to be typed.
                if (end < size && byte(end) == '[') {
                    if (end + 1 < size) {
                        const unsigned char final = byte(end + 1);
                        keys.push_back(final >= 'A' && final <= 'E' ? Key(console::FunctionKeys[final - 'A'])
                                                                    : Press());
                        at = end + 2;
                        continue;
                    }
                } else {
                    while (end < size && byte(end) >= 0x20 && byte(end) <= 0x3f) ++end;
                    // Mouse reports are taken out before CsiKey, which would make a press of their
                    // final M. The report is consumed even when SgrPointer returns nothing, so the
                    // wheel and other buttons leave no key behind.
                    if (end < size && at + 2 < end && byte(at + 2) == '<') {
                        if (auto pointer = SgrPointer(std::string_view(pending_).substr(at + 3, end - at - 3),
                                                      static_cast<char>(byte(end))))
                            keys.push_back(*pointer);
                        at = end + 1;
                        continue;
                    }
                    if (end < size) {
                        int number = 0;
                        // Stops at the first separator: "15;5~" gives 15, and a sequence without
                        // leading digits gives 0.
                        for (std::size_t i = at + 2; i < end && byte(i) >= '0' && byte(i) <= '9'; ++i)
                            number = number * 10 + (byte(i) - '0');
                        const unsigned char final = byte(end);
                        keys.push_back(final >= 0x40 && final <= 0x7e
                                           ? CsiKey(number, static_cast<char>(final))
                                           : Press());
                        at = end + 1;
                        continue;
                    }
                }
                if (!complete) break;
            } else if (second == 'O') {
                if (at + 2 < size) {
                    keys.push_back(Ss3Key(static_cast<char>(byte(at + 2))));
                    at += 3;
                    continue;
                }
                if (!complete) break;
            }
            // Escape, and then what follows it read on its own.
            keys.push_back(Key(console::EscapeKey));
            at += 1;
            // An unfinished sequence cut short: its bytes are typed as they are.
            if (complete) {
                while (at < size && byte(at) != 0x1b && byte(at) < 0x80) keys.push_back(PlainKey(byte(at++)));
            }
            continue;
        }
        if (first >= 0x80) {
            const std::size_t length = Utf8Length(first);
            if (at + length > size) {
                if (!complete) break;
                keys.push_back(Press());
                at = size;
                continue;
            }
            // The key's text is the single code page 437 byte, not the UTF-8 typed: C3 A9 (é)
            // becomes the one byte 0x82.
            const unsigned char code =
                length > 1 ? Cp437Of(std::string_view(pending_).substr(at, length)) : 0;
            keys.push_back(code != 0 ? Key(std::string(1, static_cast<char>(code))) : Press());
            at += length;
            continue;
        }
        keys.push_back(PlainKey(first));
        at += 1;
    }
    // Drops only what was consumed; an unfinished sequence remains, which is what makes Pending()
    // true.
    pending_.erase(0, at);
}

}  // namespace host::terminal
