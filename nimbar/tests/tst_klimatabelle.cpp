// The climate table's arithmetic, window-free: characteristic days on their
// thresholds, precipitation on the day it fell, the completeness rule, the
// normals over the demo archive and the CSV text.
#include "KlimaTabelle.h"
#include "MinMaxArchive.h"
#include "platform/IniFile.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cmath>
#include <memory>

using namespace nimbar;

namespace {

const QString DemoFolder = QDir(QStringLiteral(QW_TEST_DATA "/../../../demo")).absolutePath() + QLatin1Char('/');

// A year whose every day has neutral values: no characteristic day, 1 hPa
// steps, no precipitation.
void FillNeutral(TArchive& a, int y)
{
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= wetsub::DaysOfMonth(m, y); ++d) {
            wetsub::TDatRecTyp& t = a.Day(d, m, y);
            t.TMin = 5.0;
            t.T = 16.0;
            t.TMax = 17.0;
            t.Regen = 0.0;
            t.Druck = 1000.0;
        }
}

const TKlimaZeile* Row(const QList<TKlimaZeile>& rows, const QString& name)
{
    for (const TKlimaZeile& z : rows)
        if (z.Name == name)
            return &z;
    return nullptr;
}

// The row's 13 cells as the CSV writes them.
QStringList Cells(const QList<TKlimaZeile>& rows, const QString& name)
{
    QStringList s;
    if (const TKlimaZeile* z = Row(rows, name))
        for (int c = 0; c < 13; ++c)
            s << ZellenText(*z, c, QLatin1Char(','), false);
    return s;
}

TKlimaJahr Scan(const TArchive& a, int y)
{
    const QList<TKlimaJahr> r = ScanKlima(a.Path(), {y});
    return r.isEmpty() ? TKlimaJahr() : r.first();
}

}  // namespace

class TestKlimaTabelle : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { wetsub::SetWetMessageProc(nullptr); }

    void characteristicDays_data();
    void characteristicDays();
    void precipitationDays_data();
    void precipitationDays();
    void precipitationBelongsToTheDayBefore();
    void meansAndDegreeDays();
    void completeness_data();
    void completeness();
    void yearNeedsAllMonths();
    void extremesWithTheirDays();
    void normalsOverDemoArchive();
    void normalsPeriod();
    void faultyFileReportedOnce();
    void archiveYears();
    void csvText();
    void numberTexts_data();
    void numberTexts();
    void normalPeriodText_data();
    void normalPeriodText();
    void settings_data();
    void settings();
};

void TestKlimaTabelle::characteristicDays_data()
{
    QTest::addColumn<bool>("minimum");  // the value is the day's TMin, else its TMax
    QTest::addColumn<double>("value");
    QTest::addColumn<QList<int>>("counts");  // frost, ice, summer, hot days, tropical nights
    QTest::newRow("TMin -0.1") << true << -0.1 << QList<int>{1, 0, 0, 0, 0};
    QTest::newRow("TMin 0.0") << true << 0.0 << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("TMin 19.9") << true << 19.9 << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("TMin 20.0") << true << 20.0 << QList<int>{0, 0, 0, 0, 1};
    QTest::newRow("TMax -0.1") << false << -0.1 << QList<int>{0, 1, 0, 0, 0};
    QTest::newRow("TMax 0.0") << false << 0.0 << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("TMax 24.9") << false << 24.9 << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("TMax 25.0") << false << 25.0 << QList<int>{0, 0, 1, 0, 0};
    QTest::newRow("TMax 29.9") << false << 29.9 << QList<int>{0, 0, 1, 0, 0};
    QTest::newRow("TMax 30.0") << false << 30.0 << QList<int>{0, 0, 1, 1, 0};
}

void TestKlimaTabelle::characteristicDays()
{
    QFETCH(bool, minimum);
    QFETCH(double, value);
    QFETCH(QList<int>, counts);
    TArchive a;
    FillNeutral(a, 2023);
    wetsub::TDatRecTyp& day = a.Day(14, 3, 2023);
    (minimum ? day.TMin : day.TMax) = value;
    a.Write();
    const TKlimaJahr j = Scan(a, 2023);
    const TKlimaMonat& k = j.Monate[2];
    QCOMPARE((QList<int>{k.Frosttage, k.Eistage, k.Sommertage, k.HeisseTage, k.Tropennaechte}), counts);
    // The other months count nothing; the year adds the months up.
    const QList<TKlimaZeile> rows = KlimaZeilen(j, TKlimaNormale());
    const QStringList names{QStringLiteral("Frosttage"), QStringLiteral("Eistage"), QStringLiteral("Sommertage"),
                            QStringLiteral("Heiße Tage"), QStringLiteral("Tropennächte")};
    for (int i = 0; i < names.size(); ++i) {
        QStringList expected(13, QStringLiteral("0"));
        expected[2] = expected[12] = QString::number(counts[i]);
        QCOMPARE(Cells(rows, names[i]), expected);
    }
}

