#pragma once
// The bytes a terminal sends for the keys, turned into the PC's keys
// (console/keys.h): letters in their case, Enter, Escape, Backspace, Tab,
// SPACE, the cursor and function keys of the usual escape sequences (xterm,
// VT220, the Linux console), and characters of code page 437 typed as UTF-8.
// A lone Escape is told apart from the start of a sequence by what follows
// it: the caller waits a short while for more bytes only while Pending() says
// a sequence may still come. Ctrl+C and Ctrl+\ ask to end, Ctrl+Z to suspend.
// The mouse reports of the SGR mode (ESC [ < button ; column ; row M, or m
// for a release) are the main button's presses, drags and releases over the
// terminal's cells; other buttons and the wheel give nothing.
// Pure: nothing here reads a device.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace host::terminal {

// How long a lone Escape waits for the rest of a sequence.
constexpr std::int64_t EscapeWaitNs = 25'000'000;

struct TerminalKey {
    enum class Kind {
        Key,      // `text` is the PC key (keys.h)
        Press,    // a press that gives the game no character
        End,      // Ctrl+C or Ctrl+\: end the program
        Suspend,  // Ctrl+Z
        Pointer,  // `pointer`, over the terminal's cell (row and column from 1)
    };
    Kind kind = Kind::Key;
    std::string text;
    console::PointerEvent pointer{};
    friend bool operator==(const TerminalKey&, const TerminalKey&) = default;
};

class KeyDecoder {
public:
    // Reads `bytes` on from where the last ones left off; the keys they
    // complete are appended to `keys`.
    void Feed(std::string_view bytes, std::vector<TerminalKey>& keys);
    // True when the bytes so far end in what may be the start of a sequence.
    bool Pending() const { return !pending_.empty(); }
    // No more bytes came: what is pending is read as it stands (a lone
    // Escape is the Escape key).
    void Flush(std::vector<TerminalKey>& keys);

private:
    // Reads keys from the front of pending_; stops at an unfinished sequence
    // unless `complete`.
    void Decode(std::vector<TerminalKey>& keys, bool complete);

    std::string pending_;
};

}  // namespace host::terminal
