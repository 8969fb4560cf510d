#pragma once
// The PNG encoder behind every capture of the screen: an 8-bit indexed image
// with its palette, written to an open file. It comes in two builds with the
// same results for a reader: on libpng (indexed_png.cpp), and a small one of
// its own in stored deflate blocks (indexed_png_stored.cpp) for a build that
// has no libpng, the browser's. Nothing here opens or names a file.

#include <cstdio>

#include "host/common/screen_render.h"

namespace host::common {

// False when the file could not be written.
bool WriteIndexedPng(std::FILE* file, const IndexedScreen& image);

}  // namespace host::common
