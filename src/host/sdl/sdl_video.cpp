#include "host/sdl/sdl_video.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/common/report.h"
#include "host/common/screen_capture.h"
#include "host/common/whole_factors.h"

namespace host::sdl {

namespace {

constexpr int OriginalHeightPx = 240;  // the 4:3 shape the picture was made for, at 320 wide
constexpr int DefaultRefreshHz = 60;
constexpr int ScreenshotLimit = 9999;

}  // namespace

common::Result Video::Open() {
    const int heightUnitPx = options_.squarePixels ? console::PictureHeightPx : OriginalHeightPx;
    int scale = std::max(1, options_.scale);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        while (scale > 1 && (scale * console::PictureWidthPx > usable.w || scale * heightUnitPx > usable.h))
            --scale;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Vormlin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               scale * console::PictureWidthPx, scale * heightUnitPx, flags);
    if (window_ == nullptr)
        return common::Result::Failed(std::string("cannot open the window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_, console::PictureWidthPx, console::PictureHeightPx);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr)
        return common::Result::Failed(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        renderTargets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        maxTextureWidthPx_ = info.max_texture_width;
        maxTextureHeightPx_ = info.max_texture_height;
    }
    if (!CreateSourceTextures())
        return common::Result::Failed(std::string("cannot draw in the window: ") + SDL_GetError());
    if (options_.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    NoteDisplay();
    return common::Result::Done();
}

void Video::Close() {
    DestroyTextures();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
}

bool Video::CreateSourceTextures() {
    DestroyTextures();
    pictureTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        console::PictureWidthPx, console::PictureHeightPx);
    textTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     common::TextScreenWidthPx, common::TextScreenHeightPx);
    if (pictureTexture_ == nullptr || textTexture_ == nullptr) return false;
    SDL_SetTextureScaleMode(pictureTexture_, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(textTexture_, SDL_ScaleModeNearest);
    return true;
}

void Video::DestroyTextures() {
    for (SDL_Texture** texture : {&pictureTexture_, &textTexture_, &sharpTexture_}) {
        if (*texture != nullptr) SDL_DestroyTexture(*texture);
        *texture = nullptr;
    }
    sharpWidthPx_ = 0;
    sharpHeightPx_ = 0;
}

void Video::ResetTextures() {
    CreateSourceTextures();
    windowChanged_ = true;
}

void Video::NoteWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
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
    windowChanged_ = true;
}

void Video::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    windowChanged_ = true;
}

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
        const common::NewPng made = common::CreateScreenPng(console, path, aspect);
        if (made == common::NewPng::Exists) continue;
        if (made == common::NewPng::Failed) {
            common::Report("cannot write the screenshot " + path);
            return {};
        }
        if (options_.screenshotUpscaled) {
            const std::string copy = (dir / (std::string(name) + "-4x3.png")).string();
            if (common::CreateUpscaledScreenPng(console, copy, common::UpscaledWidthPx,
                                                common::UpscaledHeightPx) != common::NewPng::Written)
                common::Report("cannot write the screenshot " + copy);
        }
        return path;
    }
    common::Report("no free name for a screenshot");
    return {};
}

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
    nextPresentNs_ = clock_.NowNs() + frameIntervalNs_;
}

// Fills the source texture with what the screen shows; nothing for the
// passing wide mode, which shows nothing.
SDL_Texture* Video::FillSource(const console::Console& console) {
    if (console.Mode() == console::ScreenMode::WideMode) return nullptr;
    common::RenderIndexed(console, image_);
    common::IndexedToArgb(image_, pixels_);
    SDL_Texture* texture =
        console.Mode() == console::ScreenMode::PictureMode ? pictureTexture_ : textTexture_;
    SDL_UpdateTexture(texture, nullptr, pixels_.data(),
                      image_.widthPx * static_cast<int>(sizeof(std::uint32_t)));
    return texture;
}

void Video::Draw(const console::Console& console) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Texture* source = FillSource(console);
    int outputWidthPx = 0;
    int outputHeightPx = 0;
    if (source != nullptr && SDL_GetRendererOutputSize(renderer_, &outputWidthPx, &outputHeightPx) == 0 &&
        outputWidthPx > 0 && outputHeightPx > 0) {
        const int sourceWidthPx = image_.widthPx;
        const int sourceHeightPx = image_.heightPx;
        // The screen's shape: 4:3 like the monitors of the time, or square pixels.
        const double aspect =
            options_.squarePixels ? static_cast<double>(sourceWidthPx) / sourceHeightPx : 4.0 / 3.0;
        SDL_Rect target{};
        const auto whole =
            options_.integerScaling
                ? common::FitWholeFactors(sourceWidthPx, sourceHeightPx, outputWidthPx, outputHeightPx,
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
        DrawSharp(source, sourceWidthPx, sourceHeightPx, target);
    }
    SDL_RenderPresent(renderer_);
}

// Enlarges by the largest whole factor on each axis with nearest pixels, then
// smooths the rest of the way: crisp pixels, and no rows taller than others.
void Video::DrawSharp(SDL_Texture* source, int sourceWidthPx, int sourceHeightPx, const SDL_Rect& target) {
    int factorX = std::max(1, target.w / sourceWidthPx);
    int factorY = std::max(1, target.h / sourceHeightPx);
    if (maxTextureWidthPx_ > 0) factorX = std::max(1, std::min(factorX, maxTextureWidthPx_ / sourceWidthPx));
    if (maxTextureHeightPx_ > 0)
        factorY = std::max(1, std::min(factorY, maxTextureHeightPx_ / sourceHeightPx));
    const int sharpWidth = sourceWidthPx * factorX;
    const int sharpHeight = sourceHeightPx * factorY;
    if (renderTargets_ &&
        (sharpWidth != sharpWidthPx_ || sharpHeight != sharpHeightPx_ || sharpTexture_ == nullptr)) {
        if (sharpTexture_ != nullptr) SDL_DestroyTexture(sharpTexture_);
        sharpTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          sharpWidth, sharpHeight);
        sharpWidthPx_ = sharpWidth;
        sharpHeightPx_ = sharpHeight;
        if (sharpTexture_ != nullptr) SDL_SetTextureScaleMode(sharpTexture_, SDL_ScaleModeLinear);
    }
    if (renderTargets_ && sharpTexture_ != nullptr && SDL_SetRenderTarget(renderer_, sharpTexture_) == 0) {
        SDL_RenderCopy(renderer_, source, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, sharpTexture_, nullptr, &target);
        return;
    }
    // Without render targets: nearest pixels straight to the window.
    SDL_RenderCopy(renderer_, source, nullptr, &target);
}

}  // namespace host::sdl
