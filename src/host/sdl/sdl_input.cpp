/*
 * Takes SDL events off the queue and turns them into key texts, pointer cells and window actions.
 * Pump and WaitForEvent feed each event to Handle, which passes keyboard presses to HandleKey and
 * mouse events to Point, while key texts leave through Type. A receiver, when one is set, gets
 * keys and pointer cells in place of the console. A key press and the text SDL sends after it are
 * separate events, linked by dropNextText_, so their order matters. RunPanel is the exception to
 * this path: it reads the queue itself, so the game sees no input while the panel is open.
 */
#include "host/sdl/sdl_input.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "console/keys.h"
#include "host/common/program/options_panel.h"
#include "host/common/program/report.h"
#include "host/common/program/settings_write.h"
#include "host/sdl/typed_text.h"

namespace host::sdl {

namespace {

// Keys that are pressed but type nothing: Shift, Ctrl, Alt and the lock keys.
bool IsModifierAlone(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Works in three passes, a later one overriding an earlier: named keys, then F1 to F10 by range,
// then the keypad if Num Lock is off. An empty result tells HandleKey that the key's character, if
// it has one, will arrive as SDL_TEXTINPUT. With Num Lock on, keypad 8 gives an empty result here
// and its digit comes as text.
std::string SpecialKeyText(const SDL_Keysym& key) {
    const bool numLock = (key.mod & KMOD_NUM) != 0;
    std::string_view text;
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            text = console::EnterKey;
            break;
        case SDLK_ESCAPE:
            text = console::EscapeKey;
            break;
        case SDLK_BACKSPACE:
            text = console::BackspaceKey;
            break;
        case SDLK_TAB:
            text = console::TabKey;
            break;
        case SDLK_UP:
            text = console::UpKey;
            break;
        case SDLK_DOWN:
            text = console::DownKey;
            break;
        case SDLK_LEFT:
            text = console::LeftKey;
            break;
        case SDLK_RIGHT:
            text = console::RightKey;
            break;
        case SDLK_HOME:
            text = console::HomeKey;
            break;
        case SDLK_END:
            text = console::EndKey;
            break;
        case SDLK_PAGEUP:
            text = console::PageUpKey;
            break;
        case SDLK_PAGEDOWN:
            text = console::PageDownKey;
            break;
        case SDLK_INSERT:
            text = console::InsertKey;
            break;
        case SDLK_DELETE:
            text = console::DeleteKey;
            break;
        case SDLK_F11:
            // The table counts from zero, so F11 is entry 10 and F12 entry 11.
            text = console::FunctionKeys[10];
            break;
        case SDLK_F12:
            text = console::FunctionKeys[11];
            break;
        default:
            break;
    }
    // SDL numbers F1 to F10 consecutively, so the difference is the index: F3 gives 2.
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) text = console::FunctionKeys[key.sym - SDLK_F1];
    // Without Num Lock the keypad is the PC's second set of cursor keys.
    if (!numLock) {
        switch (key.sym) {
            case SDLK_KP_8:
                text = console::UpKey;
                break;
            case SDLK_KP_2:
                text = console::DownKey;
                break;
            case SDLK_KP_4:
                text = console::LeftKey;
                break;
            case SDLK_KP_6:
                text = console::RightKey;
                break;
            case SDLK_KP_7:
                text = console::HomeKey;
                break;
            case SDLK_KP_1:
                text = console::EndKey;
                break;
            case SDLK_KP_9:
                text = console::PageUpKey;
                break;
            case SDLK_KP_3:
                text = console::PageDownKey;
                break;
            case SDLK_KP_0:
                text = console::InsertKey;
                break;
            case SDLK_KP_PERIOD:
                text = console::DeleteKey;
                break;
            default:
                break;
        }
    }
    return std::string(text);
}

bool Input::Pump(console::Console& console) {
    // SDL leaves reading the joysticks and gamepads to the host (the hint
    // SDL_HINT_AUTO_UPDATE_JOYSTICKS, sdl_host.cpp): their events come now.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) SDL_JoystickUpdate();
    SDL_Event event;
    bool any = false;
    // Handle may throw console::ProgramEnd out of this loop; events still queued then stay unread
    // and lastPumpNs_ keeps its old value.
    while (SDL_PollEvent(&event) != 0) {
        Handle(console, event);
        any = true;
    }
    // Stamped even when the queue was empty, since the time tells when input was last looked at.
    lastPumpNs_ = clock_.NowNs();
    return any;
}

// The subsystem check comes first because the device count means something only once SDL's
// joystick part is running.
bool Input::JoysticksPresent() const { return SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_NumJoysticks() > 0; }

bool Input::WaitForEvent(console::Console& console, int timeoutMs) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs) == 0) return false;
    // SDL_WaitEventTimeout has already removed this event from the queue, so it is handled here,
    // before Pump takes the later ones; that keeps keys in the order they were typed.
    Handle(console, event);
    Pump(console);
    return true;
}