void TestKlimaTabelle::precipitationDays_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QList<int>>("days");  // >= 0.1, >= 1, >= 10 mm
    QTest::newRow("0.0") << 0.0 << QList<int>{0, 0, 0};
    QTest::newRow("0.1") << 0.1 << QList<int>{1, 0, 0};
    QTest::newRow("0.9") << 0.9 << QList<int>{1, 0, 0};
    QTest::newRow("1.0") << 1.0 << QList<int>{1, 1, 0};
    QTest::newRow("9.9") << 9.9 << QList<int>{1, 1, 0};
    QTest::newRow("10.0") << 10.0 << QList<int>{1, 1, 1};
}

void TestKlimaTabelle::precipitationDays()
{
    QFETCH(double, amount);
    QFETCH(QList<int>, days);
    TArchive a;
    FillNeutral(a, 2023);
    // Recorded on 1 June: fell on 31 May.
    a.Regen(1, 6, 2023, amount);
    a.Day(1, 6, 2023).Schnee = true;
    a.Write();
    const TKlimaJahr j = Scan(a, 2023);
    const TKlimaMonat& mai = j.Monate[4];
    QCOMPARE((QList<int>{mai.Regentage01, mai.Regentage1, mai.Regentage10}), days);
    QCOMPARE(mai.Schneetage, 1);
    QCOMPARE(mai.Summe[kgRegen], amount);
    const TKlimaMonat& juni = j.Monate[5];
    QCOMPARE((QList<int>{juni.Regentage01, juni.Regentage1, juni.Regentage10, juni.Schneetage}), (QList<int>{0, 0, 0, 0}));
    QCOMPARE(juni.Summe[kgRegen], 0.0);
}

void TestKlimaTabelle::precipitationBelongsToTheDayBefore()
{
    TArchive a;
    FillNeutral(a, 2022);
    FillNeutral(a, 2023);
    FillNeutral(a, 2024);
    a.Regen(1, 1, 2023, 50.0);   // fell on 31 December 2022
    a.Regen(2, 1, 2023, 1.5);    // 1 January 2023
    a.Regen(1, 3, 2023, 4.0);    // 28 February 2023
    a.Regen(31, 12, 2023, 2.0);  // 30 December 2023
    a.Regen(1, 1, 2024, 7.0);    // 31 December 2023
    a.Write();
    const QList<TKlimaJahr> years = ScanKlima(a.Path(), {2023, 2022});
    QCOMPARE(years.size(), 2);
    QCOMPARE(years[0].Jahr, 2022);
    QCOMPARE(years[0].Monate[11].Summe[kgRegen], 50.0);
    QCOMPARE(years[0].Monate[11].MaxRegen.Tag, std::uint16_t(31));
    const TKlimaJahr& j = years[1];
    QCOMPARE(j.Monate[0].Summe[kgRegen], 1.5);
    QCOMPARE(j.Monate[0].MaxRegen.Tag, std::uint16_t(1));
    QCOMPARE(j.Monate[1].Summe[kgRegen], 4.0);
    QCOMPARE(j.Monate[1].MaxRegen.Tag, std::uint16_t(28));
    QCOMPARE(j.Monate[11].Summe[kgRegen], 9.0);
    QCOMPARE(j.Monate[11].MaxRegen.Tag, std::uint16_t(31));
    QCOMPARE(j.Monate[11].Fehlt[kgRegen], 0);
    double year = 0;
    QVERIFY(KlimaWert(j, kgRegen, 13, year));
    QCOMPARE(year, 1.5 + 4.0 + 9.0);
    const QList<TKlimaZeile> rows = KlimaZeilen(j, TKlimaNormale());
    QCOMPARE(Cells(rows, QStringLiteral("Größter Tagesniederschlag am")).last(), QStringLiteral("31.12."));
    QCOMPARE(Cells(rows, QStringLiteral("Größter Tagesniederschlag am"))[2], QString());  // March was dry
    QCOMPARE(Row(rows, QStringLiteral("Größter Tagesniederschlag am"))->Zellen[2].Hinweis,
             QStringLiteral("Kein Niederschlag"));

    // Without the next year's file, 31 December has no precipitation: one
    // missing day, December still complete.
    QVERIFY(QFile::remove(a.Path() + QStringLiteral("W2024.WDT")));
    const TKlimaJahr ohne = Scan(a, 2023);
    QCOMPARE(ohne.Monate[11].Summe[kgRegen], 2.0);
    QCOMPARE(ohne.Monate[11].Fehlt[kgRegen], 1);
    QVERIFY(ohne.Monate[11].Vollstaendig(kgRegen));
}

