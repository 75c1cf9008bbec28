#pragma once
// Printouts read back: the pages of a PDF file rendered with pdftoppm, and a
// year file of values to print.
#include <QImage>
#include <QPair>
#include <QString>
#include <QVector>

namespace nimbar::test {

// A year file with values on every day of months first..last, the other
// months missing.
void WriteYear(const QString& folder, int year, int first = 1, int last = 12);

// pdfinfo's page count; -1 when it cannot tell.
int PdfPages(const QString& pdf);

// One page rendered in grey at `dpi`; a null image when it failed.
QImage RenderPage(const QString& pdf, int page, int dpi);

// Dark pixels in the upper and lower half of one page (rendered small).
QPair<int, int> InkPerHalf(const QString& pdf, int page);

// For each page: which halves hold a chart, "U" upper, "L" lower, "UL" both,
// "" none (a half counts when it has more than 200 dark pixels).
QStringList InkedHalves(const QString& pdf);

}  // namespace nimbar::test
