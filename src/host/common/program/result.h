#pragma once
// The host side's one way to fail: an operation that can fail gives a Result,
// done or failed with a one-line message for the player (without the
// program's name, which the reporter adds) and, where the system said why,
// its error number (errno); a failure in a text that is read line by line
// also names the line. An operation that makes something gives a ResultOf
// it: the thing made, or the failed Result that says why there is none.
// Plain data: nothing here prints.

#include <cassert>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace host::common::inline program {

class [[nodiscard]] Result {
public:
    static Result Done() { return Result(); }
    static Result Failed(std::string message) { return Result(std::move(message), 0, 0); }
    // Failed because of the system's error `systemError` (an errno value; 0: none).
    static Result Failed(std::string message, int systemError) {
        return Result(std::move(message), systemError, 0);
    }
    // Failed on line `line` (from 1) of the text read; 0: the text as a whole.
    static Result FailedAtLine(int line, std::string message) { return Result(std::move(message), 0, line); }

    bool Ok() const { return ok_; }
    const std::string& Message() const { return message_; }
    int SystemError() const { return systemError_; }
    // The line of the text read that it failed on, from 1; 0: the text as a
    // whole, or no text read.
    int Line() const { return line_; }
    // The message, then the system's reason where there is one: "MESSAGE: REASON".
    // The line is not in it: the one who names the text puts it before.
    std::string Text() const {
        return systemError_ == 0 ? message_ : message_ + ": " + std::strerror(systemError_);
    }

private:
    Result() = default;
    Result(std::string message, int systemError, int line)
        : ok_(false), message_(std::move(message)), systemError_(systemError), line_(line) {}

    bool ok_ = true;
    std::string message_;
    int systemError_ = 0;
    int line_ = 0;
};

// What an operation made, or, when it could make nothing, why. Either way
// round it is returned as it stands: `return commandLine;` or
// `return Result::Failed("...");`.
template <class T>
class [[nodiscard]] ResultOf {
public:
    ResultOf(T value) : value_(std::move(value)) {}
    // `failure` must have failed.
    ResultOf(Result failure) : failure_(std::move(failure)) { assert(!failure_.Ok()); }

    bool Ok() const { return value_.has_value(); }
    // What was made; only when Ok.
    const T& Value() const& { return *value_; }
    T& Value() & { return *value_; }
    T Value() && { return std::move(*value_); }
    // Why nothing was made; Done when something was.
    const Result& Failure() const { return failure_; }

private:
    std::optional<T> value_;
    Result failure_ = Result::Done();
};

}  // namespace host::common::program
