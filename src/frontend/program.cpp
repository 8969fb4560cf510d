/*
 * Runs the game either as the whole program or as a single practice level. Both entries go through
 * StartUp first, which fills game.state with the switches, the level index and the point values,
 * and both stop when it returns false. The whole program then reads the score table and stays in
 * TitleEntry's loop of title, menu, game and ending until the menu chooses to exit. A practice
 * checks its level number and plays that level directly.
 */
#include "frontend/program.h"

#include <memory>
#include <string>

#include "console/game_files.h"
#include "frontend/logo.h"
#include "frontend/startup.h"
#include "frontend/title.h"
#include "play/flow.h"
#include "play/game.h"
#include "play/game_state.h"
#include "play/level_files.h"
#include "frontend/endings.h"
#include "scores/score_table.h"

namespace frontend {

namespace {

// The point every game comes back to. Returns only when the menu's Escape has
// put the exit banner on the screen.
void TitleEntry(play::Game& game) {
    console::Console& console = game.console;
    for (;;) {
        // At the top of the loop the reset covers the first game and each later one alike, before
        // the menu and RunGame use the state.
        play::NewGameReset(game.state);
        console.SetScreenMode(console::ScreenMode::PictureMode);
        console.ClearScreen();
        if (game.state.logoOn == 1) ShowLogo(game);
        TitleAnimation(console);
        if (MainMenu(game) == MenuChoice::ExitProgram) return;
        switch (play::RunGame(game)) {
            case play::GameEnd::OutOfLives:
                frontend::GameOverSequence(game);
                break;
            case play::GameEnd::Victory:
                frontend::VictorySequence(game);
                break;
            case play::GameEnd::Abandoned:
                break;
        }
    }
}

// A number as the game prints it, without the blank before a positive one.
std::string Number(float value) {
    std::string text = console::Console::NumberText(value);
    // Only a leading blank goes, so a minus sign stays: " 3" becomes "3", "-3" is unchanged.
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

// The start-up of a run: the switches, the level index and the point values.
// False, with the failure on the screen, when the index cannot be opened.
bool StartUp(play::Game& game, const std::string& commandText) {
    console::Console& console = game.console;
    console.SetScreenMode(console::ScreenMode::TextMode);
    console.ClearScreen();
    console.SeedRandom(console.ClockSeconds());

    play::GameState& state = game.state;
    state.levelIndexFile = play::DefaultLevelIndexFile;
    state.soundOn = 1;
    state.logoOn = 1;

    // The capitals matter, as the search knows only upper-case switches: "/nosound /li:my.li"
    // gives soundOn 0 and the index name "MY.LI". A switch that is absent comes back as its
    // default.
    const Switches switches = SearchSwitches(MakeCommandText(commandText));
    state.levelIndexFile = switches.levelIndexFile;
    state.soundOn = switches.soundOn;
    state.logoOn = switches.logoOn;

    state.pi = 3.14159f;
    state.mapRows = static_cast<float>(play::MapRows);

    // From here on the failure trap absorbs every failed step.
    console::GameFiles& files = console.Files();
    std::unique_ptr<console::FileInput> levelIndex;
    if (const int code = console::OpenGameFile(files, state.levelIndexFile, levelIndex); code != 0) {
        console.Trap().Fail(code);
        console.PrintLine("LEVEL INDEX FILE NOT FOUND!");
        return false;
    }
    play::ReadLevelIndex(game, *levelIndex);
    levelIndex.reset();

    play::SetUpPointValues(state);
    return true;
}

}  // namespace

int RunProgram(play::Game& game, const std::string& commandText) {
    // A missing index still ends with status 0. The message stays on the text screen, which the
    // driver copies to standard output.
    if (!StartUp(game, commandText)) return 0;
    console::Console& console = game.console;
    console::GameFiles& files = console.Files();
    game.scoreTable = scores::ScoreTable{};
    scores::ReadScoreTable(game.scoreTable, files, console.Trap());

    TitleEntry(game);
    return 0;
}

int RunPractice(play::Game& game, const std::string& commandText, int levelNumber) {
    if (!StartUp(game, commandText)) return 2;
    console::Console& console = game.console;
    play::GameState& state = game.state;
    // Level numbers run from 1 to levelCount inclusive: with 20 levels, 0 and 21 are refused. The
    // screen is still in text mode here, so the line can be read.
    if (levelNumber < 1 || static_cast<float>(levelNumber) > state.levelCount) {
        console.PrintLine("NO LEVEL " + std::to_string(levelNumber) + " IN " + state.levelIndexFile);
        return 2;
    }
    play::NewGameReset(state);
    // Set after the reset, so that the reset cannot undo the choice.
    state.levelNumber = static_cast<float>(levelNumber);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.ClearScreen();
    const play::LevelOutcome outcome = play::PlayLevel(game);
    const char* const ended = outcome.end == play::LevelEnd::Complete     ? "complete"
                              : outcome.end == play::LevelEnd::OutOfLives ? "lost"
                                                                          : "given up";
    // The driver mirrors only a text screen, so the result line needs this mode.
    console.SetScreenMode(console::ScreenMode::TextMode);
    console.ClearScreen();
    console.PrintLine("level " + std::to_string(levelNumber) + " " + ended + ": " +
                      std::to_string(outcome.keysPressed) + " moves, score " + Number(state.score) + ", " +
                      Number(state.lives) + " lives left");
    return 0;
}

}  // namespace frontend
