#pragma once
// The level index and the level files: plain text fields separated by commas
// or CR LF line ends, read by one field reader that both files share.

#include <cstddef>
#include <istream>
#include <string>

#include "play/game.h"

namespace play {

// The longest text field kept; the rest of a longer field is skipped.
constexpr std::size_t MaxFieldLength = 32767;

// Reads the fields of one open file, one after the other.
class FieldReader {
public:
    explicit FieldReader(std::istream& in);
    // Nothing when the file has ended before the field.
    std::optional<std::string> ReadText();
    // Nothing when the file has ended before the field.
    std::optional<float> ReadNumber();
    bool AtEnd();

private:
    std::istream& in_;
};

// Reads the count and the names from the already opened level index file.
void ReadLevelIndex(Game& game, std::istream& in);
// Reads level `levelNumber` (1-based) of the level index into the game state;
// a missing or short file keeps the fields of the last level read.
void ReadLevelFile(Game& game, float levelNumber);

}  // namespace play
