/*
 * Fetches the arguments and the program's own path from Windows as UTF-16 and hands them on as
 * UTF-8, and joins the standard streams to the parent's console where none were given. The stream
 * setup runs in a fixed order: look at the given handles, attach, reopen, then set binary mode and
 * console modes.
 */
#include "host/common/system/windows_program.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "host/common/system/windows_text.h"

namespace host::common::inline system {

namespace {

UINT consoleOutputCodePage = 0;

void RestoreCodePage() {
    if (consoleOutputCodePage != 0) ::SetConsoleOutputCP(consoleOutputCodePage);
}

// A handle can be present yet lead nowhere, so its file type is asked for too.
bool Given(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

std::vector<std::string> WindowsProgramArguments() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> utf8;
    // Starts at 1 to pass over the program's name; a failed split leaves the list empty.
    for (int i = 1; arguments != nullptr && i < count; ++i) utf8.push_back(Utf8Of(arguments[i]));
    ::LocalFree(arguments);
    return utf8;
}

std::string WindowsExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A path that does not fit gives a length equal to the buffer's size, so only a smaller
        // one is whole: 300 characters return 260 at first, then 300 from a buffer of 520.
        if (length < path.size()) {
            path.resize(length);
            return Utf8Of(path);
        }
        path.resize(path.size() * 2);
    }
}

void ConnectToStartingConsole() {
    // Every file is opened as bytes, as on POSIX: no line end is rewritten.
    _fmode = _O_BINARY;
    // Asked before attaching, which can itself change the standard handles.
    const bool givenIn = Given(STD_INPUT_HANDLE);
    const bool givenOut = Given(STD_OUTPUT_HANDLE);
    const bool givenErr = Given(STD_ERROR_HANDLE);
    if ((!givenIn || !givenOut || !givenErr) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!givenIn) std::freopen("CONIN$", "r", stdin);
        if (!givenOut) std::freopen("CONOUT$", "w", stdout);
        if (!givenErr) std::freopen("CONOUT$", "w", stderr);
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    if (::GetConsoleWindow() != nullptr) {
        // Kept before the change, because the console outlives the program and gets its old code
        // page back at exit.
        consoleOutputCodePage = ::GetConsoleOutputCP();
        ::SetConsoleOutputCP(CP_UTF8);
        std::atexit(RestoreCodePage);
    }
    // The text screen written to a console comes in its colours, as ANSI
    // sequences, which a console shows in its virtual-terminal mode.
    for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = ::GetStdHandle(which);
        DWORD mode = 0;
        // Fails for a file or a pipe, so redirected output is left as it is.
        if (::GetConsoleMode(handle, &mode))
            ::SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

}  // namespace host::common::system
