// The window's answer to SDL's wake-up messages that reach a window already
// destroyed: on a virtual X server of the test's own, a BadWindow answer to a
// sent event does not end the program, every other X error still reaches the
// handler that was there before, and that handler is back once the window
// host is done.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "host/sdl/x11_wakeup_errors.h"
#include "support/virtual_display.h"

// The X client library is only opened at run time; its header goes last, as
// it defines plain-word macros.
#include <X11/Xlib.h>

namespace {

int errorsSeen = 0;
int CountError(Display*, XErrorEvent*) {
    ++errorsSeen;
    return 0;
}

TEST(WakeupErrorsPass, OnlyTheAnswerToAWakeUpOfAGoneWindowIsLetPass) {
    if (!testsupport::InstalledInPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    testsupport::VirtualDisplay display;
    ASSERT_EQ(display.Ready(), "");
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(x11, nullptr);
    const auto symbol = [&](const char* name) { return ::dlsym(x11, name); };
    const auto openDisplay = reinterpret_cast<decltype(&XOpenDisplay)>(symbol("XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<decltype(&XCloseDisplay)>(symbol("XCloseDisplay"));
    const auto defaultRoot = reinterpret_cast<decltype(&XDefaultRootWindow)>(symbol("XDefaultRootWindow"));
    const auto createWindow = reinterpret_cast<decltype(&XCreateSimpleWindow)>(symbol("XCreateSimpleWindow"));
    const auto destroyWindow = reinterpret_cast<decltype(&XDestroyWindow)>(symbol("XDestroyWindow"));
    const auto mapWindow = reinterpret_cast<decltype(&XMapWindow)>(symbol("XMapWindow"));
    const auto sendEvent = reinterpret_cast<decltype(&XSendEvent)>(symbol("XSendEvent"));
    const auto sync = reinterpret_cast<decltype(&XSync)>(symbol("XSync"));
    const auto setErrorHandler = reinterpret_cast<decltype(&XSetErrorHandler)>(symbol("XSetErrorHandler"));
    ASSERT_TRUE(openDisplay && closeDisplay && defaultRoot && createWindow && destroyWindow && mapWindow &&
                sendEvent && sync && setErrorHandler);

    // Given a window that is gone, and a handler of the program's own for X errors
    Display* connection = openDisplay(display.Name().c_str());
    ASSERT_NE(connection, nullptr);
    const Window gone = createWindow(connection, defaultRoot(connection), 0, 0, 8, 8, 0, 0, 0);
    destroyWindow(connection, gone);
    sync(connection, False);
    const auto programsOwn = setErrorHandler(CountError);
    errorsSeen = 0;
    const auto wakeUp = [&] {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = gone;
        event.xclient.format = 8;
        sendEvent(connection, gone, False, NoEventMask, &event);
        sync(connection, False);
    };
    {
        // When the window host lets the wake-up errors pass, and a wake-up reaches the gone window
        host::sdl::WakeupErrorsPass pass;
        ASSERT_TRUE(pass.Installed());
        wakeUp();
        // Then nothing is said of it
        EXPECT_EQ(errorsSeen, 0);
        // And another request about the gone window still reaches the program's own handler
        mapWindow(connection, gone);
        sync(connection, False);
        EXPECT_EQ(errorsSeen, 1);
    }
    // And once the host is done, the wake-up's answer reaches it too
    wakeUp();
    EXPECT_EQ(errorsSeen, 2);

    setErrorHandler(programsOwn);
    closeDisplay(connection);
    ::dlclose(x11);
}

}  // namespace
