#pragma once
// The program's start on Windows: its arguments as the system holds them
// (UTF-16, made UTF-8 for the game), its own path, and the console. The
// program is a window program, so a double click opens no console; started
// from a console it writes there (or wherever its output was sent), in
// bytes as on Linux: no line end is turned into CR LF. Windows only.

#include <string>
#include <vector>

namespace host::common::inline system {

// The command line's arguments after the program's name, in UTF-8.
std::vector<std::string> WindowsProgramArguments();

// The running program's own path, in UTF-8.
std::string WindowsExecutablePath();

// Every file opened in binary mode from here on; standard input, output and
// error: the ones the program was given, else those of the console it was
// started from, if any, also in binary mode; and a console shows UTF-8 and
// ANSI colours (its virtual-terminal mode) while the program runs. The first
// thing the program does.
void ConnectToStartingConsole();

}  // namespace host::common::system
