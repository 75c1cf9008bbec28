/*
 * Places month charts in pairs on portrait sheets. DruckeMonate walks the months and hands each to
 * DruckeMonat, with the half of the sheet following from the month's parity; DruckSeiten counts
 * sheets by the same pairing.
 */
#include "MonatsDruck.h"

#include "MonthChart.h"

#include <QPrinter>

namespace nimbar {

TDruckSeite DruckSeite(const winplot::TPlot& plot, const QPrinter& printer)
{
    TDruckSeite s;
    plot.GetPaperSize(printer.pageLayout(), s.Size.X, s.Size.Y);
    plot.GetDefMargins(QPageLayout::Portrait, s.Rand);
    return s;
}

void DruckeMonat(winplot::TPlot& plot, const TDruckSeite& seite, const TJahresDaten& daten, int jahr, int monat,
                 bool lowerHalf)
{
    // Comes before DrawMonth, which takes its geometry from the plot field set here.
    SetPageHalf(plot, seite.Rand, seite.Size, lowerHalf);
    plot.SetPrintWindow(winplot::shMargin);
    DrawMonth(plot, daten, true, !lowerHalf, monat, jahr, true);
}

bool DruckeMonate(winplot::TPlot& plot, QPrinter& printer, const TDruckSeite& seite, const TJahresDaten& daten,
                  int jahr, int monat1, int monat2, const std::function<bool(int monat)>& vorMonat)
{
    for (int m = monat1; m <= monat2; ++m) {
        if (vorMonat && !vorMonat(m))
            return false;
        const bool lower = m % 2 == 0;
        DruckeMonat(plot, seite, daten, jahr, m, lower);
        if (lower && m < 12 && m < monat2)
            printer.newPage();
    }
    return true;
}

int DruckSeiten(int monat1, int monat2)
{
    if (monat2 < monat1)
        return 0;
    // Sheets pair 1-2, 3-4 and so on, so February to March gives 1 - 0 + 1 = 2 sheets.
    return (monat2 - 1) / 2 - (monat1 - 1) / 2 + 1;
}

}  // namespace nimbar
