// The high-score step that opens both endings of a game: a panel that asks for
// the player's name when the score earns a place, then the table saved.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "text/text_helpers.h"
#include "frontend/endings.h"
#include "scores/score_table.h"

namespace frontend {

namespace {

constexpr std::size_t NameLimit = 16;
constexpr std::string_view NameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
constexpr const char* DefaultName = "Vormlin";

constexpr float NameRow = 12;
constexpr float NameColumn = 13;

// Deliberate (quirks: the name left empty): only a to z are turned to capitals
// for the test, so a letter with a diacritic stays out of the name.
bool IsNameCharacter(const std::string& key) {
    if (key.size() != 1) return false;  // the two-character keys (arrows, F1, ...) never count
    char ch = key[0];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return NameCharacters.find(ch) != std::string_view::npos;
}

bool IsAllBlanks(const std::string& name) { return name.find_first_not_of(' ') == std::string::npos; }

}  // namespace

void CheckHighScore(play::Game& game) {
    console::Console& console = game.console;
    console.Trap().Shared([&] {
        play::GameState& state = game.state;
        const int place = scores::ScorePlace(game.scoreTable, state.score);
        if (place <= scores::ScoreTableSize) {
            console.FillBox(58, 60, 267, 99, 0);
            text::PrintCentered(console, 9, 14, "You are the Top Vormlin!");
            text::PrintCentered(console, 11, 10, "Enter your name:");
            console.DrawBox(60, 62, 266, 98, 6);
            console.DrawBox(59, 61, 265, 97, 14);
            console.SetTextColour(2);

            // The name grows from the empty text every game starts with; its length
            // is the character count.
            std::string& name = state.playerName;
            console::IdleLoop idle(console);
            for (;;) {
                const std::string key = console.PollKey();
                if (IsNameCharacter(key) && name.size() < NameLimit) {
                    name += key;  // small letters stay small
                    console.SetCursor(NameRow, NameColumn);
                    console.PrintLine(name);
                }
                if (key == console::BackspaceKey && !name.empty()) {
                    console.SetCursor(NameRow, NameColumn);
                    console.PrintLine(std::string(NameLimit, ' '));
                    name.pop_back();
                    console.SetCursor(NameRow, NameColumn);
                    console.PrintLine(name);
                }
                if (key == console::EnterKey) break;  // also with nothing typed: the name becomes the default
                idle.PassDone();
            }

            // Deliberate (quirks: the name left empty): an empty name, or one of
            // only blanks, which would be an invisible entry in the table, becomes
            // the default name.
            if (name.size() <= NameLimit && IsAllBlanks(name)) name = DefaultName;
            console.SetCursor(NameRow, NameColumn);
            console.SetTextColour(10);
            console.PrintLine(name);
            scores::InsertScore(game.scoreTable, place, state.score, name);
        }
        scores::SaveScoreTable(game.scoreTable, console.Files(), console.Trap());
    });
}

}  // namespace frontend