void TestKlimaTabelle::meansAndDegreeDays()
{
    TArchive a;
    FillNeutral(a, 2023);
    // April: T 10.0 on the even days, 16.0 on the odd ones, 15.0 on the 29th,
    // and on the 30th only TMin and TMax (their mean, 14.0, stands for T).
    for (int d = 1; d <= 30; ++d) {
        wetsub::TDatRecTyp& t = a.Day(d, 4, 2023);
        t.T = d % 2 == 0 ? 10.0 : 16.0;
        t.TMin = -1.0 * (d % 3);
        t.TMax = 20.0 + d % 4;
        t.Druck = 1000.0 + d;
    }
    a.Day(29, 4, 2023).T = 15.0;
    a.Day(30, 4, 2023).T = wetsub::MissingTemp;
    a.Day(30, 4, 2023).TMin = 8.0;
    a.Day(30, 4, 2023).TMax = 20.0;
    a.Write();
    const TKlimaJahr j = Scan(a, 2023);
    double tmin = 0, t = 0, tmax = 0, p = 0;
    double sumMin = 0, sumMax = 0, sumT = 0;
    for (int d = 1; d <= 29; ++d) {
        sumMin += -1.0 * (d % 3);
        sumMax += 20.0 + d % 4;
        sumT += d == 29 ? 15.0 : (d % 2 == 0 ? 10.0 : 16.0);
    }
    sumMin += 8.0;
    sumMax += 20.0;
    sumT += 14.0;
    QVERIFY(KlimaWert(j, kgTMin, 4, tmin));
    QVERIFY(KlimaWert(j, kgT, 4, t));
    QVERIFY(KlimaWert(j, kgTMax, 4, tmax));
    QVERIFY(KlimaWert(j, kgDruck, 4, p));
    QCOMPARE(tmin, sumMin / 30);
    QCOMPARE(t, sumT / 30);
    QCOMPARE(tmax, sumMax / 30);
    QCOMPARE(p, 1015.5);
    // 14 days at 10 °C (20 - 10 each) and the 30th at 14 °C; 15.0 is no heating day.
    QCOMPARE(j.Monate[3].Heizgradtage, 14 * 10.0 + 6.0);
    QCOMPARE(j.Monate[0].Heizgradtage, 0.0);  // 16 °C everywhere else
    const QList<TKlimaZeile> rows = KlimaZeilen(j, TKlimaNormale());
    QCOMPARE(Cells(rows, QStringLiteral("Heizgradtage"))[3], QStringLiteral("146,0"));
    QCOMPARE(Cells(rows, QStringLiteral("Heizgradtage"))[12], QStringLiteral("146,0"));
    QCOMPARE(Cells(rows, QStringLiteral("Mittlerer Luftdruck"))[3], QStringLiteral("1015,5"));
    QCOMPARE(Cells(rows, QStringLiteral("Mittlere Temperatur"))[3], KlimaZahl(sumT / 30, 1, QLatin1Char(',')));
    // The year's mean is the mean of the monthly means.
    double year = 0;
    QVERIFY(KlimaWert(j, kgT, 13, year));
    QCOMPARE(year, (11 * 16.0 + sumT / 30) / 12);
}

void TestKlimaTabelle::completeness_data()
{
    QTest::addColumn<QList<int>>("missing");  // days of March without the value
    QTest::addColumn<QString>("hint");        // empty: the month has its value
    QTest::newRow("10 days") << QList<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19} << QString();
    QTest::newRow("11 days") << QList<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21}
                             << QStringLiteral("Unvollständig: 11 von 31 Tagen fehlen");
    QTest::newRow("4 in a row") << QList<int>{10, 11, 12, 13, 20, 21, 22, 23} << QString();
    QTest::newRow("5 in a row") << QList<int>{10, 11, 12, 13, 14}
                                << QStringLiteral("Unvollständig: 5 Tage fehlen, 5 davon in Folge");
    QTest::newRow("5 in a row over the month's end") << QList<int>{27, 28, 29, 30, 31}
                                                     << QStringLiteral("Unvollständig: 5 Tage fehlen, 5 davon in Folge");
    QTest::newRow("every day") << QList<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}
                               << QStringLiteral("Keine Werte");
}

