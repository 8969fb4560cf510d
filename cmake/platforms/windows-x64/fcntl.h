#pragma once
// <fcntl.h> for the Windows build, with the POSIX open flags that Windows's C
// library lacks, as flags that ask for nothing: no handle is inherited by a
// child process there unless asked, a plain file never blocks, no console is
// taken over by opening a file, and a link in a file's place is rare.
#include_next <fcntl.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
