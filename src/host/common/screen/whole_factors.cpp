#include "host/common/screen/whole_factors.h"

#include <algorithm>
#include <cmath>

namespace host::common::inline screen {

std::optional<WholeFactors> FitWholeFactors(int sourceWidthPx, int sourceHeightPx, int outputWidthPx,
                                            int outputHeightPx, double downPerAcross) {
    if (sourceWidthPx <= 0 || sourceHeightPx <= 0) return std::nullopt;
    const int mostAcross = outputWidthPx / sourceWidthPx;
    const int mostDown = outputHeightPx / sourceHeightPx;
    if (mostAcross < 1 || mostDown < 1) return std::nullopt;
    for (int across = mostAcross; across >= 1; --across) {
        const int down = std::max(1, static_cast<int>(std::lround(across * downPerAcross)));
        if (down <= mostDown) return WholeFactors{across, down};
    }
    // Too low for the shape even at one pixel across: as tall as it fits.
    return WholeFactors{1, mostDown};
}

}  // namespace host::common::screen
