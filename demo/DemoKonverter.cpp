// Makes the demo archive's year files from the daily climate values ("KL") of
// one DWD station: semicolon-separated, fields padded with blanks, a header
// line with the column names, -999 for a missing value.
//
//   demo_convert INPUT FOLDER          writes FOLDER/W<year>.WDT
//   demo_convert --check INPUT FOLDER  exits 1 unless those files are up to date
//
// Per day: TNK, TMK, TXK become TMin, T, TMax; PM (station level) becomes Druck.
// The archive records on a day the precipitation read that morning, while
// DWD's RSK of a date covers 05:51 UTC of that date to 05:50 UTC of the next:
// so RSK of date D goes to archive day D + 1, and with it the snow mark from
// RSKF (7 snow, 8 rain and snow). Days without values stay missing; comments
// stay empty.
#include "wetsub/WetSub.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

using namespace wetsub;

namespace {

[[noreturn]] void fail(const QString& text)
{
    std::fprintf(stderr, "demo_convert: %s\n", text.toLocal8Bit().constData());
    std::exit(2);
}

class TArchive {
public:
    TDatRecTyp& Day(const QDate& d)
    {
        auto& year = FYears[d.year()];
        if (!year) {
            year = std::make_unique<TDatBufTyp>();
            ClearYear(d.year(), *year);
        }
        return (*year)(d.month(), d.day());
    }
    const std::map<int, std::unique_ptr<TDatBufTyp>>& Years() const { return FYears; }

private:
    std::map<int, std::unique_ptr<TDatBufTyp>> FYears;
};

TArchive convert(const QString& input)
{
    QFile f(input);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1 kann nicht gelesen werden: %2").arg(input, f.errorString()));
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.isEmpty())
        fail(QStringLiteral("%1 ist leer").arg(input));

    QList<QByteArray> names = lines.first().split(';');
    for (QByteArray& n : names)
        n = n.trimmed();
    auto column = [&](const char* name) {
        const qsizetype i = names.indexOf(QByteArray(name));
        if (i < 0)
            fail(QStringLiteral("Spalte %1 fehlt").arg(QLatin1String(name)));
        return i;
    };
    const qsizetype cDate = column("MESS_DATUM"), cRsk = column("RSK"), cRskf = column("RSKF"), cPm = column("PM"),
                    cTmk = column("TMK"), cTxk = column("TXK"), cTnk = column("TNK");

    TArchive archive;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QByteArray line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < names.size())
            fail(QStringLiteral("Zeile %1: zu wenige Felder").arg(n + 1));
        const QDate date = QDate::fromString(QString::fromLatin1(fields[cDate].trimmed()), QStringLiteral("yyyyMMdd"));
        if (!date.isValid())
            fail(QStringLiteral("Zeile %1: ungültiges Datum").arg(n + 1));
        // The value of a column, or `missing` for DWD's -999.
        auto value = [&](qsizetype c, double missing) {
            bool ok = false;
            const double v = fields[c].trimmed().toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("Zeile %1: Spalte %2 ist keine Zahl").arg(n + 1).arg(QString::fromLatin1(names[c])));
            return v == -999 ? missing : v;
        };
        TDatRecTyp& day = archive.Day(date);
        day.TMin = value(cTnk, MissingTemp);
        day.T = value(cTmk, MissingTemp);
        day.TMax = value(cTxk, MissingTemp);
        day.Druck = value(cPm, MissingDruck);
        TDatRecTyp& morning = archive.Day(date.addDays(1));
        morning.Regen = value(cRsk, MissingRegen);
        const double form = value(cRskf, -1);
        morning.Schnee = form == 7 || form == 8;
    }
    return archive;
}

QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char** argv)
{
    bool check = false;
    int a = 1;
    if (argc > 1 && QByteArray(argv[1]) == "--check") {
        check = true;
        ++a;
    }
    if (argc - a != 2) {
        std::fprintf(stderr, "Aufruf: demo_convert [--check] EINGABE ORDNER\n");
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[a]);
    QString folder = QString::fromLocal8Bit(argv[a + 1]);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    const TArchive archive = convert(input);
    int stale = 0;
    for (const auto& [year, buf] : archive.Years()) {
        const QString name = folder + YearFileName(std::uint16_t(year));
        if (check) {
            if (fileBytes(name) != YearFileText(std::uint16_t(year), *buf)) {
                std::fprintf(stderr, "%s ist nicht, was der Konverter aus %s macht\n", name.toLocal8Bit().constData(),
                             input.toLocal8Bit().constData());
                ++stale;
            }
            continue;
        }
        try {
            WriteYearFile(name, std::uint16_t(year), *buf);
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
        }
        std::printf("%s geschrieben\n", name.toLocal8Bit().constData());
    }
    return stale ? 1 : 0;
}
