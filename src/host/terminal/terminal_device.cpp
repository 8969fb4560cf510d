/*
 * Switches the terminal to raw mode and back, and turns signals into bytes in a pipe that Wait
 * watches beside standard input. Take installs the handlers, saves the settings and then changes
 * them; GiveBackNow undoes this, both from GiveBack and from the crash handler, which is why the
 * saved settings and the taken flag are globals rather than members. After a Wait, the caller
 * empties the pipe with TakeSignals and the input with ReadInput. The handlers and the pipe stay
 * in place once installed, even when the terminal is given back.
 */
#include "host/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace host::terminal {

namespace {

// Taken: alternate screen, colours reset, cursor hidden, no line wrap.
constexpr char TakeSequence[] = "\x1b[?1049h\x1b[0m\x1b[?25l\x1b[?7l\x1b[2J";
// Given back: no mouse reports, line wrap, colours reset, cursor shown, the normal screen.
constexpr char GiveBackSequence[] = "\x1b[?1006l\x1b[?1002l\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l";
// The mouse reported while a button is down, in the SGR form (xterm, tmux).
constexpr char PointerReportsSequence[] = "\x1b[?1002h\x1b[?1006h";

// Shared with the signal handlers, which may use nothing else.
int signalPipe[2] = {-1, -1};
// Holds valid settings whenever terminalTaken is 1: Take fills it before it sets the flag.
termios savedTermios{};
volatile std::sig_atomic_t terminalTaken = 0;

constexpr int ForwardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
// Every other signal whose default action ends the program: forwarded too, so
// the program ends as by the signal with the terminal given back first. One
// that the program was started with ignored stays ignored.
constexpr int EndingSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM,
                                 SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGSTKFLT};
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};

// Runs inside the crash handler too, so it may use only async-signal-safe calls such as write. An
// error other than an interruption ends it quietly.
void WriteAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void GiveBackNow() {
    // Makes a second call harmless, as when the program crashes after GiveBack.
    if (terminalTaken == 0) return;
    WriteAll(STDOUT_FILENO, GiveBackSequence, sizeof GiveBackSequence - 1);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTermios);
    // Cleared last, so that a crash partway through starts the giving back again.
    terminalTaken = 0;
}

