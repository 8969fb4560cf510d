/*
 * Serves a file's bytes out of a buffer that a subclass fills, and turns decimal text into
 * single-precision numbers. Reading and skipping drain the span between next_ and end_ and go to
 * Refill only when it is empty; Refill alone calls Fill, keeps the byte bound and settles when the
 * input has ended. The number reader works on text alone and shares no state with the input.
 */
#include "console/game_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>

#include "console/error_trap.h"
#include "console/portable.h"

namespace console {

namespace {

// Significant digits kept for the value; more can never change a single.
constexpr std::size_t SignificantDigits = 40;
// Exponents are counted no further: far beyond any single either way.
constexpr long ExponentLimit = 100000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int FailureCode(FileResult result) {
    switch (result) {
        case FileResult::Done:
            return 0;
        case FileResult::NotFound:
            return FileNotFound;
        default:
            return PathFileAccessError;
    }
}

FileResult GameFiles::Lock(const std::string&, std::unique_ptr<FileLock>& lock) {
    lock = std::make_unique<FileLock>();
    return FileResult::Done;
}

bool FileInput::Refill() {
    // Once set, ended_ stays set, so Fill is not asked again after the end, a failure or Close.
    if (ended_) return false;
    std::size_t got = 0;
    if (capacity_ > 0 && !pastBound_) {
        // One byte more than the bound allows shows whether the file goes on.
        const std::uint64_t room = MaxGameFileBytes - filled_;
        // With 10 bytes of room and a buffer of 4096, 11 are asked for. If 11 come, the first 10
        // are still handed out and pastBound_ is set; if only 10 come, the file may yet end there
        // without a failure.
        const std::size_t asked = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_, room + 1));
        try {
            got = std::min(Fill(buffer_, asked), asked);
        } catch (const std::exception&) {
            Fail();
            got = 0;
        }
        if (got > room) {
            got = static_cast<std::size_t>(room);
            pastBound_ = true;
        }
        filled_ += got;
    }
    // Going past the bound counts as a failure only when the caller wants more than the bytes
    // within it.
    if (pastBound_ && got == 0) Fail();
    if (got == 0) {
        ended_ = true;
        next_ = end_ = nullptr;
        return false;
    }
    next_ = buffer_;
    end_ = buffer_ + got;
    return true;
}

std::size_t FileInput::Read(char* to, std::size_t count) {
    std::size_t done = 0;
    while (done < count && (next_ != end_ || Refill())) {
        const std::size_t n = std::min(count - done, static_cast<std::size_t>(end_ - next_));
        std::memcpy(to + done, next_, n);
        next_ += n;
        done += n;
    }
    return done;
}

// Skipped bytes still pass through the buffer, so those that Fill gives count towards the bound
// like bytes read.
std::uint64_t FileInput::Skip(std::uint64_t count) {
    std::uint64_t done = 0;
    while (done < count && (next_ != end_ || Refill())) {
        const auto n = std::min(count - done, static_cast<std::uint64_t>(end_ - next_));
        next_ += n;
        done += n;
    }
    return done;
}

void FileInput::Close() {
    // The pointers are dropped before Release, which may free the memory they point into. failed_
    // keeps its value, so Failed can still be asked afterwards.
    next_ = end_ = nullptr;
    ended_ = true;
    if (closed_) return;
    closed_ = true;
    Release();
}

int OpenGameFile(GameFiles& files, const std::string& name, std::unique_ptr<FileInput>& file) {
    // Emptied first, so that a failure does not leave the caller with the file of an earlier call.
    file.reset();
    if (name.empty()) return FileNotFound;
    return FailureCode(files.Open(files.Find(name), file));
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
    // Counts zeros on both sides of the point until another digit comes. "0.05" has one integer
    // digit and two such zeros, so its magnitude is -1: 0.5 times 10 to the power -1.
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
        // Takes "5." and ".5" whole, but leaves a lone point alone.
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
                // Stops growing at the limit, so it stays below 1000000 and cannot overflow, while
                // the loop still passes over the remaining digits so that they count in the
                // length.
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
    // The first significant digit is not zero, so a magnitude of 41 means at least 1e40, beyond
    // the largest single of about 3.4e38. Nearer cases are left to ReadReal.
    if (magnitude > 40) {
        number.kind = DecimalNumber::Kind::OutOfRange;
        return number;
    }
    if (magnitude < -60) return number;  // too small for a single: zero

    const long scale = magnitude - static_cast<long>(significant.size());
    // Rebuilt without sign or point and with a plain e, since from_chars takes neither a leading
    // plus nor a D exponent. "2.5" has magnitude 1 and two digits, giving "25e-1".
    const std::string form = significant + "e" + std::to_string(scale);
    float value = 0;
    const auto result = ReadReal(form.data(), form.data() + form.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // ReadReal reports overflow and rounding to zero alike; the magnitude tells them apart,
        // and a tiny number stays a Number of value 0.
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
