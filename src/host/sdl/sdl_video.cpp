/*
 * Shows the game's screen in an SDL window, by one of two paths chosen when the window opens. With
 * an SDL renderer, the picture is uploaded to a texture and enlarged by the renderer; in direct
 * mode the same enlargement is computed here and written into the window's surface, only where
 * pixels changed. Both paths render into image_ and pixels_, lay the options panel over them and
 * place the result with TargetRect, which CellAt uses too, so that mouse positions match what is
 * drawn. MaybePresent sets the pace: a frame is drawn when the screen version or windowChanged_
 * asks for one and the interval has passed.
 */
#include "host/sdl/sdl_video.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/common/program/report.h"
#include "host/common/screen/screen_capture.h"
#include "host/common/screen/whole_factors.h"
#include "host/sdl/x11_full_screen.h"

namespace host::sdl {

namespace {

constexpr int OriginalHeightPx = 240;  // the 4:3 shape the picture was made for, at 320 wide
constexpr int DefaultRefreshHz = 60;
constexpr int ScreenshotLimit = 9999;

// Looks for an entry such as renderD128, the kernel's node for rendering without owning the
// display. If the directory is absent or cannot be read, the error code ends the loop and the
// answer is no.
bool HasRenderNode() {
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

// Asks the window's X server for the extensions through which a client's
// OpenGL reaches a graphics device, with SDL's own X library (already loaded
// for the window): one round trip, and no GL library loaded.
bool X11ServerHasDirectGl([[maybe_unused]] SDL_Window* window) {
#if !defined(SDL_VIDEO_DRIVER_X11)
    return false;  // an SDL without X (Windows's): never asked
#else
    SDL_SysWMinfo info;
    // SDL needs the version filled in before the call below, to know which layout of the structure
    // the caller was built with.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so nothing new is
    // loaded. Without a handle the server cannot be asked, and the answer is yes, as if there were
    // a device.
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (x11 == nullptr) return true;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    const auto query = reinterpret_cast<QueryExtension>(::dlsym(x11, "XQueryExtension"));
    bool direct = query == nullptr;  // cannot tell: as if there were a device
    // One of these extensions is enough: DRI3 and DRI2 hand clients direct access to the device,
    // NV-GLX belongs to NVIDIA's driver.
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (query != nullptr && query(info.info.x11.display, name, &opcode, &event, &error) != 0)
            direct = true;
    }
    ::dlclose(x11);
    return direct;
#endif
}

GraphicsSigns ReadGraphicsSigns(SDL_Window* window) {
    GraphicsSigns signs;
    const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // Unset, empty and "0" all count as not asked for.
    signs.softwareGlAsked = software != nullptr && *software != '\0' && std::string(software) != "0";
    const char* driver = SDL_GetCurrentVideoDriver();
    signs.onX11 = driver != nullptr && std::string(driver) == "x11";
    // The question makes sense only for an X window; under another driver the field keeps its
    // initial value, and UseSoftwareRenderer does not read it.
    if (signs.onX11) signs.x11DirectGl = X11ServerHasDirectGl(window);
    signs.renderNode = HasRenderNode();
    return signs;
}

// Where the picture goes in an output of the given size: the screen's shape
// (4:3 like the monitors of the time, or square pixels), as large as fits,
// centred.
SDL_Rect TargetRect(int outputWidthPx, int outputHeightPx, int sourceWidthPx, int sourceHeightPx,
                    bool squarePixels, bool integerScaling) {
    // Width over height of the whole picture. For 320 x 200 in an output of 1920 x 1080, 4:3 gives
    // a target of 1440 x 1080 at x 240, and square pixels give 1728 x 1080 at x 96.
    const double aspect = squarePixels ? static_cast<double>(sourceWidthPx) / sourceHeightPx : 4.0 / 3.0;
    SDL_Rect target{};
    // The last argument is how much taller than wide one pixel should look: 320 / 200 / (4 / 3) =
    // 1.2 for the 4:3 shape, 1 for square pixels. With no result, or with whole factors switched
    // off, the picture is fitted to the output instead.
    const auto whole =
        integerScaling ? common::FitWholeFactors(sourceWidthPx, sourceHeightPx, outputWidthPx, outputHeightPx,
                                                 static_cast<double>(sourceWidthPx) / sourceHeightPx / aspect)
                       : std::nullopt;
    if (whole) {
        // Every pixel the same block, a black border around.
        target.w = sourceWidthPx * whole->across;
        target.h = sourceHeightPx * whole->down;
    } else if (outputWidthPx >= outputHeightPx * aspect) {
        target.h = outputHeightPx;
        target.w = std::max(1, static_cast<int>(outputHeightPx * aspect + 0.5));
    } else {
        target.w = outputWidthPx;
        target.h = std::max(1, static_cast<int>(outputWidthPx / aspect + 0.5));
    }
    target.x = (outputWidthPx - target.w) / 2;
    target.y = (outputHeightPx - target.h) / 2;
    return target;
}

// The sharp enlargement along one axis, as a GPU samples it: `sourcePx`
// pixels enlarged `factor` times with nearest pixels, then smoothed to
// `targetPx` pixels, each sampled at its centre between its two nearest
// enlarged pixels, the edges clamped.
void MakeTaps(int sourcePx, int factor, int targetPx, std::vector<SharpTap>& taps) {
    // The enlarged row is never stored: each tap leads straight back to two source pixels and a
    // weight. For 320 pixels, factor 3 and a target of 1000, position 3 falls at 3.5 * 960 / 1000
    // - 0.5 = 2.86, between enlarged pixels 2 and 3. These belong to source pixels 0 and 1, and
    // the weight is 220 of 256.
    const int sharpPx = sourcePx * factor;
    taps.resize(static_cast<std::size_t>(targetPx));
    for (int i = 0; i < targetPx; ++i) {
        const double at = (i + 0.5) * sharpPx / targetPx - 0.5;
        int first = static_cast<int>(std::floor(at));
        double fraction = at - first;
        // The first target centres can fall before the first enlarged pixel's centre; they take
        // that pixel unmixed, and the far edge below does the same.
        if (first < 0) {
            first = 0;
            fraction = 0;
        }
        const int second = std::min(first + 1, sharpPx - 1);
        if (first >= sharpPx - 1) {
            first = sharpPx - 1;
            fraction = 0;
        }
        // Dividing by the factor turns enlarged positions back into source pixels. Inside one
        // source pixel both are equal, so mixing changes nothing and the pixel stays crisp; only
        // at its border do two colours blend.
        taps[static_cast<std::size_t>(i)] = {first / factor, second / factor,
                                             static_cast<int>(fraction * 256 + 0.5)};
    }
}

// `first` and `second` mixed, `weight` of 256 parts the second's.
std::uint32_t Mix(std::uint32_t first, std::uint32_t second, int weight) {
    const auto w = static_cast<std::uint32_t>(weight);
    // Red and blue are mixed in one multiplication, as the eight empty bits above each hold its
    // product. The added 0x80 per channel rounds to nearest: blue 0 and 255 at weight 128 give
    // (32640 + 128) >> 8 = 128. A weight of 256, which rounding in MakeTaps can produce, gives
    // exactly the second colour.
    const std::uint32_t redBlue =
        (((first & 0xFF00FFu) * (256 - w) + (second & 0xFF00FFu) * w + 0x800080u) >> 8);
    const std::uint32_t green =
        (((first & 0x00FF00u) * (256 - w) + (second & 0x00FF00u) * w + 0x008000u) >> 8);
    return 0xFF000000u | (redBlue & 0xFF00FFu) | (green & 0x00FF00u);
}

// The span of target positions whose taps reach into [low, high] of the source.
bool TapSpan(const std::vector<SharpTap>& taps, int low, int high, int& from, int& to) {
    from = -1;
    to = -1;
    for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
        const SharpTap& tap = taps[static_cast<std::size_t>(i)];
        // The second pixel counts only with a weight above zero, because the drawing loop does not
        // read it otherwise. Taps never step backwards along the axis, so the first and last hits
        // enclose one unbroken span.
        const bool reaches = (tap.first >= low && tap.first <= high) ||
                             (tap.weight > 0 && tap.second >= low && tap.second <= high);
        if (!reaches) continue;
        if (from < 0) from = i;
        to = i;
    }
    // False when no position samples the range, as can happen when the picture is drawn smaller
    // than its source.
    return from >= 0;
}

}  // namespace

