#include "text/text_helpers.h"

#include <string>

#include "console/keys.h"

namespace text {

namespace {
constexpr float SecondsPerDay = 86400.0f;
}

void PrintCentered(console::Console& console, float row, float colour, std::string_view text) {
    console.Trap().Shared([&] {
        const auto n = static_cast<int>(text.size());
        console.SetTextColour(colour);
        if (n < 40) {
            // An odd remainder puts the extra blank on the right.
            console.SetCursor(row, static_cast<float>((40 - n) / 2 + 1));
        } else {
            console.SetCursor(row, 1);
        }
        console.PrintText(text);
    });
}

void ClearRows(console::Console& console, float first, float last) {
    console.Trap().Shared([&] {
        const std::string blanks(40, ' ');
        const float lastRow = last;
        for (float r = first; r <= lastRow; r += 1) {
            console.SetCursor(r, 1);
            console.PrintText(blanks);
        }
    });
}

void Pause(console::Console& console, float seconds) {
    console.Trap().Shared([&] {
        const float start = console.ClockSeconds();
        const float target = start + seconds;
        console::IdleLoop idle(console);
        for (;;) {
            double now = console.ClockSeconds();
            // Chosen (quirks: pauses past midnight): a pause that runs past
            // midnight, when the reading starts again at 0, still ends after its
            // length; the reading counted on is never kept, so it is not rounded
            // to single precision.
            if (now < start) now += SecondsPerDay;
            if (!(now < target)) return;
            // Deliberate (quirks: keys eaten by pauses): every key polled here is
            // used up; SPACE also ends the pause.
            if (console.PollKey() == console::SpaceKey) return;
            idle.PassDone();
        }
    });
}

void WipeScreen(console::Console& console, float top, float bottom) {
    console.Trap().Shared([&] {
        for (int x = 0; x <= 318; x += 2) {
            console.DrawLine(static_cast<float>(x), top, static_cast<float>(x), bottom, 0);
            if (x % 3 == 0) Pause(console, 0.02f);
        }
        for (int x = 0; x <= 319; ++x) {
            console.DrawLine(static_cast<float>(x), top, static_cast<float>(x), bottom, 0);
            if (x % 4 == 0) Pause(console, 0.02f);
        }
    });
}

}  // namespace text
