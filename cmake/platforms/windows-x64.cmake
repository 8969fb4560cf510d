# 64-bit Windows, cross-built on Debian with MinGW-w64 (package
# g++-mingw-w64-x86-64-posix: its threads are the POSIX ones, which std::thread
# needs). ./windows passes this file to the game's build and to SDL2's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORMLIN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORMLIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORMLIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VORMLIN_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VORMLIN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The compiler's own runtime goes into the program and its module, so that the
# folder needs no DLL beyond SDL2.dll and those of Windows itself.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# What MinGW's C library lacks of POSIX for the game's code: <dlfcn.h> over
# Windows's libraries, and the open flags that mean nothing on Windows.
set(CMAKE_CXX_FLAGS_INIT "-isystem ${CMAKE_CURRENT_LIST_DIR}/windows-x64")