// An explicit choice wins over every sign. For Auto, the environment's wish for software comes
// first, then the X server's answer, and the render node is looked at only away from X.
bool UseSoftwareRenderer(common::Renderer choice, const GraphicsSigns& signs) {
    switch (choice) {
        case common::Renderer::Software:
            return true;
        case common::Renderer::Accelerated:
            return false;
        case common::Renderer::Auto:
            break;
    }
    if (signs.softwareGlAsked) return true;
    // On X, a client's OpenGL is the graphics device's only through the server.
    if (signs.onX11) return !signs.x11DirectGl;
    return !signs.renderNode;
}

// Builds up in a fixed order: window, renderer or direct mode, limits, textures, then full screen.
// Each step needs the one before, and the first failure returns with SDL's message, leaving what
// was already made for Close.
common::Result Video::Open() {
    const int heightUnitPx = options_.squarePixels ? console::PictureHeightPx : OriginalHeightPx;
    int scale = std::max(1, options_.scale);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        // Shrinks the wished scale until the window fits the display's usable area, but not below
        // 1. With 1920 x 1080 usable and the 4:3 shape, scale 5 would need 1600 x 1200, so it
        // becomes 4 with 1280 x 960. If SDL cannot tell the area, the wish stands.
        while (scale > 1 && (scale * console::PictureWidthPx > usable.w || scale * heightUnitPx > usable.h))
            --scale;
    }
    // Full screen comes once the window is there, when it can be told who makes it.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow("Vormlin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               scale * console::PictureWidthPx, scale * heightUnitPx, flags);
    if (window_ == nullptr)
        return common::Result::Failed(std::string("cannot open the window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_, console::PictureWidthPx, console::PictureHeightPx);
    if (!CreateRenderer())
        return common::Result::Failed(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        renderTargets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        maxTextureWidthPx_ = info.max_texture_width;
        maxTextureHeightPx_ = info.max_texture_height;
    }
    if (!CreateSourceTextures())
        return common::Result::Failed(std::string("cannot draw in the window: ") + SDL_GetError());
    if (options_.fullscreen) SetFullscreen(true);
    // Comes last, since going full screen can change which display the window is on, and the frame
    // interval depends on that display.
    NoteDisplay();
    return common::Result::Done();
}

// Tries ever simpler ways to draw. Success means either renderer_ or direct_ is set, and the rest
// of the class branches on direct_ to know which.
bool Video::CreateRenderer() {
    if (!UseSoftwareRenderer(options_.renderer, ReadGraphicsSigns(window_))) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Without the accelerated flag SDL may pick any renderer that can be made, which is still
        // tried before turning to the window's own pixels.
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (renderer_ != nullptr) return true;
    }
    // Straight into the window's own pixels: SDL would otherwise keep them in
    // a texture of its accelerated renderer, and with it the OpenGL it meant
    // to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Drawn by the host where the window's pixels are words of red, green and
    // blue; by SDL's software renderer otherwise.
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_);
        surface != nullptr && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                               surface->format->format == SDL_PIXELFORMAT_ARGB8888)) {
        direct_ = true;
        return true;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    return renderer_ != nullptr;
}

