#pragma once
// Who made the game and where to reach them: the texts the menu, the credits
// page and the exit banner show. The banner's second row is laid out for a
// copyright line of 27 characters and a web address of 19.

#include <string_view>

namespace frontend {

constexpr std::string_view CopyrightLine = "(C) 2026 The Vormlin Team  ";
constexpr std::string_view WebAddress = "vormlin.example.org";
constexpr std::string_view MailAddress = "levels@vormlin.example.org";

static_assert(CopyrightLine.size() == 27);
static_assert(WebAddress.size() == 19);

}  // namespace frontend
