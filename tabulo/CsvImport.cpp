#include "tabulo/CsvImport.h"

#include "platform/Folders.h"
#include "platform/IoError.h"
#include "tabulo/CsvValues.h"
#include "tabulo/ExtStreams.h"
#include "wetsub/BinRecords.h"
#include "wetsub/YearSave.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tabulo {

QString QuantityLabel(int quantity)
{
    static const char* const labels[QuantityCount] = {"min. Temp.:", "mitllere Temp.:", "max. Temp.:",
                                                      "Niederschlag:", "Luftdruck:"};
    return quantity >= 0 && quantity < QuantityCount ? QString::fromUtf8(labels[quantity]) : QString();
}

double RangeStartMax() { return wetsub::EncodeDate(1900, 1, 1); }
double RangeStartMin() { return wetsub::EncodeDate(2050, 12, 31); }

QString NextField(QString& line, const common::TCsvFormatSettings& settings)
{
    return settings.QuoteChar.isNull() ? common::ReadNextField(line, settings.ColSeparator)
                                       : common::ReadNextQuotedField(line, settings.ColSeparator, settings.QuoteChar);
}

QString InvalidDateText(qint64 lineNo) { return QStringLiteral("Ungültiges Datum in Zeile %1").arg(lineNo); }

TAnalysis AnalyseLines(const QStringList& lines, const TCsvLayout& layout, const QDateTime& now)
{
    TAnalysis a;
    if (lines.isEmpty())
        return a;
    const int f = int(std::clamp<qsizetype>(layout.FirstLine, 1, lines.size()));
    a.FirstLine = f;

    // The first data line's fields: the date and what each quantity's column holds.
    QString rest = lines[f - 1];
    QString dateText;
    for (int n = 1; !rest.isEmpty(); ++n) {
        const QString field = NextField(rest, layout.Settings);
        if (field.isEmpty())
            continue;
        if (n == 1)
            dateText = field;
        for (int q = 0; q < QuantityCount; ++q)
            if (layout.Cols[q] == n)
                a.Values[q] = field;
    }
    a.ValuesShown = true;
    double dt = 0;
    if (!ReadDateTime(dateText, dt, now)) {
        a.ErrorLine = f;
        a.Error = InvalidDateText(f);
        return a;
    }
    for (int q = 0; q < QuantityCount; ++q) {
        double v = 0;
        a.Usable[q] = TryImportFloat(a.Values[q], layout.Settings.DecSeparator, v);
    }
    a.UsableSet = true;

    double dmax = RangeStartMax(), dmin = RangeStartMin();
    for (qsizetype i = f - 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        QString line = lines[i];
        if (!ReadDateTime(NextField(line, layout.Settings), dt, now)) {
            a.ErrorLine = int(i + 1);
            a.Error = InvalidDateText(i + 1);
            return a;
        }
        if (dt < dmin)
            dmin = dt;
        if (dt > dmax)
            dmax = dt;
    }
    a.DMin = dmin;
    a.DMax = dmax;
    for (int q = 0; q < QuantityCount; ++q)
        a.Cols[q] = a.Usable[q] ? layout.Cols[q] : 0;
    a.Ok = true;
    return a;
}

QStringList LoadTextLines(const QString& fileName, qint64 maxBytes)
{
    TReadTextFile f(fileName, smExclusive);  // no other reader meanwhile
    if (f.Size() > maxBytes)
        throw platform::EInOutError(
            QStringLiteral("Die Datei %1 ist zu groß (%2 MB, höchstens %3 MB).")
                .arg(fileName, QLocale().toString(f.Size() / (1024 * 1024)), QLocale().toString(maxBytes / (1024 * 1024))));
    QStringList lines;
    while (!f.Eof())
        lines << f.ReadString();
    // The reader's empty line after a final line end is no line of the file.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int YearOf(double dt)
{
    wetsub::TDateTimeParts p;
    return wetsub::DecodeDateTime(dt, p) ? p.Year : 0;
}

namespace {

QDate DateOf(double dt)
{
    wetsub::TDateTimeParts p;
    if (!wetsub::DecodeDateTime(dt, p))
        return QDate();
    return QDate(p.Year, p.Month, p.Day);
}

QString YearsText(int from, int to)
{
    return from == to ? QString::number(from) : QStringLiteral("%1 bis %2").arg(from).arg(to);
}

}  // namespace

QString DateText(double dt)
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return QLocale().toString(DateOf(dt), format);
}

QString ImportQuestion(double dmin, double dmax)
{
    return QStringLiteral("Daten für den Zeitraum vom %1 bis %2 importieren?").arg(DateText(dmin), DateText(dmax));
}

QString SaveQuestion() { return QStringLiteral("Geänderte Wetterdaten speichern?"); }

