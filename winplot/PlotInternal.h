#pragma once
// Helpers shared by the plot engine's source files; not part of its interface.
#include <cmath>

namespace winplot::detail {

constexpr double OneSecond = 1.0 / 86400.0;
constexpr double OneMinute = 1.0 / 1440.0;
constexpr double OneHour = 1.0 / 24.0;

// Round half away from zero to int; non-finite and huge values end at the limits.
inline int RoundInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int(std::lround(v));
}

} // namespace winplot::detail
