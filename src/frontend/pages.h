#pragma once
// The two screens the menu leads to under the title band: the information
// pages (the goal, the controls and every kind of tile, two pages switched with
// A and D) and the credits page. Both use text rows 9-25 only and come back to
// the menu when SPACE is pressed.

#include <string>

#include "console/console.h"

namespace frontend {

constexpr int InfoPageCount = 2;

// Returns when SPACE is pressed; the menu then starts over.
void InfoPages(console::Console& console);
// Returns when SPACE is pressed; every other key is dropped.
void CreditsPage(console::Console& console);

// The key as the pages and the menu compare it: letters in upper case.
std::string UpperCaseKey(std::string key);

}  // namespace frontend
