// The window's keys and gamepads, with SDL's own events put into its queue (the
// dummy video driver, no display): a bound host key types its game key and no
// text of its own, an arrow without a binding stays the game's arrow key, the
// screenshot keys never reach the game, and a virtual gamepad plugged in while
// the game runs types the keys its D-pad, stick and buttons are bound to.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "host/common/system/posix_game_files.h"
#include "host/sdl/sdl_host.h"
#include "support/png_read.h"

namespace {

namespace fs = std::filesystem;

host::common::PosixGameFiles gameFiles;

class SdlInput : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The dummy window never has the focus that gamepad events otherwise wait for.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        dir_ = fs::temp_directory_path() / ("vormlin-sdl-input-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

void PushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE, const char* text = nullptr) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    if (text != nullptr) {
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        std::strncpy(typed.text.text, text, sizeof typed.text.text - 1);
        ASSERT_EQ(SDL_PushEvent(&typed), 1) << SDL_GetError();
    }
}

// The keys the game polls: up to `count` of them, waiting up to 5 s, and then
// any more that come within `quietMs`. The game reads its clock as it polls, so
// the window rests no longer than a clock tick at a time.
std::vector<std::string> Polled(console::Console& console, std::size_t count, int quietMs = 60) {
    std::vector<std::string> keys;
    auto pollUntil = [&](std::chrono::steady_clock::time_point end, std::size_t most) {
        while (keys.size() < most && std::chrono::steady_clock::now() < end) {
            console.ClockSeconds();
            std::string key = console.PollKey();
            if (!key.empty()) keys.push_back(std::move(key));
        }
    };
    pollUntil(std::chrono::steady_clock::now() + std::chrono::seconds(5), count);
    pollUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(quietMs), count + 1);
    return keys;
}

std::string NextKey(console::Console& console) {
    const std::vector<std::string> keys = Polled(console, 1, 0);
    return keys.empty() ? std::string() : keys.front();
}

TEST_F(SdlInput, ABoundKeyTypesItsGameKeyAndAnUnboundArrowStaysAnArrow) {
    // Given a window in which Up and Keypad 8 type w, and Keypad Enter types SPACE
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    options.settings.keys = {{"Up", "w", 1}, {"Keypad 8", "w", 2}, {"Keypad Enter", " ", 3}};
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        const char* text;  // what typing the key also delivers as text
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {SDLK_UP, KMOD_NONE, nullptr, {"w"}},
        // the keypad's own digit is not typed as well
        {SDLK_KP_8, KMOD_NUM, "8", {"w"}},
        {SDLK_KP_ENTER, KMOD_NONE, nullptr, {" "}},
        // unbound: the game's own keys
        {SDLK_DOWN, KMOD_NONE, nullptr, {std::string(console::DownKey)}},
        {SDLK_LEFT, KMOD_NONE, nullptr, {std::string(console::LeftKey)}},
        {SDLK_RETURN, KMOD_NONE, nullptr, {std::string(console::EnterKey)}},
        {SDLK_x, KMOD_NONE, "x", {"x"}},
        // Alt with a bound key is not the bound key
        {SDLK_UP, KMOD_LALT, nullptr, {std::string(console::UpKey)}},
    };
    for (const Case& c : cases) {
        // When the key is pressed
        PushKey(c.sym, c.mod, c.text);
        // Then the game gets the keys expected, and nothing else
        EXPECT_EQ(Polled(console, c.keys.size()), c.keys) << SDL_GetKeyName(c.sym);
    }
}

TEST_F(SdlInput, TheScreenshotKeysSaveTheScreenAndNeverReachTheGame) {
    // Given a window whose screenshots go into a directory of their own (with
    // their 4:3 copies, as always unless turned off)
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    options.settings.screenshotDir = (dir_ / "shots").string();
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    // When PrintScreen, F12 and Ctrl+F5 are pressed, then F5 without Ctrl
    PushKey(SDLK_PRINTSCREEN);
    PushKey(SDLK_F12);
    PushKey(SDLK_F5, KMOD_LCTRL);
    PushKey(SDLK_F5);
    // Then the game gets only the F5
    EXPECT_EQ(Polled(console, 1), std::vector<std::string>{std::string(console::FunctionKeys[4])});
    // And three screenshots are saved, each with its pixels' shape and its copy
    for (const char* name : {"vormlin-0001", "vormlin-0002", "vormlin-0003"}) {
        const testsupport::PngImage shot =
            testsupport::ReadPng((dir_ / "shots" / (std::string(name) + ".png")).string());
        ASSERT_TRUE(shot.ok) << shot.error;
        EXPECT_EQ(shot.widthPx, 320);
        EXPECT_TRUE(shot.indexed());
        EXPECT_TRUE(shot.hasPhys);
        EXPECT_EQ(shot.physX, 6u);
        EXPECT_EQ(shot.physY, 5u);
        const testsupport::PngImage copy =
            testsupport::ReadPng((dir_ / "shots" / (std::string(name) + "-4x3.png")).string());
        ASSERT_TRUE(copy.ok) << copy.error;
        EXPECT_EQ(copy.widthPx, 1280);
        EXPECT_EQ(copy.heightPx, 960);
    }
    EXPECT_FALSE(fs::exists(dir_ / "shots" / "vormlin-0004.png"));
}

