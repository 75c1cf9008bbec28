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

QStringView NextField(QStringView& line, const common::TCsvFormatSettings& settings, QString& scratch)
{
    return settings.QuoteChar.isNull()
               ? common::ReadNextField(line, settings.ColSeparator)
               : common::ReadNextQuotedField(line, settings.ColSeparator, settings.QuoteChar, scratch);
}

TTextLines TTextLines::FromList(const QStringList& lines)
{
    TTextLines t;
    qsizetype chars = 0;
    for (const QString& l : lines)
        chars += l.size() + 1;
    t.FText.reserve(chars);
    t.FStarts.reserve(size_t(lines.size()));
    for (const QString& l : lines)
        t.BeginLine().append(l);
    return t;
}

QStringList TTextLines::ToList() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list << (*this)[i].toString();
    return list;
}

QString& TTextLines::BeginLine()
{
    if (!FStarts.empty())
        FText.append(QLatin1Char('\n'));
    FStarts.push_back(FText.size());
    return FText;
}

void TTextLines::RemoveLast()
{
    if (FStarts.empty())
        return;
    const qsizetype b = FStarts.back();
    FStarts.pop_back();
    FText.truncate(FStarts.empty() ? 0 : b - 1);
}

QString InvalidDateText(qint64 lineNo) { return QStringLiteral("Ungültiges Datum in Zeile %1").arg(lineNo); }

TAnalysis AnalyseLines(const TTextLines& lines, const TCsvLayout& layout, const QDateTime& now)
{
    TAnalysis a;
    if (lines.isEmpty())
        return a;
    const TDateClock clock(now);
    QString scratch;
    const int f = int(std::clamp<qsizetype>(layout.FirstLine, 1, lines.size()));
    a.FirstLine = f;

    // The first data line's fields: the date and what each quantity's column holds.
    QStringView rest = lines[f - 1];
    QString dateText;
    for (int n = 1; !rest.isEmpty(); ++n) {
        const QStringView field = NextField(rest, layout.Settings, scratch);
        if (field.isEmpty())
            continue;
        if (n == 1)
            dateText = field.toString();
        for (int q = 0; q < QuantityCount; ++q)
            if (layout.Cols[q] == n)
                a.Values[q] = field.toString();
    }
    a.ValuesShown = true;
    double dt = 0;
    if (!ReadDateTime(dateText, dt, clock)) {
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
        QStringView line = lines[i];
        if (line.isEmpty())
            continue;
        if (!ReadDateTime(NextField(line, layout.Settings, scratch), dt, clock)) {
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

TAnalysis AnalyseLines(const QStringList& lines, const TCsvLayout& layout, const QDateTime& now)
{
    return AnalyseLines(TTextLines::FromList(lines), layout, now);
}

QString TooLargeText(const QString& fileName, qint64 size, qint64 maxBytes)
{
    constexpr qint64 MB = 1024 * 1024;
    return QStringLiteral("Die Datei %1 ist zu groß (%2 MB, höchstens %3 MB).")
        .arg(fileName, QLocale().toString(size / MB), QLocale().toString(maxBytes / MB));
}

QString TooManyLinesText(const QString& fileName, qint64 maxLines)
{
    return QStringLiteral("Die Datei %1 hat mehr als %2 Zeilen; so viele werden nicht gelesen.")
        .arg(fileName, QLocale().toString(maxLines));
}

TTextLines LoadText(const QString& fileName, qint64 maxBytes, qint64 maxLines)
{
    TReadTextFile f(fileName, smExclusive);  // no other reader meanwhile
    const qint64 size = f.Size();
    if (size > maxBytes)
        throw platform::EInOutError(TooLargeText(fileName, size, maxBytes));
    TTextLines lines;
    // At most a character per byte, half as many in UTF-16.
    lines.Reserve(f.TextFormat() == tfUnicode ? size / 2 + 1 : size + 1);
    while (!f.Eof()) {
        f.AppendString(lines.BeginLine());
        // One line more may be the reader's empty one after a final line end.
        if (lines.size() > maxLines && !(f.Eof() && lines[lines.size() - 1].isEmpty()))
            throw platform::EInOutError(TooManyLinesText(fileName, maxLines));
    }
    // The reader's empty line after a final line end is no line of the file.
    if (!lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.RemoveLast();
    return lines;
}

QStringList LoadTextLines(const QString& fileName, qint64 maxBytes, qint64 maxLines)
{
    return LoadText(fileName, maxBytes, maxLines).ToList();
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
    for (qint32 c : FCols)
        FLastCol = std::max(FLastCol, int(c));
    if (FFirstYear < 1 || FLastYear < FFirstYear)
        throw platform::EInOutError(QStringLiteral("Kein gültiger Zeitraum für den Import."));
}

QString TCsvImport::YearFile(int year) const { return FDatPath + wetsub::YearFileName(std::uint16_t(year)); }

void TCsvImport::ReadYears()
{
    const std::size_t n = std::size_t(FLastYear - FFirstYear + 1);
    FYears.assign(n, wetsub::TDatBufTyp());
    FStamps.assign(n, wetsub::TYearStamp());
    for (int y = FFirstYear; y <= FLastYear; ++y) {
        const std::size_t i = std::size_t(y - FFirstYear);
        wetsub::ReadYearForUpdate(YearFile(y), std::uint16_t(y), FYears[i], FStamps[i]);
    }
    FBase = FYears;
}

bool TCsvImport::ApplyLine(QStringView line, const TDateClock& now)
{
    double dt = 0;
    int year = 0, month = 0, dayOfMonth = 0;
    if (!ReadDateTime(NextField(line, FLayout.Settings, FScratch), dt, now, year, month, dayOfMonth))
        return false;
    if (year == 0) {
        // With a time of day: the day the value names.
        wetsub::TDateTimeParts p;
        if (!wetsub::DecodeDateTime(dt, p))
            return false;
        year = p.Year, month = p.Month, dayOfMonth = p.Day;
    }
    if (year < FFirstYear || year > FLastYear)
        return false;
    wetsub::TDatRecTyp& day = FYears[std::size_t(year - FFirstYear)](month, dayOfMonth);
    for (int n = 2; n <= FLastCol && !line.isEmpty(); ++n) {
        const QStringView field = NextField(line, FLayout.Settings, FScratch);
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
    const TDateClock clock(now);
    qint64 applied = 0;
    for (qsizetype i = std::max(FLayout.FirstLine, 1) - 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty() && ApplyLine(lines[i], clock))
            ++applied;
    return applied;
}

qint64 TCsvImport::ApplyFile(const QString& csvFile, const QDateTime& now, qint64 maxBytes)
{
    if (FYears.empty())
        ReadYears();
    TReadTextFile f(csvFile, smExclusive);
    if (f.Size() > maxBytes)
        throw platform::EInOutError(TooLargeText(csvFile, f.Size(), maxBytes));
    const TDateClock clock(now);
    QString line;  // one buffer for every line
    qint64 applied = 0;
    for (qint64 lineNo = 1; !f.Eof(); ++lineNo) {
        f.ReadString(line);
        if (line.isEmpty() || lineNo < FLayout.FirstLine)
            continue;
        if (ApplyLine(line, clock))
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
            const std::size_t i = std::size_t(y - FFirstYear);
            saved = wetsub::SaveChangedYear(file, std::uint16_t(y), FBase[i], FStamps[i], FYears[i],
                                            wetsub::TBackup::Copy, askWithoutBackup, askWithoutBackup);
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
