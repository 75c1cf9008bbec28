#include "tabulo/DemoCsv.h"

#include <QDate>
#include <QList>

#include <map>
#include <optional>

namespace tabulo {

namespace {

// One archive day: temperatures and pressure of its DWD date, the
// precipitation read on its morning (the DWD sum of the previous date).
struct TDemoDay {
    std::optional<double> TMin, T, TMax, Regen, Druck;
};

struct TDemoDays {
    std::map<QDate, TDemoDay> Days;
    QDate First, Last;  // the DWD file's first and last date
    const TDemoDay& Day(const QDate& d) const
    {
        static const TDemoDay none;
        const auto it = Days.find(d);
        return it == Days.end() ? none : it->second;
    }
    // What the source writes on a date whose precipitation is that day's:
    // the archive keeps it on the next morning.
    const std::optional<double>& RainOfDate(const QDate& d) const { return Day(d.addDays(1)).Regen; }
};

// The value with that many decimals (a second decimal 0 dropped), the
// decimal separator as given; empty when missing.
QByteArray Number(const std::optional<double>& v, int decimals, char decSep = ',')
{
    if (!v)
        return QByteArray();
    QByteArray s = QByteArray::number(*v, 'f', decimals);
    if (decimals > 1 && s.endsWith('0'))
        s.chop(1);
    s.replace('.', decSep);
    return s;
}

bool readDays(const QByteArray& dwdText, TDemoDays& out, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QList<QByteArray> lines = dwdText.split('\n');
    QList<QByteArray> names = lines.first().split(';');
    for (QByteArray& n : names)
        n = n.trimmed();
    const char* const wanted[] = {"MESS_DATUM", "TNK", "TMK", "TXK", "RSK", "PM"};
    qsizetype col[6];
    for (int i = 0; i < 6; ++i) {
        col[i] = names.indexOf(QByteArray(wanted[i]));
        if (col[i] < 0)
            return fail(QStringLiteral("Spalte %1 fehlt").arg(QLatin1String(wanted[i])));
    }
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QByteArray line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split(';');
        if (f.size() < names.size())
            return fail(QStringLiteral("Zeile %1: zu wenige Felder").arg(n + 1));
        const QDate date = QDate::fromString(QString::fromLatin1(f[col[0]].trimmed()), QStringLiteral("yyyyMMdd"));
        if (!date.isValid())
            return fail(QStringLiteral("Zeile %1: ungültiges Datum").arg(n + 1));
        std::optional<double> v[6];
        for (int i = 1; i < 6; ++i) {
            bool ok = false;
            const double x = f[col[i]].trimmed().toDouble(&ok);
            if (!ok)
                return fail(QStringLiteral("Zeile %1: Spalte %2 ist keine Zahl").arg(n + 1).arg(QLatin1String(wanted[i])));
            if (x != -999)
                v[i] = x;
        }
        TDemoDay& d = out.Days[date];
        d.TMin = v[1], d.T = v[2], d.TMax = v[3], d.Druck = v[5];
        out.Days[date.addDays(1)].Regen = v[4];  // read on the next morning
        if (!out.First.isValid() || date < out.First)
            out.First = date;
        if (!out.Last.isValid() || date > out.Last)
            out.Last = date;
    }
    if (!out.First.isValid())
        return fail(QStringLiteral("keine Tageswerte"));
    return true;
}

// The German weather service's product file: the columns the archive takes,
// padded as DWD pads them, -999 for a missing value, RSK the date's own sum.
QByteArray dwdFile(const TDemoDays& days)
{
    auto field = [](const std::optional<double>& v, int decimals, int width) {
        return v ? QByteArray::number(*v, 'f', decimals).rightJustified(width) : QByteArrayLiteral("-999");
    };
    QByteArray out = "STATIONS_ID;MESS_DATUM; RSK;  PM; TMK; TXK; TNK;eor\r\n";
    for (QDate date = days.First; date <= days.Last; date = date.addDays(1)) {
        const TDemoDay& d = days.Day(date);
        out += QByteArrayLiteral("1420").rightJustified(11) + ';' + date.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
               ';' + field(days.RainOfDate(date), 1, 6) + ';' + field(d.Druck, 2, 8) + ';' + field(d.T, 1, 7) + ';' +
               field(d.TMax, 1, 7) + ';' + field(d.TMin, 1, 7) + ";eor\r\n";
    }
    return out;
}

// US daily summaries as CSV: quoted fields, °F and inches (three decimals,
// one more than NOAA gives, so that the archive's tenths survive the way
// there and back), an empty field for a missing value, precipitation on the
// day it was read, no pressure.
QByteArray noaaFile(const TDemoDays& days)
{
    auto quoted = [](const QByteArray& s) { return '"' + s + '"'; };
    auto fahrenheit = [](const std::optional<double>& c) {
        return c ? std::optional<double>(*c * 1.8 + 32.0) : std::nullopt;
    };
    QByteArray out = "\"STATION\",\"NAME\",\"DATE\",\"PRCP\",\"TAVG\",\"TMAX\",\"TMIN\"\n";
    for (QDate date = days.First; date <= days.Last.addDays(1); date = date.addDays(1)) {
        const TDemoDay& d = days.Day(date);
        const std::optional<double> inch = d.Regen ? std::optional<double>(*d.Regen / 25.4) : std::nullopt;
        out += quoted("GM000004933") + ',' + quoted("FRANKFURT MAIN, GM") + ',' +
               quoted(date.toString(Qt::ISODate).toLatin1()) + ',' + quoted(Number(inch, 3, '.')) + ',' +
               quoted(Number(fahrenheit(d.T), 2, '.')) + ',' + quoted(Number(fahrenheit(d.TMax), 2, '.')) + ',' +
               quoted(Number(fahrenheit(d.TMin), 2, '.')) + '\n';
    }
    return out;
}

// Meteostat's daily data: the calendar day's precipitation, empty fields
// for what the archive does not hold (snow depth, wind, sunshine).
QByteArray meteostatFile(const TDemoDays& days)
{
    QByteArray out = "date,tavg,tmin,tmax,prcp,snow,wdir,wspd,wpgt,pres,tsun\n";
    for (QDate date = days.First; date <= days.Last; date = date.addDays(1)) {
        const TDemoDay& d = days.Day(date);
        out += date.toString(Qt::ISODate).toLatin1() + ',' + Number(d.T, 1, '.') + ',' + Number(d.TMin, 1, '.') + ',' +
               Number(d.TMax, 1, '.') + ',' + Number(days.RainOfDate(date), 1, '.') + ",,,,," +
               Number(d.Druck, 2, '.') + ",\n";
    }
    return out;
}

// The station program's dayfile.txt as written under a German locale (";",
// decimal comma, dates dd.mm.yy): its first sixteen fields, those the archive
// does not hold (gusts, times, pressure extremes, rain rate) empty.
QByteArray cumulusFile(const TDemoDays& days)
{
    QByteArray out;
    for (QDate date = days.First; date <= days.Last; date = date.addDays(1)) {
        const TDemoDay& d = days.Day(date);
        out += date.toString(QStringLiteral("dd.MM.yy")).toLatin1() + ";;;;" + Number(d.TMin, 1) + ";;" +
               Number(d.TMax, 1) + ";;;;;;;;" + Number(days.RainOfDate(date), 1) + ';' + Number(d.T, 1) + "\r\n";
    }
    return out;
}

}  // namespace

