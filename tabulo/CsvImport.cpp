#include "tabulo/CsvImport.h"

#include "platform/Folders.h"
#include "platform/IoError.h"
#include "tabulo/CsvValues.h"
#include "tabulo/ExtStreams.h"
#include "tabulo/ZipSource.h"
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
    // One character more per line for its line feed: "ab" and "c" reserve 5, and the joined text
    // "ab\nc" takes 4.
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

// Cuts the line feed before the removed line too: "ab\n" with starts 0 and 3 shrinks to 2
// characters. The first line has none before it, hence the 0.
void TTextLines::RemoveLast()
{
    if (FStarts.empty())
        return;
    const qsizetype b = FStarts.back();
    FStarts.pop_back();
    FText.truncate(FStarts.empty() ? 0 : b - 1);
}

QString InvalidDateText(qint64 lineNo) { return QStringLiteral("Ungültiges Datum in Zeile %1").arg(lineNo); }

bool TLayoutExtras::HasNames() const
{
    if (!DateColName.isEmpty())
        return true;
    for (const QString& n : ColNames)
        if (!n.isEmpty())
            return true;
    return false;
}

QString QuantityName(int quantity)
{
    static const char* const names[QuantityCount] = {"min. Temp.", "mittlere Temp.", "max. Temp.", "Niederschlag",
                                                     "Luftdruck"};
    return quantity >= 0 && quantity < QuantityCount ? QString::fromUtf8(names[quantity]) : QString();
}

QString NoColumnText(const QString& fileName, int headerLine, const QString& name)
{
    if (headerLine < 1)
        return QStringLiteral("Die Datei %1 hat keine Kopfzeile vor den Daten, die die Spalte \"%2\" nennt.")
            .arg(fileName, name);
    return QStringLiteral("In der Kopfzeile (Zeile %1) der Datei %2 fehlt die Spalte \"%3\".")
        .arg(headerLine)
        .arg(fileName, name);
}

namespace {

// The columns named by the header line (the line before the first data
// line); false and the first name not found otherwise.
bool resolveNames(const TTextLines& lines, const TCsvLayout& layout, int firstLine, TAnalysis& a, QString& scratch)
{
    a.DateCol = layout.Ext.DateCol;
    a.NamedCols = layout.Cols;
    if (!layout.Ext.HasNames())
        return true;
    QStringList header;
    if (firstLine >= 2) {
        QStringView rest = lines[firstLine - 2];
        while (!rest.isEmpty())
            header << NextField(rest, layout.Settings, scratch).trimmed().toString();
    }
    auto find = [&](const QString& name, int& col) {
        if (name.isEmpty())
            return true;
        for (qsizetype i = 0; i < header.size(); ++i)
            if (header[i].compare(name, Qt::CaseInsensitive) == 0) {
                col = int(i + 1);
                return true;
            }
        a.MissingName = name;
        return false;
    };
    if (!find(layout.Ext.DateColName, a.DateCol))
        return false;
    for (int q = 0; q < QuantityCount; ++q)
        if (!find(layout.Ext.ColNames[q], a.NamedCols[q]))
            return false;
    return true;
}

// The archive's missing value of a quantity.
double missingValue(int q)
{
    return q <= qnMaxT ? wetsub::MissingTemp : q == qnRain ? wetsub::MissingRegen : wetsub::MissingDruck;
}

}  // namespace

QString ConvertedText(const TAnalysis& a, int q)
{
    if (a.IsMissing[q])
        return QStringLiteral("fehlt");
    if (!a.HasValue[q])
        return QString();
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(a.Converted[q], 'f', q == qnPress ? 0 : 1) + QLatin1Char(' ') + ArchiveUnit(q);
}

