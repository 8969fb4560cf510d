#pragma once
// <dlfcn.h> for the Windows build: dlopen, dlsym and dlerror over
// LoadLibraryExW and GetProcAddress (host/common/system/windows_library.h). A
// library named as on Linux ("libX11.so.6") is simply never there.

#include "host/common/system/windows_library.h"

#define RTLD_LAZY 1
#define RTLD_NOW 2
#define RTLD_LOCAL 0
#define RTLD_NOLOAD 0

inline void* dlopen(const char* path, int) { return host::common::OpenLibrary(path); }
inline void* dlopen(const wchar_t* path, int) { return host::common::OpenLibrary(path); }
inline void* dlsym(void* library, const char* name) {
    return library == nullptr ? nullptr : host::common::LibraryEntry(library, name);
}
inline const char* dlerror() { return host::common::LastLibraryError(); }
