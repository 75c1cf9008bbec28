// Number formats of chart texts and axis labels, and the OEM text conversion.
#include "testsupport/QwTestMain.h"
#include "winplot/Winplot.h"

#include <QLocale>
#include <QTest>
#include <cmath>
#include <limits>

using namespace winplot;

// Table-driven checks of the number formatters. The locale set in initTestCase, which Qt Test runs
// before the other slots, makes the decimal comma expected from ANumb and FloatToPlotStr
// independent of the machine's settings; the other formatters receive the separator as an
// argument.
class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    // Window-free code: no GUI application, the German locale of the suite.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void aNumb_data();
    void aNumb();
    void roundsOnce_data();
    void roundsOnce();
    void floatToPlotStr_data();
    void floatToPlotStr();
    void floatToEngAndPrefixStr_data();
    void floatToEngAndPrefixStr();
    void floatToFixStr_data();
    void floatToFixStr();
    void expGroups_data();
    void expGroups();
    void sigMantissa_data();
    void sigMantissa();
    void oemConvert_data();
    void oemConvert();
};

// The second column is the number of decimals; a negative value rounds to the left of the
// separator, so -2 means hundreds. Results are limited to ten characters, separator included,
// unless the integer part alone is longer.
void TestNumbers::aNumb_data()
{
    QTest::addColumn<double>("f");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("round to hundreds") << 1234.567 << -2 << "1200";
    QTest::newRow("negative half away") << -1250.0 << -2 << "-1300";
    QTest::newRow("cut to ten characters") << 12345678.9 << 3 << "12345678,9";
    QTest::newRow("one decimal") << -2.345 << 1 << "-2,3";
    QTest::newRow("half away from zero") << 0.25 << 1 << "0,3";
    // The nearest double to 2.675 lies slightly below it, so rounding the binary value would give
    // 2,67. Rounding its shortest decimal text gives the expected 2,68.
    QTest::newRow("decimal half") << 2.675 << 2 << "2,68";
    QTest::newRow("negative half") << -0.5 << 0 << "-1";
    // The value rounds to zero, and the minus sign has to go with it.
    QTest::newRow("no negative zero") << -0.04 << 1 << "0,0";
    QTest::newRow("integer") << 2024.0 << 0 << "2024";
    QTest::newRow("mean pressure") << 1013.4999 << 0 << "1013";
    // The cut never takes integer digits, nor leaves a separator at the end.
    QTest::newRow("ten integer digits") << -1234567890.0 << 0 << "-1234567890";
    // One decimal would give 123456789,0 with eleven characters. Cutting to ten would leave a
    // trailing comma, which is dropped as well.
    QTest::newRow("cut before separator") << 123456789.04 << 1 << "123456789";
    QTest::newRow("decimals capped") << 3.14159 << 25 << "3,14159000";
    // Thirteen integer digits do not fit, so the text changes to scientific form, again ten
    // characters long.
    QTest::newRow("too many digits") << 1e12 << 0 << "1,0000E+12";
    QTest::newRow("not a number") << std::nan("") << 1 << "NAN";
    // The step would be 10^400, which overflows a double. The value is negligible beside it and
    // becomes 0.
    QTest::newRow("rounding step beyond any value") << 5.0 << -400 << "0";
}

void TestNumbers::aNumb()
{
    QFETCH(double, f);
    QFETCH(int, n);
    QFETCH(QString, text);
    QCOMPARE(ANumb(f, n), text);
}

