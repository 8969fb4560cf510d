// The options panel: Up and Down choose a line, Left and Right change it, and
// each change comes back as the settings file's change.

#include "host/common/program/options_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::common::OptionsPanel;
using host::common::PanelKey;
using host::common::SettingChange;

// Presses keys on an OptionsPanel and compares the changes each Press returns, then looks at the
// panel's Values and Lines. Texts flattens a change to section.name=value, with a leading minus
// for a removal, so that a whole step compares as plain strings.
std::vector<std::string> Texts(const std::vector<SettingChange>& changes) {
    std::vector<std::string> texts;
    for (const SettingChange& c : changes)
        texts.push_back((c.remove ? "-" : "") + c.section + "." + c.name + "=" + c.value);
    return texts;
}

TEST(OptionsPanel, EachLineChangesItsSettingAsTheFileWritesIt) {
    host::common::Settings settings;
    settings.volume = 100;
    OptionsPanel panel(settings);
    struct Step {
        PanelKey key;
        std::vector<std::string> changes;
    };
    // All steps run on one panel, so their order matters: each starts from the line and values the
    // last one left. Seven Downs pass the seven lines and come back to the volume.
    const Step steps[] = {
        {PanelKey::More, {}},  // the volume is at its top already
        {PanelKey::Less, {"sound.volume=90"}},
        {PanelKey::Down, {}},
        {PanelKey::More, {"window.fullscreen=yes"}},
        {PanelKey::Down, {}},
        {PanelKey::Less, {"window.scale=2"}},
        {PanelKey::Down, {}},
        {PanelKey::More, {"window.pixels=square"}},
        {PanelKey::Down, {}},
        {PanelKey::More, {"window.integer-scaling=yes"}},
        {PanelKey::Down, {}},
        {PanelKey::Less, {"window.renderer=accelerated"}},
        {PanelKey::Down, {}},
        {PanelKey::More, {"keys.Up=w", "keys.Down=s", "keys.Left=a", "keys.Right=d"}},
        {PanelKey::More, {"-keys.Up=w", "-keys.Down=s", "-keys.Left=a", "-keys.Right=d"}},
        {PanelKey::Down, {}},  // round to the first line again
        {PanelKey::Less, {"sound.volume=80"}},
    };
    for (const Step& step : steps) EXPECT_EQ(Texts(panel.Press(step.key)), step.changes);
    // Two presses of Less took it from 100 to 90 to 80, the second after the wrap.
    EXPECT_EQ(panel.Values().volume, 80);
    EXPECT_TRUE(panel.Values().fullscreen);
    EXPECT_EQ(panel.Values().scale, 2);
    // The second More on the keys line took back the four keys the first had set.
    EXPECT_TRUE(panel.Values().keys.empty());
}

TEST(OptionsPanel, ItsLinesAreOfOneWidthAndMarkTheChosenOne) {
    OptionsPanel panel{host::common::Settings{}};
    // Moves off the first line, so a mark that never moves would be caught.
    panel.Press(PanelKey::Down);
    const auto lines = panel.Lines();
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), static_cast<std::size_t>(host::common::PanelColumns)) << line;
    int marked = 0;
    // Looking back from position 0 matches only at the line's start, so a " > " further along does
    // not count.
    for (const std::string& line : lines) marked += line.rfind(" > ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(marked, 1);
    EXPECT_NE(lines[3].find("Full screen"), std::string::npos);
    EXPECT_EQ(lines[3].rfind(" > ", 0), 0u);
}

}  // namespace
