/*
 * Turns a semicolon-separated daily table into CSV text: it finds the wanted columns by header
 * name, gathers the values in a map sorted by date, then writes the days in that order. One input
 * line fills two days, so writing waits until all lines are read. The first fault ends the work
 * with an empty result.
 */
#include "tabulo/DemoCsv.h"

#include <QDate>
#include <QList>

#include <map>
#include <optional>

namespace tabulo {

namespace {

struct TDemoDay {
    std::optional<double> TMin, T, TMax, Regen, Druck;
};

QByteArray Number(const std::optional<double>& v, int decimals)
{
    if (!v)
        return QByteArray();
    QByteArray s = QByteArray::number(*v, 'f', decimals);
    // Drops at most one zero, so one decimal stays: 1013.20 gives 1013,2 and 1013.00 gives 1013,0.
    if (decimals > 1 && s.endsWith('0'))
        s.chop(1);
    s.replace('.', ',');
    return s;
}

}  // namespace

QByteArray DemoCsvBytes(const QByteArray& dwdText, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return QByteArray();
    };
    const QList<QByteArray> lines = dwdText.split('\n');
    QList<QByteArray> names = lines.first().split(';');
    for (QByteArray& n : names)
        n = n.trimmed();
    // col and v share this order; index 0 is the date, so v[0] stays empty.
    const char* const wanted[] = {"MESS_DATUM", "TNK", "TMK", "TXK", "RSK", "PM"};
    qsizetype col[6];
    for (int i = 0; i < 6; ++i) {
        col[i] = names.indexOf(QByteArray(wanted[i]));
        if (col[i] < 0)
            return fail(QStringLiteral("Spalte %1 fehlt").arg(QLatin1String(wanted[i])));
    }
    std::map<QDate, TDemoDay> days;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QByteArray line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split(';');
        // Every col index is below names.size(), so this check keeps the field accesses below in
        // range.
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
        TDemoDay& d = days[date];
        d.TMin = v[1], d.T = v[2], d.TMax = v[3], d.Druck = v[5];
        // The sum of 1 December goes to 2 December. The last date thus adds a following day with
        // no other values. The map keeps d valid during this insertion.
        days[date.addDays(1)].Regen = v[4];  // read on the next morning
    }
    QByteArray out = DemoCsvHeader + "\r\n";
    bool started = false;
    for (const auto& [date, d] : days) {
        // The first data line decides which columns are numbers: it starts
        // with the first day that has all five values.
        started = started || (d.TMin && d.T && d.TMax && d.Regen && d.Druck);
        // Once started, later days are written even with gaps; without a complete day only the
        // header remains.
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

}  // namespace tabulo
