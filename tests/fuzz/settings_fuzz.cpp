// A settings file of any bytes: read as the window reads it, written out as
// the --print-config template, and read again. The template reads back to the
// same settings with no warning, and none of its lines is longer than the
// reader reads.

#include <string>

#include "fuzz/fuzz_support.h"
#include "host/common/program/settings.h"

namespace fuzz {

namespace {

using host::common::Settings;

bool SameSettings(const Settings& a, const Settings& b) {
    if (a.scale != b.scale || a.fullscreen != b.fullscreen || a.pixels != b.pixels ||
        a.integerScaling != b.integerScaling || a.renderer != b.renderer || a.volume != b.volume ||
        a.screenshotDir != b.screenshotDir || a.screenshotUpscaled != b.screenshotUpscaled)
        return false;
    if (a.keys.size() != b.keys.size() || a.gamepad.size() != b.gamepad.size()) return false;
    for (std::size_t i = 0; i < a.keys.size(); ++i) {
        if (a.keys[i].hostKey != b.keys[i].hostKey || a.keys[i].gameKey != b.keys[i].gameKey) return false;
    }
    for (std::size_t i = 0; i < a.gamepad.size(); ++i) {
        if (a.gamepad[i].control != b.gamepad[i].control || a.gamepad[i].gameKey != b.gamepad[i].gameKey)
            return false;
    }
    // The template lists each action's keys together: the order within an action counts.
    for (const host::common::HostAction action :
         {host::common::HostAction::Fullscreen, host::common::HostAction::Screenshot,
          host::common::HostAction::VolumeUp, host::common::HostAction::VolumeDown,
          host::common::HostAction::SoundPause}) {
        std::string keysA;
        std::string keysB;
        for (const auto& binding : a.actions) {
            if (binding.action == action) keysA += binding.hostKey + '\n';
        }
        for (const auto& binding : b.actions) {
            if (binding.action == action) keysB += binding.hostKey + '\n';
        }
        if (keysA != keysB) return false;
    }
    return true;
}

}  // namespace

int SettingsInput(const std::uint8_t* data, std::size_t size) {
    host::common::SettingsRead first;
    first.path = "vormlin.conf";
    host::common::ParseSettings(AsText(data, size), first.path, first);
    const std::string written = host::common::SettingsTemplate(first);

    std::size_t start = 0;
    while (start < written.size()) {
        const std::size_t end = written.find('\n', start);
        FUZZ_CHECK(end != std::string::npos);
        FUZZ_CHECK(end - start <= host::common::MaxSettingsLineChars);
        start = end + 1;
    }
    host::common::SettingsRead again;
    again.path = first.path;
    host::common::ParseSettings(written, again.path, again);
    FUZZ_CHECK(again.warnings.empty());
    FUZZ_CHECK(SameSettings(first.settings, again.settings));
    // And written again, the template is the same but for where each setting came from.
    host::common::SettingsRead third;
    third.path = first.path;
    host::common::ParseSettings(host::common::SettingsTemplate(again), third.path, third);
    FUZZ_CHECK(SameSettings(again.settings, third.settings));
    return 0;
}

}  // namespace fuzz

VORMLIN_FUZZ_TARGET(fuzz::SettingsInput)
