/*
 * Answers from two properties of the X root window, read through three Xlib functions looked up at
 * run time, so the program needs no link to libX11. ForEachItem hands a property's items to a
 * callback; the first pass finds whether a window manager is present, and only then does the
 * second search its list for the full screen state. Whatever prevents the reading itself (no
 * window, another video system, no library, a function not found) gives yes; a property that is
 * absent or unreadable gives no.
 */
#include "host/sdl/x11_full_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define VORMLIN_HAS_XLIB 1
#endif

namespace host::sdl {

#ifdef VORMLIN_HAS_XLIB

namespace {

using InternAtom = Atom (*)(Display*, const char*, Bool);
using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                  unsigned long*, unsigned char**);
using Free = int (*)(void*);

// The X client library's calls this needs, from the copy SDL loaded.
struct Xlib {
    InternAtom internAtom = nullptr;
    GetWindowProperty getWindowProperty = nullptr;
    Free free = nullptr;
};

// The items of a property of the root window (32-bit ones, as Xlib hands them:
// longs), at most `limit` of them.
template <typename Each>
void ForEachItem(const Xlib& x, Display* display, Window root, const char* property, Atom type, long limit,
                 Each each) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom name = x.internAtom(display, property, False);
    // Success is returned for an absent property too, with the type None and no items, so the type
    // and format are tested below before the data is read.
    if (x.getWindowProperty(display, root, name, 0, limit, False, type, &actualType, &format, &count, &after,
                            &data) != Success) {
        return;
    }
    if (data == nullptr) return;
    if (actualType == type && format == 32) {
        // With 8-byte longs, three items fill 24 bytes here, though they are 12 bytes in the
        // property.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) each(items[i]);
    }
    x.free(data);
}

}  // namespace

bool WindowManagerDoesFullScreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL fills in the structure only if it holds the version the caller was compiled with.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* display = info.info.x11.display;
    // RTLD_NOLOAD gives a handle only if the library is already in the process. It still counts as
    // a reference, hence the dlclose on each way out.
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (library == nullptr || display == nullptr) {
        if (library != nullptr) ::dlclose(library);
        return true;
    }
    Xlib x;
    x.internAtom = reinterpret_cast<InternAtom>(::dlsym(library, "XInternAtom"));
    x.getWindowProperty = reinterpret_cast<GetWindowProperty>(::dlsym(library, "XGetWindowProperty"));
    x.free = reinterpret_cast<Free>(::dlsym(library, "XFree"));
    bool answer = true;
    if (x.internAtom != nullptr && x.getWindowProperty != nullptr && x.free != nullptr) {
        const Window root = RootWindow(display, DefaultScreen(display));
        // A window manager that follows the desktop's conventions names its
        // window on the root window, and lists the states it offers there.
        bool managed = false;
        ForEachItem(x, display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1,
                    [&](unsigned long item) { managed = managed || item != None; });
        bool fullScreen = false;
        if (managed) {
            // With False the atom is created if nobody has named it yet; it then matches no item,
            // and the answer is no.
            const Atom wanted = x.internAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
            ForEachItem(x, display, root, "_NET_SUPPORTED", XA_ATOM, 4096,
                        [&](unsigned long item) { fullScreen = fullScreen || item == wanted; });
        }
        answer = fullScreen;
    }
    ::dlclose(library);
    return answer;
}

#else

bool WindowManagerDoesFullScreen(SDL_Window*) { return true; }

#endif

}  // namespace host::sdl
