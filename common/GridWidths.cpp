#include "common/GridWidths.h"

#include <algorithm>
#include <numeric>

namespace common {

namespace {
constexpr int LeastWidth = 55;
}

std::vector<int> SpreadColumnWidths(int gridWidth, int columnCount)
{
    const int count = std::max(columnCount, 2);
    int w = (gridWidth - 61) / (count - 1);
    int first = 35;
    if (w >= LeastWidth)
        first = gridWidth - w * (count - 1) - 32;
    else
        w = LeastWidth;
    std::vector<int> widths(std::size_t(count), w);
    widths[0] = first;
    widths.resize(std::size_t(std::max(columnCount, 1)));
    return widths;
}

std::vector<int> FitColumnWidths(int gridWidth, const std::vector<int>& needs)
{
    std::vector<int> widths = SpreadColumnWidths(gridWidth, int(needs.size()));
    const int room = gridWidth - 32;
    const bool fitted = std::accumulate(widths.begin(), widths.end(), 0) <= room;
    for (std::size_t c = 0; c < widths.size(); ++c)
        widths[c] = std::max(widths[c], needs[c]);
    if (!fitted)
        return widths;
    int excess = std::accumulate(widths.begin(), widths.end(), 0) - room;
    // One pixel at a time from each column that has some to spare, so that
    // they stay alike.
    while (excess > 0) {
        bool taken = false;
        for (std::size_t c = 1; c < widths.size() && excess > 0; ++c) {
            if (widths[c] > std::max(needs[c], LeastWidth)) {
                --widths[c];
                --excess;
                taken = true;
            }
        }
        if (!taken)
            break;
    }
    return widths;
}

}  // namespace common