TEST_F(SdlInput, WithTheCopyTurnedOffAScreenshotIsTheExactPictureAlone) {
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    options.settings.screenshotDir = (dir_ / "shots").string();
    options.settings.screenshotUpscaled = false;
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    PushKey(SDLK_F12);
    PushKey(SDLK_F5);
    EXPECT_EQ(Polled(console, 1), std::vector<std::string>{std::string(console::FunctionKeys[4])});
    EXPECT_TRUE(testsupport::ReadPng((dir_ / "shots" / "vormlin-0001.png").string()).ok);
    EXPECT_FALSE(fs::exists(dir_ / "shots" / "vormlin-0001-4x3.png"));
}

TEST_F(SdlInput, WhatTheWindowsOwnKeysChangeIsWrittenBackIntoTheSettingsFile) {
    // Given a settings file of the player's, with comments and a line the game does not know
    const fs::path path = dir_ / "config" / "vormlin.conf";
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "# mine\n[sound]\nVolume = 80  # loud\n[mystery]\nx = 1\n";
    // And a window with a key for the volume
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    options.settings.volume = 80;
    options.settingsPath = path.string();
    options.settings.actions = host::common::Settings::DefaultActionBindings();
    options.settings.actions.push_back({host::common::HostAction::VolumeDown, "F8", 0});
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    const auto file = [&] {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // When Alt+Enter and the volume key are pressed
    PushKey(SDLK_RETURN, KMOD_LALT);
    PushKey(SDLK_F8);
    EXPECT_TRUE(Polled(console, 0).empty());
    // Then the file holds the full screen and the new volume, and all it held
    EXPECT_EQ(file(), "# mine\n[sound]\nVolume = 70\n[mystery]\nx = 1\n\n[window]\nfullscreen = yes\n");
    // And going back from full screen is kept too
    PushKey(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(Polled(console, 0).empty());
    EXPECT_EQ(file(), "# mine\n[sound]\nVolume = 70\n[mystery]\nx = 1\n\n[window]\nfullscreen = no\n");
}

TEST_F(SdlInput, TheOptionsPanelChangesTheSettingsAndNoneOfItsKeysReachTheGame) {
    // Given a window with a settings file
    const fs::path path = dir_ / "vormlin.conf";
    std::ofstream(path) << "# mine\n[window]\nscale = 1\n";
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    options.settingsPath = path.string();
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    // When F10 opens the panel, the volume goes one step down, the scale one
    // up, the arrows are made to walk, and Escape closes it
    PushKey(SDLK_F10);
    PushKey(SDLK_LEFT);
    for (int i = 0; i < 2; ++i) PushKey(SDLK_DOWN);
    PushKey(SDLK_RIGHT);
    for (int i = 0; i < 4; ++i) PushKey(SDLK_DOWN);
    PushKey(SDLK_RETURN);
    PushKey(SDLK_ESCAPE);
    PushKey(SDLK_UP);
    // Then the game gets only the key after the panel, which now walks
    EXPECT_EQ(Polled(console, 1), std::vector<std::string>{"w"});
    // And the file holds the changes beside what it held
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "# mine\n[window]\nscale = 2\n\n[sound]\nvolume = 90\n\n[keys]\nUp = w\nDown = s\nLeft = "
              "a\nRight = d\n");
}

TEST_F(SdlInput, AKeyBoundToNothingSDLKnowsIsReportedAndLeftOut) {
    // Given a binding of a key SDL has no name for
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    options.settings.keys = {{"Hyperspace", "w", 7}, {"Up", "w", 8}};
    options.settingsName = "vormlin.conf";
    ::testing::internal::CaptureStderr();
    host::sdl::SdlHost sdl(options, gameFiles);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(sdl.Ready());
    // Then the window says so with the line, and the other binding works
    EXPECT_NE(err.find("vormlin.conf:7: unknown key 'Hyperspace'; ignored"), std::string::npos) << err;
    console::Console console(sdl);
    PushKey(SDLK_UP);
    EXPECT_EQ(NextKey(console), "w");
}

TEST_F(SdlInput, AVirtualGamepadPluggedInTypesTheKeysOfItsControls) {
    // Given a window with the usual gamepad bindings
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    EXPECT_TRUE(Polled(console, 0).empty());

    // When a gamepad is plugged in while the game runs
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    Polled(console, 0, 100);  // the window opens it as it comes

    struct Press {
        const char* what;
        bool button;  // otherwise an axis
        int control;
        Sint16 value;
        std::string key;
    };
    const Press presses[] = {
        {"A", true, SDL_CONTROLLER_BUTTON_A, 1, " "},
        {"D-pad up", true, SDL_CONTROLLER_BUTTON_DPAD_UP, 1, "w"},
        {"D-pad left", true, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1, "a"},
        {"Start", true, SDL_CONTROLLER_BUTTON_START, 1, std::string(console::EnterKey)},
        {"B", true, SDL_CONTROLLER_BUTTON_B, 1, std::string(console::EscapeKey)},
        {"X", true, SDL_CONTROLLER_BUTTON_X, 1, "r"},
        {"stick right", false, SDL_CONTROLLER_AXIS_LEFTX, 30000, "d"},
        {"stick down", false, SDL_CONTROLLER_AXIS_LEFTY, 30000, "s"},
    };
    for (const Press& press : presses) {
        if (press.button) {
            ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, press.control, 1), 0) << SDL_GetError();
        } else {
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, press.control, press.value), 0) << SDL_GetError();
        }
        // Then the game gets the control's key, once
        EXPECT_EQ(Polled(console, 1), std::vector<std::string>{press.key}) << press.what;
        if (press.button) {
            SDL_JoystickSetVirtualButton(pad, press.control, 0);
        } else {
            SDL_JoystickSetVirtualAxis(pad, press.control, 0);
        }
        EXPECT_TRUE(Polled(console, 0).empty()) << press.what << " let go";
    }
    // And a stick held past the middle types its key only once
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -20000);
    EXPECT_EQ(Polled(console, 1), std::vector<std::string>{"a"});
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32000);
    EXPECT_TRUE(Polled(console, 0).empty());

    // And when it is unplugged, the game goes on without it
    SDL_JoystickClose(pad);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    EXPECT_TRUE(Polled(console, 0).empty());
    PushKey(SDLK_d, KMOD_NONE, "d");
    EXPECT_EQ(NextKey(console), "d");
}