QString WriteErrorText(const QString& fileName, const QString& reason, int first, int failed, int last)
{
    QString text = QStringLiteral("Die Jahresdatei %1 konnte nicht geschrieben werden:\n%2\n").arg(fileName, reason);
    if (failed > first)
        text += QStringLiteral("Schon geschrieben: %1. ").arg(YearsText(first, failed - 1));
    else
        text += QStringLiteral("Noch kein Jahr wurde geschrieben. ");
    text += QStringLiteral("Nicht geschrieben: %1.").arg(YearsText(failed, last));
    return text;
}

TCsvImport::TCsvImport(const QString& datPath, const TCsvLayout& layout, const TCols& cols, double dmin, double dmax)
    : FDatPath(platform::IncludeTrailingPathDelimiter(datPath)),
      FLayout(layout),
      FCols(cols),
      FFirstYear(YearOf(dmin)),
      FLastYear(YearOf(dmax))
{
    if (FFirstYear < 1 || FLastYear < FFirstYear)
        throw platform::EInOutError(QStringLiteral("Kein gültiger Zeitraum für den Import."));
}

QString TCsvImport::YearFile(int year) const { return FDatPath + wetsub::YearFileName(std::uint16_t(year)); }

void TCsvImport::ReadYears()
{
    FYears.assign(std::size_t(FLastYear - FFirstYear + 1), wetsub::TDatBufTyp());
    for (int y = FFirstYear; y <= FLastYear; ++y) {
        wetsub::TDatBufTyp& buf = FYears[std::size_t(y - FFirstYear)];
        wetsub::ReadYearForUpdate(YearFile(y), std::uint16_t(y), buf);
    }
}

bool TCsvImport::ApplyLine(QString line, const QDateTime& now)
{
    double dt = 0;
    if (!ReadDateTime(NextField(line, FLayout.Settings), dt, now))
        return false;
    wetsub::TDateTimeParts p;
    if (!wetsub::DecodeDateTime(dt, p) || p.Year < FFirstYear || p.Year > FLastYear)
        return false;
    wetsub::TDatRecTyp& day = FYears[std::size_t(p.Year - FFirstYear)](p.Month, p.Day);
    int lastCol = 0;
    for (qint32 c : FCols)
        lastCol = std::max(lastCol, int(c));
    for (int n = 2; n <= lastCol && !line.isEmpty(); ++n) {
        const QString field = NextField(line, FLayout.Settings);
        if (field.isEmpty())
            continue;
        double v = 0;
        bool converted = false, tried = false;
        for (int q = 0; q < QuantityCount; ++q) {
            if (FCols[q] != n)
                continue;
            if (!tried) {
                converted = TryImportFloat(field, FLayout.Settings.DecSeparator, v);
                tried = true;
            }
            if (!converted)
                continue;
            switch (q) {
            case qnMinT: day.TMin = v; break;
            case qnTemp: day.T = v; break;
            case qnMaxT: day.TMax = v; break;
            case qnRain: day.Regen = v; break;
            case qnPress: day.Druck = v; break;
            }
        }
    }
    return true;
}

qint64 TCsvImport::ApplyLines(const QStringList& lines, const QDateTime& now)
{
    if (FYears.empty())
        ReadYears();
    qint64 applied = 0;
    for (qsizetype i = std::max(FLayout.FirstLine, 1) - 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty() && ApplyLine(lines[i], now))
            ++applied;
    return applied;
}

qint64 TCsvImport::ApplyFile(const QString& csvFile, const QDateTime& now)
{
    if (FYears.empty())
        ReadYears();
    TReadTextFile f(csvFile, smExclusive);
    qint64 applied = 0;
    for (qint64 lineNo = 1; !f.Eof(); ++lineNo) {
        const QString line = f.ReadString();
        if (line.isEmpty() || lineNo < FLayout.FirstLine)
            continue;
        if (ApplyLine(line, now))
            ++applied;
    }
    return applied;
}

void TCsvImport::Save(const std::function<bool(const QString& question)>& askWithoutBackup)
{
    if (FYears.empty())
        ReadYears();
    FWritten = 0;
    for (int y = FFirstYear; y <= FLastYear; ++y) {
        const QString file = YearFile(y);
        bool saved = false;
        QString reason;
        try {
            saved = wetsub::SaveYearFile(file, std::uint16_t(y), FYears[std::size_t(y - FFirstYear)],
                                         wetsub::TBackup::Copy, askWithoutBackup);
            if (!saved)
                reason = QStringLiteral("Ohne Sicherungskopie nicht gespeichert.");
        } catch (const platform::EInOutError& e) {
            reason = e.Message();
        }
        if (!saved)
            throw platform::EInOutError(WriteErrorText(file, reason, FFirstYear, y, FLastYear));
        ++FWritten;
    }
}

}  // namespace tabulo
