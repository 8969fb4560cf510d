#pragma once
// Strict integer scaling for a window: the whole factors by which the screen is
// enlarged across and down, so that every pixel becomes the same block of
// window pixels and the rest of the window is a black border. Pure arithmetic.

#include <optional>

namespace host::common::inline screen {

struct WholeFactors {
    int across = 1;
    int down = 1;
};

// The largest whole factors that fit a `sourceWidthPx` x `sourceHeightPx`
// screen into `outputWidthPx` x `outputHeightPx`, with the factor down as near
// as whole numbers allow to `downPerAcross` times the factor across (1.2 for
// 320x200 shown at 4:3, 1 for square pixels). Nothing when not even the
// screen's own size fits.
std::optional<WholeFactors> FitWholeFactors(int sourceWidthPx, int sourceHeightPx, int outputWidthPx,
                                            int outputHeightPx, double downPerAcross);

}  // namespace host::common::screen
