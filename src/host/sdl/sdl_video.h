#pragma once
// The window host's video: the window, its renderer and the screen drawn into
// it through the current palette, sharp at every size; frames presented only
// when the screen or the window changed, and no more often than the display
// refreshes; full screen on and off; screenshots. SDL video only.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/common/program/result.h"
#include "host/common/screen/screen_render.h"
#include "host/sdl/run_clock.h"
#include "host/sdl/sdl_host.h"

namespace host::sdl {

struct VideoOptions {
    int scale = 3;                // initial window size: scale x 320x240 (or 320x200 square)
    bool fullscreen = false;      // start in desktop full screen
    bool squarePixels = false;    // 320x200 as squares instead of the 4:3 screen shape
    bool integerScaling = false;  // whole factors only, black borders around
    std::string screenshotDir;    // empty: the current directory
    bool screenshotUpscaled = true;
    common::Renderer renderer = common::Renderer::Auto;
};

// What tells whether the machine's OpenGL is a software one, gathered without
// making a GL context (which alone costs a software OpenGL most of the
// window's start-up and memory).
struct GraphicsSigns {
    bool softwareGlAsked = false;  // LIBGL_ALWAYS_SOFTWARE is set
    bool onX11 = false;            // the window is on an X server
    // The X server hands its clients a graphics device (DRI3, DRI2) or has
    // a vendor's OpenGL of its own (NV-GLX).
    bool x11DirectGl = false;
    bool renderNode = false;  // the system has a graphics device to render with (/dev/dri/renderD*)
};

// Whether `choice` means SDL's software renderer on a machine with these signs.
bool UseSoftwareRenderer(common::Renderer choice, const GraphicsSigns& signs);

// One column or row of the picture's place in the window, where the host
// draws the sharp enlargement itself: the two source pixels it is smoothed
// from, and the weight of the second (of 256).
struct SharpTap {
    int first = 0;
    int second = 0;
    int weight = 0;
};

class Video {
public:
    Video(const VideoOptions& options, const RunClock& clock) : options_(options), clock_(clock) {}
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;
    ~Video() { Close(); }

    // Opens the window (SDL's video must be started).
    common::Result Open();
    void Close();

    // What a window event means for the picture: hidden, shown, moved to
    // another display; every one asks for a new frame.
    void NoteWindowEvent(const SDL_WindowEvent& event);
    // The renderer lost its textures: they are made again.
    void ResetTextures();

    bool PresentPending(const console::Console& console) const;
    // Presents a frame when one is pending and due at `nowNs`.
    void MaybePresent(const console::Console& console, std::int64_t nowNs);
    // When the next frame may be presented.
    std::int64_t NextPresentNs() const { return nextPresentNs_; }
    // Whether a frame has been presented yet.
    bool HasPresented() const { return nextPresentNs_ != 0; }

    // SDL's name of the renderer in use; empty before Open.
    std::string RendererName() const;

    void ToggleFullscreen();
    // Full screen on or off, by the window manager where it offers it, by
    // the host itself (the window moved and resized over the display) where
    // there is none (x11_full_screen.h).
    void SetFullscreen(bool on);
    bool Fullscreen() const;
    // The options panel's lines drawn over the picture (empty: none), shown at once.
    void ShowPanel(const console::Console& console, const std::vector<std::string>& lines);
    // The window's size for `scale` (when it is not in full screen), the
    // pixels' shape and whole-factor scaling, as the options panel sets them.
    void SetScale(int scale);
    void SetShape(bool squarePixels, bool integerScaling);

    // The cell of the 40x25 grid under the point (`xPt`, `yPt`) of the window,
    // as the picture lies in it now; nothing before the window is open. A
    // point off the picture gives a cell off the grid (the console clamps it).
    std::optional<console::PointerEvent> CellAt(int xPt, int yPt) const;

    // The screen as a PNG at the game's own resolution with the shape of its
    // pixels recorded, under the next free name vormlin-0001.png,
    // vormlin-0002.png, ... in the screenshot directory; with the upscaled copy
    // chosen, also vormlin-0001-4x3.png at 1280x960. The file's path, or empty
    // when none was written.
    std::string SaveScreenshot(const console::Console& console);

private:
    bool CreateRenderer();
    bool CreateSourceTextures();
    void DestroyTextures();
    void NoteDisplay();
    void Draw(const console::Console& console);
    // The software way: the sharp enlargement drawn by the host itself into
    // the window's own pixels, and only where the picture changed.
    void DrawDirect(const console::Console& console);
    SDL_Texture* FillSource(const console::Console& console);
    void DrawSharp(SDL_Texture* source, int sourceWidthPx, int sourceHeightPx, const SDL_Rect& target);

    VideoOptions options_;
    const RunClock& clock_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* pictureTexture_ = nullptr;  // 320x200, nearest pixels
    SDL_Texture* textTexture_ = nullptr;     // 640x400, nearest pixels
    SDL_Texture* sharpTexture_ = nullptr;    // the whole-factor enlargement, smoothed to the window
    int sharpWidthPx_ = 0;
    int sharpHeightPx_ = 0;
    bool renderTargets_ = false;
    int maxTextureWidthPx_ = 0;
    int maxTextureHeightPx_ = 0;
    common::IndexedScreen image_;
    std::vector<std::uint32_t> pixels_;

    // Drawing into the window's pixels (no renderer): what they show now, and
    // the smoothing of each column and row of the picture's place in the window.
    bool direct_ = false;
    SDL_Surface* directSurface_ = nullptr;
    int directWidthPx_ = 0;
    int directHeightPx_ = 0;
    SDL_Rect directTarget_{};
    int directSourceWidthPx_ = 0;
    int directSourceHeightPx_ = 0;
    std::vector<SharpTap> columnTaps_;
    std::vector<SharpTap> rowTaps_;
    std::vector<std::uint32_t> shownPixels_;
    std::vector<SDL_Rect> changedParts_;

    // Draws the panel's lines into pixels_, the picture as image_ holds it.
    void DrawPanel();
    std::vector<std::string> panelLines_;

    // Full screen made by the host: on, and the window's place to go back to.
    bool fullscreenByHost_ = false;
    SDL_Rect windowedPlace_{};

    std::uint64_t presentedVersion_ = 0;
    bool windowChanged_ = true;
    // Nothing is shown while the window is minimised or hidden (a present
    // that waits for the display could wait for ever there).
    bool windowHidden_ = false;
    std::int64_t nextPresentNs_ = 0;
    std::int64_t frameIntervalNs_ = NsPerSecond / 60;
};

}  // namespace host::sdl
