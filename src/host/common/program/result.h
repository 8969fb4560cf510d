#pragma once
// The host side's one way to fail: an operation that can fail gives a Result,
// done or failed with a one-line message for the player (without the
// program's name, which the reporter adds) and, where the system said why,
// its error number (errno). Plain data: nothing here prints.

#include <cstring>
#include <string>
#include <utility>

namespace host::common::inline program {

class [[nodiscard]] Result {
public:
    static Result Done() { return Result(); }
    static Result Failed(std::string message) { return Result(std::move(message), 0); }
    // Failed because of the system's error `systemError` (an errno value; 0: none).
    static Result Failed(std::string message, int systemError) {
        return Result(std::move(message), systemError);
    }

    bool Ok() const { return ok_; }
    const std::string& Message() const { return message_; }
    int SystemError() const { return systemError_; }
    // The message, then the system's reason where there is one: "MESSAGE: REASON".
    std::string Text() const {
        return systemError_ == 0 ? message_ : message_ + ": " + std::strerror(systemError_);
    }

private:
    Result() = default;
    Result(std::string message, int systemError)
        : ok_(false), message_(std::move(message)), systemError_(systemError) {}

    bool ok_ = true;
    std::string message_;
    int systemError_ = 0;
};

}  // namespace host::common::program
