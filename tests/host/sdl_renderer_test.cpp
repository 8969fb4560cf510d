// The window's renderer: SDL's software renderer where the only OpenGL is a
// software one, the accelerated one where the X server offers a graphics
// device, either when asked for; and the same picture with each, pixel for
// pixel, read back from a virtual X server of the test's own. Full screen
// covers the display and gives the window back as it was, on a server without
// a window manager and on one with a small one.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "host/common/system/posix_game_files.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_video.h"
#include "support/process.h"
#include "support/virtual_display.h"

// The X client library is only opened at run time, to read the screen back;
// its header goes last, as it defines plain-word macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using host::sdl::GraphicsSigns;
namespace common = host::common;

TEST(SdlRenderer, ChoosesTheSoftwareRendererWhereOpenGlIsSoftwareOnly) {
    struct Case {
        const char* what;
        common::Renderer choice;
        GraphicsSigns signs;
        bool software;
    };
    const GraphicsSigns virtualX{false, true, false, false};
    const GraphicsSigns desktopX{false, true, true, true};
    const Case cases[] = {
        {"a virtual X server", common::Renderer::Auto, virtualX, true},
        {"a virtual X server on a machine with a device",
         common::Renderer::Auto,
         {false, true, false, true},
         true},
        {"an X server with a device", common::Renderer::Auto, desktopX, false},
        {"an X server asked for software OpenGL", common::Renderer::Auto, {true, true, true, true}, true},
        {"another system with a device", common::Renderer::Auto, {false, false, false, true}, false},
        {"another system without one", common::Renderer::Auto, {false, false, false, false}, true},
        {"software asked for", common::Renderer::Software, desktopX, true},
        {"accelerated asked for", common::Renderer::Accelerated, virtualX, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::sdl::UseSoftwareRenderer(c.choice, c.signs), c.software) << c.what;
    }
}

// The whole screen of an X server, 0xRRGGBB a pixel; empty when it cannot be read.
std::vector<std::uint32_t> ReadScreen(const std::string& display, int& widthPx, int& heightPx) {
    std::vector<std::uint32_t> pixels;
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return pixels;
    const auto openDisplay = reinterpret_cast<decltype(&XOpenDisplay)>(::dlsym(library, "XOpenDisplay"));
    const auto getImage = reinterpret_cast<decltype(&XGetImage)>(::dlsym(library, "XGetImage"));
    const auto closeDisplay = reinterpret_cast<decltype(&XCloseDisplay)>(::dlsym(library, "XCloseDisplay"));
    if (openDisplay != nullptr && getImage != nullptr && closeDisplay != nullptr) {
        if (Display* connection = openDisplay(display.c_str())) {
            const int screen = DefaultScreen(connection);
            widthPx = DisplayWidth(connection, screen);
            heightPx = DisplayHeight(connection, screen);
            XImage* image =
                getImage(connection, RootWindow(connection, screen), 0, 0, static_cast<unsigned>(widthPx),
                         static_cast<unsigned>(heightPx), AllPlanes, ZPixmap);
            if (image != nullptr) {
                pixels.reserve(static_cast<std::size_t>(widthPx) * heightPx);
                for (int y = 0; y < heightPx; ++y) {
                    for (int x = 0; x < widthPx; ++x) {
                        pixels.push_back(static_cast<std::uint32_t>(image->f.get_pixel(image, x, y)) &
                                         0xFFFFFFu);
                    }
                }
                image->f.destroy_image(image);
            }
            closeDisplay(connection);
        }
    }
    ::dlclose(library);
    return pixels;
}

// A picture with detail in every pixel: stripes one pixel wide both ways, and
// a palette that changes in steps.
void DrawPattern(console::Console& console) {
    console.SetScreenMode(console::ScreenMode::PictureMode);
    for (int x = 0; x < console::PictureWidthPx; ++x) {
        for (int y = 0; y < console::PictureHeightPx; ++y) {
            console.PlotPixel(static_cast<float>(x), static_cast<float>(y),
                              static_cast<float>(((x * 7) ^ (y * 13)) % 64));
        }
    }
    for (int i = 0; i < 64; ++i) {
        console.SetPaletteEntry(static_cast<float>(i), static_cast<float>(i), static_cast<float>(63 - i),
                                static_cast<float>((i * 5) % 64));
    }
}

