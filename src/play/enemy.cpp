#include "play/enemy.h"

#include <cmath>
#include <string_view>

#include "play/effects.h"
#include "play/play_field.h"
#include "play/tiles.h"

namespace play {

namespace {

struct Step {
    float rows = 0;
    float columns = 0;
};

// Wandering directions by code: down, up, right, left.
constexpr Step WanderSteps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int ReverseOf[4] = {1, 0, 3, 2};

bool IsBlank(char shown) { return shown == ' '; }

class EnemyMove {
public:
    explicit EnemyMove(Game& game) : game_(game), console_(game.console), state_(game.state) {}

    void Run() {
        if (state_.enemyAlive == 0) return;
        const float dRow = state_.heroRow - state_.enemyRow;
        const float dColumn = state_.heroColumn - state_.enemyColumn;
        if (std::fabs(dRow) < HuntingRange && std::fabs(dColumn) < HuntingRange) {
            Hunt(dRow, dColumn);
        } else {
            Wander();
        }
        Redraw();
    }

private:
    char Shows(float row, float column) { return CellShows(console_, row, column); }

    void StepTo(float row, float column) {
        state_.enemyPrevRow = state_.enemyRow;
        state_.enemyPrevColumn = state_.enemyColumn;
        state_.enemyRow = row;
        state_.enemyColumn = column;
    }

    // The hero loses a life and, while lives are left, goes back to its start cell.
    void HurtHero() {
        state_.lives -= 1;
        if (state_.lives > 0) {
            BlankCell(console_, state_.heroRow, state_.heroColumn);
            state_.heroRow = state_.heroStartRow;
            state_.heroColumn = state_.heroStartColumn;
        }
    }

    void Hunt(float dRow, float dColumn) {
        Step hunt;
        if (std::fabs(dRow) > std::fabs(dColumn)) {
            hunt.rows = dRow > 0 ? 1.0f : -1.0f;
        } else {
            // Equal distances, and the hero's own cell, give a column step.
            hunt.columns = dColumn > 0 ? 1.0f : -1.0f;
        }
        const float targetRow = state_.enemyRow + hunt.rows;
        const float targetColumn = state_.enemyColumn + hunt.columns;
        const char shown = Shows(targetRow, targetColumn);
        const std::optional<SoundEffect> sound = EnemySoundOf(shown);
        switch (EnemyMeetsShown(shown)) {
            case EnemyMeets::Floor:
                StepTo(targetRow, targetColumn);
                break;
            case EnemyMeets::Breaks:
                BlankCell(console_, targetRow, targetColumn);
                if (sound) PlayEffect(game_, *sound);
                break;
            case EnemyMeets::Kills:
                if (sound) PlayEffect(game_, *sound);
                state_.score += state_.enemyPoints;
                state_.enemyAlive = 0;
                break;
            case EnemyMeets::Catches:
                // Deliberate (quirks: the hero's shadow): the hero's copy still
                // shown on the cell it has just left counts as the hero, so an
                // enemy right behind a fleeing hero catches it.
                if (sound) PlayEffect(game_, *sound);
                HurtHero();
                break;
            case EnemyMeets::Blocked:
                SideStep(hunt, dRow, dColumn);
                break;
        }
    }

    void SideStep(Step hunt, float dRow, float dColumn) {
        Step side;
        const bool columnStep = hunt.columns != 0;
        if (columnStep && dRow > 0) side = {1, 0};
        if (columnStep && dRow < 0) side = {-1, 0};
        if (!columnStep && dColumn > 0) side = {0, 1};
        if (!columnStep && dColumn < 0) side = {0, -1};
        // Blocked in the hero's own row or column the side step stays (0, 0):
        // the enemy reads its own cell and stays.
        const float row = state_.enemyRow + side.rows;
        const float column = state_.enemyColumn + side.columns;
        const char shown = Shows(row, column);
        const std::optional<SoundEffect> sound = EnemySoundOf(shown);
        switch (EnemyMeetsShown(shown)) {
            case EnemyMeets::Floor:
                StepTo(row, column);
                break;
            case EnemyMeets::Breaks:
                BlankCell(console_, row, column);
                if (sound) PlayEffect(game_, *sound);
                break;
            case EnemyMeets::Blocked:
            case EnemyMeets::Kills:
            case EnemyMeets::Catches:
                break;
        }
    }

    void Wander() {
        // Deliberate (quirks: turning back rolled again): a roll that would turn
        // the enemy back while another way is free is rolled again; a blocked
        // roll is not. The generator runs through all its states, so the rolls
        // cannot stay on one code for long and the re-rolling always ends.
        // Nothing changes on the screen while the rolls go on: the four cells
        // around the enemy are read once.
        char around[4];
        for (int d = 0; d < 4; ++d) {
            around[d] =
                Shows(state_.enemyRow + WanderSteps[d].rows, state_.enemyColumn + WanderSteps[d].columns);
        }
        for (;;) {
            const int d = static_cast<int>(std::floor(console_.RandomUnit() * 4));
            const Step step = WanderSteps[d];
            const float row = state_.enemyRow + step.rows;
            const float column = state_.enemyColumn + step.columns;
            const char shown = around[d];
            if (IsBlank(shown)) {
                bool anotherFree = false;
                for (int other = 0; other < 4; ++other) {
                    if (other != d && IsBlank(around[other])) anotherFree = true;
                }
                if (state_.enemyDirection == static_cast<float>(ReverseOf[d]) && anotherFree) continue;
                StepTo(row, column);
                state_.enemyDirection = static_cast<float>(d);
                return;
            }
            switch (EnemyMeetsShown(shown)) {
                case EnemyMeets::Catches:
                    // Deliberate (quirks: the silent catch): a wandering enemy
                    // that meets a hero symbol hurts silently.
                    HurtHero();
                    break;
                // Deliberate (quirks: only the hunter breaks and dies): a
                // wandering enemy leaves barriers whole and never steps onto a trap.
                case EnemyMeets::Floor:
                case EnemyMeets::Blocked:
                case EnemyMeets::Breaks:
                case EnemyMeets::Kills:
                    break;
            }
            return;
        }
    }

    void Redraw() {
        const char enemy = SymbolOf(TileKind::Enemy);
        PlaceCursor(console_, state_.enemyRow, state_.enemyColumn);
        console_.SetTextColour(ColourOf(TileKind::Enemy));
        console_.PrintLine(std::string_view(&enemy, 1));
        if (state_.enemyAlive == 0) BlankCell(console_, state_.enemyRow, state_.enemyColumn);
        // Deliberate (quirks: the enemy's trail): the cell left on the last step
        // is blanked again on every move, also when the enemy stays.
        if (state_.enemyColumn != state_.enemyPrevColumn || state_.enemyRow != state_.enemyPrevRow) {
            BlankCell(console_, state_.enemyPrevRow, state_.enemyPrevColumn);
        }
    }

    Game& game_;
    console::Console& console_;
    GameState& state_;
};

}  // namespace

void MoveEnemy(Game& game) {
    game.console.Trap().Shared([&] { EnemyMove(game).Run(); });
}

}  // namespace play
