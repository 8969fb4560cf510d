#pragma once
// The title screen and the main menu. The title animation paints the band over
// pixel rows 0-56 and frames the game's name in it; the menu below it, on text
// rows 9-25, shows the welcome panel and the ten best scores in turn and waits
// for S, I, C or Escape. The information and credits pages come back here.

#include "console/console.h"
#include "play/game.h"

namespace frontend {

// How long each panel stays: the first one a little longer.
constexpr float FirstPanelSeconds = 12;
constexpr float NextPanelSeconds = 11;

enum class MenuChoice {
    StartGame,    // S: the caller plays a game
    ExitProgram,  // Escape: the exit banner is on the screen; the program ends
};

void TitleAnimation(console::Console& console);
// Runs until S or Escape; the pages of I and C come back to the menu's start.
MenuChoice MainMenu(play::Game& game);

void WelcomePanel(console::Console& console);
void TopScoresPanel(play::Game& game);

}  // namespace frontend