// Every text is rounded once, from the shortest decimal that reads back as the
// value: a typed half rounds away from zero, a value just below a half stays
// below it, and integer digits stay exact far beyond 15 significant digits.
void TestNumbers::roundsOnce_data()
{
    QTest::addColumn<QString>("format");  // "ANumb" (digits = decimals) or "Fix" (digits = code)
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    // Together with the next row this exposes double rounding: rounding first to 2,5 and then to
    // an integer would give 3, while a single rounding gives 2.
    QTest::newRow("just below a half, 0 decimals") << "ANumb" << 2.4999999999999996 << 0 << "2";
    QTest::newRow("just below a half, 1 decimal") << "ANumb" << 2.4999999999999996 << 1 << "2,5";
    QTest::newRow("negative just below a half") << "ANumb" << -2.4999999999999996 << 0 << "-2";
    QTest::newRow("typed 0.15") << "ANumb" << 0.15 << 1 << "0,2";
    QTest::newRow("typed -0.15") << "ANumb" << -0.15 << 1 << "-0,2";
    QTest::newRow("typed 1.005") << "ANumb" << 1.005 << 2 << "1,01";
    QTest::newRow("negative half") << "ANumb" << -2.5 << 0 << "-3";
    QTest::newRow("negative typed half") << "ANumb" << -0.45 << 1 << "-0,5";
    // The sum is 0.30000000000000004 in binary arithmetic, and the stray last digit must not show.
    QTest::newRow("computed sum") << "ANumb" << 0.1 + 0.2 << 1 << "0,3";
    QTest::newRow("integer digits at 1e13") << "Fix" << 18802037518309.473 << 1 << "18802037518309";
    QTest::newRow("decimals at 1e13") << "Fix" << 18802037518309.473 << 20 << "18802037518309,473000";
    // Near 1e15 doubles are 0.125 apart, so the half is stored exactly and rounds away from zero.
    QTest::newRow("half above 1e15") << "Fix" << 1e15 + 0.5 << 1 << "1000000000000001";
    QTest::newRow("negative half above 1e15") << "Fix" << -(1e15 + 0.5) << 1 << "-1000000000000001";
    QTest::newRow("2^53") << "Fix" << 9007199254740992.0 << 1 << "9007199254740992";
    QTest::newRow("1e20") << "Fix" << 1e20 << 1 << "100000000000000000000";
}

void TestNumbers::roundsOnce()
{
    QFETCH(QString, format);
    QFETCH(double, v);
    QFETCH(int, digits);
    QFETCH(QString, text);
    // The format column selects the function under test, because the digits column means decimals
    // for one and a format code for the other.
    if (format == QLatin1String("ANumb")) {
        QCOMPARE(ANumb(v, digits), text);
    } else {
        QCOMPARE(FloatToFixStr(v, digits, QLatin1Char(',')), text);
        // With code 1 the fixed and the engineering format both give the rounded integer, so the
        // same expected text serves for both.
        if (digits == 1)  // the rounded integer of every label format
            QCOMPARE(FloatToEngStr(v, 1, QLatin1Char(',')), text);
    }
}

// The second column counts significant digits and is limited to 2 to 8, with two special values: 0
// gives the shortest text and 1 the rounded integer. Powers are written as 10^3_, the notation
// that the plot's text output turns into a raised exponent.
void TestNumbers::floatToPlotStr_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.2 shortest") << 0.2 << 0 << "0,2";
    QTest::newRow("1500") << 1500.0 << 3 << QString::fromUtf8("1,50·10^3_");
    QTest::newRow("zero") << 0.0 << 3 << "0,000";
    QTest::newRow("zero shortest") << 0.0 << 0 << "0";
    QTest::newRow("milli") << -0.00125 << 3 << QString::fromUtf8("-1,25·10^-3_");
    QTest::newRow("integer digits") << 123.456 << 4 << "123,5";
    QTest::newRow("digits clamped to 2") << 0.5 << -3 << "0,50";
    QTest::newRow("digits clamped to 8") << 0.5 << 12 << "0,50000000";
    QTest::newRow("integer") << 12345.0 << 1 << "12345";
    QTest::newRow("integer half") << 2.5 << 1 << "3";
    // At a digit-count boundary the carry adds an integer digit instead of a
    // digit too many.
    QTest::newRow("999 two digits") << 999.0 << 2 << QString::fromUtf8("1,0·10^3_");
    QTest::newRow("just below one") << 0.99998 << 4 << "1,000";
    // Rounding carries 9.99985 to 10, so one decimal is given up to stay at four digits: 10,00 and
    // not 10,000.
    QTest::newRow("just below ten") << 9.99985 << 4 << "10,00";
    QTest::newRow("leading zero kept") << 0.0999 << 4 << "0,0999";
    // Beyond the exponent groups: plain scientific form.
    QTest::newRow("huge") << 1e20 << 3 << QString::fromUtf8("1,00·10^20_");
    QTest::newRow("tiny shortest") << -1e-20 << 0 << QString::fromUtf8("-1·10^-20_");
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 3 << "INF";
}

