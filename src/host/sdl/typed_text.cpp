// Decodes the typed UTF-8 and looks each character up among the printable
// characters of code page 437 (the control codes' pictures are not typed).

#include "host/sdl/typed_text.h"

#include <algorithm>
#include <map>

#include "host/common/screen/screen_capture.h"

namespace host::sdl {

namespace {

// The code page 437 code of each character above the ASCII range.
const std::map<std::string, unsigned char>& UpperHalf() {
    static const std::map<std::string, unsigned char> table = [] {
        std::map<std::string, unsigned char> codes;
        for (int code = 128; code <= 254; ++code) {
            codes.emplace(common::Cp437ToUtf8(static_cast<unsigned char>(code)),
                          static_cast<unsigned char>(code));
        }
        return codes;
    }();
    return table;
}

// The length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

std::vector<std::string> TypedTextKeys(std::string_view utf8) {
    std::vector<std::string> keys;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = std::min(SequenceLength(lead), utf8.size() - at);
        const std::string character(utf8.substr(at, length));
        at += length;
        if (length == 1 && lead >= 32 && lead < 127) {
            keys.push_back(character);
            continue;
        }
        const auto found = UpperHalf().find(character);
        keys.push_back(found != UpperHalf().end() ? std::string(1, static_cast<char>(found->second))
                                                  : std::string());
    }
    return keys;
}

}  // namespace host::sdl