TAnalysis AnalyseLines(const TTextLines& lines, const TCsvLayout& layout, const QDateTime& now)
{
    TAnalysis a;
    if (lines.isEmpty())
        return a;
    const TDateClock clock(now);
    QString scratch;
    const int f = int(std::clamp<qsizetype>(layout.FirstLine, 1, lines.size()));
    a.FirstLine = f;
    if (!resolveNames(lines, layout, f, a, scratch))
        return a;
    const int dateCol = std::max(a.DateCol, 1);
    const TDateSpec& form = layout.Ext.Date;
    const QStringList& marks = layout.Ext.Missing;
    const bool emptyIsMissing = marks.contains(QString());

    // The first data line's fields: the date and what each quantity's column holds.
    QStringView rest = lines[f - 1];
    QString dateText;
    for (int n = 1; !rest.isEmpty(); ++n) {
        const QStringView field = NextField(rest, layout.Settings, scratch);
        if (field.isEmpty())
            continue;
        if (n == dateCol)
            dateText = field.toString();
        for (int q = 0; q < QuantityCount; ++q)
            if (a.NamedCols[q] == n)
                a.Values[q] = field.toString();
    }
    a.ValuesShown = true;
    double dt = 0;
    int y = 0, m = 0, d = 0;
    if (!ReadFormDate(dateText, form, clock, dt, y, m, d)) {
        a.ErrorLine = f;
        a.Error = InvalidDateText(f);
        return a;
    }
    for (int q = 0; q < QuantityCount; ++q) {
        const QString& value = a.Values[q];
        double v = 0;
        if (a.NamedCols[q] > 0 && (value.isEmpty() ? emptyIsMissing : IsMissingMark(value, marks))) {
            a.IsMissing[q] = true;
            a.Usable[q] = true;
        } else if (TryImportFloat(value, layout.Settings.DecSeparator, v)) {
            a.Usable[q] = true;
            a.HasValue[q] = ConvertValue(q, layout.Ext.Units, v);
            a.Converted[q] = v;
        }
    }
    a.UsableSet = true;

    double dmax = RangeStartMax(), dmin = RangeStartMin();
    double seenMin = 0, seenMax = 0;
    bool seen = false;
    for (qsizetype i = f - 1; i < lines.size(); ++i) {
        QStringView line = lines[i];
        if (line.isEmpty())
            continue;
        QStringView field;
        for (int n = 1; n <= dateCol; ++n)
            field = NextField(line, layout.Settings, scratch);
        if (!ReadFormDate(field, form, clock, dt, y, m, d)) {
            a.ErrorLine = int(i + 1);
            a.Error = InvalidDateText(i + 1);
            return a;
        }
        if (dt < dmin)
            dmin = dt;
        if (dt > dmax)
            dmax = dt;
        if (!seen || dt < seenMin)
            seenMin = dt;
        if (!seen || dt > seenMax)
            seenMax = dt;
        seen = true;
    }
    // The precipitation of the last date belongs to the day after it.
    if (layout.Ext.RainNextDay && a.Usable[qnRain] && seen && std::floor(seenMax) + 1 > dmax)
        dmax = std::floor(seenMax) + 1;
    a.DMin = dmin;
    a.DMax = dmax;
    a.SeenMin = seenMin;
    a.SeenMax = seenMax;
    for (int q = 0; q < QuantityCount; ++q)
        a.Cols[q] = a.Usable[q] ? a.NamedCols[q] : 0;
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

namespace {

// A message about the unpacked copy of a zip member names the archive.
QString renamed(const platform::EInOutError& e, const TTextSource& src, const QString& fileName)
{
    QString text = e.Message();
    return text.replace(src.Path(), fileName);
}

TTextLines loadText(const QString& fileName, qint64 maxBytes, qint64 maxLines);

}  // namespace

TTextLines LoadText(const QString& fileName, qint64 maxBytes, qint64 maxLines)
{
    const TTextSource src(fileName, maxBytes);
    try {
        return loadText(src.Path(), maxBytes, maxLines);
    } catch (const platform::EInOutError& e) {
        if (!src.IsZip())
            throw;
        throw platform::EInOutError(renamed(e, src, fileName));
    }
}

namespace {

TTextLines loadText(const QString& fileName, qint64 maxBytes, qint64 maxLines)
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

}  // namespace

QStringList LoadTextLines(const QString& fileName, qint64 maxBytes, qint64 maxLines)
{
    return LoadText(fileName, maxBytes, maxLines).ToList();
}

// The 0 for a value that cannot be decoded is what the constructor of TCsvImport rejects as a year
// below 1.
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
    // Tested first because replacing "yy" inside "yyyy" would double it. "dd.MM.yy" becomes
    // "dd.MM.yyyy".
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return QLocale().toString(DateOf(dt), format);
}

QString ImportQuestion(double dmin, double dmax)
{
    return QStringLiteral("Daten für den Zeitraum vom %1 bis %2 importieren?").arg(DateText(dmin), DateText(dmax));
}

bool YearsNeedConfirmation(const TAnalysis& a)
{
    if (!a.Ok)
        return false;
    const int first = YearOf(a.DMin), last = YearOf(a.DMax);
    return last - first > 200 || YearOf(a.SeenMin) < 1700 || YearOf(a.SeenMax) > 2100;
}

int YearFileCount(const TAnalysis& a) { return a.Ok ? YearOf(a.DMax) - YearOf(a.DMin) + 1 : 0; }

