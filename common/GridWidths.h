#pragma once
// The column widths of the record grids of Brisko and Stavio: the columns
// after the first share the grid's width, none narrower than 55 pixels, and
// every column is at least as wide as its texts need.
#include <vector>

namespace common {

// The sharing rule alone, for a grid of `columnCount` columns (the first
// holds the record numbers): w = (gridWidth - 61) div (columnCount - 1); with
// w >= 55 the first column gets gridWidth - w * (columnCount - 1) - 32 (the
// rest of the width less room for the scroll bar), otherwise w is 55 and the
// first column 35.
std::vector<int> SpreadColumnWidths(int gridWidth, int columnCount);

// The rule with each column raised to needs[c], the width its header and
// widest cell take in the grid's font. When the rule's widths fit into the
// grid, what a raised column takes comes first from the other columns' room
// above their own needs (and 55), so that the grid still needs no sideways
// scrolling where the texts allow it.
std::vector<int> FitColumnWidths(int gridWidth, const std::vector<int>& needs);

}  // namespace common
