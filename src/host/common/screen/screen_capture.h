#pragma once
// Captures of what the screen shows, shared by the headless run's `shot` and
// `cells` commands and the window's screenshots (which also record the shape
// of their pixels, and may come with a 4:3 truecolour copy).

#include <string>

#include "console/console.h"
#include "host/common/program/result.h"
#include "host/common/screen/indexed_png.h"

namespace host::common::inline screen {

// The screen as a PNG: in the picture mode an 8-bit indexed 320x200 image of
// the palette indices with the current palette (levels scaled by 255/63,
// rounded); on the text screen a 640x400 indexed image in the 16 text colours.
// Failed, with the system's error, when the file cannot be written; no file is left.
Result WriteScreenPng(const console::Console& console, const std::string& path);

// The same PNG in a file created new at `path`: never through a link, never
// over a file already there (failed with EEXIST then, and nothing is written).
// `aspect` is recorded in the file (a pHYs chunk) when it is not Unrecorded:
// shown at 4:3, the 320x200 picture and the 640x400 text screen alike have
// pixels 5 wide to 6 high.
Result CreateScreenPng(const console::Console& console, const std::string& path,
                       PixelAspect aspect = PixelAspect::Unrecorded);

// The size of a screenshot's 4:3 copy.
constexpr int UpscaledWidthPx = 1280;
constexpr int UpscaledHeightPx = 960;

// The screen as a truecolour PNG of `widthPx` x `heightPx`, created new as
// CreateScreenPng does: each pixel the average of the screen's pixels it
// covers, so whole pixels stay sharp and the rows in between are shared out.
Result CreateUpscaledScreenPng(const console::Console& console, const std::string& path, int widthPx,
                               int heightPx);

// The characters the screen shows, as UTF-8: 25 lines of 40 (picture) or 80
// (text screen) characters, code page 437 decoded.
std::string ScreenCellsText(const console::Console& console);

// Code page 437 to UTF-8; codes 1-31 and 127 as their graphic forms, codes 0,
// 32 and 255 as a space.
std::string Cp437ToUtf8(unsigned char code);

}  // namespace host::common::screen