QString YearsQuestion(const TAnalysis& a)
{
    return QStringLiteral("Die Daten reichen vom %1 bis %2; dafür würden %3 Jahresdateien geschrieben. "
                          "Trotzdem importieren?")
        .arg(DateText(a.SeenMin), DateText(a.SeenMax), QLocale().toString(YearFileCount(a)));
}

QString OverflowText(const QString& fileName, qint64 lineNo, const QString& value, int quantity)
{
    return QStringLiteral("Die Datei %1: Der Wert \"%2\" (%3) in Zeile %4 lässt sich nicht in %5 umrechnen; "
                          "nichts importiert.")
        .arg(fileName, value, QuantityName(quantity))
        .arg(lineNo)
        .arg(ArchiveUnit(quantity));
}

QString SaveQuestion() { return QStringLiteral("Geänderte Wetterdaten speichern?"); }

// Relies on the years being saved in ascending order: for 2019 to 2022 failing at 2021, 2019 bis
// 2020 are named as written and 2021 bis 2022 as not written.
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
    FLastCol = std::max(FLastCol, std::max(FLayout.Ext.DateCol, 1));
    FColQuantities.assign(std::size_t(FLastCol) + 1, 0);
    for (int q = 0; q < QuantityCount; ++q) {
        if (FCols[q] > 0)
            FColQuantities[std::size_t(FCols[q])] |= std::uint8_t(1u << q);
        FConverts[q] = !InArchiveUnit(q, FLayout.Ext.Units);
    }
    if (FFirstYear < 1 || FLastYear < FFirstYear)
        throw platform::EInOutError(QStringLiteral("Kein gültiger Zeitraum für den Import."));
}

