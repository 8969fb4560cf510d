#pragma once
// Paths as the game's text: a path's name is its UTF-8 bytes on every system,
// also where the system's own names are UTF-16 (Windows), so a folder named
// with letters beyond ASCII is found, entered and named in messages as typed.

#include <filesystem>
#include <string>

namespace host::common::inline program {

inline std::filesystem::path PathFromText(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace host::common::program