std::string Video::RendererName() const {
    // There is no SDL renderer to ask in direct mode, so the name is given here; an empty name
    // means none is open or SDL cannot tell.
    if (direct_) return "software";
    SDL_RendererInfo info{};
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0 || info.name == nullptr) return {};
    return info.name;
}

// Textures belong to the renderer and the renderer to the window, so they go in that order. The
// null checks and resets allow a call after a failed Open, or a second call.
void Video::Close() {
    DestroyTextures();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
}

// Makes one streaming texture for each screen size, the picture's and the text screen's;
// FillSource picks between them by mode. Old textures are released first, so this also serves to
// rebuild them after a reset.
bool Video::CreateSourceTextures() {
    DestroyTextures();
    if (direct_) return true;
    pictureTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        console::PictureWidthPx, console::PictureHeightPx);
    textTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     common::TextScreenWidthPx, common::TextScreenHeightPx);
    if (pictureTexture_ == nullptr || textTexture_ == nullptr) return false;
    // Nearest sampling keeps hard pixel edges in the whole-factor step; DrawSharp leaves the
    // smoothing to its own texture.
    SDL_SetTextureScaleMode(pictureTexture_, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(textTexture_, SDL_ScaleModeNearest);
    // Opaque pixels: copied as they are, not blended (which a software
    // renderer would do pixel by pixel, to the same result).
    SDL_SetTextureBlendMode(pictureTexture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureBlendMode(textTexture_, SDL_BLENDMODE_NONE);
    return true;
}

void Video::DestroyTextures() {
    for (SDL_Texture** texture : {&pictureTexture_, &textTexture_, &sharpTexture_}) {
        if (*texture != nullptr) SDL_DestroyTexture(*texture);
        *texture = nullptr;
    }
    // With the sizes at zero and the pointer null, DrawSharp makes its intermediate texture anew
    // on the next frame.
    sharpWidthPx_ = 0;
    sharpHeightPx_ = 0;
}

void Video::ResetTextures() {
    CreateSourceTextures();
    // The game's screen may not have changed at all, so its version alone would not bring a redraw
    // of the new textures.
    windowChanged_ = true;
}

void Video::NoteWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            // Stops PresentPending from asking for frames nobody can see. Changes meanwhile stay
            // noted and are drawn once the window shows again.
            windowHidden_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            windowHidden_ = false;
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            NoteDisplay();
            break;
        default:
            break;
    }
    // Set for every window event, including a resize, which has no case of its own above.
    windowChanged_ = true;
}

