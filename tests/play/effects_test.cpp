// The sound effects: each effect's tones, the hero's flash at a level's start,
// and silence when sound is switched off.

#include "play/effects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "play_test_support.h"

namespace {

using playtest::PlayTest;

struct ExpectedTone {
    int frequencyHz = 0;
    int lengthTicks = 0;
};

// A tone of n clock ticks lasts 33 n counts of the tone timer (2048 / 1,193,182 s).
std::int64_t TicksToNs(int ticks) {
    return static_cast<std::int64_t>(33LL * ticks * 2048 * 1000000000LL / 1193182);
}

class EffectsTest : public PlayTest {
protected:
    void ExpectTones(const std::vector<ExpectedTone>& expected) {
        ASSERT_EQ(host.tones.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(host.tones[i].frequencyHz, expected[i].frequencyHz);
            EXPECT_NEAR(static_cast<double>(host.tones[i].lengthNs),
                        static_cast<double>(TicksToNs(expected[i].lengthTicks)), 2.0);
            // Back to back, without a gap.
            if (i > 0) {
                EXPECT_EQ(host.tones[i].startNs, host.tones[i - 1].startNs + host.tones[i - 1].lengthNs);
            }
        }
    }
};

TEST_F(EffectsTest, EachEffectPlaysItsTonesInOrder) {
    struct Case {
        play::SoundEffect effect;
        std::vector<ExpectedTone> tones;
    };
    const std::vector<Case> cases = {
        {play::SoundEffect::Star, {{650, 1}, {1300, 1}}},
        {play::SoundEffect::Key, {{500, 1}, {1000, 1}}},
        {play::SoundEffect::Door, {{350, 1}, {700, 1}}},
        {play::SoundEffect::Barrier, {{250, 1}, {500, 1}}},
        {play::SoundEffect::BonusBlock, {{800, 1}, {1400, 1}}},
        {play::SoundEffect::PlayerHurt, {{100, 1}, {150, 1}, {120, 1}, {160, 1}}},
        {play::SoundEffect::EnemyHurt, {{100, 1}, {600, 1}, {120, 1}, {650, 1}}},
        {play::SoundEffect::LevelDone, {{800, 2}, {1200, 2}, {900, 2}, {1600, 2}, {1000, 4}}},
        {play::SoundEffect::Bonus, {{800, 2}, {1200, 2}, {900, 2}, {1600, 4}}},
        {play::SoundEffect::Failure, {{1200, 4}, {800, 4}, {1100, 4}, {700, 4}, {600, 4}}},
    };
    game.state.heroRow = 5;
    game.state.heroColumn = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        host.tones.clear();
        play::PlayEffect(game, c.effect);
        ExpectTones(c.tones);
    }
}

TEST_F(EffectsTest, LevelDoneFlashesTheHeroInFiveColoursOneWithEachTone) {
    // Given the hero's cell showing a wall
    game.state.heroRow = 4;
    game.state.heroColumn = 7;
    PrintAt(4, 7, "#", 8);
    std::vector<int> coloursAtTones;
    host.onTone = [&](const console::ToneEvent&) { coloursAtTones.push_back(InkColour(4, 7)); };
    // When the level's start is marked
    play::PlayEffect(game, play::SoundEffect::LevelDone);
    // Then each tone starts with the hero shown in its colour
    EXPECT_EQ(coloursAtTones, (std::vector<int>{1, 9, 5, 13, 11}));
    EXPECT_EQ(ToneFrequencies(), (std::vector<int>{800, 1200, 900, 1600, 1000}));
    // And the hero stays in colour 11, which is still in use
    EXPECT_EQ(Cell(4, 7), '@');
    EXPECT_EQ(InkColour(4, 7), 11);
    EXPECT_EQ(console.TextColour(), 11);
}

TEST_F(EffectsTest, DoesNothingAtAllUnlessSoundIsExactlyOn) {
    for (float soundOn : {0.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(soundOn);
        // Given sound switched off
        game.state.soundOn = soundOn;
        game.state.heroRow = 4;
        game.state.heroColumn = 7;
        const auto version = console.ScreenVersion();
        const auto colour = console.TextColour();
        // When effects are played
        play::PlayEffect(game, play::SoundEffect::LevelDone);
        play::PlayEffect(game, play::SoundEffect::Star);
        // Then nothing sounds and nothing is printed
        EXPECT_TRUE(host.tones.empty());
        EXPECT_EQ(console.ScreenVersion(), version);
        EXPECT_EQ(console.TextColour(), colour);
    }
}

TEST_F(EffectsTest, LevelDoneWithTheHeroOutsideTheGridIsAbandonedUnderTheTrap) {
    // Given a hero placed outside the grid (a start cell beyond the map)
    game.state.heroRow = 0;
    game.state.heroColumn = 0;
    const auto version = console.ScreenVersion();
    // When the level's start is marked
    play::PlayEffect(game, play::SoundEffect::LevelDone);
    // Then the failure is kept and nothing is printed or played
    EXPECT_NE(console.Trap().fileError, 0);
    EXPECT_EQ(console.ScreenVersion(), version);
    EXPECT_TRUE(host.tones.empty());
}

}  // namespace
