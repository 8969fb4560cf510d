#pragma once
// Two things of C++20 that not every standard library the game is built with
// has yet (the browser's build comes with an older libc++): the bits of a
// value, and a decimal text read as a floating-point number. Both give the
// same results with every library. Pure functions, nothing else.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace console {

// std::bit_cast.
template <class To, class From>
To BitsOf(const From& value) {
    static_assert(sizeof(To) == sizeof(From));
    To bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// std::from_chars for float and double: the nearest value, out of range
// (`value` unchanged) when the number overflows or is not zero but rounds to it.
template <class Real>
std::from_chars_result ReadReal(const char* first, const char* last, Real& value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    const std::string text(first, last);
    if (text.empty() ||
        !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.'))
        return {first, std::errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    const Real read = sizeof(Real) == sizeof(float) ? static_cast<Real>(std::strtof(text.c_str(), &end))
                                                    : static_cast<Real>(std::strtod(text.c_str(), &end));
    const char* ptr = first + (end - text.c_str());
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return {ptr, std::errc::result_out_of_range};
    value = read;
    return {ptr, std::errc()};
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace console