// Draws at once, without MaybePresent's pacing, because the panel's loop blocks waiting for events
// and nothing else would present the frame. Empty lines take the panel away, as the picture is
// rendered afresh below it.
void Video::ShowPanel(const console::Console& console, const std::vector<std::string>& lines) {
    panelLines_ = lines;
    windowChanged_ = true;
    Draw(console);
    presentedVersion_ = console.ScreenVersion();
}

void Video::DrawPanel() {
    // Must run after pixels_ has been filled and before it is shown: it overwrites those pixels
    // only, and the next frame starts from the console's screen again.
    if (panelLines_.empty() || image_.widthPx <= 0) return;
    // 8 x 8 characters on the picture's 320 x 200 (twice that on the text screen's 640 x 400).
    const int unitPx = std::max(1, image_.widthPx / console::PictureWidthPx);
    constexpr int GlyphPx = 8;
    constexpr std::uint32_t Ink = 0xFFFFFFFFu;
    constexpr std::uint32_t Paper = 0xFF0000AAu;
    // The first line sets the width for all, so no line may be shorter than it; longer ones are
    // cut off. With 30 columns and 10 lines on 320 x 200, the box is 256 x 96 with its corner at
    // 32, 52.
    const int columns = static_cast<int>(panelLines_.front().size());
    const int widthPx = (columns + 2) * GlyphPx * unitPx;
    const int heightPx = (static_cast<int>(panelLines_.size()) + 2) * GlyphPx * unitPx;
    const int leftPx = std::max(0, (image_.widthPx - widthPx) / 2);
    const int topPx = std::max(0, (image_.heightPx - heightPx) / 2);
    const auto& font = console::Font8x8();
    for (int y = 0; y < heightPx && topPx + y < image_.heightPx; ++y) {
        for (int x = 0; x < widthPx && leftPx + x < image_.widthPx; ++x) {
            // One character cell of margin surrounds the text, so row and column start at -1
            // there, and cells outside the text stay paper.
            const int row = y / (GlyphPx * unitPx) - 1;
            const int column = x / (GlyphPx * unitPx) - 1;
            bool lit = false;
            if (row >= 0 && row < static_cast<int>(panelLines_.size()) && column >= 0 && column < columns) {
                const auto code = static_cast<unsigned char>(
                    panelLines_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
                const int glyphRow = (y / unitPx) % GlyphPx;
                const int glyphColumn = (x / unitPx) % GlyphPx;
                // A glyph is eight bytes, one per row, its highest bit the leftmost pixel.
                lit = (font[static_cast<std::size_t>(code) * GlyphPx + static_cast<std::size_t>(glyphRow)] &
                       (0x80 >> glyphColumn)) != 0;
            }
            pixels_[static_cast<std::size_t>(topPx + y) * static_cast<std::size_t>(image_.widthPx) +
                    static_cast<std::size_t>(leftPx + x)] = lit ? Ink : Paper;
        }
    }
}

void Video::SetScale(int scale) {
    options_.scale = std::max(1, scale);
    // A full screen window keeps its size; only the option is stored.
    if (Fullscreen()) return;
    const int heightUnitPx = options_.squarePixels ? console::PictureHeightPx : OriginalHeightPx;
    SDL_SetWindowSize(window_, options_.scale * console::PictureWidthPx, options_.scale * heightUnitPx);
    windowChanged_ = true;
}

void Video::SetShape(bool squarePixels, bool integerScaling) {
    options_.squarePixels = squarePixels;
    options_.integerScaling = integerScaling;
    // No geometry is worked out here: the next frame calls TargetRect with the new options.
    windowChanged_ = true;
}

void Video::ToggleFullscreen() { SetFullscreen(!Fullscreen()); }

bool Video::Fullscreen() const {
    // Full screen can be made in two ways, and SDL's flag knows nothing of the one where the host
    // itself sized the window over the display.
    return fullscreenByHost_ ||
           (window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0);
}

void Video::SetFullscreen(bool on) {
    if (window_ == nullptr || on == Fullscreen()) return;
    // What the host made full screen the host must also undo, so its own flag is looked at before
    // the window manager is asked about.
    if (fullscreenByHost_ || !WindowManagerDoesFullScreen(window_)) {
        SDL_Rect bounds{};
        if (on) {
            // Remembered before the window is moved, as the way back is exactly this place and
            // size.
            SDL_GetWindowPosition(window_, &windowedPlace_.x, &windowedPlace_.y);
            SDL_GetWindowSize(window_, &windowedPlace_.w, &windowedPlace_.h);
            // A display index of -1 is taken as the first display. Without its bounds the window
            // stays as it was, cursor included.
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) return;
        } else {
            bounds = windowedPlace_;
        }
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
        fullscreenByHost_ = on;
    } else {
        // The desktop kind covers the screen at its present resolution and does not switch the
        // display's mode.
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    windowChanged_ = true;
}

// Tries numbers from 1 up and returns the path of the file it made, or an empty string after
// reporting why there is none.
std::string Video::SaveScreenshot(const console::Console& console) {
    const std::filesystem::path dir(options_.screenshotDir);
    std::error_code ignored;  // a directory that cannot be made shows as a file that cannot be written
    if (!dir.empty()) std::filesystem::create_directories(dir, ignored);
    const common::PixelAspect aspect =
        options_.squarePixels ? common::PixelAspect::Square : common::PixelAspect::FourByThree;
    for (int number = 1; number <= ScreenshotLimit; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "vormlin-%04d", number);
        // Each screenshot is a new file: a name that is taken, by a file or
        // by a link, is passed over.
        const std::string path = (dir / (std::string(name) + ".png")).string();
        const common::Result made = common::CreateScreenPng(console, path, aspect);
        // Only a taken name leads to the next number. Any other error ends the search, so an
        // unwritable directory is reported once instead of being tried 9999 times.
        if (made.SystemError() == EEXIST) continue;
        if (!made.Ok()) {
            common::Report("cannot write the screenshot " + path);
            return {};
        }
        if (options_.screenshotUpscaled) {
            const std::string copy = (dir / (std::string(name) + "-4x3.png")).string();
            const common::Result copied = common::CreateUpscaledScreenPng(
                console, copy, common::UpscaledWidthPx, common::UpscaledHeightPx);
            // The enlarged copy is an extra: if it fails, that is reported, but the path of the
            // first file is still returned.
            if (!copied.Ok()) common::Report("cannot write the screenshot " + copy);
        }
        return path;
    }
    common::Report("no free name for a screenshot");
    return {};
}