void TestKlimaTabelle::completeness()
{
    QFETCH(QList<int>, missing);
    QFETCH(QString, hint);
    // The same days missing in the minimum and in the precipitation that fell
    // on them (recorded a day later, 1 April for 31 March).
    TArchive a;
    FillNeutral(a, 2023);
    for (int d : missing) {
        a.Day(d, 3, 2023).TMin = wetsub::MissingTemp;
        if (d < 31)
            a.Regen(d + 1, 3, 2023, wetsub::MissingRegen);
        else
            a.Regen(1, 4, 2023, wetsub::MissingRegen);
    }
    a.Write();
    const TKlimaJahr j = Scan(a, 2023);
    const QList<TKlimaZeile> rows = KlimaZeilen(j, TKlimaNormale());
    for (const QString& name : {QStringLiteral("Mittleres Minimum"), QStringLiteral("Tiefstes Minimum"),
                                QStringLiteral("Frosttage"), QStringLiteral("Tropennächte"),
                                QStringLiteral("Niederschlag"), QStringLiteral("Niederschlagstage ≥ 0,1 mm"),
                                QStringLiteral("Schneetage")}) {
        const TKlimaZeile* z = Row(rows, name);
        QVERIFY2(z, qPrintable(name));
        QCOMPARE(z->Zellen[2].Da, hint.isEmpty());
        QCOMPARE(z->Zellen[2].Hinweis, hint);
        QCOMPARE(z->Zellen[12].Da, hint.isEmpty());
        QCOMPARE(z->Zellen[12].Hinweis, hint.isEmpty() ? QString() : QStringLiteral("Unvollständige Monate: Mär"));
        QVERIFY(z->Zellen[1].Da && z->Zellen[3].Da);
    }
    // The other quantities keep their values.
    QVERIFY(Row(rows, QStringLiteral("Mittleres Maximum"))->Zellen[2].Da);
    QVERIFY(Row(rows, QStringLiteral("Mittlerer Luftdruck"))->Zellen[2].Da);
    if (hint.isEmpty())
        QCOMPARE(Cells(rows, QStringLiteral("Mittleres Minimum"))[2], QStringLiteral("5,0"));
}

void TestKlimaTabelle::yearNeedsAllMonths()
{
    TArchive a;
    FillNeutral(a, 2023);
    for (int d = 1; d <= 5; ++d)
        a.Day(d, 11, 2023).Druck = wetsub::MissingDruck;
    a.Day(3, 2, 2023).Druck = wetsub::MissingDruck;  // one day: February keeps its mean
    a.Write();
    const TKlimaJahr j = Scan(a, 2023);
    double v = 0;
    QVERIFY(KlimaWert(j, kgDruck, 2, v));
    QCOMPARE(v, 1000.0);
    QVERIFY(!KlimaWert(j, kgDruck, 11, v));
    QVERIFY(!KlimaWert(j, kgDruck, 13, v));
    QVERIFY(KlimaWert(j, kgTMin, 13, v));
    const QList<TKlimaZeile> rows = KlimaZeilen(j, TKlimaNormale());
    QCOMPARE(Row(rows, QStringLiteral("Mittlerer Luftdruck"))->Zellen[12].Hinweis,
             QStringLiteral("Unvollständige Monate: Nov"));
}

