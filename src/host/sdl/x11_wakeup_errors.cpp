/*
 * Puts an Xlib error handler in place for as long as an object lives; it drops one kind of error
 * and hands others to the handler before it. libX11 is opened at run time, and where that fails
 * the object does nothing. The destructor puts the earlier handler back before it closes the
 * library.
 */
#include "host/sdl/x11_wakeup_errors.h"

#include <dlfcn.h>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#define VORMLIN_HAS_XLIB 1
#endif

namespace host::sdl {

#ifdef VORMLIN_HAS_XLIB

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

// One handler for the process, as Xlib has: the one before ours, and how to put it back.
ErrorHandler previousHandler = nullptr;
SetErrorHandler setErrorHandler = nullptr;

int LetWakeupErrorsPass(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

WakeupErrorsPass::WakeupErrorsPass() {
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    const auto set = reinterpret_cast<SetErrorHandler>(::dlsym(library, "XSetErrorHandler"));
    // A second object alive at once would save our own handler as the previous one, and passing an
    // error on would then recurse without end.
    if (set == nullptr || setErrorHandler != nullptr) {
        ::dlclose(library);
        return;
    }
    library_ = library;
    setErrorHandler = set;
    previousHandler = set(LetWakeupErrorsPass);
}

WakeupErrorsPass::~WakeupErrorsPass() {
    if (library_ == nullptr) return;
    setErrorHandler(previousHandler);
    setErrorHandler = nullptr;
    previousHandler = nullptr;
    ::dlclose(library_);
}

#else

WakeupErrorsPass::WakeupErrorsPass() = default;
WakeupErrorsPass::~WakeupErrorsPass() = default;

#endif

}  // namespace host::sdl