QByteArray DemoCsvBytes(const QByteArray& dwdText, QString* error)
{
    TDemoDays days;
    if (!readDays(dwdText, days, error))
        return QByteArray();
    QByteArray out = DemoCsvHeader + "\r\n";
    bool started = false;
    for (const auto& [date, d] : days.Days) {
        // The first data line decides which columns are numbers: it starts
        // with the first day that has all five values.
        started = started || (d.TMin && d.T && d.TMax && d.Regen && d.Druck);
        if (!started)
            continue;
        out += date.toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
        for (const QByteArray& s : {Number(d.TMin, 1), Number(d.T, 1), Number(d.TMax, 1), Number(d.Regen, 1),
                                    Number(d.Druck, 2)})
            out += ';' + s;
        out += "\r\n";
    }
    return out;
}

std::vector<TDemoFile> DemoProfileFiles(const QByteArray& dwdText, QString* error)
{
    TDemoDays days;
    if (!readDays(dwdText, days, error))
        return {};
    const QString span = days.First.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_') +
                         days.Last.toString(QStringLiteral("yyyyMMdd"));
    return {{QStringLiteral("dwd-kl"), QStringLiteral("produkt_klima_tag_%1_01420.txt").arg(span), dwdFile(days)},
            {QStringLiteral("noaa-daily"), QStringLiteral("noaa-daily.csv"), noaaFile(days)},
            {QStringLiteral("meteostat-daily"), QStringLiteral("meteostat-daily.csv"), meteostatFile(days)},
            {QStringLiteral("cumulus-dayfile"), QStringLiteral("dayfile.txt"), cumulusFile(days)}};
}

QString DemoZipName()
{
    return QStringLiteral("tageswerte_KL_01420_20231229_20250630_hist.zip");
}

}  // namespace tabulo
