#pragma once
// Whether the window's full screen can be left to the window manager. SDL's
// X11 driver asks the window manager for full screen (_NET_WM_STATE_FULLSCREEN)
// and takes the screen's size as the window's own at once; an X server
// without a window manager, or with one that does not offer that state, never
// resizes the window, so the picture would be drawn for the screen inside a
// window of the old size. Such a window is put in full screen by the host
// itself instead (moved and resized to cover the display). Reads the X
// server's root window through the X client library SDL already loaded; on
// any other video system it answers yes.

struct SDL_Window;

namespace host::sdl {

bool WindowManagerDoesFullScreen(SDL_Window* window);

}  // namespace host::sdl