void TestNumbers::floatToPlotStr()
{
    QFETCH(double, v);
    QFETCH(int, n);
    QFETCH(QString, text);
    QCOMPARE(FloatToPlotStr(v, n), text);
}

// Gives the same value in two notations: exponents that are multiples of three, and SI prefixes.
// The digit codes 0 and 1 again mean shortest and integer.
void TestNumbers::floatToEngAndPrefixStr_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("eng");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("kilo") << 1500.0 << 3 << "1,50E3" << "1,50k";
    QTest::newRow("micro") << 0.00002 << 2 << "20E-6" << QString::fromUtf8("20µ");
    QTest::newRow("plain") << 0.5 << 3 << "0,500" << "0,500";
    QTest::newRow("giga") << 2e9 << 3 << "2,00E9" << "2,00G";
    QTest::newRow("femto") << 3.3e-15 << 2 << "3,3E-15" << "3,3f";
    QTest::newRow("tera") << 4.5e12 << 2 << "4,5E12" << "4,5T";
    // The integer format uses neither an exponent nor a prefix, although 1500 would otherwise be
    // shown as kilo.
    QTest::newRow("rounded") << 1499.6 << 1 << "1500" << "1500";
    QTest::newRow("shortest") << 0.00002 << 0 << "20E-6" << "0,00002";
}

void TestNumbers::floatToEngAndPrefixStr()
{
    QFETCH(double, v);
    QFETCH(int, n);
    QFETCH(QString, eng);
    QFETCH(QString, prefix);
    QCOMPARE(FloatToEngStr(v, n, QLatin1Char(',')), eng);
    // FloatToPrefixStr is not called for the shortest format, so the prefix column of the last row
    // is not compared.
    if (n != 0)
        QCOMPARE(FloatToPrefixStr(v, n, QLatin1Char(','), QString()), prefix);
    // Changing the separator must change nothing else in the text.
    QCOMPARE(FloatToEngStr(v, n, QLatin1Char('.')), QString(eng).replace(QLatin1Char(','), QLatin1Char('.')));
}

// Code 0 gives the shortest text with at most two digits, 1 the integer, and 3 or 4 that many
// digits. A three-figure code such as 203 combines two decimals with three digits.
void TestNumbers::floatToFixStr_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("4: 950") << 950.0 << 4 << "950,0";
    QTest::newRow("4: 1000") << 1000.0 << 4 << "1000";
    QTest::newRow("4: 1050") << 1050.0 << 4 << "1050";
    QTest::newRow("4: small") << 0.05 << 4 << "0,0500";
    QTest::newRow("4: zero") << 0.0 << 4 << "0,000";
    // Five integer digits exceed the four allowed, so the text becomes scientific, and 1.2345
    // rounds to 1,235.
    QTest::newRow("4: too wide") << 12345.0 << 4 << "1,235E+4";
    QTest::newRow("3: tiny") << 0.00001 << 3 << "1,00E-5";
    QTest::newRow("0: 5") << 5.0 << 0 << "5";
    QTest::newRow("0: 10") << 10.0 << 0 << "10";
    QTest::newRow("0: 31") << 31.0 << 0 << "31";
    QTest::newRow("0: -10") << -10.0 << 0 << "-10";
    QTest::newRow("0: zero") << 0.0 << 0 << "0";
    QTest::newRow("0: quarter") << 0.25 << 0 << "0,25";
    QTest::newRow("0: two digits") << 0.255 << 0 << "0,26";
    QTest::newRow("0: hundred") << 100.0 << 0 << "1E2";
    QTest::newRow("0: 950") << 950.0 << 0 << "9,5E2";
    // Two digits of 99.7 round to 100, which then follows the rule for 100 and appears as 1E2.
    QTest::newRow("0: rounds up to 100") << 99.7 << 0 << "1E2";
    QTest::newRow("0: micro") << 0.000001 << 0 << "1E-6";
    QTest::newRow("1: half") << 2.5 << 1 << "3";
    QTest::newRow("1: negative half") << -2.5 << 1 << "-3";
    QTest::newRow("203: decimals and digits") << 1.234 << 203 << "1,23";
    // Three digits give 12,3, and a zero is added to reach the two decimals.
    QTest::newRow("203: padded") << 12.345 << 203 << "12,30";
    QTest::newRow("203: too wide") << 1234.0 << 203 << "1,23E+3";
}

