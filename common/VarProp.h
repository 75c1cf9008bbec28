#pragma once
// The display and validity properties of one measured quantity. Header only
// and without widgets, so that the file readers of the station programs can
// use it without the dialogs.
#include <QString>

#include <limits>

namespace common {

struct TVarProp {
    QString Name;     // as shown to the user, e.g. "Luftdruck"
    QString VUnit;    // e.g. "hPa"
    int Digits = 0;   // significant digits for display
    int Decimal = 0;  // decimals for fixed-point display
    double Min = 0;   // smallest valid value
    double Max = 0;   // largest valid value
    double Delta = 0; // largest plausible change between neighbouring records
};

// The valid-range test: the value taken in single precision, bounds included.
// A value beyond the single range is out of range (it is never converted).
inline bool InRange(const TVarProp& p, double v)
{
    constexpr double maxf = double(std::numeric_limits<float>::max());
    if (!(v >= -maxf && v <= maxf))
        return false;
    const double f = double(float(v));
    return p.Min <= f && f <= p.Max;
}

}  // namespace common
