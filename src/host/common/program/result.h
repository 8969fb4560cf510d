#pragma once
// The host side's one way to fail: an operation that can fail gives a Result,
// done or failed with a one-line message for the player (without the
// program's name, which the reporter adds). Plain data: nothing here prints.

#include <string>
#include <utility>

namespace host::common::inline program {

class [[nodiscard]] Result {
public:
    static Result Done() { return Result(); }
    static Result Failed(std::string message) { return Result(std::move(message)); }

    bool Ok() const { return ok_; }
    const std::string& Message() const { return message_; }

private:
    Result() = default;
    explicit Result(std::string message) : ok_(false), message_(std::move(message)) {}

    bool ok_ = true;
    std::string message_;
};

}  // namespace host::common::program