// Sets the least time between frames from the refresh rate of the window's display, taking 60 Hz
// when SDL does not know it.
void Video::NoteDisplay() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    int refreshHz = DefaultRefreshHz;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        refreshHz = mode.refresh_rate;
    }
    // A little under one refresh, so a present waits for vsync only briefly.
    frameIntervalNs_ = std::max<std::int64_t>(NsPerSecond / refreshHz - NsPerMs, NsPerMs);
}

bool Video::PresentPending(const console::Console& console) const {
    return !windowHidden_ && (windowChanged_ || console.ScreenVersion() != presentedVersion_);
}

void Video::MaybePresent(const console::Console& console, std::int64_t nowNs) {
    if (!PresentPending(console) || nowNs < nextPresentNs_) return;
    Draw(console);
    presentedVersion_ = console.ScreenVersion();
    windowChanged_ = false;
    // Read from the clock again instead of taken from nowNs, because Draw may have waited for
    // vsync and the interval should count from the finished frame.
    nextPresentNs_ = clock_.NowNs() + frameIntervalNs_;
}

// Fills the source texture with what the screen shows; nothing for the
// passing wide mode, which shows nothing.
SDL_Texture* Video::FillSource(const console::Console& console) {
    // With a null result Draw shows only the cleared, black window.
    if (console.Mode() == console::ScreenMode::WideMode) return nullptr;
    common::RenderIndexed(console, image_);
    common::IndexedToArgb(image_, pixels_);
    DrawPanel();
    SDL_Texture* texture =
        console.Mode() == console::ScreenMode::PictureMode ? pictureTexture_ : textTexture_;
    // The pitch is the row length in bytes, four for each pixel.
    SDL_UpdateTexture(texture, nullptr, pixels_.data(),
                      image_.widthPx * static_cast<int>(sizeof(std::uint32_t)));
    return texture;
}

