#pragma once
// The month chart: one month of a year slot drawn with the plot engine on half a
// portrait page (three temperature curves above; pressure, precipitation steps
// and snow symbols below), the same code for the screen and the printer, and the
// value readout under the mouse pointer.
//
// Binding (screen):
//   platform::TQtCanvas canvas;  winplot::TPlot plot(&canvas);   // both persistent
//   SetPageHalf(plot, GrRand, PrSize, false);
//   QImage img(GrSize, QImage::Format_RGB32);  canvas.Attach(&img);
//   plot.SetScreenWindow(winplot::shNoMargin, {GrSize.x(), GrSize.y()});
//   DrawMonth(plot, comp, false, true, ...);  DrawMonth(plot, main, true, false, ...);
//   canvas.Detach();   // keep img for ReadoutText and paint it into the widget
// Printer: canvas.Attach(&printer) (or a painter on it), SetPageHalf for the half,
//   plot.SetPrintWindow(winplot::shMargin), DrawMonth(..., printer = true).
#include "YearData.h"
#include "winplot/Winplot.h"

#include <QImage>
#include <QPoint>
#include <QString>

namespace nimbar {

// Pen colours of the main year's curves; the readout recognises curves by them.
inline constexpr platform::TColor clKurveTMax = platform::RGB(255, 0, 0);
inline constexpr platform::TColor clKurveT = platform::RGB(0, 178, 0);
inline constexpr platform::TColor clKurveTMin = platform::RGB(0, 0, 204);
inline constexpr platform::TColor clKurveDruck = platform::RGB(196, 0, 196);
inline constexpr platform::TColor clKurveRegen = platform::RGB(0, 128, 128);

// The plot field becomes the upper or lower half of the printable page: the
// margins handed to SetPlotField are `margins` with top and bottom replaced.
void SetPageHalf(winplot::TPlot& plot, const winplot::TFRect& margins, const winplot::TFPoint& prSize,
                 bool lowerHalf);

// Draws month `monat` of the slot; nothing when the slot is not loaded.
// mainLayer = false draws only the comparison layer (dotted, light colours,
// texts at the right); `clear` erases the plot field first; `jahr` is the shown
// year (the comparison layer uses the slot's own year for the month length).
// printer = true draws the curves with line width 2.
void DrawMonth(winplot::TPlot& plot, const TJahresDaten& slot, bool mainLayer, bool clear, int monat, int jahr,
               bool printer);

// The snow symbol (first image of the symbol list `ilSymbols`), 64 x 64 on a
// transparent ground, drawn by the program itself.
const QImage& SnowSymbol();

// Hint text for the mouse position p in `painted`, the chart image just drawn;
// p and the size `plot` is mapped onto are in the image's logical pixels (its
// size over its device pixel ratio). Empty when no main curve is under the
// pointer, the pointer is near a column border or the value is missing.
QString ReadoutText(const QImage& painted, QPoint p, winplot::TPlot& plot, const TJahresDaten& mainSlot,
                    int monat);

// Weekday (1 Monday .. 7 Sunday) of an archive day. The archive's 29 February
// of 1900 and 2100 (not in the Gregorian calendar) follows 28 February, so
// February's weekdays run on without a break.
int ArchiveDayOfWeek(int year, int month, int day);

}  // namespace nimbar