void Input::Handle(console::Console& console, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // Ends the program by exception, with 0 in it, so everything between here and whoever
            // catches it must unwind cleanly.
            throw console::ProgramEnd{0};
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw console::ProgramEnd{0};
            video_.NoteWindowEvent(event.window);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // SDL reports here that texture contents or the device itself were lost, so the
            // textures are made anew instead of just redrawn.
            video_.ResetTextures();
            break;
        case SDL_KEYDOWN:
            HandleKey(console, event.key);
            break;
        case SDL_TEXTINPUT:
            // HandleKey set this flag for a bound key; the text that follows the press is
            // swallowed once and the flag cleared, so the next text counts again.
            if (dropNextText_) {
                dropNextText_ = false;
                break;
            }
            // One text event can hold several characters, for instance from an input method, so
            // each resulting key is typed on its own.
            for (auto& key : TypedTextKeys(event.text.text)) Type(console, std::move(key));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                Point(console,
                      event.type == SDL_MOUSEBUTTONDOWN ? console::PointerAction::Press
                                                        : console::PointerAction::Release,
                      event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION:
            if ((event.motion.state & SDL_BUTTON_LMASK) != 0)
                Point(console, console::PointerAction::Drag, event.motion.x, event.motion.y);
            break;
        default:
            // What no case above claims goes to the gamepads. An empty text is held back here,
            // because Type would take it as a press without a character.
            if (std::string typed; gamepads_.Handle(event, typed) && !typed.empty())
                Type(console, std::move(typed));
            break;
    }
}

void Input::Do(console::Console& console, common::HostAction action) {
    switch (action) {
        case common::HostAction::Fullscreen:
            video_.ToggleFullscreen();
            // The state is read back after the toggle, so the file gets what the window really
            // did, even if the change failed.
            Keep({{"window", "fullscreen", common::SettingWord(video_.Fullscreen())}});
            break;
        case common::HostAction::Screenshot:
            // The receiver is asked first; the window saves its own screenshot only when there is
            // no receiver or it declines.
            if (receiver_ == nullptr || !receiver_->TakeScreenshot()) video_.SaveScreenshot(console);
            break;
        case common::HostAction::VolumeUp:
            // A volume key also ends a pause, so the change can be heard.
            audio_.SetPaused(false);
            audio_.SetVolume(audio_.Volume() + common::VolumeStep);
            // Volume() is read back rather than computed again, so the saved number is the one the
            // audio side holds.
            Keep({{"sound", "volume", std::to_string(audio_.Volume())}});
            break;
        case common::HostAction::VolumeDown:
            audio_.SetPaused(false);
            audio_.SetVolume(audio_.Volume() - common::VolumeStep);
            Keep({{"sound", "volume", std::to_string(audio_.Volume())}});
            break;
        case common::HostAction::SoundPause:
            audio_.SetPaused(!audio_.Paused());
            break;
        case common::HostAction::Options:
            RunPanel(console);
            break;
    }
}

// Runs its own event loop until the panel closes. Each pass redraws the panel, waits for an event
// and applies at most one press: the panel works out the new values, audio and video take them
// over, and Keep writes only the changes. Each way out of the loop has to take the panel off the
// picture and start the clock again.
void Input::RunPanel(console::Console& console) {
    clock_.Stop();
    // Volume and full screen can have changed by key since settings_ was last filled, so the panel
    // starts from their present state.
    settings_.volume = audio_.Volume();
    settings_.fullscreen = video_.Fullscreen();
    common::OptionsPanel panel(settings_);
    for (bool open = true; open;) {
        video_.ShowPanel(console, panel.Lines());
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) break;
        if (event.type == SDL_QUIT) {
            video_.ShowPanel(console, {});
            clock_.Start();
            // Handle throws for this event, so the panel is removed and the clock restarted before
            // the call; nothing after it would run.
            Handle(console, event);
            return;
        }
        // A close request is only noted as a window event here; SDL follows the closing of its
        // last window with SDL_QUIT, which ends the loop above.
        if (event.type == SDL_WINDOWEVENT) video_.NoteWindowEvent(event.window);
        if (event.type != SDL_KEYDOWN) continue;
        const SDL_Keysym& key = event.key.keysym;
        const std::optional<BoundPress> bound = bindings_.ForKey(key);
        if (key.sym == SDLK_ESCAPE || (bound && bound->action == common::HostAction::Options)) {
            open = false;
            continue;
        }
        if (bound && bound->action == common::HostAction::Fullscreen) {
            // Do already saves the new state, so the panel only has to be told of it.
            Do(console, common::HostAction::Fullscreen);
            panel.SetFullscreen(video_.Fullscreen());
            continue;
        }
        std::optional<common::PanelKey> press;
        if (key.sym == SDLK_UP || key.sym == SDLK_w) press = common::PanelKey::Up;
        if (key.sym == SDLK_DOWN || key.sym == SDLK_s) press = common::PanelKey::Down;
        if (key.sym == SDLK_LEFT || key.sym == SDLK_a) press = common::PanelKey::Less;
        if (key.sym == SDLK_RIGHT || key.sym == SDLK_d || key.sym == SDLK_RETURN || key.sym == SDLK_SPACE)
            press = common::PanelKey::More;
        if (!press) continue;
        const std::vector<common::SettingChange> changes = panel.Press(*press);
        if (changes.empty()) continue;
        const common::Settings& now = panel.Values();
        audio_.SetVolume(now.volume);
        video_.SetFullscreen(now.fullscreen);
        // Compared with the values before this press, so changing another setting does not undo a
        // window size the player dragged by hand.
        if (now.scale != settings_.scale) video_.SetScale(now.scale);
        video_.SetShape(now.pixels == common::PixelShape::Square, now.integerScaling);
        if (changes.front().section == "keys")
            bindings_ = Bindings(now.keys, now.actions, now.gamepad, settingsPath_);
        // Replaced only after the scale comparison above, which needs the old values.
        settings_ = now;
        panel.SetNote(Keep(changes) ? "" : "the settings file could not be written");
    }
    video_.ShowPanel(console, {});
    clock_.Start();
}