// Reverses the drawing: window points become output pixels, the target's corner is taken off, and
// the rest is scaled to cells counted from 1. In a window 640 points wide with 1280 output pixels,
// x 320 becomes pixel 640. Positions in the border give cells outside the screen, which
// Input::Point clamps, and the action is left for the caller to set.
std::optional<console::PointerEvent> Video::CellAt(int xPt, int yPt) const {
    if (window_ == nullptr) return std::nullopt;
    int windowWidthPt = 0;
    int windowHeightPt = 0;
    SDL_GetWindowSize(window_, &windowWidthPt, &windowHeightPt);
    int outputWidthPx = windowWidthPt;
    int outputHeightPx = windowHeightPt;
    if (!direct_ && renderer_ != nullptr) SDL_GetRendererOutputSize(renderer_, &outputWidthPx, &outputHeightPx);
    // image_ has no size until a frame has been rendered, and without it there is no target to
    // measure against.
    if (windowWidthPt <= 0 || windowHeightPt <= 0 || image_.widthPx <= 0 || image_.heightPx <= 0)
        return std::nullopt;
    const SDL_Rect target = TargetRect(outputWidthPx, outputHeightPx, image_.widthPx, image_.heightPx,
                                       options_.squarePixels, options_.integerScaling);
    if (target.w <= 0 || target.h <= 0) return std::nullopt;
    const double xPx = static_cast<double>(xPt) * outputWidthPx / windowWidthPt - target.x;
    const double yPx = static_cast<double>(yPt) * outputHeightPx / windowHeightPt - target.y;
    console::PointerEvent cell;
    // Rounds down rather than towards zero, so a position just left of the picture gives column 0,
    // not column 1.
    cell.column = static_cast<int>(std::floor(xPx * console::PictureColumns / target.w)) + 1;
    cell.row = static_cast<int>(std::floor(yPx * console::ScreenRows / target.h)) + 1;
    return cell;
}

