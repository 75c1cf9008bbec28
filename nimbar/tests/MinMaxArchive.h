#pragma once
// Test archives of year files for the period evaluation and its window.
#include "MinMaxScan.h"
#include "wetsub/WetSub.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

Q_DECLARE_METATYPE(nimbar::TPeriod)

namespace nimbar {
// Readable failure output of QCOMPARE.
inline char* toString(const TPeriod& p)
{
    return qstrdup(QStringLiteral("%1/%2 .. %3/%4").arg(p.VonMonat).arg(p.VonJahr).arg(p.BisMonat).arg(p.BisJahr).toUtf8().constData());
}
}  // namespace nimbar

namespace {

// A small archive in a temporary folder: years start with every value missing.
class TArchive {
public:
    QString Path() const { return FDir.path() + QLatin1Char('/'); }

    wetsub::TDatRecTyp& Day(int d, int m, int y)
    {
        auto& buf = FYears[y];
        if (!buf) {
            buf = std::make_unique<wetsub::TDatBufTyp>();
            wetsub::ClearYear(y, *buf);
        }
        return (*buf)(m, d);
    }
    void Regen(int d, int m, int y, double mm) { Day(d, m, y).Regen = mm; }
    void Write() const
    {
        for (const auto& [y, buf] : FYears)
            wetsub::WriteYearFile(Path() + wetsub::YearFileName(y), y, *buf);
    }
    QString Text(int y) const { return QString::fromLatin1(wetsub::YearFileText(y, *FYears.at(y))); }
    void WriteText(int y, const QString& text) const
    {
        QFile f(Path() + wetsub::YearFileName(y));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
    }

private:
    QTemporaryDir FDir;
    std::map<int, std::unique_ptr<wetsub::TDatBufTyp>> FYears;
};

inline nimbar::TPeriod Period(int vm, int vj, int bm, int bj) { return nimbar::TPeriod{vm, vj, bm, bj}; }

inline QString DateOf(const nimbar::TMValue& v) { return nimbar::MValueDateText(v); }

// The edges of April 2022 .. March 2023: what was recorded on 1 April 2022 fell
// on 31 March (outside), what was recorded on 1 April 2023 fell on 31 March
// 2023 (inside).
inline void FillEdgeArchive(TArchive& a)
{
    a.Regen(1, 4, 2022, 50.0);
    a.Regen(2, 4, 2022, 1.5);
    a.Regen(15, 6, 2022, 3.0);
    a.Regen(20, 6, 2022, 5.0);
    a.Regen(1, 1, 2023, 6.0);
    a.Regen(31, 3, 2023, 4.0);
    a.Regen(1, 4, 2023, 7.0);
    a.Regen(2, 4, 2023, 60.0);
    a.Day(10, 1, 2023).TMin = -12.3;
    a.Day(10, 1, 2023).TMax = -4.0;
    a.Day(20, 7, 2022).TMax = 33.4;
    a.Day(20, 7, 2022).TMin = 18.0;
    a.Day(5, 11, 2022).Druck = 987.6;
    a.Day(6, 11, 2022).Druck = 1013.4;
    // Outside the period: must not count.
    a.Day(31, 3, 2022).TMin = -30.0;
    a.Day(1, 4, 2023).TMax = 40.0;
    a.Write();
}

}  // namespace
