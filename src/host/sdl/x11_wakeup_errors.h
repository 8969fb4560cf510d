#pragma once
// SDL wakes its own wait for events by sending its window a message over a
// second connection to the X server. When the window is destroyed just
// before the server reads that message (the program ending on a key or a
// close request, with the server busy), the server answers BadWindow, and
// Xlib's default handler would end the program with status 1 as SDL closes
// that connection. While a WakeupErrorsPass is alive, that one answer (BadWindow
// to a sent event) is let pass; every other X error goes on to the handler that
// was in place before. It is made before SDL starts its X11 driver, so that
// SDL puts it back, not Xlib's default, when the driver ends, and it ends
// after SDL_Quit. Without an X client library it does nothing.

namespace host::sdl {

class WakeupErrorsPass {
public:
    WakeupErrorsPass();
    ~WakeupErrorsPass();
    WakeupErrorsPass(const WakeupErrorsPass&) = delete;
    WakeupErrorsPass& operator=(const WakeupErrorsPass&) = delete;

    bool Installed() const { return library_ != nullptr; }

private:
    void* library_ = nullptr;  // libX11, held while the handler is in place
};

}  // namespace host::sdl