void TestKlimaTabelle::extremesWithTheirDays()
{
    TArchive a;
    FillNeutral(a, 2024);
    a.Day(10, 1, 2024).TMin = -12.3;
    a.Day(20, 1, 2024).TMin = -12.3;  // a tie keeps the earlier day
    a.Day(5, 2, 2024).TMin = -3.0;
    a.Day(29, 2, 2024).TMax = 18.5;
    a.Day(20, 7, 2024).TMax = 33.4;
    a.Regen(16, 8, 2024, 31.2);  // fell on 15 August
    a.Write();
    const TKlimaJahr j = Scan(a, 2024);
    const QList<TKlimaZeile> rows = KlimaZeilen(j, TKlimaNormale());
    QCOMPARE(Cells(rows, QStringLiteral("Tiefstes Minimum"))[0], QStringLiteral("-12,3"));
    QCOMPARE(Cells(rows, QStringLiteral("Tiefstes Minimum am"))[0], QStringLiteral("10.01."));
    QCOMPARE(Cells(rows, QStringLiteral("Tiefstes Minimum am"))[1], QStringLiteral("05.02."));
    QCOMPARE(Cells(rows, QStringLiteral("Tiefstes Minimum am"))[3], QStringLiteral("01.04."));
    QCOMPARE(Cells(rows, QStringLiteral("Tiefstes Minimum"))[12], QStringLiteral("-12,3"));
    QCOMPARE(Cells(rows, QStringLiteral("Tiefstes Minimum am"))[12], QStringLiteral("10.01."));
    QCOMPARE(Cells(rows, QStringLiteral("Höchstes Maximum am"))[1], QStringLiteral("29.02."));
    QCOMPARE(Cells(rows, QStringLiteral("Höchstes Maximum"))[12], QStringLiteral("33,4"));
    QCOMPARE(Cells(rows, QStringLiteral("Höchstes Maximum am"))[12], QStringLiteral("20.07."));
    QCOMPARE(Cells(rows, QStringLiteral("Größter Tagesniederschlag"))[7], QStringLiteral("31,2"));
    QCOMPARE(Cells(rows, QStringLiteral("Größter Tagesniederschlag am"))[7], QStringLiteral("15.08."));
    QCOMPARE(Cells(rows, QStringLiteral("Größter Tagesniederschlag am"))[12], QStringLiteral("15.08."));
    QCOMPARE(Cells(rows, QStringLiteral("Sommertage"))[6], QStringLiteral("1"));
    QCOMPARE(Cells(rows, QStringLiteral("Heiße Tage"))[12], QStringLiteral("1"));
}

void TestKlimaTabelle::normalsOverDemoArchive()
{
    // The normals of the demo archive, against a plain walk over its files.
    std::array<std::array<QList<double>, 12>, 4> values;  // [TMin, T, TMax, Regen][month]
    QList<int> contributing;
    for (int y : {2023, 2024, 2025}) {
        auto buf = std::make_unique<wetsub::TDatBufTyp>();
        auto next = std::make_unique<wetsub::TDatBufTyp>();
        QVERIFY(wetsub::ReadYearFile(DemoFolder + wetsub::YearFileName(y), y, *buf));
        const bool hasNext = wetsub::ReadYearFile(DemoFolder + wetsub::YearFileName(y + 1), y + 1, *next);
        bool any = false;
        for (int m = 1; m <= 12; ++m) {
            const int n = wetsub::DaysOfMonth(m, y);
            std::array<double, 4> sum{};
            std::array<int, 4> count{}, missing{}, run{}, longest{};
            for (int d = 1; d <= n; ++d) {
                const wetsub::TDatRecTyp& r = (*buf)(m, d);
                double rain = wetsub::MissingRegen;
                if (d < n)
                    rain = (*buf)(m, d + 1).Regen;
                else if (m < 12)
                    rain = (*buf)(m + 1, 1).Regen;
                else if (hasNext)
                    rain = (*next)(1, 1).Regen;
                const std::array<double, 4> v{r.TMin, r.T, r.TMax, rain};
                for (int q = 0; q < 4; ++q) {
                    const bool present = q == 3 ? wetsub::RegenPresent(v[q]) : wetsub::TempPresent(v[q]);
                    if (present) {
                        sum[q] += v[q];
                        ++count[q];
                        run[q] = 0;
                    } else {
                        ++missing[q];
                        longest[q] = std::max(longest[q], ++run[q]);
                    }
                }
            }
            for (int q = 0; q < 4; ++q)
                if (missing[q] <= 10 && longest[q] <= 4) {
                    values[q][m - 1] << (q == 3 ? sum[q] : sum[q] / count[q]);
                    any = true;
                }
        }
        if (any)
            contributing << y;
    }
    QCOMPARE(contributing, (QList<int>{2024, 2025}));

    const TKlimaErgebnis e = BerechneKlima(DemoFolder, 2024);
    QVERIFY(e.Gefunden);
    QCOMPARE(NormaleText(e.Normale), QStringLiteral("Mittel 2024–2025, 2 Jahre"));
    int withTwo = 0;
    for (int q = 0; q < 4; ++q)
        for (int m = 0; m < 12; ++m) {
            const QList<double>& v = values[q][m];
            const TNormalWert& w = e.Normale.Werte[q][m];
            QCOMPARE(w.Jahre, int(v.size()));
            if (v.isEmpty())
                continue;
            double mean = 0;
            for (double x : v)
                mean += x;
            mean /= v.size();
            QVERIFY2(std::fabs(w.Mittel - mean) < 1e-9, qPrintable(QStringLiteral("%1/%2").arg(q).arg(m + 1)));
            if (v.size() == 2) {
                ++withTwo;
                QVERIFY(std::fabs(w.StdAbw - std::fabs(v[0] - v[1]) / std::sqrt(2.0)) < 1e-9);
            } else {
                QCOMPARE(w.StdAbw, 0.0);
            }
        }
    QVERIFY(withTwo >= 4 * 6);  // January to June of both years
    // The year's normal: only 2024 is complete.
    QCOMPARE(e.Normale.Werte[ngT][12].Jahre, 1);

    // The rows: 2024 against its normals; a deviation is the difference.
    const QList<TKlimaZeile> rows = KlimaZeilen(e.Jahr, e.Normale);
    const TKlimaZeile* t = Row(rows, QStringLiteral("Mittlere Temperatur"));
    const TKlimaZeile* n = Row(rows, QStringLiteral("Mittlere Temperatur, Normalwert"));
    const TKlimaZeile* dev = Row(rows, QStringLiteral("Mittlere Temperatur, Abweichung"));
    QVERIFY(t && n && dev);
    for (int c = 0; c < 13; ++c) {
        QVERIFY(t->Zellen[c].Da);
        QCOMPARE(dev->Zellen[c].Wert, t->Zellen[c].Wert - n->Zellen[c].Wert);
    }
    QCOMPARE(n->Zellen[0].Hinweis, QStringLiteral("Mittel aus 2 Jahren"));
    QCOMPARE(n->Zellen[11].Hinweis, QStringLiteral("Mittel aus 1 Jahr"));
    QCOMPARE(ZellenText(*dev, 11, QLatin1Char(','), true), QStringLiteral("0,0"));  // December: only 2024 itself
    const TKlimaZeile* rain = Row(rows, QStringLiteral("Niederschlag"));
    const TKlimaZeile* rainDev = Row(rows, QStringLiteral("Niederschlag, Abweichung"));
    const TKlimaZeile* rainN = Row(rows, QStringLiteral("Niederschlag, Normalwert"));
    QCOMPARE(rainDev->Einheit, QStringLiteral("%"));
    QCOMPARE(rainDev->Zellen[0].Wert, (rain->Zellen[0].Wert - rainN->Zellen[0].Wert) / rainN->Zellen[0].Wert * 100);
}

