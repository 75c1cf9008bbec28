// Date forms, missing marks, units and plausible ranges: the routines the
// layout beyond delimiter and columns rests on.
#include "tabulo/CsvForms.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/BinRecords.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace tabulo;

namespace {

// Friday, 17 May 2024.
const QDateTime Now(QDate(2024, 5, 17), QTime(13, 45, 30));

}  // namespace

class TestCsvForms : public QObject {
    Q_OBJECT
private slots:
    void dates_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("pivot");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QDate>("date");
        QTest::newRow("compact") << "JJJJMMTT" << 0 << "20231230" << true << QDate(2023, 12, 30);
        QTest::newRow("compact blanks") << "JJJJMMTT" << 0 << "  20240229 " << true << QDate(2024, 2, 29);
        QTest::newRow("compact 30 Feb") << "JJJJMMTT" << 0 << "20230230" << false << QDate();
        QTest::newRow("compact short") << "JJJJMMTT" << 0 << "2023123" << false << QDate();
        QTest::newRow("compact station number") << "JJJJMMTT" << 0 << "1420" << false << QDate();
        QTest::newRow("compact with time") << "JJJJMMTT" << 0 << "20231230 12:00" << false << QDate();
        QTest::newRow("dotted") << "TT.MM.JJJJ" << 0 << "24.12.2023" << true << QDate(2023, 12, 24);
        QTest::newRow("dotted one digit") << "TT.MM.JJJJ" << 0 << "1.2.2024" << true << QDate(2024, 2, 1);
        QTest::newRow("dotted two-digit year refused") << "TT.MM.JJJJ" << 0 << "26.08.24" << false << QDate();
        QTest::newRow("dotted wrong separator") << "TT.MM.JJJJ" << 0 << "24/12/2023" << false << QDate();
        QTest::newRow("slash") << "TT/MM/JJJJ" << 0 << "24/12/2023" << true << QDate(2023, 12, 24);
        QTest::newRow("dash") << "TT-MM-JJJJ" << 0 << "24-12-2023" << true << QDate(2023, 12, 24);
        QTest::newRow("us") << "MM/TT/JJJJ" << 0 << "12/24/2023" << true << QDate(2023, 12, 24);
        QTest::newRow("us day 24 as month") << "MM/TT/JJJJ" << 0 << "24/12/2023" << false << QDate();
        QTest::newRow("iso") << "JJJJ-MM-TT" << 0 << "2023-12-24" << true << QDate(2023, 12, 24);
        QTest::newRow("iso with time") << "JJJJ-MM-TT" << 0 << "2023-12-24 18:30" << false << QDate();
        QTest::newRow("iso header") << "JJJJ-MM-TT" << 0 << "DATE" << false << QDate();
        QTest::newRow("empty") << "JJJJ-MM-TT" << 0 << "" << false << QDate();
        // Two digits: within 50 years around 2024 (1974 .. 2073) ...
        QTest::newRow("yy 24") << "TT.MM.JJ" << 0 << "26.08.24" << true << QDate(2024, 8, 26);
        QTest::newRow("yy 73") << "TT/MM/JJ" << 0 << "01/01/73" << true << QDate(2073, 1, 1);
        QTest::newRow("yy 74") << "TT/MM/JJ" << 0 << "01/01/74" << true << QDate(1974, 1, 1);
        QTest::newRow("yy 99") << "MM/TT/JJ" << 0 << "12/31/99" << true << QDate(1999, 12, 31);
        QTest::newRow("yy 00 leap") << "JJ-MM-TT" << 0 << "00-02-29" << true << QDate(2000, 2, 29);
        QTest::newRow("yy compact") << "JJMMTT" << 0 << "240826" << true << QDate(2024, 8, 26);
        QTest::newRow("yy four digits refused") << "TT.MM.JJ" << 0 << "26.08.2024" << false << QDate();
        // ... or from the pivot on.
        QTest::newRow("pivot 1900: 24") << "TT.MM.JJ" << 1900 << "26.08.24" << true << QDate(1924, 8, 26);
        QTest::newRow("pivot 1950: 49") << "TT.MM.JJ" << 1950 << "01.01.49" << true << QDate(2049, 1, 1);
        QTest::newRow("pivot 1950: 50") << "TT.MM.JJ" << 1950 << "01.01.50" << true << QDate(1950, 1, 1);
        // The general rules, unchanged.
        QTest::newRow("rules") << "Regeln" << 0 << "24.12.2023" << true << QDate(2023, 12, 24);
        QTest::newRow("rules short year") << "Regeln" << 0 << "26.08.24" << true << QDate(24, 8, 26);
    }

    void dates()
    {
        QFETCH(QString, form);
        QFETCH(int, pivot);
        QFETCH(QString, text);
        TDateSpec spec;
        QVERIFY(ParseDateForm(form, spec));
        QCOMPARE(DateFormName(spec), form);
        spec.Pivot = pivot;
        double dt = -1;
        int y = 0, m = 0, d = 0;
        const TDateClock clock(Now);
        QTEST(ReadFormDate(text, spec, clock, dt, y, m, d), "ok");
        QFETCH(QDate, date);
        if (date.isValid()) {
            QCOMPARE(QDate(y, m, d), date);
            QCOMPARE(dt, wetsub::EncodeDate(date.year(), date.month(), date.day()));
        }
    }

    void formNames()
    {
        TDateSpec spec;
        QVERIFY(ParseDateForm(QStringLiteral("jjjj-mm-tt"), spec));
        QCOMPARE(spec.Form, dfIso);
        QVERIFY(!spec.TwoDigitYear);
        QVERIFY(!ParseDateForm(QStringLiteral("YYYY-MM-DD"), spec));
        QVERIFY(!ParseDateForm(QStringLiteral("Regeln2"), spec));
        QCOMPARE(spec.Form, dfIso);  // untouched
    }

    void conversions_data()
    {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("units");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("result");
        QTest::newRow("C stays") << 0 << "C,mm,hPa" << 12.34 << true << 12.34;
        QTest::newRow("F") << 0 << "F,mm,hPa" << 41.0 << true << 5.0;
        QTest::newRow("F rounded") << 2 << "F,mm,hPa" << 100.0 << true << 37.8;
        QTest::newRow("F -40") << 1 << "F,mm,hPa" << -40.0 << true << -40.0;
        QTest::newRow("K") << 0 << "K,mm,hPa" << 273.15 << true << 0.0;
        QTest::newRow("K rounded") << 0 << "K,mm,hPa" << 300.0 << true << 26.9;
        QTest::newRow("mm stays") << 3 << "C,mm,hPa" << 0.25 << true << 0.25;
        QTest::newRow("inch") << 3 << "C,in,hPa" << 1.0 << true << 25.4;
        QTest::newRow("inch rounded") << 3 << "F,in,hPa" << 0.03 << true << 0.8;
        QTest::newRow("tenths") << 3 << "C,0.1mm,hPa" << 123.0 << true << 12.3;
        QTest::newRow("inHg") << 4 << "C,mm,inHg" << 29.92 << true << 1013.0;
        QTest::newRow("mmHg") << 4 << "C,mm,mmHg" << 760.0 << true << 1013.0;
        QTest::newRow("kPa") << 4 << "C,mm,kPa" << 101.26 << true << 1013.0;
        QTest::newRow("hPa stays") << 4 << "C,mm,hPa" << 1013.26 << true << 1013.26;
        QTest::newRow("inch overflow") << 3 << "C,in,hPa" << 1e308 << false << 0.0;
        QTest::newRow("inHg overflow") << 4 << "C,mm,inHg" << -1e308 << false << 0.0;
        QTest::newRow("F huge, no overflow") << 0 << "F,mm,hPa" << 1e308 << true << (1e308 - 32.0) / 1.8;
    }

    void conversions()
    {
        QFETCH(int, quantity);
        QFETCH(QString, units);
        QFETCH(double, value);
        TUnits u;
        QVERIFY(ParseUnits(units, u));
        QCOMPARE(UnitsText(u), units);
        const double before = value;
        QTEST(ConvertValue(quantity, u, value), "ok");
        QFETCH(bool, ok);
        QFETCH(double, result);
        QCOMPARE(value, ok ? result : before);
    }

    void unitNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("upper and lower") << "f,IN,inhg" << true;
        QTest::newRow("degree sign") << "°F,mm,kPa" << true;
        QTest::newRow("inch spelled") << "C,inch,hPa" << true;
        QTest::newRow("two only") << "F,in" << false;
        QTest::newRow("unknown") << "R,mm,hPa" << false;
        QTest::newRow("swapped") << "mm,C,hPa" << false;
    }

    void unitNames()
    {
        QFETCH(QString, text);
        TUnits u;
        QTEST(ParseUnits(text, u), "ok");
    }

    void plausible_data()
    {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("station");
        QTest::addColumn<bool>("ok");
        QTest::newRow("-90") << 0 << -90.0 << false << true;
        QTest::newRow("-90.1") << 0 << -90.1 << false << false;
        QTest::newRow("60") << 2 << 60.0 << false << true;
        QTest::newRow("99 (missing mark of the archive)") << 1 << 99.0 << false << false;
        QTest::newRow("-999") << 1 << -999.0 << false << false;
        QTest::newRow("rain 0") << 3 << 0.0 << false << true;
        QTest::newRow("rain -1") << 3 << -1.0 << false << false;
        QTest::newRow("rain 2000") << 3 << 2000.0 << false << true;
        QTest::newRow("rain 2000.1") << 3 << 2000.1 << false << false;
        QTest::newRow("pressure 799") << 4 << 799.0 << false << false;
        QTest::newRow("pressure 799 station") << 4 << 799.0 << true << true;
        QTest::newRow("pressure 499 station") << 4 << 499.0 << true << false;
        QTest::newRow("pressure 1100") << 4 << 1100.0 << false << true;
        QTest::newRow("pressure 1101 station") << 4 << 1101.0 << true << false;
        QTest::newRow("pressure 0") << 4 << 0.0 << false << false;
    }

    void plausible()
    {
        QFETCH(int, quantity);
        QFETCH(double, value);
        QFETCH(bool, station);
        QTEST(Plausible(quantity, value, station), "ok");
    }

    void missingMarks()
    {
        const QStringList marks = ParseMissingMarks(QStringLiteral("-999, NA,leer,-999"));
        QCOMPARE(marks, (QStringList{"-999", "NA", QString()}));
        QCOMPARE(MissingMarksText(marks), QStringLiteral("-999,NA,leer"));
        QCOMPARE(ParseMissingMarks(QStringLiteral("-9999,")), (QStringList{"-9999", QString()}));
        QVERIFY(ParseMissingMarks(QString()).isEmpty());
        QVERIFY(IsMissingMark(u"  -999", marks));
        QVERIFY(IsMissingMark(u"na", marks));
        QVERIFY(IsMissingMark(u"   ", marks));  // blank: empty
        QVERIFY(!IsMissingMark(u"-999.0", marks));
        QVERIFY(!IsMissingMark(u"-9990", marks));
        QVERIFY(!IsMissingMark(u"", QStringList{"-999"}));
        QVERIFY(!IsMissingMark(u"-999", QStringList()));
    }
};

QW_TEST_GUILESS_MAIN(TestCsvForms)
#include "tst_csvforms.moc"
