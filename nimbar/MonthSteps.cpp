/*
 * Stateless arithmetic: a step stays within the year while it can, and only from the boundary
 * month itself does it wrap to the other end with a year step of -1 or +1.
 */
#include "MonthSteps.h"

namespace nimbar {

TMonthStep MonthOn(int monat)
{
    if (monat < 12)
        return {monat + 1, 0};
    return {1, +1};
}

TMonthStep MonthBack(int monat)
{
    if (monat > 1)
        return {monat - 1, 0};
    return {12, -1};
}

TMonthStep QuarterOn(int monat)
{
    // 9 + 3 still fits as December; 10 and 11 stop there instead.
    if (monat <= 9)
        return {monat + 3, 0};
    if (monat < 12)
        return {12, 0};
    return {1, +1};
}

TMonthStep QuarterBack(int monat)
{
    if (monat >= 4)
        return {monat - 3, 0};
    if (monat > 1)
        return {1, 0};
    return {12, -1};
}

TMonthStep ToJanuary(int monat)
{
    if (monat > 1)
        return {1, 0};
    return {12, -1};
}

TMonthStep ToDecember(int monat)
{
    if (monat < 12)
        return {12, 0};
    return {1, +1};
}

int YearAfterStep(int jahr, int schritt, bool loaded) { return loaded ? jahr + schritt : jahr; }

}  // namespace nimbar
