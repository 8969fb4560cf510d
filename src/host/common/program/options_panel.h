#pragma once
// The options panel, the same in the window and the terminal: the settings a
// player changes while playing (the volume, full screen, the window's scale,
// its pixels' shape, whole-factor scaling, the renderer, the arrow keys as
// the walking keys), one a line, chosen with Up and Down and changed with Left
// and Right (Enter too). Each change is handed back as the settings file's
// change (settings_write.h), for the host to apply and write back. The host
// draws the panel's lines over what it shows, with the game's console never
// touched, and keeps the game's clock still while it is open. Pure: nothing
// here draws or reads a key.

#include <string>
#include <vector>

#include "host/common/program/settings.h"
#include "host/common/program/settings_write.h"

namespace host::common::inline program {

// The panel's width in characters: every line has it.
constexpr int PanelColumns = 38;

enum class PanelKey { Up, Down, Less, More };

class OptionsPanel {
public:
    explicit OptionsPanel(const Settings& settings);

    // The settings as the panel has made them.
    const Settings& Values() const { return values_; }
    // The host's full screen, which its own key may have changed.
    void SetFullscreen(bool on) { values_.fullscreen = on; }

    // A line under the others (a change that could not be written, say); empty: none.
    void SetNote(std::string note) { note_ = std::move(note); }

    // The lines to draw, the chosen one marked.
    std::vector<std::string> Lines() const;
    // What a key changed, as the settings file's changes (none: nothing changed).
    std::vector<SettingChange> Press(PanelKey key);

    // Whether the arrow keys type W, S, A and D.
    static bool ArrowsWalk(const std::vector<KeyBinding>& keys);

private:
    int chosen_ = 0;
    Settings values_;
    std::string note_;
};

}  // namespace host::common::program
