#pragma once
// Printing month charts, two a sheet: the one routine behind the print
// commands of the main window and the command line's PDF print.
#include "YearData.h"
#include "winplot/Winplot.h"

#include <functional>

class QPrinter;

namespace nimbar {

// Where a chart goes on the sheet: the plot engine's default margins for
// portrait and the printable size of the printer's page, in centimetres.
struct TDruckSeite {
    winplot::TFRect Rand{};
    winplot::TFPoint Size{};
};
TDruckSeite DruckSeite(const winplot::TPlot& plot, const QPrinter& printer);

// Draws month `monat` of `daten` on the upper or lower half of the current
// sheet; the upper half clears the sheet first. The plot's canvas is bound to
// a painter that is active on the printer.
void DruckeMonat(winplot::TPlot& plot, const TDruckSeite& seite, const TJahresDaten& daten, int jahr, int monat,
                 bool lowerHalf);

// Months monat1..monat2 of `daten` (none when monat2 < monat1): odd months on
// the upper half of a sheet, even ones on the lower half, a new sheet after
// each even month that is not the last. `vorMonat`, when set, is asked before
// each month; false stops the job there. Returns false when it was stopped
// (the caller then aborts the job).
bool DruckeMonate(winplot::TPlot& plot, QPrinter& printer, const TDruckSeite& seite, const TJahresDaten& daten,
                  int jahr, int monat1, int monat2, const std::function<bool(int monat)>& vorMonat);

// The sheets that months monat1..monat2 fill.
int DruckSeiten(int monat1, int monat2);

}  // namespace nimbar
