#pragma once
// The climate table's year drawn with the plot engine, the same code for the
// screen and the printer: the monthly means of minimum, mean and maximum as
// curves over the band of their normals (mean ± one standard deviation), the
// monthly precipitation as bars beside the normal's, the characteristic days
// as small counts under each month; and the table itself as text on paper.
//
// The page is A4 landscape: the picture takes the upper part, the table the
// lower one. On the screen the picture keeps the proportions of its part of
// the page.
#include "KlimaTabelle.h"
#include "winplot/Winplot.h"

class QPrinter;

namespace nimbar {

// The plot field becomes the picture's (upper) or the table's (lower) part of
// the printable landscape page `prSize` with the plot engine's margins.
void SetKlimaTeil(winplot::TPlot& plot, const winplot::TFRect& margins, const winplot::TFPoint& prSize,
                  bool tabelle);

// The paper a screen picture is laid out on when there is no printer page to
// follow: the printable part of A4 landscape.
winplot::TFPoint KlimaPapier();

// Draws the picture into the plot field; `clear` erases it first; printer =
// true draws the curves with line width 2.
void DrawKlimaGrafik(winplot::TPlot& plot, const TKlimaErgebnis& e, bool clear, bool printer);

// Draws the table's rows as text into the plot field.
void DrawKlimaTabelle(winplot::TPlot& plot, const TKlimaErgebnis& e, const QList<TKlimaZeile>& zeilen);

// The whole page of a year: the picture above, the table below. The plot's
// canvas is bound to a painter active on the printer.
void DruckeKlimaSeite(winplot::TPlot& plot, const QPrinter& printer, const TKlimaErgebnis& e);

// The page set-up of every climate table job: A4 landscape.
void UseKlimaPage(QPrinter& printer);

}  // namespace nimbar