void TestKlimaTabelle::normalsPeriod()
{
    const TKlimaErgebnis only = BerechneKlima(DemoFolder, 2025, 2024, 2024);
    QVERIFY(only.Gefunden);
    QCOMPARE(NormaleText(only.Normale), QStringLiteral("Mittel 2024, 1 Jahr"));
    QCOMPARE(only.Normale.Werte[ngTMin][0].Jahre, 1);
    // 2025 lies outside the period: its own values stay out of the normals.
    double jan2024 = 0, jan2025 = 0;
    const QList<TKlimaJahr> both = ScanKlima(DemoFolder, {2024, 2025});
    QVERIFY(KlimaWert(both[0], kgTMin, 1, jan2024));
    QVERIFY(KlimaWert(both[1], kgTMin, 1, jan2025));
    QCOMPARE(only.Normale.Werte[ngTMin][0].Mittel, jan2024);
    double v = 0;
    QVERIFY(KlimaWert(only.Jahr, kgTMin, 1, v));
    QCOMPARE(v, jan2025);

    const TKlimaErgebnis none = BerechneKlima(DemoFolder, 2024, 1991, 2020);
    QVERIFY(none.Gefunden);
    QVERIFY(none.Normale.Leer());
    QCOMPARE(NormaleText(none.Normale), QString());
    const QList<TKlimaZeile> rows = KlimaZeilen(none.Jahr, none.Normale);
    QCOMPARE(Cells(rows, QStringLiteral("Mittlere Temperatur, Normalwert")), QStringList(13, QString()));
    QCOMPARE(Cells(rows, QStringLiteral("Mittlere Temperatur, Abweichung")), QStringList(13, QString()));

    const TKlimaErgebnis missing = BerechneKlima(DemoFolder, 2019);
    QVERIFY(!missing.Gefunden);
    QCOMPARE(NormaleText(missing.Normale), QStringLiteral("Mittel 2024–2025, 2 Jahre"));
}

