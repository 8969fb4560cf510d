// The real program in a real window: under a virtual X server of its own, the
// game starts in a window titled "Vormlin", PrintScreen (a real key event)
// saves the picture as vormlin-0001.png, and a window manager's close request
// ends the program with status 0.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/test_files.h"
#include "support/virtual_display.h"

// The X client library is only opened at run time, to send the close request
// as a window manager does; its header goes last, as it defines plain-word macros.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using testsupport::BackgroundProcess;
using testsupport::InstalledInPath;
using testsupport::ReadBytes;
using testsupport::TemporaryDirectory;
using testsupport::VirtualDisplay;
using testsupport::WaitFor;

// Asks the window to close through WM_PROTOCOLS / WM_DELETE_WINDOW, the
// request a window manager's close button sends. False when it cannot be sent.
bool SendCloseRequest(const std::string& display, unsigned long window) {
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    const auto openDisplay = reinterpret_cast<decltype(&XOpenDisplay)>(::dlsym(library, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<decltype(&XInternAtom)>(::dlsym(library, "XInternAtom"));
    const auto sendEvent = reinterpret_cast<decltype(&XSendEvent)>(::dlsym(library, "XSendEvent"));
    const auto sync = reinterpret_cast<decltype(&XSync)>(::dlsym(library, "XSync"));
    const auto closeDisplay = reinterpret_cast<decltype(&XCloseDisplay)>(::dlsym(library, "XCloseDisplay"));
    bool sent = false;
    if (openDisplay != nullptr && internAtom != nullptr && sendEvent != nullptr && sync != nullptr &&
        closeDisplay != nullptr) {
        if (Display* connection = openDisplay(display.c_str())) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = internAtom(connection, "WM_PROTOCOLS", 0);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(internAtom(connection, "WM_DELETE_WINDOW", 0));
            event.xclient.data.l[1] = CurrentTime;
            sent = sendEvent(connection, window, 0, NoEventMask, &event) != 0;
            sync(connection, 0);
            closeDisplay(connection);
        }
    }
    ::dlclose(library);
    return sent;
}

std::uint32_t BigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

struct PngHeader {
    bool complete = false;  // signature, header and the closing chunk are there
    std::uint32_t widthPx = 0;
    std::uint32_t heightPx = 0;
    int bitDepth = 0;
    int colourType = 0;  // 3: indexed colour
};

PngHeader ReadPngHeader(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    PngHeader header;
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 45 || !std::equal(std::begin(signature), std::end(signature), bytes.begin()))
        return header;
    if (std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") return header;
    header.widthPx = BigEndian(bytes, 16);
    header.heightPx = BigEndian(bytes, 20);
    header.bitDepth = bytes[24];
    header.colourType = bytes[25];
    header.complete = std::string(bytes.end() - 8, bytes.end() - 4) == "IEND";
    return header;
}

TEST(Window, SavesTheScreenOnPrintScreenAndEndsWhenClosed) {
    if (!InstalledInPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(InstalledInPath("xdotool")) << "xdotool is needed to press keys in the window";

    // Given a virtual X server of the test's own (it picks a free display and
    // names it once it accepts connections)
    VirtualDisplay display;
    ASSERT_EQ(display.Ready(), "");

    // And a game directory with a level index and one level
    TemporaryDirectory gameDir("vormlin-window");
    ASSERT_FALSE(gameDir.path.empty());
    const fs::path fixtures = fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "fixtures" / "window";
    for (const auto& entry : fs::directory_iterator(fixtures)) {
        fs::copy_file(entry.path(), gameDir.path / entry.path().filename());
    }

    // When the program runs in a window there
    BackgroundProcess game(display.GameIn(gameDir.path, {"--scale", "2", "/NOLOGO", "/NOSOUND"}));
    ASSERT_TRUE(game.Result().started) << game.Result().err;

    std::string why;
    const std::string windowId = display.GameWindow(why);
    ASSERT_FALSE(windowId.empty()) << why << "\n--- game ---\n" << game.Err();

    // And PrintScreen is pressed in it, once the game is past its start-up
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto focused = display.Xdotool({"windowfocus", "--sync", windowId});
    ASSERT_EQ(focused.exitStatus, 0) << focused.Describe();
    const auto pressed = display.Xdotool({"key", "Print"});
    ASSERT_EQ(pressed.exitStatus, 0) << pressed.Describe();

    // Then the picture is saved as the first free screenshot name: 320x200, 8-bit indexed
    const fs::path shot = gameDir.path / "vormlin-0001.png";
    PngHeader header;
    ASSERT_TRUE(WaitFor(
        [&] {
            header = ReadPngHeader(shot);
            return header.complete;
        },
        10000, 50))
        << "no screenshot; game said: " << game.Err();
    EXPECT_EQ(header.widthPx, 320u);
    EXPECT_EQ(header.heightPx, 200u);
    EXPECT_EQ(header.bitDepth, 8);
    EXPECT_EQ(header.colourType, 3);
    EXPECT_FALSE(fs::exists(gameDir.path / "vormlin-0002.png"));

    // And when the window is asked to close, the program ends at once with status 0
    ASSERT_TRUE(SendCloseRequest(display.Name(), std::stoul(windowId)));
    ASSERT_TRUE(game.Wait(5000)) << "still running after the close request";
    EXPECT_EQ(game.Result().exitStatus, 0) << game.Result().Describe();
}

}  // namespace