std::size_t LitPixels(const std::vector<std::uint32_t>& screen) {
    std::size_t lit = 0;
    for (const std::uint32_t pixel : screen) lit += pixel != 0 ? 1 : 0;
    return lit;
}

class SdlRendererOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::InstalledInPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
#ifdef VORMLIN_SANITIZED
        // The X, D-Bus and OpenGL libraries keep a few allocations to the end:
        // the test runs again in a process of its own without the leak check.
        if (std::getenv("VORMLIN_TEST_WITHOUT_LEAK_CHECK") == nullptr) {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            testsupport::ProcessOptions again;
            again.program = fs::read_symlink("/proc/self/exe").string();
            again.args = {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
            const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
            again.env = {{"VORMLIN_TEST_WITHOUT_LEAK_CHECK", "1"},
                         {"ASAN_OPTIONS", std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") +
                                              ":detect_leaks=0"}};
            again.timeoutMs = 300000;
            ranAgain_ = testsupport::RunProcess(again);
            return;
        }
#endif
        ASSERT_TRUE(display_.Server().Result().started) << display_.Server().Result().err;
        ASSERT_TRUE(display_.WaitUntilNamed(10000));
        ASSERT_FALSE(display_.Name().empty()) << "the X server did not start: " << display_.ServerErr();
        // A connection held for the whole test, so the server never sees its
        // last client leave between two windows (it would start over, and
        // refuse the next window meanwhile).
        x11_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(x11_, nullptr);
        const auto openDisplay = reinterpret_cast<decltype(&XOpenDisplay)>(::dlsym(x11_, "XOpenDisplay"));
        keeper_ = openDisplay != nullptr ? openDisplay(display_.Name().c_str()) : nullptr;
        ASSERT_NE(keeper_, nullptr);
        setenv("DISPLAY", display_.Name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const char* name : {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER",
                                 "LIBGL_ALWAYS_SOFTWARE", "SDL_FRAMEBUFFER_ACCELERATION"}) {
            unsetenv(name);
        }
    }

    struct Shown {
        std::string renderer;
        std::vector<std::uint32_t> screen;
        std::vector<std::uint32_t> changed;  // after a small box was drawn over the pattern
        int widthPx = 0;
        int heightPx = 0;
    };

    // The pattern shown in a window drawn with `choice`, and the renderer it was drawn with.
    Shown Show(common::Renderer choice, bool squarePixels) {
        host::sdl::SdlOptions options;
        options.settings.scale = 2;
        options.settings.pixels = squarePixels ? common::PixelShape::Square : common::PixelShape::FourByThree;
        options.settings.renderer = choice;
        options.sound = false;
        host::common::PosixGameFiles files;
        Shown shown;
        // The window before this one is gone.
        testsupport::WaitFor(
            [&] { return LitPixels(ReadScreen(display_.Name(), shown.widthPx, shown.heightPx)) == 0; }, 5000,
            10);
        host::sdl::SdlHost sdl(options, files);
        EXPECT_TRUE(sdl.Ready());
        if (!sdl.Ready()) return shown;
        shown.renderer = sdl.RendererName();
        console::Console console(sdl);
        DrawPattern(console);
        // Until the window is mapped and the screen shows its last frame: three
        // readings alike, with the window's area lit.
        const auto readSettled = [&](std::vector<std::uint32_t>& screen) {
            std::vector<std::uint32_t> before;
            int alike = 0;
            testsupport::WaitFor(
                [&] {
                    sdl.WaitUntil(console, sdl.NowNs() + 50 * host::sdl::NsPerMs, console::WaitEnd::AtTime);
                    before = std::move(screen);
                    screen = ReadScreen(display_.Name(), shown.widthPx, shown.heightPx);
                    alike = screen == before && LitPixels(screen) >= 600u * 400u ? alike + 1 : 0;
                    return alike >= 2;
                },
                10000, 1);
        };
        readSettled(shown.screen);
        // A few pixels changed: only their part of the window is drawn again.
        console.FillBox(101, 51, 117, 63, 5);
        console.PlotPixel(319, 199, 9);
        readSettled(shown.changed);
        return shown;
    }

    // True when the test ran again in a process of its own, which said how it went.
    bool RanAgain() {
        if (!ranAgain_) return false;
        EXPECT_EQ(ranAgain_->exitStatus, 0) << ranAgain_->Describe();
        return true;
    }

    void TearDown() override {
        if (keeper_ != nullptr) {
            const auto closeDisplay =
                reinterpret_cast<decltype(&XCloseDisplay)>(::dlsym(x11_, "XCloseDisplay"));
            closeDisplay(keeper_);
        }
        if (x11_ != nullptr) ::dlclose(x11_);
    }

    std::optional<testsupport::ProcessResult> ranAgain_;
    testsupport::VirtualDisplay display_;
    void* x11_ = nullptr;
    Display* keeper_ = nullptr;
};

