#pragma once
// Finding the game's files. The game names its files in upper case, as players
// type them on the system it was made for, where names do not tell case apart.
// Here a name is looked up as given first and, when no file has exactly that
// name, matched without regard to letter case among the files of its directory.
// Also here: opening a found file for reading, and the decimal numbers that the
// level files and the score file hold, read as the game has always read them.

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

namespace console {

// The path to open for `name`: the existing file whose name matches (exactly,
// else ignoring case), or `name` itself when none does, so that a new file is
// created under the name as given. Each directory on the way is found the same
// way, and a name written with DOS backslashes is also tried with slashes.
// When several names differ only in case, the first in byte order is taken.
std::string ResolveGameFile(const std::string& name);

// Opens the file found for `name` (as ResolveGameFile finds it) for reading as
// bytes. Only a plain file is opened: a directory, a device or a pipe could
// give an endless or a blocking read. Returns 0, or the failure code for the
// trap (FileNotFound, PathFileAccessError).
int OpenGameFile(const std::string& name, std::ifstream& file);

// A decimal number at the start of a text, as the game reads numbers from its
// files: an optional sign, digits with an optional point, and an optional
// exponent (E or D, optional sign, digits), e.g. "5", "-3", "2.5", "+1e3".
struct DecimalNumber {
    enum class Kind {
        Number,      // `length` characters form a number of single precision
        NotANumber,  // the text does not begin with a number: the value is 0
        OutOfRange,  // too large for single precision: the value is 0
    };
    Kind kind = Kind::NotANumber;
    float value = 0;
    std::size_t length = 0;  // characters of the text that make up the number
    bool negative = false;   // the sign, also for a number out of range
};
DecimalNumber ReadDecimalNumber(std::string_view text);

}  // namespace console
