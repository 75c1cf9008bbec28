// Numbers as the windows show them and read them.
#include "common/Numbers.h"
#include "testsupport/QwTestMain.h"

#include <QLocale>
#include <QTest>
#include <limits>

using namespace common;

// Qt Test calls the private slots in turn. A slot with a matching _data slot runs once per row of
// that table, and QFETCH reads the columns by name and type. A failed QCOMPARE leaves the slot at
// once, so the checks after it don't run for that row.
class TestNumbers : public QObject {
    Q_OBJECT

private slots:
    void formatNumber_data()
    {
        QTest::addColumn<double>("wert");
        QTest::addColumn<int>("stellen");
        QTest::addColumn<QString>("text");
        QTest::newRow("one decimal") << 12.34 << 1 << "12,3";
        QTest::newRow("half away from zero") << -0.25 << 1 << "-0,3";
        QTest::newRow("rounds to zero, no sign") << -0.04 << 1 << "0,0";
        // The limit of five significant digits wins over the two decimals asked for: 1013.46
        // becomes 1013.5 and is then padded to "1013,50".
        QTest::newRow("five significant digits") << 1013.46 << 2 << "1013,50";
        QTest::newRow("no decimals") << 1013.4 << 0 << "1013";
        // Six integer digits don't fit into five significant ones, so the text switches to an
        // exponent.
        QTest::newRow("more than five integer digits") << 123456.0 << 1 << "1,2346E+05";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1 << "";
    }

    void formatNumber()
    {
        QFETCH(double, wert);
        QFETCH(int, stellen);
        QFETCH(QString, text);
        QCOMPARE(FormatNumber(wert, stellen), text);
    }

    void formatFixedNumberKeepsAllDigits_data()
    {
        QTest::addColumn<double>("wert");
        QTest::addColumn<int>("stellen");
        QTest::addColumn<QString>("fest");
        QTest::addColumn<QString>("anzeige");  // FormatNumber of the same value
        // The fixed form rounds 54321.26 to one decimal. FormatNumber has used its five digits
        // before the comma, so a zero stands where the 3 would be.
        QTest::newRow("large sum") << 54321.26 << 1 << "54321,3" << "54321,0";
        QTest::newRow("negative") << -100.0 << 1 << "-100,0" << "-100,0";
        QTest::newRow("no group separator") << 1500.0 << 0 << "1500" << "1500";
    }

    void formatFixedNumberKeepsAllDigits()
    {
        QFETCH(double, wert);
        QFETCH(int, stellen);
        QFETCH(QString, fest);
        QFETCH(QString, anzeige);
        QCOMPARE(FormatFixedNumber(wert, stellen), fest);
        QCOMPARE(FormatNumber(wert, stellen), anzeige);
    }

    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("wert");
        QTest::newRow("comma") << "-7,5" << true << -7.5;
        QTest::newRow("point") << "12.25" << true << 12.25;
        QTest::newRow("blanks around") << "  3 " << true << 3.0;
        QTest::newRow("plus and exponent") << "+1,5e2" << true << 150.0;
        QTest::newRow("two separators") << "1,2.3" << false << 0.0;
        // Blanks are accepted around the number, but not between its digits.
        QTest::newRow("group separator") << "1 000" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // Well formed, but beyond the range of a double: it counts as a failure and doesn't
        // deliver infinity.
        QTest::newRow("infinite") << "1e999" << false << 0.0;
    }

    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, wert);
        // No row expects 42, so this start value shows whether ParseNumber wrote to v. The 0.0 in
        // the failing rows is a filler and isn't compared.
        double v = 42.0;
        QCOMPARE(ParseNumber(text, v), ok);
        QCOMPARE(v, ok ? wert : 42.0);  // a failure leaves the value
    }

    void parseInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("wert");
        QTest::newRow("in range") << " 2024 " << 1 << 65535 << true << 2024;
        // Both bounds belong to the range: with lo = 1 the text "1" passes and "0" fails, with hi
        // = 65535 the text "65535" passes and "65536" fails.
        QTest::newRow("lower bound") << "1" << 1 << 65535 << true << 1;
        QTest::newRow("below") << "0" << 1 << 65535 << false << 0;
        QTest::newRow("upper bound") << "65535" << 0 << 65535 << true << 65535;
        QTest::newRow("above") << "65536" << 0 << 65535 << false << 0;
        QTest::newRow("trailing letter") << "2025a" << 0 << 65535 << false << 0;
        QTest::newRow("decimal") << "2025,0" << 0 << 65535 << false << 0;
        QTest::newRow("negative allowed") << "-5" << -10 << 10 << true << -5;
    }

    void parseInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, lo);
        QFETCH(int, hi);
        QFETCH(bool, ok);
        QFETCH(int, wert);
        // Differs from the result of every passing row and from the filler 0, so an unwanted write
        // would show.
        int v = 7;
        QCOMPARE(ParseInteger(text, lo, hi, v), ok);
        QCOMPARE(v, ok ? wert : 7);
    }
};

QW_TEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