TCsvImport::TCsvImport(const QString& datPath, const TCsvLayout& layout, const TAnalysis& a)
    : TCsvImport(datPath, layout, a.Cols, a.DMin, a.DMax)
{
    FLayout.Ext.DateCol = a.DateCol;
    FLastCol = std::max(FLastCol, a.DateCol);
    FColQuantities.resize(std::size_t(FLastCol) + 1, 0);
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

bool TCsvImport::ApplyLine(QStringView line, qint64 lineNo, const TDateClock& now)
{
    const TLayoutExtras& ext = FLayout.Ext;
    const int dateCol = std::max(ext.DateCol, 1);
    const bool emptyIsMissing = !ext.Missing.isEmpty() && ext.Missing.contains(QString());
    // The values of the line, taken as its fields go by; they are applied
    // once its date is known to be good.
    std::array<double, QuantityCount> value{};
    std::array<bool, QuantityCount> has{};
    double dt = 0;
    int year = 0, month = 0, dayOfMonth = 0;
    bool dated = false;
    for (int n = 1; n <= FLastCol && !line.isEmpty(); ++n) {
        const QStringView field = NextField(line, FLayout.Settings, FScratch);
        if (n == dateCol) {
            if (!ReadFormDate(field, ext.Date, now, dt, year, month, dayOfMonth))
                return false;
            dated = true;
            continue;
        }
        const unsigned quantities = FColQuantities[std::size_t(n)];
        if (quantities == 0 || (field.isEmpty() && !emptyIsMissing))
            continue;
        const bool missing = field.isEmpty() || (!ext.Missing.isEmpty() && IsMissingMark(field, ext.Missing));
        double v = 0;
        if (!missing && !TryImportFloat(field, FLayout.Settings.DecSeparator, v))
            continue;
        for (int q = 0; q < QuantityCount; ++q) {
            if (!(quantities & (1u << q)))
                continue;
            if (missing) {
                value[q] = missingValue(q);
                has[q] = true;
                continue;
            }
            double x = v;
            if (FConverts[q] && !ConvertValue(q, ext.Units, x)) {
                if (FOverflowLine == 0) {
                    FOverflowLine = lineNo;
                    FOverflowQuantity = q;
                    FOverflowText = field.trimmed().toString();
                }
                continue;
            }
            if (!Plausible(q, x, ext.StationPressure)) {
                if (FRejected[q]++ == 0)
                    FFirstRejected[q] = lineNo;
                continue;
            }
            value[q] = x;
            has[q] = true;
        }
    }
    if (!dated)
        return false;  // the line ends before its date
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
    if (has[qnMinT])
        day.TMin = value[qnMinT];
    if (has[qnTemp])
        day.T = value[qnTemp];
    if (has[qnMaxT])
        day.TMax = value[qnMaxT];
    if (has[qnPress])
        day.Druck = value[qnPress];
    if (has[qnRain]) {
        if (!ext.RainNextDay) {
            day.Regen = value[qnRain];
        } else {
            wetsub::TDateTimeParts p;
            if (wetsub::DecodeDateTime(std::floor(dt) + 1, p) && p.Year >= FFirstYear && p.Year <= FLastYear)
                FYears[std::size_t(p.Year - FFirstYear)](p.Month, p.Day).Regen = value[qnRain];
        }
    }
    return true;
}

QString TCsvImport::RejectedText() const
{
    qint64 total = 0;
    QStringList parts;
    for (int q = 0; q < QuantityCount; ++q)
        if (FRejected[q] > 0) {
            total += FRejected[q];
            parts << QStringLiteral("%1 (%2, zuerst in Zeile %3)")
                         .arg(QuantityName(q), QLocale().toString(FRejected[q]), QLocale().toString(FFirstRejected[q]));
        }
    if (total == 0)
        return QString();
    return QStringLiteral("%1 %2 außerhalb des gültigen Bereichs nicht übernommen: %3")
        .arg(QLocale().toString(total), total == 1 ? QStringLiteral("Wert") : QStringLiteral("Werte"),
             parts.join(QStringLiteral(", ")));
}

qint64 TCsvImport::ApplyLines(const QStringList& lines, const QDateTime& now)
{
    if (FYears.empty())
        ReadYears();
    const TDateClock clock(now);
    qint64 applied = 0;
    for (qsizetype i = std::max(FLayout.FirstLine, 1) - 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty() && ApplyLine(lines[i], i + 1, clock))
            ++applied;
    if (FOverflowLine > 0)
        throw EBadValue(OverflowText(QString(), FOverflowLine, FOverflowText, FOverflowQuantity));
    return applied;
}

qint64 TCsvImport::ApplyFile(const QString& csvFile, const QDateTime& now, qint64 maxBytes)
{
    if (FYears.empty())
        ReadYears();
    const TTextSource src(csvFile, maxBytes);
    try {
        return applyFile(src.Path(), csvFile, now, maxBytes);
    } catch (const EBadValue&) {
        throw;  // names csvFile already
    } catch (const platform::EInOutError& e) {
        if (!src.IsZip())
            throw;
        throw platform::EInOutError(renamed(e, src, csvFile));
    }
}

qint64 TCsvImport::applyFile(const QString& path, const QString& csvFile, const QDateTime& now, qint64 maxBytes)
{
    TReadTextFile f(path, smExclusive);
    if (f.Size() > maxBytes)
        throw platform::EInOutError(TooLargeText(csvFile, f.Size(), maxBytes));
    const TDateClock clock(now);
    QString line;  // one buffer for every line
    qint64 applied = 0;
    for (qint64 lineNo = 1; !f.Eof(); ++lineNo) {
        f.ReadString(line);
        if (line.isEmpty() || lineNo < FLayout.FirstLine)
            continue;
        if (ApplyLine(line, lineNo, clock))
            ++applied;
    }
    if (FOverflowLine > 0)
        throw EBadValue(OverflowText(csvFile, FOverflowLine, FOverflowText, FOverflowQuantity));
    return applied;
}

void TCsvImport::Save(const std::function<bool(const QString& question)>& askWithoutBackup)
{
    if (FYears.empty())
        ReadYears();
    FWritten = 0;
    // All years in one save: written, made durable together, then renamed.
    std::vector<wetsub::TYearToSave> years;
    years.reserve(FYears.size());
    for (int y = FFirstYear; y <= FLastYear; ++y) {
        const std::size_t i = std::size_t(y - FFirstYear);
        years.push_back({YearFile(y), std::uint16_t(y), &FBase[i], &FStamps[i], &FYears[i]});
    }
    const wetsub::TSaveYearsResult r =
        wetsub::SaveChangedYears(years, wetsub::TBackup::Copy, askWithoutBackup, askWithoutBackup);
    FWritten = r.Written;
    if (r.Written < int(years.size())) {
        const int failed = FFirstYear + r.Written;
        throw platform::EInOutError(WriteErrorText(YearFile(failed), r.Reason, FFirstYear, failed, FLastYear));
    }
}

}  // namespace tabulo

namespace tabulo {

QString ImportedText(const TCsvImport& imp, qint64 applied)
{
    return QStringLiteral("%1 Zeilen importiert, gespeichert: %2")
        .arg(applied)
        .arg(imp.FirstYear() == imp.LastYear()
                 ? imp.YearFile(imp.FirstYear())
                 : QStringLiteral("%1 bis %2").arg(imp.YearFile(imp.FirstYear()),
                                                    wetsub::YearFileName(std::uint16_t(imp.LastYear()))));
}

}  // namespace tabulo
