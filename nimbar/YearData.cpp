#include "YearData.h"

#include "common/Numbers.h"

namespace nimbar {

QString MonthName(int month)
{
    static const char* const names[12] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                          "Juli", "August", "September", "Oktober", "November", "Dezember"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf8(names[month - 1]);
}

QString ValueText(double v, bool (*present)(double), int decimals)
{
    return present(v) ? common::FormatNumber(v, decimals) : QString();
}

}  // namespace nimbar
