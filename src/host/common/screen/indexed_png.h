#pragma once
// The PNG encoder behind every capture of the screen: an 8-bit indexed image
// with its palette, or a truecolour one, written to an open file. It comes in
// two builds with the same pictures for a reader: on libpng (indexed_png.cpp),
// and a small one of its own in stored deflate blocks (indexed_png_stored.cpp)
// for a build that has no libpng, the browser's. Nothing here opens or names a
// file.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "host/common/screen/screen_render.h"

namespace host::common::inline screen {

// The shape of a picture's pixels as the file records it (a pHYs chunk);
// Unrecorded writes none. Shown at 4:3, the 320x200 picture and the 640x400
// text screen alike have pixels 5 wide to 6 high.
enum class PixelAspect { Unrecorded, FourByThree, Square };

// False when the file could not be written.
bool WriteIndexedPng(std::FILE* file, const IndexedScreen& image,
                     PixelAspect aspect = PixelAspect::Unrecorded);

// `rgb` holds widthPx x heightPx pixels of three bytes (red, green, blue), row
// by row. False when the file could not be written.
bool WriteRgbPng(std::FILE* file, int widthPx, int heightPx, const std::vector<std::uint8_t>& rgb);

}  // namespace host::common::screen
