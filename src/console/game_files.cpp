#include "console/game_files.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "console/error_trap.h"

namespace console {

namespace {

namespace fs = std::filesystem;

// A link counts as the file it names even when it leads nowhere, so that a
// save replaces the link rather than creating a second file beside it.
bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Letter case as the game's own system knew it: A-Z against a-z, nothing else.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// The entry of `directory` whose name is `part` ignoring case; the first in
// byte order when there are several, so the choice never depends on the order
// in which the file system lists them.
std::optional<std::string> FindIgnoringCase(const std::string& directory, const std::string& part) {
    std::error_code error;
    fs::directory_iterator it(directory.empty() ? std::string(".") : directory, error);
    std::optional<std::string> best;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (SameIgnoringCase(entry, part) && (!best || entry < *best)) best = std::move(entry);
    }
    return best;
}

// Walks the name part by part, taking each part as given when it exists and
// else its case-differing match. From the first part that has no match on, the
// rest is kept as given.
std::string MatchParts(const std::string& name) {
    std::string built;
    std::size_t i = 0;
    if (!name.empty() && name[0] == '/') {
        built = "/";
        i = 1;
    }
    for (;;) {
        std::size_t j = name.find('/', i);
        if (j == std::string::npos) j = name.size();
        const std::string part = name.substr(i, j - i);
        const std::string candidate = built + part;
        if (part.empty() || part == "." || part == ".." || Exists(candidate)) {
            built = candidate;
        } else if (auto match = FindIgnoringCase(built, part)) {
            built += *match;
        } else {
            return built + name.substr(i);
        }
        if (j == name.size()) return built;
        built += '/';
        i = j + 1;
    }
}

// Significant digits kept for the value; more can never change a single.
constexpr std::size_t SignificantDigits = 40;
// Exponents are counted no further: far beyond any single either way.
constexpr long ExponentLimit = 100000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ResolveGameFile(const std::string& name) {
    if (name.empty() || Exists(name)) return name;
    const std::string matched = MatchParts(name);
    if (Exists(matched)) return matched;
    if (name.find('\\') != std::string::npos) {
        std::string slashed = name;
        for (char& c : slashed) {
            if (c == '\\') c = '/';
        }
        if (Exists(slashed)) return slashed;
        const std::string slashedMatch = MatchParts(slashed);
        if (Exists(slashedMatch)) return slashedMatch;
    }
    return matched;
}

int OpenGameFile(const std::string& name, std::ifstream& file) {
    if (name.empty()) return FileNotFound;
    const std::string path = ResolveGameFile(name);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return FileNotFound;
    if (!fs::is_regular_file(status)) return PathFileAccessError;
    file.open(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) return PathFileAccessError;
    return 0;
}

DecimalNumber ReadDecimalNumber(std::string_view text) {
    DecimalNumber number;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The digits that matter, without the zeros in front of them; the value is
    // 0.significant times 10 to the power `magnitude`.
    std::string significant;
    long leadingZeros = 0;
    long integerDigits = 0;
    long fractionDigits = 0;
    auto takeDigit = [&](char c) {
        if (significant.empty() && c == '0') {
            ++leadingZeros;
        } else if (significant.size() < SignificantDigits) {
            significant += c;
        }
    };
    for (; i < text.size() && IsDigit(text[i]); ++i, ++integerDigits) takeDigit(text[i]);
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        for (; j < text.size() && IsDigit(text[j]); ++j, ++fractionDigits) takeDigit(text[j]);
        if (integerDigits + fractionDigits > 0) i = j;
    }
    if (integerDigits + fractionDigits == 0) return number;

    long exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponentNegative = text[j] == '-';
            ++j;
        }
        if (j < text.size() && IsDigit(text[j])) {
            for (; j < text.size() && IsDigit(text[j]); ++j) {
                if (exponent < ExponentLimit) exponent = exponent * 10 + (text[j] - '0');
            }
            if (exponentNegative) exponent = -exponent;
            i = j;
        }
        // An E without digits behind it is not part of the number.
    }
    number.length = i;
    number.negative = negative;
    number.kind = DecimalNumber::Kind::Number;
    if (significant.empty()) return number;  // zero

    const long magnitude = integerDigits - leadingZeros + exponent;
    if (magnitude > 40) {
        number.kind = DecimalNumber::Kind::OutOfRange;
        return number;
    }
    if (magnitude < -60) return number;  // too small for a single: zero

    const long scale = magnitude - static_cast<long>(significant.size());
    const std::string form = significant + "e" + std::to_string(scale);
    float value = 0;
    const auto result = std::from_chars(form.data(), form.data() + form.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        if (magnitude > 0) number.kind = DecimalNumber::Kind::OutOfRange;
        return number;
    }
    if (result.ec != std::errc() || std::isinf(value)) {
        number.kind = DecimalNumber::Kind::OutOfRange;
        return number;
    }
    number.value = negative ? -value : value;
    return number;
}

}  // namespace console