TEST_F(SdlRendererOnX, AVirtualServerGetsTheSoftwareRendererAndTheSamePicture) {
    if (RanAgain()) return;
    // Whole factors only (square pixels at twice the size), and the smoothed
    // rest of the way to the 4:3 shape.
    for (const bool squarePixels : {true, false}) {
        // Given the pattern in a window on a virtual X server, drawn as the window chooses
        const Shown chosen = Show(common::Renderer::Auto, squarePixels);
        // And drawn by the accelerated renderer
        const Shown accelerated = Show(common::Renderer::Accelerated, squarePixels);

        // Then the window chose the software renderer, the other is a GPU's
        EXPECT_EQ(chosen.renderer, "software");
        EXPECT_NE(accelerated.renderer, "software");
        EXPECT_NE(accelerated.renderer, "");

        // And both show the same picture in the same place, pixel for pixel
        ASSERT_GE(LitPixels(chosen.screen), 600u * 400u) << "the window was not shown";
        ASSERT_EQ(chosen.screen.size(), accelerated.screen.size());
        // And again once a few pixels changed
        EXPECT_NE(chosen.changed, chosen.screen) << "the change was not shown";
        for (const auto screen : {&Shown::screen, &Shown::changed}) {
            const std::vector<std::uint32_t>& mine = chosen.*screen;
            const std::vector<std::uint32_t>& theirs = accelerated.*screen;
            ASSERT_EQ(mine.size(), theirs.size());
            std::size_t differing = 0;
            std::size_t first = mine.size();
            for (std::size_t i = 0; i < mine.size(); ++i) {
                if (mine[i] != theirs[i]) {
                    if (differing == 0) first = i;
                    ++differing;
                }
            }
            const auto widthPx = static_cast<std::size_t>(chosen.widthPx);
            EXPECT_EQ(differing, 0u) << "square pixels " << squarePixels << ", changed "
                                     << (screen == &Shown::changed) << ": first at x " << first % widthPx
                                     << " y " << first / widthPx;
        }
    }
}

// Where the screen shows pure white: the smallest box around it.
struct Box {
    int x = 0;
    int y = 0;
    int widthPx = 0;
    int heightPx = 0;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << box.widthPx << "x" << box.heightPx << " at " << box.x << "," << box.y;
}

