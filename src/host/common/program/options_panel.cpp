/*
 * Keeps a working copy of the settings, lays it out as lines of text and turns the panel's keys
 * into changes to it. The index chosen_ goes into Items for both Lines and Press, so the marked
 * row is the one a key acts on. Lines reads the copy afresh at each call, so the caller asks for
 * the lines again after a key. Whether the arrows walk is not stored: it is worked out from the
 * key bindings.
 */
#include "host/common/program/options_panel.h"

#include <algorithm>
#include <array>

namespace host::common::inline program {

namespace {

enum class Item { Volume, Fullscreen, Scale, Pixels, IntegerScaling, Renderer, ArrowsWalk };
constexpr std::array<Item, 7> Items = {Item::Volume,         Item::Fullscreen, Item::Scale,     Item::Pixels,
                                       Item::IntegerScaling, Item::Renderer,   Item::ArrowsWalk};

constexpr int MaxScale = 16;

// The arrow keys as the walking keys: host key, game key.
constexpr std::array<std::pair<const char*, const char*>, 4> ArrowKeys = {{
    {"Up", "w"},
    {"Down", "s"},
    {"Left", "a"},
    {"Right", "d"},
}};

// Fills up with blanks or cuts off, so the width is exact both ways and a long value cannot push
// the right-hand mark out of its column.
std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

}  // namespace

OptionsPanel::OptionsPanel(const Settings& settings) : values_(settings) {}

// Needs the pair of each of the four arrows; with three of them bound the answer is no. Other
// bindings make no difference.
bool OptionsPanel::ArrowsWalk(const std::vector<KeyBinding>& keys) {
    return std::all_of(ArrowKeys.begin(), ArrowKeys.end(), [&](const auto& arrow) {
        return std::any_of(keys.begin(), keys.end(), [&](const KeyBinding& binding) {
            return binding.hostKey == arrow.first && binding.gameKey == arrow.second;
        });
    });
}

std::vector<std::string> OptionsPanel::Lines() const {
    std::vector<std::string> lines;
    lines.push_back(Padded("               Options", PanelColumns));
    lines.push_back(Padded("", PanelColumns));
    for (std::size_t i = 0; i < Items.size(); ++i) {
        std::string name;
        std::string value;
        switch (Items[i]) {
            case Item::Volume:
                name = "Volume";
                value = std::to_string(values_.volume);
                break;
            case Item::Fullscreen:
                name = "Full screen";
                value = SettingWord(values_.fullscreen);
                break;
            case Item::Scale:
                name = "Window scale";
                value = std::to_string(values_.scale);
                break;
            case Item::Pixels:
                name = "Pixels";
                value = SettingWord(values_.pixels);
                break;
            case Item::IntegerScaling:
                name = "Whole-factor scaling";
                value = SettingWord(values_.integerScaling);
                break;
            case Item::Renderer:
                name = "Renderer (next start)";
                value = SettingWord(values_.renderer);
                break;
            case Item::ArrowsWalk:
                name = "Arrow keys walk";
                value = SettingWord(ArrowsWalk(values_.keys));
                break;
        }
        const bool chosen = static_cast<int>(i) == chosen_;
        // The parts add up to PanelColumns: 3 + 21 + 2 + 11 + 1 = 38. "Renderer (next start)"
        // fills its 21 columns and "accelerated" its 11; a longer word would be cut.
        std::string line = std::string(chosen ? " > " : "   ") + Padded(name, 21) + (chosen ? "< " : "  ");
        line += Padded(value, 11) + (chosen ? ">" : " ");
        lines.push_back(Padded(line, PanelColumns));
    }
    lines.push_back(Padded("", PanelColumns));
    lines.push_back(Padded(" Up/Down choose, Left/Right change", PanelColumns));
    lines.push_back(Padded(" Esc: back to the game", PanelColumns));
    if (!note_.empty()) {
        // A long note is wrapped at 36 characters: 80 of them give pieces of 36, 36 and 8.
        for (std::size_t at = 0; at < note_.size(); at += PanelColumns - 2)
            lines.push_back(Padded(" " + note_.substr(at, PanelColumns - 2), PanelColumns));
    }
    return lines;
}

std::vector<SettingChange> OptionsPanel::Press(PanelKey key) {
    const int count = static_cast<int>(Items.size());
    if (key == PanelKey::Up || key == PanelKey::Down) {
        // Up adds count - 1 instead of taking 1 away, so the remainder cannot be negative: from
        // row 0, (0 + 6) % 7 is 6, the last row, and Down from there gives 7 % 7 = 0.
        chosen_ = (chosen_ + (key == PanelKey::Up ? count - 1 : 1)) % count;
        return {};
    }
    const int step = key == PanelKey::More ? 1 : -1;
    switch (Items[static_cast<std::size_t>(chosen_)]) {
        case Item::Volume: {
            const int volume = std::clamp(values_.volume + step * VolumeStep, 0, MaxVolume);
            // At an end of the range the clamp gives the old value back, and no change is
            // reported.
            if (volume == values_.volume) return {};
            values_.volume = volume;
            return {{"sound", "volume", std::to_string(volume)}};
        }
        case Item::Fullscreen:
            values_.fullscreen = !values_.fullscreen;
            return {{"window", "fullscreen", SettingWord(values_.fullscreen)}};
        case Item::Scale: {
            const int scale = std::clamp(values_.scale + step, 1, MaxScale);
            if (scale == values_.scale) return {};
            values_.scale = scale;
            return {{"window", "scale", std::to_string(scale)}};
        }
        case Item::Pixels:
            values_.pixels =
                values_.pixels == PixelShape::Square ? PixelShape::FourByThree : PixelShape::Square;
            return {{"window", "pixels", SettingWord(values_.pixels)}};
        case Item::IntegerScaling:
            values_.integerScaling = !values_.integerScaling;
            return {{"window", "integer-scaling", SettingWord(values_.integerScaling)}};
        case Item::Renderer: {
            constexpr Renderer order[] = {Renderer::Auto, Renderer::Software, Renderer::Accelerated};
            // The search has no other end than a match, so order must hold each value of Renderer.
            int at = 0;
            while (order[at] != values_.renderer) ++at;
            // Two steps forward in a ring of three are one step back: Less on Auto goes from 0 to
            // 2, Accelerated.
            values_.renderer = order[(at + (step > 0 ? 1 : 2)) % 3];
            return {{"window", "renderer", SettingWord(values_.renderer)}};
        }
        case Item::ArrowsWalk: {
            // A partial set counts as off, so the first press completes it.
            const bool walk = !ArrowsWalk(values_.keys);
            std::vector<SettingChange> changes;
            for (const auto& arrow : ArrowKeys) {
                const auto& [host, game] = arrow;
                // What the arrow typed before goes first: switching on replaces another game key,
                // and switching off leaves the arrow unbound.
                std::erase_if(values_.keys,
                              [&](const KeyBinding& binding) { return binding.hostKey == arrow.first; });
                if (walk) values_.keys.push_back(KeyBinding{host, game, 0});
                changes.push_back(SettingChange{"keys", host, game, !walk});
            }
            return changes;
        }
    }
    return {};
}

}  // namespace host::common::program
