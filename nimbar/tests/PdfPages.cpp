/*
 * Makes year files to print and reads the printout back with the command-line tools pdfinfo and
 * pdftoppm. InkedHalves takes the page count from PdfPages and has InkPerHalf count the dark
 * pixels of each page that RenderPage delivers.
 */
#include "PdfPages.h"

#include "wetsub/WetSub.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace nimbar::test {

void WriteYear(const QString& folder, int year, int first, int last)
{
    auto b = std::make_unique<wetsub::TDatBufTyp>();
    wetsub::ClearYear(year, *b);
    for (int m = first; m <= last; ++m)
        for (int d = 1; d <= wetsub::DaysOfMonth(m, year); ++d) {
            // Day 7 gets TMin 4, T 8, TMax 15, Regen 2.5 and Druck 1007.
            auto& r = (*b)(m, d);
            r.TMin = 2 + (d % 5);
            r.T = 8 + (d % 7);
            r.TMax = 14 + (d % 6);
            r.Regen = (d % 3) * 2.5;
            r.Druck = 1000 + d;
        }
    wetsub::WriteYearFile(folder + wetsub::YearFileName(quint16(year)), quint16(year), *b);
}

int PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000))
        return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QImage RenderPage(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    QProcess p;
    const QString base = dir.path() + QStringLiteral("/p");
    // With -singlefile the output is p.pgm, without a page number in the name.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), pdf, base});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    // The picture is read into memory here, before `dir` removes the file.
    return QImage(base + QStringLiteral(".pgm"));
}

QPair<int, int> InkPerHalf(const QString& pdf, int page)
{
    // A failed rendering is a null image of height 0, so both counts stay 0.
    const QImage img = RenderPage(pdf, page, 20);
    int upper = 0, lower = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 160)
                (y < img.height() / 2 ? upper : lower)++;
    return {upper, lower};
}

QStringList InkedHalves(const QString& pdf)
{
    QStringList halves;
    const int pages = PdfPages(pdf);
    // A page count of -1 skips the loop and gives an empty list.
    for (int page = 1; page <= pages; ++page) {
        const auto ink = InkPerHalf(pdf, page);
        halves << QString(ink.first > 200 ? QStringLiteral("U") : QString()) +
                      (ink.second > 200 ? QStringLiteral("L") : QString());
    }
    return halves;
}

}  // namespace nimbar::test