// Having nowhere to write counts as success, so the panel shows no error for a host without a
// settings file.
bool Input::Keep(const std::vector<common::SettingChange>& changes) {
    if (settingsPath_.empty() || files_ == nullptr) return true;
    const common::Result written = common::WriteSettingChanges(*files_, settingsPath_, changes);
    if (!written.Ok() && !keepFailed_) common::Report(written.Message());
    // Once set, the flag stays set: later failures still return false, which the panel shows, but
    // are not reported again.
    keepFailed_ = keepFailed_ || !written.Ok();
    return written.Ok();
}

void Input::HandleKey(console::Console& console, const SDL_KeyboardEvent& event) {
    const SDL_Keysym& key = event.keysym;
    const bool repeat = event.repeat != 0;
    // A bound key that produced no text would leave the flag standing, and the next letter typed
    // would be lost; each new press therefore clears it first.
    dropNextText_ = false;
    // A bound key does what it is bound to and nothing else: the window's own
    // keys never reach the game, and a key bound to a game key types only that.
    if (const auto bound = bindings_.ForKey(key)) {
        dropNextText_ = true;
        if (bound->action) {
            // Holding the key down acts once, so a held full screen key does not flip back and
            // forth. A key bound to a game key does repeat, like an ordinary key.
            if (!repeat) Do(console, *bound->action);
        } else {
            Type(console, bound->gameKey);
        }
        return;
    }
    if (IsModifierAlone(key.sym)) {
        // An empty key means a press without a character. Auto-repeat is ignored, so holding Shift
        // counts as one press.
        if (!repeat) Type(console, {});
        return;
    }
    std::string text = SpecialKeyText(key);
    if (!text.empty()) {
        Type(console, std::move(text));
        return;
    }
    // Ctrl or Alt with a key types no text here, but it is a press all the same.
    if ((key.mod & (KMOD_CTRL | KMOD_ALT)) != 0) Type(console, {});
}

// Follows one press through drags to its release. pointerCell_ holds the cell last passed on and
// is empty while no press is under way, so drags and releases without a press are dropped.
void Input::Point(console::Console& console, console::PointerAction action, int xPt, int yPt) {
    if (!pointer_) return;
    std::optional<console::PointerEvent> cell = video_.CellAt(xPt, yPt);
    if (!cell) return;
    cell->action = action;
    // CellAt also gives cells beyond the picture's edge; clamping them lets a drag that leaves the
    // picture go on along its border, and its release still arrive.
    cell->row = std::clamp(cell->row, 1, console::ScreenRows);
    cell->column = std::clamp(cell->column, 1, console::PictureColumns);
    if (action == console::PointerAction::Drag) {
        // A drag counts when it reaches another cell, and only after a press.
        if (!pointerCell_ || (pointerCell_->row == cell->row && pointerCell_->column == cell->column)) return;
    } else if (action == console::PointerAction::Release && !pointerCell_) {
        return;
    }
    // A press or drag remembers its cell for the next comparison; a release forgets it and so ends
    // the gesture.
    pointerCell_ = action == console::PointerAction::Release ? std::nullopt : cell;
    if (receiver_ != nullptr) {
        receiver_->Pointer(*cell);
    } else {
        console.Point(*cell);
    }
}

// The last step for keys from the keyboard, bindings and gamepads alike. The receiver gets empty
// keys too, while the console has a call of its own for them.
void Input::Type(console::Console& console, std::string key) {
    if (receiver_ != nullptr) {
        receiver_->Key(std::move(key));
    } else if (key.empty()) {
        console.NotePress();
    } else {
        console.TypeKey(std::move(key));
    }
}

}  // namespace host::sdl
