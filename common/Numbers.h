#pragma once
// Numbers as the windows show them and as the user types them: one place for
// the display rules, so that every window formats and reads numbers alike.
#include <QString>

namespace common {

// A value as the windows show it: fixed-point with `decimals` places (0..5) and
// at most 5 significant digits (places beyond them are zeros; halves away from
// zero), exponent form for more than 5 integer digits, the locale's decimal
// separator, no group separators, no sign on a value that rounds to zero.
// Empty for NaN and infinity.
QString FormatNumber(double v, int decimals);

// A value with exactly `decimals` places and all its integer digits, in the
// locale's notation without group separators: totals and extremes of the
// minima and maxima evaluation, which may exceed 5 significant digits.
QString FormatFixedNumber(double v, int decimals);

// A number as the user typed it: blanks around it, a sign, decimal comma or
// point (the locale's separator too), an exponent. Anything else, more than
// one separator, or a result that is not finite gives false and leaves v.
bool ParseNumber(const QString& text, double& v);

// A decimal integer (blanks around it allowed) within lo..hi; false for any
// other text or a number outside the range, leaving v.
bool ParseInteger(const QString& text, int lo, int hi, int& v);

}  // namespace common