extern "C" void ForwardSignal(int signal) {
    // The handler may run between a failed call and the reading of its errno, which the write here
    // could change.
    const int saved = errno;
    // Signal numbers fit in a byte: the highest on Linux is 64 on common machines.
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (signalPipe[1] >= 0) {
        // A full pipe already holds enough to wake the program.
        [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    }
    errno = saved;
}

// Raising the signal again under its default action ends the program with the status of the real
// crash. SA_NODEFER leaves the signal unblocked, so it acts at once inside the handler.
extern "C" void CrashGivesBack(int signal) {
    GiveBackNow();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void Install(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal, &action, nullptr);
}

void InstallUnlessIgnored(int signal) {
    struct sigaction current {};
    // A null new action only reads the current one.
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    Install(signal, ForwardSignal, SA_RESTART);
}

bool InstallHandlers() {
    // The pipe doubles as the mark that the handlers are in place, so later calls of Take keep the
    // same pipe.
    if (signalPipe[0] >= 0) return true;
    // Non-blocking on both ends: the handler can't hang on a full pipe, and TakeSignals stops when
    // it is empty. It must exist before the first handler that writes to it.
    if (::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    for (const int signal : ForwardedSignals) Install(signal, ForwardSignal, SA_RESTART);
    for (const int signal : EndingSignals) InstallUnlessIgnored(signal);
    // SIGRTMIN and SIGRTMAX may be known only at run time, so these signals can't stand in a
    // constexpr table.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) InstallUnlessIgnored(signal);
    for (const int signal : CrashSignals) Install(signal, CrashGivesBack, SA_RESETHAND | SA_NODEFER);
    return true;
}

}  // namespace

TerminalDevice::~TerminalDevice() { GiveBack(); }

bool TerminalDevice::BothAreTerminals() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

common::Result TerminalDevice::Take() {
    if (taken_) return common::Result::Done();
    if (!BothAreTerminals())
        return common::Result::Failed(
            "cannot play in the terminal: standard input and output are not a terminal");
    if (!InstallHandlers())
        return common::Result::Failed(std::string("cannot play in the terminal: ") + std::strerror(errno));
    termios raw{};
    if (::tcgetattr(STDIN_FILENO, &raw) != 0)
        return common::Result::Failed(std::string("cannot play in the terminal: ") + std::strerror(errno));
    savedTermios = raw;
    // Without ICRNL the Enter key arrives as byte 13, not 10; without IXON, Ctrl+S and Ctrl+Q
    // arrive as bytes instead of halting the output.
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // A newline now moves straight down without returning to the first column.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // Without ISIG, Ctrl+C is read as byte 3 and Ctrl+Z as byte 26, and neither raises a signal.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    // Reads return at once with what there is.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0)
        return common::Result::Failed(std::string("cannot play in the terminal: ") + std::strerror(errno));
    // Set before the sequence is written, so that a crash during the writing still gives the
    // terminal back.
    terminalTaken = 1;
    taken_ = true;
    WriteAll(STDOUT_FILENO, TakeSequence, sizeof TakeSequence - 1);
    if (reportPointer_) WriteAll(STDOUT_FILENO, PointerReportsSequence, sizeof PointerReportsSequence - 1);
    return common::Result::Done();
}

void TerminalDevice::GiveBack() {
    if (!taken_) return;
    taken_ = false;
    GiveBackNow();
}

TerminalSize TerminalDevice::Size() const {
    winsize size{};
    // A failed query gives 0 x 0, which callers must expect.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
    return TerminalSize{size.ws_col, size.ws_row};
}

bool TerminalDevice::Write(std::string_view bytes) {
    const char* at = bytes.data();
    std::size_t count = bytes.size();
    while (count > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, at, count);
        if (written < 0 && errno == EINTR) continue;
        // The terminal may be in non-blocking mode. A full one is waited for in steps of up to 100
        // ms, then the rest is tried again.
        if (written < 0 && errno == EAGAIN) {
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&out, 1, 100);
            continue;
        }
        if (written <= 0) return false;
        at += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

TerminalDevice::Wake TerminalDevice::Wait(std::int64_t timeoutNs, bool withInput) {
    pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    timespec timeout{};
    timespec* limit = nullptr;
    // 1,500,000,000 ns becomes 1 s and 500,000,000 ns; a negative time leaves the limit null,
    // which ppoll takes as no limit.
    if (timeoutNs >= 0) {
        timeout.tv_sec = static_cast<time_t>(timeoutNs / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(timeoutNs % 1'000'000'000);
        limit = &timeout;
    }
    Wake wake;
    const int ready = ::ppoll(fds, withInput ? 2 : 1, limit, nullptr);
    // A signal interrupts ppoll in spite of SA_RESTART, and this wake is then empty. Its byte
    // stays in the pipe, so the next Wait returns at once.
    if (ready <= 0) return wake;
    wake.signal = (fds[0].revents & POLLIN) != 0;
    // Any event counts, not just POLLIN, so that a hang-up leads the caller to ReadInput, which
    // reports it.
    wake.input = withInput && fds[1].revents != 0;
    return wake;
}

bool TerminalDevice::ReadInput(std::string& into) {
    char buffer[256];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno == EAGAIN;
        if (count == 0) {
            // Nothing there: with VMIN 0 that is no input yet, unless the
            // terminal hung up.
            pollfd in{STDIN_FILENO, POLLIN, 0};
            return !(::poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0);
        }
        into.append(buffer, static_cast<std::size_t>(count));
        // A short read means the input is used up. 300 waiting bytes come as 256 and then 44;
        // exactly 256 take one more read, which finds nothing.
        if (static_cast<std::size_t>(count) < sizeof buffer) return true;
    }
}

std::vector<int> TerminalDevice::TakeSignals() {
    std::vector<int> signals;
    unsigned char buffer[64];
    for (;;) {
        const ssize_t count = ::read(signalPipe[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // An empty pipe ends the loop with EAGAIN.
        if (count <= 0) break;
        for (ssize_t i = 0; i < count; ++i) signals.push_back(buffer[i]);
    }
    return signals;
}

// SIGTSTP normally goes to ForwardSignal, which would only write a byte, so its default action is
// put back for the stop itself. Continuing also sends SIGCONT, which the next TakeSignals reports.
void TerminalDevice::Suspend() {
    const bool wasTaken = taken_;
    GiveBack();
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    // Continued.
    Install(SIGTSTP, ForwardSignal, SA_RESTART);
    // A terminal that cannot be taken again is played in as it is.
    if (wasTaken) [[maybe_unused]] const common::Result taken = Take();
}

}  // namespace host::terminal