void TestNumbers::floatToFixStr()
{
    QFETCH(double, v);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(FloatToFixStr(v, code, QLatin1Char(',')), text);
}

// Group 6 stands for 10^0 and each group step is a factor of 1000, so group 1 is 10^-15 and group
// 10 is 10^12. Zero and magnitudes outside the range also return 6, which means no scaling.
void TestNumbers::expGroups_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("group");
    QTest::newRow("zero") << 0.0 << 6;
    QTest::newRow("below range") << 1e-16 << 6;
    QTest::newRow("above range") << 2e15 << 6;
    QTest::newRow("femto") << 5e-14 << 1;
    QTest::newRow("pico edge") << 9.99e-14 << 2;
    QTest::newRow("unit low edge") << 0.0999 << 6;
    QTest::newRow("unit") << 998.9 << 6;
    // The sign is ignored. The boundary sits at 999 rather than 1000, so 998.9 above still belongs
    // to group 6.
    QTest::newRow("kilo") << -999.0 << 7;
    QTest::newRow("mega") << 999000.0 << 8;
    QTest::newRow("tera") << 1e15 << 10;
}

void TestNumbers::expGroups()
{
    QFETCH(double, v);
    QFETCH(int, group);
    QCOMPARE(ExpGroup(v), group);
}

void TestNumbers::sigMantissa_data()
{
    QTest::addColumn<double>("m");
    QTest::addColumn<int>("c");
    QTest::addColumn<QString>("text");
    QTest::newRow("one integer digit") << 1.5 << 3 << "1,50";
    QTest::newRow("no integer digit") << 0.25 << 2 << "0,25";
    QTest::newRow("low edge keeps its zero") << 0.0999 << 4 << "0,0999";
    QTest::newRow("rounds up to a digit more") << 9.9996 << 4 << "10,00";
    // Two digits do not reach the units place, so 123.4 is rounded to tens and filled with a zero.
    QTest::newRow("fewer digits than integer digits") << -123.4 << 2 << "-120";
    QTest::newRow("zero") << 0.0 << 3 << "0,000";
    // The digit count is limited to 8: one integer digit and seven decimals.
    QTest::newRow("digit count clamped") << 2.0 << 12 << "2,0000000";
    // Far outside the groups the digits no longer fit an integer.
    QTest::newRow("huge") << 1e20 << 3 << "1,00E20";
}

void TestNumbers::sigMantissa()
{
    QFETCH(double, m);
    QFETCH(int, c);
    QFETCH(QString, text);
    QCOMPARE(SigMantissa(m, c, QLatin1Char(',')), text);
}

// Input characters are taken as bytes of the OEM character set and mapped to their ANSI
// counterparts; ASCII text passes unchanged.
void TestNumbers::oemConvert_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("ascii") << "Temp 12.5" << "Temp 12.5";
    QTest::newRow("section sign") << QString(QChar(21)) + "3" << QString::fromUtf8("§3");
    QTest::newRow("umlauts") << QString(QChar(0x84)) + QChar(0x94) + QChar(0x81) + QChar(0xE1)
                             << QString::fromUtf8("äöüß");
    QTest::newRow("degree and plus-minus") << QString(QChar(0xF8)) + QChar(0xF1) << QString::fromUtf8("°±");
    // Box-drawing and Greek characters become one space each, so the length of the text is kept.
    QTest::newRow("box drawing and Greek") << QString(QChar(0xB3)) + QChar(0xC9) + QChar(0xE3) + "x"
                                           << "   x";
    // A character that came in through Windows-1252 counts as its byte: „ is 0x84.
    QTest::newRow("from the ANSI reading") << QString::fromUtf8("„") << QString::fromUtf8("ä");
}

void TestNumbers::oemConvert()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(OemToAnsi(in), out);
}

// The generated moc code is included after the class because the class is defined in this source
// file and not in a header.
QW_TEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
