#pragma once
// <unistd.h> for the Windows build, with pwrite, which Windows's C library
// lacks: a write at an offset, the file's own position left where it was.
#include <io.h>
#include <stdio.h>
#include <sys/types.h>
#include_next <unistd.h>

inline ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    const long long position = _lseeki64(fd, 0, SEEK_CUR);
    if (position < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) return -1;
    const int written = _write(fd, bytes, static_cast<unsigned>(count));
    _lseeki64(fd, position, SEEK_SET);
    return written;
}