TEST_F(SdlInput, TheVolumeKeysSetTheSpeakerAndNeverReachTheGame) {
    // Given a window at volume 50 with keys for the volume and the pause of the sound
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    options.settings.volume = 50;
    using host::common::HostAction;
    options.settings.actions.push_back({HostAction::VolumeUp, "Ctrl+Up", 0});
    options.settings.actions.push_back({HostAction::VolumeDown, "Ctrl+Down", 0});
    options.settings.actions.push_back({HostAction::SoundPause, "Pause", 0});
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    EXPECT_EQ(sdl.SpeakerVolume(), 50);
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        int volume;
    };
    const Case cases[] = {
        {SDLK_DOWN, KMOD_LCTRL, 40}, {SDLK_DOWN, KMOD_RCTRL, 30}, {SDLK_PAUSE, KMOD_NONE, 0},
        {SDLK_PAUSE, KMOD_NONE, 30}, {SDLK_PAUSE, KMOD_NONE, 0},  {SDLK_UP, KMOD_LCTRL, 40},
    };
    for (const Case& c : cases) {
        // When the key is pressed
        PushKey(c.sym, c.mod);
        // Then the game gets nothing, and the speaker has the volume expected
        EXPECT_TRUE(Polled(console, 0).empty()) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(sdl.SpeakerVolume(), c.volume) << SDL_GetKeyName(c.sym);
    }
    // And the volume stays within 0 to 100
    for (int i = 0; i < 8; ++i) PushKey(SDLK_UP, KMOD_LCTRL);
    Polled(console, 0);
    EXPECT_EQ(sdl.SpeakerVolume(), 100);
}

}  // namespace
