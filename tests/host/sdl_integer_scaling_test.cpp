// Strict integer scaling in the window (SDL's dummy video driver and its
// software renderer, no display): each pixel of the picture becomes the same
// block of window pixels, centred with black borders, instead of filling the
// window.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "host/common/system/posix_game_files.h"
#include "host/sdl/sdl_host.h"

namespace {

host::common::PosixGameFiles gameFiles;

struct Frame {
    int widthPx = 0;
    int heightPx = 0;
    std::vector<std::uint32_t> pixels;  // ARGB
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * widthPx + x)] & 0xFFFFFFu;
    }
};

// What the window shows once the game has let it present a frame.
Frame Shown(console::Console& console) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < end) console.ClockSeconds();
    Frame frame;
    SDL_Window* window = SDL_GetWindowFromID(1);
    if (window == nullptr) return frame;
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (renderer == nullptr) {
        // Drawn by the host straight into the window's surface.
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr) return frame;
        frame.widthPx = surface->w;
        frame.heightPx = surface->h;
        frame.pixels.resize(static_cast<std::size_t>(frame.widthPx * frame.heightPx));
        if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                              surface->pitch, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(),
                              frame.widthPx * 4) != 0)
            frame.pixels.clear();
        return frame;
    }
    if (SDL_GetRendererOutputSize(renderer, &frame.widthPx, &frame.heightPx) != 0) return frame;
    frame.pixels.resize(static_cast<std::size_t>(frame.widthPx * frame.heightPx));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame.pixels.data(),
                             frame.widthPx * 4) != 0)
        frame.pixels.clear();
    return frame;
}

TEST(SdlIntegerScaling, WholeFactorsWithBlackBorders) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    struct Case {
        host::common::Renderer renderer;
        bool integerScaling;
        int leftPx, topPx, widthPx, heightPx;  // where the picture lands in the 960x720 window
    };
    const Case cases[] = {
        // 2 across and 2 down: 3 across would need 4 down, 800 rows
        {host::common::Renderer::Software, true, 160, 160, 640, 400},
        {host::common::Renderer::Accelerated, true, 160, 160, 640, 400},
        // otherwise the whole window, at 4:3
        {host::common::Renderer::Software, false, 0, 0, 960, 720},
        {host::common::Renderer::Accelerated, false, 0, 0, 960, 720},
    };
    for (const Case& c : cases) {
        // Given a 320x200 picture, white in its corners, in a window of 960x720
        host::sdl::SdlOptions options;
        options.settings.scale = 3;
        options.settings.integerScaling = c.integerScaling;
        options.settings.renderer = c.renderer;
        host::sdl::SdlHost sdl(options, gameFiles);
        ASSERT_TRUE(sdl.Ready());
        console::Console console(sdl);
        console.SetScreenMode(console::ScreenMode::PictureMode);
        console.PlotPixel(0, 0, 15);
        console.PlotPixel(319, 199, 15);
        // When a frame is shown
        const Frame frame = Shown(console);
        ASSERT_FALSE(frame.pixels.empty()) << SDL_GetError();
        ASSERT_EQ(frame.widthPx, 960);
        ASSERT_EQ(frame.heightPx, 720);
        // Then the picture's corners are where the case says, and black lies around them
        const int right = c.leftPx + c.widthPx - 1;
        const int bottom = c.topPx + c.heightPx - 1;
        EXPECT_EQ(frame.At(c.leftPx, c.topPx), 0xFFFFFFu) << c.integerScaling;
        EXPECT_EQ(frame.At(right, bottom), 0xFFFFFFu) << c.integerScaling;
        if (c.integerScaling) {
            // each pixel a clean 2x2 block
            EXPECT_EQ(frame.At(c.leftPx + 1, c.topPx + 1), 0xFFFFFFu);
            EXPECT_EQ(frame.At(c.leftPx + 2, c.topPx), 0u);
            EXPECT_EQ(frame.At(c.leftPx, c.topPx + 2), 0u);
            EXPECT_EQ(frame.At(c.leftPx - 1, c.topPx), 0u);
            EXPECT_EQ(frame.At(c.leftPx, c.topPx - 1), 0u);
            EXPECT_EQ(frame.At(right + 1, bottom), 0u);
            EXPECT_EQ(frame.At(right, bottom + 1), 0u);
        }
    }
}

}  // namespace