Box WhiteBox(const std::vector<std::uint32_t>& screen, int widthPx, int heightPx) {
    int left = widthPx, top = heightPx, right = -1, bottom = -1;
    for (int y = 0; y < heightPx; ++y) {
        for (int x = 0; x < widthPx; ++x) {
            if (screen[static_cast<std::size_t>(y) * widthPx + x] != 0xFFFFFFu) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

TEST_F(SdlRendererOnX, FullScreenCoversTheDisplayAndGoesBackWithAndWithoutAWindowManager) {
    if (RanAgain()) return;
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        // Given a virtual X server (1280x1024), with or without a window manager
        testsupport::BackgroundProcess manager;
        if (managed) {
            ASSERT_TRUE(testsupport::InstalledInPath("evilwm")) << "evilwm: scripts/install-deps --tests";
            testsupport::ProcessOptions started;
            started.program = "evilwm";
            started.args = {"-fn", "fixed"};  // the one font a bare X server has
            started.env = {{"DISPLAY", display_.Name()}};
            ASSERT_TRUE(manager.Start(started));
            // (until it has named itself on the root window)
            ASSERT_TRUE(testsupport::WaitFor(
                [&] {
                    testsupport::ProcessOptions asked;
                    asked.program = "xprop";
                    asked.args = {"-root", "_NET_SUPPORTING_WM_CHECK"};
                    asked.env = {{"DISPLAY", display_.Name()}};
                    return testsupport::RunProcess(asked).out.find("window id") != std::string::npos;
                },
                10000, 50))
                << manager.Err();
        }
        // And a window started in full screen, showing a white picture
        host::sdl::SdlOptions options;
        options.settings.scale = 3;
        options.settings.fullscreen = true;
        options.sound = false;
        host::common::PosixGameFiles files;
        host::sdl::SdlHost sdl(options, files);
        ASSERT_TRUE(sdl.Ready());
        console::Console console(sdl);
        console.SetScreenMode(console::ScreenMode::PictureMode);
        console.SetPaletteEntry(15, 63, 63, 63);
        console.FillBox(0, 0, 319, 199, 15);
        // What the screen shows once three readings agree
        const auto settled = [&] {
            Box box;
            int alike = 0;
            testsupport::WaitFor(
                [&] {
                    sdl.WaitUntil(console, sdl.NowNs() + 50 * host::sdl::NsPerMs, console::WaitEnd::AtTime);
                    int widthPx = 0;
                    int heightPx = 0;
                    const auto screen = ReadScreen(display_.Name(), widthPx, heightPx);
                    const Box now = WhiteBox(screen, widthPx, heightPx);
                    alike = now == box && now.widthPx > 0 ? alike + 1 : 0;
                    box = now;
                    return alike >= 2;
                },
                10000, 1);
            return box;
        };
        const auto altEnter = [] {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.state = SDL_PRESSED;
            event.key.keysym.sym = SDLK_RETURN;
            event.key.keysym.scancode = SDL_SCANCODE_RETURN;
            event.key.keysym.mod = KMOD_LALT;
            SDL_PushEvent(&event);
        };
        // Then the picture covers the display's width in the 4:3 shape
        const Box full{0, 32, 1280, 960};
        EXPECT_EQ(settled(), full);
        // And Alt+Enter gives the window back at its size, the whole picture in it
        altEnter();
        const Box windowed = settled();
        EXPECT_EQ(windowed.widthPx, 960);
        EXPECT_EQ(windowed.heightPx, 720);
        // And Alt+Enter again covers the display once more
        altEnter();
        EXPECT_EQ(settled(), full);
        altEnter();
        EXPECT_EQ(settled(), windowed);
    }
}

TEST_F(SdlRendererOnX, TheOptionsPanelIsDrawnOverThePictureAndGoneWhenClosed) {
    if (RanAgain()) return;
    // Given a window showing the pattern
    host::sdl::SdlOptions options;
    options.settings.scale = 2;
    options.sound = false;
    host::common::PosixGameFiles files;
    host::sdl::SdlHost sdl(options, files);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    DrawPattern(console);
    const auto panelPixels = [&] {
        int widthPx = 0;
        int heightPx = 0;
        const auto screen = ReadScreen(display_.Name(), widthPx, heightPx);
        return std::count(screen.begin(), screen.end(), 0x0000AAu);
    };
    for (int i = 0; i < 20; ++i)
        sdl.WaitUntil(console, sdl.NowNs() + 50 * host::sdl::NsPerMs, console::WaitEnd::AtTime);
    EXPECT_LT(panelPixels(), 1000);
    // When F10 opens the options panel (read from another thread while it is open)
    std::int64_t gameNs = sdl.NowNs();
    long shown = 0;
    std::int64_t stoodStillNs = -1;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        shown = panelPixels();
        stoodStillNs = sdl.NowNs() - gameNs;
        SDL_Event escape{};
        escape.type = SDL_KEYDOWN;
        escape.key.keysym.sym = SDLK_ESCAPE;
        escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        SDL_PushEvent(&escape);
    });
    SDL_Event f10{};
    f10.type = SDL_KEYDOWN;
    f10.key.keysym.sym = SDLK_F10;
    f10.key.keysym.scancode = SDL_SCANCODE_F10;
    SDL_PushEvent(&f10);
    sdl.WaitUntil(console, sdl.NowNs() + 10 * host::sdl::NsPerMs, console::WaitEnd::AtTime);
    reader.join();
    // Then its blue box covered most of the picture's middle, the game's clock standing still
    EXPECT_GT(shown, 300L * 150L);
    EXPECT_LT(stoodStillNs, 100 * host::sdl::NsPerMs);
    // And once it is closed the picture is whole again
    for (int i = 0; i < 10; ++i)
        sdl.WaitUntil(console, sdl.NowNs() + 50 * host::sdl::NsPerMs, console::WaitEnd::AtTime);
    EXPECT_LT(panelPixels(), 1000);
}

}  // namespace