void TestKlimaTabelle::faultyFileReportedOnce()
{
    TArchive a;
    FillNeutral(a, 2022);
    FillNeutral(a, 2023);
    a.Write();
    QString text = a.Text(2023);
    text.replace(QStringLiteral("\n 5,  5.0"), QStringLiteral("\n 5,  x.0"));
    a.WriteText(2023, text);
    QStringList messages;
    wetsub::SetWetMessageProc([&](const QString& m) { messages << m; });
    // 2023 gives 1 January to 2022 and is evaluated itself: one read.
    const QList<TKlimaJahr> years = ScanKlima(a.Path(), {2022, 2023, 2024});
    QCOMPARE(years.size(), 2);
    QVERIFY(!messages.isEmpty());
    QCOMPARE(messages.first(), QStringLiteral("Fehler in Daten für 1/2023!"));
    QCOMPARE(messages.size(), 4);  // three months one by one, then the summary of the rest
    QList<int> missing;
    ScanKlima(a.Path(), {2024, 2021}, &missing);
    QCOMPARE(missing, (QList<int>{2021, 2024}));
}

void TestKlimaTabelle::archiveYears()
{
    TArchive a;
    FillNeutral(a, 1999);
    FillNeutral(a, 2023);
    a.Write();
    for (const QString& other : {QStringLiteral("W2023.BAK"), QStringLiteral("w2020.wdt"), QStringLiteral("W02021.WDT"),
                                 QStringLiteral("Wx.WDT"), QStringLiteral("W70000.WDT")}) {
        QFile f(a.Path() + other);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir().mkpath(a.Path() + QStringLiteral("W2010.WDT")));  // a folder
    QCOMPARE(ArchivJahre(a.Path()), (QList<int>{1999, 2023}));
}

void TestKlimaTabelle::csvText()
{
    TArchive a;
    FillNeutral(a, 2023);
    a.Day(14, 3, 2023).TMin = -2.5;
    a.Regen(1, 6, 2023, 12.5);
    for (int d = 1; d <= 12; ++d)
        a.Day(d, 9, 2023).TMax = wetsub::MissingTemp;
    a.Write();
    const TKlimaJahr j = Scan(a, 2023);
    const QList<TKlimaZeile> rows = KlimaZeilen(j, TKlimaNormale());
    const QByteArray csv = KlimaCsv(rows, QLatin1Char(','));
    const QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.last(), QString());  // every line ends with CR LF
    QCOMPARE(lines.first(), QStringLiteral(";Jan;Feb;Mär;Apr;Mai;Jun;Jul;Aug;Sep;Okt;Nov;Dez;Jahr"));
    QCOMPARE(lines.size(), rows.size() + 2);
    QStringList names;
    for (const QString& l : lines.mid(1, rows.size())) {
        QCOMPARE(l.count(QLatin1Char(';')), 13);
        names << l.section(QLatin1Char(';'), 0, 0);
    }
    for (const QString& required : {QStringLiteral("Frosttage"), QStringLiteral("Eistage"), QStringLiteral("Sommertage"),
                                    QStringLiteral("Heiße Tage"), QStringLiteral("Tropennächte"),
                                    QStringLiteral("Niederschlag"), QStringLiteral("Heizgradtage")})
        QVERIFY2(names.contains(required), qPrintable(required));
    QCOMPARE(names.removeDuplicates(), 0);
    QVERIFY(lines.contains(QStringLiteral("Frosttage;0;0;1;0;0;0;0;0;0;0;0;0;1")));
    QVERIFY(lines.contains(QStringLiteral("Niederschlag;0,0;0,0;0,0;0,0;12,5;0,0;0,0;0,0;0,0;0,0;0,0;0,0;12,5")));
    QVERIFY(lines.contains(QStringLiteral("Mittleres Maximum;17,0;17,0;17,0;17,0;17,0;17,0;17,0;17,0;;17,0;17,0;17,0;")));
    QVERIFY(lines.contains(QStringLiteral("Tiefstes Minimum;5,0;5,0;-2,5;5,0;5,0;5,0;5,0;5,0;5,0;5,0;5,0;5,0;-2,5")));
    QVERIFY(lines.contains(QStringLiteral("Tiefstes Minimum am;01.01.;01.02.;14.03.;01.04.;01.05.;01.06.;01.07.;01.08.;"
                                          "01.09.;01.10.;01.11.;01.12.;14.03.")));
    const QString point = QString::fromUtf8(KlimaCsv(rows, QLatin1Char('.')));
    QVERIFY(point.contains(QStringLiteral("\r\nNiederschlag;0.0;0.0;0.0;0.0;12.5;")));
    QVERIFY(point.contains(QStringLiteral("\r\nNiederschlagstage ≥ 0,1 mm;0;0;0;0;1;")));
}

