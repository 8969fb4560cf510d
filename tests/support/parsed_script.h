#pragma once
// A key script that a test writes out as text and means to be right: parsed,
// or, when it is not a script, the test failed with what is wrong and an
// empty script in its place (no commands: a host plays nothing of it).
// Header-only, like the rest of tests/support/.

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "host/common/script/script.h"

namespace testsupport {

inline host::common::Script ParsedScript(std::string_view text) {
    auto parsed = host::common::ParseScript(text);
    if (parsed.Ok()) return std::move(parsed).Value();
    ADD_FAILURE() << "line " << parsed.Failure().Line() << ": " << parsed.Failure().Text();
    return {};
}

}  // namespace testsupport
