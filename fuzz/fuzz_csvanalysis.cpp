// Feeds arbitrary bytes as an input file through what the window does with
// it: the lines loaded as the preview gets them, the analysis with a layout
// from the first bytes, and, when it succeeds, the import of the same file
// into year buffers. Besides not crashing:
// - the loaded lines are those the text reader delivers one by one;
// - the analysis fails exactly with "Ungültiges Datum in Zeile N" for a line
//   N from the first data line on, or succeeds with a range dmin <= dmax
//   (or the start values) and columns that are the layout's or 0;
// - every line the import applies has a date within the analysed years;
// - with a date form, missing marks and units set, the year buffers hold
//   only missing or plausible values, and a conversion that overflows stops
//   the import with a message naming the file.
//
// Input: byte 0 the delimiter, byte 1 the quote character, byte 2 the
// decimal separator, the first data line (bits 1-2), the date form (bits
// 3-5) and a two-digit year (bit 6), byte 3 the columns (bits 0-4), the
// units (bits 5-6) and the missing marks (bit 7); the rest the file.
#include "FuzzSupport.h"
#include "tabulo/CsvImport.h"
#include "tabulo/ExtStreams.h"
#include "tabulo/ZipSource.h"

#include <QDateTime>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

using namespace tabulo;

namespace {

using fuzzsupport::check;

// The input as a file, opened by name as the window opens one.
fuzzsupport::TMemFile& file()
{
    static fuzzsupport::TMemFile f("fuzz_csvanalysis");
    return f;
}

const QDateTime Now(QDate(2024, 5, 17), QTime(13, 45, 30));

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 4 || size > 65536)
        return 0;
    static const char16_t Delims[] = {u';', u',', u'\t', u' ', u'/', u'.'};
    static const char16_t Quotes[] = {0, u'"', u'\''};
    TCsvLayout layout;
    layout.Settings.ColSeparator = QChar(Delims[data[0] % 6]);
    layout.Settings.QuoteChar = QChar(Quotes[data[1] % 3]);
    layout.Settings.DecSeparator = data[2] & 1 ? QChar(u',') : QChar(u'.');
    layout.FirstLine = 1 + (data[2] >> 1) % 4;
    for (int q = 0; q < QuantityCount; ++q)
        layout.Cols[q] = (data[3] >> q) & 1 ? 0 : q + 2;
    // All bits 0: the general rules, as before these settings existed.
    layout.Ext.Date.Form = TDateForm(((data[2] >> 3) & 7) % DateFormCount);
    layout.Ext.Date.TwoDigitYear = layout.Ext.Date.Form != dfRules && (data[2] & 0x40);
    static const TUnits Units[] = {{}, {tuFahrenheit, ruInch, puInHg}, {tuKelvin, ruTenthMm, puKPa},
                                   {tuCelsius, ruMm, puMmHg}};
    layout.Ext.Units = Units[(data[3] >> 5) & 3];
    if (data[3] & 0x80)
        layout.Ext.Missing = {QStringLiteral("-999"), QStringLiteral("NA"), QString()};
    layout.Ext.StationPressure = data[1] & 0x80;
    file().Write(data + 4, size - 4);
    const QString& fileName = file().Name();

    TTextLines lines;
    try {
        lines = LoadText(fileName);
    } catch (const platform::EInOutError& e) {
        // The window shows the message: a line too long, a damaged zip.
        check(e.Message().contains(fileName), "the message names the file");
        return 0;
    }
    if (IsZipFile(fileName))
        return 0;  // its member's lines: fuzz_zipsource
    {
        TReadTextFile f(fileName, smDenyNone);
        QStringList one;
        while (!f.Eof())
            one << f.ReadString();
        if (!one.isEmpty() && one.last().isEmpty())
            one.removeLast();
        check(lines.ToList() == one, "loaded lines as the reader delivers them");
    }

    const TAnalysis a = AnalyseLines(lines, layout, Now);
    if (lines.isEmpty()) {
        check(!a.Ok && a.Error.isEmpty(), "no lines, no analysis");
        return 0;
    }
    if (!a.Ok) {
        check(a.ErrorLine >= a.FirstLine && a.ErrorLine <= lines.size(), "error line among the data lines");
        check(a.Error == InvalidDateText(a.ErrorLine), "the error text");
        return 0;
    }
    check(a.DMin <= a.DMax || (a.DMin == RangeStartMin() && a.DMax == RangeStartMax()), "range");
    for (int q = 0; q < QuantityCount; ++q)
        check(a.Cols[q] == 0 || a.Cols[q] == layout.Cols[q], "columns");
    if (YearOf(a.DMin) < 1 || YearOf(a.DMax) < YearOf(a.DMin) || YearOf(a.DMax) - YearOf(a.DMin) > 200)
        return 0;  // no range, or too many years to fill for a quick run
    TCsvImport imp(QStringLiteral("/nonexistent-archive"), layout, a.Cols, a.DMin, a.DMax);
    imp.ReadYears();
    qint64 applied = 0;
    try {
        applied = imp.ApplyFile(fileName, Now);
    } catch (const EBadValue& e) {
        check(!layout.Ext.Units.IsDefault(), "only a conversion overflows");
        check(e.Message().startsWith(QStringLiteral("Die Datei %1: Der Wert ").arg(fileName)), "names the file");
        return 0;
    }
    for (int y = imp.FirstYear(); y <= imp.LastYear(); ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) {
                const wetsub::TDatRecTyp& r = imp.Year(y)(m, d);
                const bool sp = layout.Ext.StationPressure;
                check((!wetsub::TempPresent(r.TMin) || Plausible(qnMinT, r.TMin, sp)) &&
                          (!wetsub::TempPresent(r.T) || Plausible(qnTemp, r.T, sp)) &&
                          (!wetsub::TempPresent(r.TMax) || Plausible(qnMaxT, r.TMax, sp)) &&
                          (!wetsub::RegenPresent(r.Regen) || Plausible(qnRain, r.Regen, sp)) &&
                          (!wetsub::DruckPresent(r.Druck) || Plausible(qnPress, r.Druck, sp)),
                      "only missing or plausible values");
            }
    qint64 dataLines = 0;
    // The import counts from the layout's line, not reduced to the line count.
    for (qsizetype i = layout.FirstLine - 1; i < lines.size(); ++i)
        dataLines += !lines[i].isEmpty();
    check(applied == dataLines, "every data line applied: its date lies in the range");
    return 0;
}