void Video::Draw(const console::Console& console) {
    if (direct_) {
        DrawDirect(console);
        return;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Clears the whole output to black, which is what shows as the border around the target.
    SDL_RenderClear(renderer_);
    SDL_Texture* source = FillSource(console);
    int outputWidthPx = 0;
    int outputHeightPx = 0;
    if (source != nullptr && SDL_GetRendererOutputSize(renderer_, &outputWidthPx, &outputHeightPx) == 0 &&
        outputWidthPx > 0 && outputHeightPx > 0) {
        const int sourceWidthPx = image_.widthPx;
        const int sourceHeightPx = image_.heightPx;
        const SDL_Rect target = TargetRect(outputWidthPx, outputHeightPx, sourceWidthPx, sourceHeightPx,
                                           options_.squarePixels, options_.integerScaling);
        DrawSharp(source, sourceWidthPx, sourceHeightPx, target);
    }
    SDL_RenderPresent(renderer_);
}

// Draws without a renderer. It compares the new frame with shownPixels_, the last one drawn, finds
// which target pixels the differences reach through the taps, and recomputes and presents only
// those. Anything that makes the old surface contents useless forces a whole redraw.
void Video::DrawDirect(const console::Console& console) {
    // Asked for on every frame, since SDL replaces the surface when the window changes size and an
    // old pointer would no longer be valid.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    bool whole = windowChanged_ || surface != directSurface_ || surface->w != directWidthPx_ ||
                 surface->h != directHeightPx_;
    directSurface_ = surface;
    directWidthPx_ = surface->w;
    directHeightPx_ = surface->h;
    if (console.Mode() == console::ScreenMode::WideMode) {
        SDL_FillRect(surface, nullptr, 0);
        SDL_UpdateWindowSurface(window_);
        // An empty buffer differs in size from the next frame, so leaving the wide mode forces a
        // whole redraw over the black.
        shownPixels_.clear();
        return;
    }
    common::RenderIndexed(console, image_);
    common::IndexedToArgb(image_, pixels_);
    DrawPanel();
    const int sourceWidthPx = image_.widthPx;
    const int sourceHeightPx = image_.heightPx;
    const SDL_Rect target = TargetRect(surface->w, surface->h, sourceWidthPx, sourceHeightPx,
                                       options_.squarePixels, options_.integerScaling);
    // The taps depend only on the source and target sizes, so they are rebuilt here and reused for
    // as long as the geometry stays the same.
    if (whole || target.x != directTarget_.x || target.y != directTarget_.y || target.w != directTarget_.w ||
        target.h != directTarget_.h || sourceWidthPx != directSourceWidthPx_ ||
        sourceHeightPx != directSourceHeightPx_ || shownPixels_.size() != pixels_.size()) {
        whole = true;
        directTarget_ = target;
        directSourceWidthPx_ = sourceWidthPx;
        directSourceHeightPx_ = sourceHeightPx;
        MakeTaps(sourceWidthPx, std::max(1, target.w / sourceWidthPx), target.w, columnTaps_);
        MakeTaps(sourceHeightPx, std::max(1, target.h / sourceHeightPx), target.h, rowTaps_);
    }
    // The source pixels that changed since the last frame, in bands of rows
    // that changed one after the other, and the parts of the window they reach.
    std::vector<SDL_Rect>& parts = changedParts_;
    parts.clear();
    if (whole) {
        parts.push_back({0, 0, target.w, target.h});
    } else {
        int lowRow = -1;
        int lowColumn = sourceWidthPx;
        int highColumn = -1;
        // Turns a band of changed rows and the columns touched in it into one target rectangle,
        // then resets the marks for the next band. A band that no target pixel samples adds
        // nothing.
        const auto closeBand = [&](int highRow) {
            int fromX = 0;
            int toX = 0;
            int fromY = 0;
            int toY = 0;
            if (TapSpan(columnTaps_, lowColumn, highColumn, fromX, toX) &&
                TapSpan(rowTaps_, lowRow, highRow, fromY, toY))
                parts.push_back({fromX, fromY, toX - fromX + 1, toY - fromY + 1});
            lowRow = -1;
            lowColumn = sourceWidthPx;
            highColumn = -1;
        };
        for (int row = 0; row < sourceHeightPx; ++row) {
            const std::uint32_t* now = pixels_.data() + static_cast<std::ptrdiff_t>(row) * sourceWidthPx;
            const std::uint32_t* before =
                shownPixels_.data() + static_cast<std::ptrdiff_t>(row) * sourceWidthPx;
            if (std::equal(now, now + sourceWidthPx, before)) {
                // An unchanged row ends the open band at the row before it.
                if (lowRow >= 0) closeBand(row - 1);
                continue;
            }
            if (lowRow < 0) lowRow = row;
            for (int column = 0; column < sourceWidthPx; ++column) {
                if (now[column] != before[column]) {
                    // The columns widen over all rows of the band, so its rectangle covers every
                    // change in it.
                    lowColumn = std::min(lowColumn, column);
                    highColumn = std::max(highColumn, column);
                }
            }
        }
        // A band that reaches the bottom row has no unchanged row after it to close it.
        if (lowRow >= 0) closeBand(sourceHeightPx - 1);
        if (parts.empty()) return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // Blackens the border too, which the picture's own pixels never cover.
    if (whole) SDL_FillRect(surface, nullptr, 0);
    for (SDL_Rect& part : parts) {
        for (int y = part.y; y < part.y + part.h; ++y) {
            const SharpTap& rowTap = rowTaps_[static_cast<std::size_t>(y)];
            const std::uint32_t* first =
                pixels_.data() + static_cast<std::ptrdiff_t>(rowTap.first) * sourceWidthPx;
            const std::uint32_t* second =
                pixels_.data() + static_cast<std::ptrdiff_t>(rowTap.second) * sourceWidthPx;
            // The pitch counts bytes and may exceed the width times four, so the row is found in
            // bytes before the pointer becomes one to pixels.
            auto* out =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                 static_cast<std::ptrdiff_t>(target.y + y) * surface->pitch) +
                target.x;
            for (int x = part.x; x < part.x + part.w; ++x) {
                const SharpTap& columnTap = columnTaps_[static_cast<std::size_t>(x)];
                // Mixes along the row in both source rows first, then between the two results. A
                // weight of zero skips the mixing, which spares most of the work inside enlarged
                // pixels.
                std::uint32_t top = first[columnTap.first];
                std::uint32_t bottom = second[columnTap.first];
                if (columnTap.weight > 0) {
                    top = Mix(top, first[columnTap.second], columnTap.weight);
                    bottom = Mix(bottom, second[columnTap.second], columnTap.weight);
                }
                out[x] = rowTap.weight > 0 ? Mix(top, bottom, rowTap.weight) : top;
            }
        }
        // Until here the parts count from the target's corner, as the taps do; SDL wants them in
        // window coordinates.
        part.x += target.x;
        part.y += target.y;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // What was just drawn becomes the frame to compare with next time, without a copy; the older
    // buffer is overwritten by the next rendering.
    shownPixels_.swap(pixels_);
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else {
        SDL_UpdateWindowSurfaceRects(window_, parts.data(), static_cast<int>(parts.size()));
    }
}

// Enlarges by the largest whole factor on each axis with nearest pixels, then
// smooths the rest of the way: crisp pixels, and no rows taller than others.
void Video::DrawSharp(SDL_Texture* source, int sourceWidthPx, int sourceHeightPx, const SDL_Rect& target) {
    // A 320 x 200 source in a 1440 x 1080 target gets factors 4 and 5, so it is first enlarged to
    // 1280 x 1000 and then smoothed to the target. The factors may differ, and a target smaller
    // than the source still gets 1.
    int factorX = std::max(1, target.w / sourceWidthPx);
    int factorY = std::max(1, target.h / sourceHeightPx);
    // Lowers the factor until the enlarged texture fits what the renderer allows; a limit of 0
    // means that none is known.
    if (maxTextureWidthPx_ > 0) factorX = std::max(1, std::min(factorX, maxTextureWidthPx_ / sourceWidthPx));
    if (maxTextureHeightPx_ > 0)
        factorY = std::max(1, std::min(factorY, maxTextureHeightPx_ / sourceHeightPx));
    const int sharpWidth = sourceWidthPx * factorX;
    const int sharpHeight = sourceHeightPx * factorY;
    // The intermediate texture is kept between frames and replaced only when its size changes. If
    // making it failed, the null pointer brings another try on the next frame.
    if (renderTargets_ &&
        (sharpWidth != sharpWidthPx_ || sharpHeight != sharpHeightPx_ || sharpTexture_ == nullptr)) {
        if (sharpTexture_ != nullptr) SDL_DestroyTexture(sharpTexture_);
        sharpTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          sharpWidth, sharpHeight);
        sharpWidthPx_ = sharpWidth;
        sharpHeightPx_ = sharpHeight;
        if (sharpTexture_ != nullptr) {
            // Linear sampling acts only in the last step, so the blur is limited to the seams
            // between enlarged pixels.
            SDL_SetTextureScaleMode(sharpTexture_, SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(sharpTexture_, SDL_BLENDMODE_NONE);
        }
    }
    if (renderTargets_ && sharpTexture_ != nullptr && SDL_SetRenderTarget(renderer_, sharpTexture_) == 0) {
        SDL_RenderCopy(renderer_, source, nullptr, nullptr);
        // Drawing must go back to the window before the second copy, or the texture would be
        // copied into itself and the window stay black.
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, sharpTexture_, nullptr, &target);
        return;
    }
    // Without render targets: nearest pixels straight to the window.
    SDL_RenderCopy(renderer_, source, nullptr, &target);
}

}  // namespace host::sdl
