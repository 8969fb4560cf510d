#pragma once
// A library loaded at run time on Windows, in the words of POSIX's dlfcn.h,
// so that the code that loads the window module, and the code that looks
// for the X server's or the sound system's own libraries (never there on
// Windows), reads the same on both systems. cmake/platforms/windows-x64/dlfcn.h
// brings these in where <dlfcn.h> is included. Windows only.

namespace host::common::inline system {

// LoadLibraryW of the UTF-8 `path`; nullptr when it cannot be loaded.
void* OpenLibrary(const char* path);
void* OpenLibrary(const wchar_t* path);
// GetProcAddress.
void* LibraryEntry(void* library, const char* name);
// Why the last OpenLibrary or LibraryEntry failed, in the system's words;
// nullptr once told, as dlerror is.
const char* LastLibraryError();

}  // namespace host::common::system