void TestKlimaTabelle::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("half away from zero") << 0.25 << 1 << QStringLiteral("0,3");
    QTest::newRow("negative half") << -0.25 << 1 << QStringLiteral("-0,3");
    QTest::newRow("no sign on zero") << -0.04 << 1 << QStringLiteral("0,0");
    QTest::newRow("no sign on whole zero") << -0.4 << 0 << QStringLiteral("0");
    QTest::newRow("whole") << 1015.5 << 0 << QStringLiteral("1016");
    QTest::newRow("negative") << -12.34 << 1 << QStringLiteral("-12,3");
}

void TestKlimaTabelle::numberTexts()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(KlimaZahl(value, decimals, QLatin1Char(',')), text);
    QCOMPARE(KlimaZahl(value, decimals, QLatin1Char('.')), QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
}

void TestKlimaTabelle::normalPeriodText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("von");
    QTest::addColumn<int>("bis");
    QTest::newRow("period") << QStringLiteral("1991-2020") << true << 1991 << 2020;
    QTest::newRow("blanks and dash") << QStringLiteral(" 1991 – 2020 ") << true << 1991 << 2020;
    QTest::newRow("one year") << QStringLiteral("2024-2024") << true << 2024 << 2024;
    QTest::newRow("backwards") << QStringLiteral("2020-1991") << false << 0 << 0;
    QTest::newRow("one number") << QStringLiteral("1991") << false << 0 << 0;
    QTest::newRow("year 0") << QStringLiteral("0-2020") << false << 0 << 0;
    QTest::newRow("too large") << QStringLiteral("1991-70000") << false << 0 << 0;
    QTest::newRow("letters") << QStringLiteral("1991-20x0") << false << 0 << 0;
}

void TestKlimaTabelle::normalPeriodText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, von);
    QFETCH(int, bis);
    int a = 0, b = 0;
    QCOMPARE(ParseNormalPeriod(text, a, b), ok);
    QCOMPARE(a, von);
    QCOMPARE(b, bis);
}

void TestKlimaTabelle::settings_data()
{
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<QString>("ansicht");
    QTest::addColumn<QList<int>>("read");  // NormalVon, NormalBis, Ansicht
    QTest::newRow("period and picture") << QStringLiteral("1991") << QStringLiteral("2020") << QStringLiteral("1") << QList<int>{1991, 2020, 1};
    QTest::newRow("every year") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0") << QList<int>{0, 0, 0};
    QTest::newRow("backwards") << QStringLiteral("2020") << QStringLiteral("1991") << QStringLiteral("0") << QList<int>{0, 0, 0};
    QTest::newRow("one end") << QStringLiteral("1991") << QString() << QStringLiteral("0") << QList<int>{0, 0, 0};
    QTest::newRow("out of range") << QStringLiteral("1991") << QStringLiteral("70000") << QStringLiteral("7") << QList<int>{0, 0, 0};
    QTest::newRow("no number") << QStringLiteral("neunzehn") << QStringLiteral("2020") << QStringLiteral("x") << QList<int>{0, 0, 0};
}

void TestKlimaTabelle::settings()
{
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(QString, ansicht);
    QFETCH(QList<int>, read);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Nimbar.ini"));
    {
        platform::TIniFile ini(name);
        ini.WriteString(QStringLiteral("Klimatabelle"), QStringLiteral("NormalVon"), von);
        ini.WriteString(QStringLiteral("Klimatabelle"), QStringLiteral("NormalBis"), bis);
        ini.WriteString(QStringLiteral("Klimatabelle"), QStringLiteral("Ansicht"), ansicht);
        ini.UpdateFile();
    }
    const TKlimaEinstellung e = ReadKlimaEinstellung(platform::TIniFile(name));
    QCOMPARE((QList<int>{e.NormalVon, e.NormalBis, e.Ansicht}), read);
    // What is written reads back, in its own section.
    {
        platform::TIniFile ini(name);
        WriteKlimaEinstellung(ini, TKlimaEinstellung{1961, 1990, 1});
        ini.UpdateFile();
    }
    const platform::TIniFile ini(name);
    QCOMPARE(ReadKlimaEinstellung(ini), (TKlimaEinstellung{1961, 1990, 1}));
    QCOMPARE(ini.ReadSection(QStringLiteral("Klimatabelle")),
             (QStringList{QStringLiteral("NormalVon"), QStringLiteral("NormalBis"), QStringLiteral("Ansicht")}));
}

QW_TEST_GUILESS_MAIN(TestKlimaTabelle)
#include "tst_klimatabelle.moc"
