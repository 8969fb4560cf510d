#pragma once
// The terminal the program runs in, as a device: taking it (raw mode, the
// alternate screen, the cursor hidden, no line wrap) and giving it back as it
// was, its size, its input, writing to it, and the signals that concern it
// (resizing, suspending and continuing, hanging up, being told to end). The
// signals reach the program through a pipe, so one wait covers the keys and
// the signals with no polling; a crash gives the terminal back from the
// signal handler itself before the program dies. POSIX only; no game here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/program/result.h"

namespace host::terminal {

struct TerminalSize {
    int columns = 0;
    int rows = 0;
};

class TerminalDevice {
public:
    TerminalDevice() = default;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;
    // Gives the terminal back, if taken.
    ~TerminalDevice();

    // Whether standard input and output are both a terminal.
    static bool BothAreTerminals();

    // Takes the terminal, and installs the signal handlers on the first time.
    common::Result Take();
    // Whether Take asks the terminal to report its mouse (SGR mode, while a
    // button is down); given back, it never does.
    void ReportPointer(bool on) { reportPointer_ = on; }
    // Gives the terminal back as it was when taken. Nothing when not taken.
    void GiveBack();
    bool Taken() const { return taken_; }

    TerminalSize Size() const;

    // Writes everything; false when the terminal is gone.
    bool Write(std::string_view bytes);

    // What a wait ended with.
    struct Wake {
        bool input = false;
        bool signal = false;
    };
    // Waits until there is input, a signal comes, or `timeoutNs` has passed
    // (negative: no limit). Input is not waited for when `withInput` is false.
    Wake Wait(std::int64_t timeoutNs, bool withInput = true);
    // The bytes typed so far; false at the end of input (the terminal is gone).
    bool ReadInput(std::string& into);
    // The signals that came since the last call, in order.
    std::vector<int> TakeSignals();

    // Stops the program as Ctrl+Z does in a shell: gives the terminal back,
    // stops, and takes the terminal again when continued.
    void Suspend();

private:
    bool taken_ = false;
    bool reportPointer_ = false;
};

}  // namespace host::terminal
