// The main window's month and year steps: window-free.
#include "MonthSteps.h"
#include "testsupport/QwTestMain.h"

#include <QTest>

using namespace nimbar;

namespace {
using TStepRule = TMonthStep (*)(int);
}  // namespace

// Checks the month and year arithmetic behind the main window's navigation without opening a
// window. Each step rule takes a month from 1 to 12 and gives a new month plus a year change of
// -1, 0 or +1. Table rows pin single results, and a sweep over the six rules and twelve months
// checks the range and the year boundary. A second table covers YearAfterStep, which turns the
// year change into the year to show, depending on whether that year could be loaded.
Q_DECLARE_METATYPE(TStepRule)

namespace QTest {
template <>
inline char* toString(const nimbar::TMonthStep& s)
{
    // QCOMPARE prints this text when two steps differ. The caller frees it with delete[], so it
    // has to be a qstrdup copy and not a pointer into the temporary QByteArray.
    return qstrdup(QByteArray::number(s.Monat) + " (Jahre " + QByteArray::number(s.Jahre) + ")");
}
}  // namespace QTest

class TestMonthSteps : public QObject {
    Q_OBJECT

private slots:
    void monthSteps_data();
    void monthSteps();
    void everyMonthStepStaysInTheYear();
    void yearAfterStep_data();
    void yearAfterStep();
};

void TestMonthSteps::monthSteps_data()
{
    QTest::addColumn<TStepRule>("step");
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("neu");
    QTest::addColumn<int>("jahre");
    // The cast turns the function into the pointer type registered for the "step" column; a row's
    // value types must match its columns.
    QTest::newRow("MonIncr March") << TStepRule(MonthOn) << 3 << 4 << 0;
    QTest::newRow("MonIncr November") << TStepRule(MonthOn) << 11 << 12 << 0;
    QTest::newRow("MonIncr December") << TStepRule(MonthOn) << 12 << 1 << +1;
    QTest::newRow("MonDecr February") << TStepRule(MonthBack) << 2 << 1 << 0;
    QTest::newRow("MonDecr December") << TStepRule(MonthBack) << 12 << 11 << 0;
    QTest::newRow("MonDecr January") << TStepRule(MonthBack) << 1 << 12 << -1;
    QTest::newRow("Mon3Vor January") << TStepRule(QuarterOn) << 1 << 4 << 0;
    QTest::newRow("Mon3Vor September") << TStepRule(QuarterOn) << 9 << 12 << 0;
    // A quarter step is cut off at the year's end: 10 + 3 would be 13, yet the result is December
    // of the same year. Only a step that starts in December moves on, to January.
    QTest::newRow("Mon3Vor October stops at December") << TStepRule(QuarterOn) << 10 << 12 << 0;
    QTest::newRow("Mon3Vor November stops at December") << TStepRule(QuarterOn) << 11 << 12 << 0;
    QTest::newRow("Mon3Vor December") << TStepRule(QuarterOn) << 12 << 1 << +1;
    QTest::newRow("Mon3Zur December") << TStepRule(QuarterBack) << 12 << 9 << 0;
    QTest::newRow("Mon3Zur April") << TStepRule(QuarterBack) << 4 << 1 << 0;
    QTest::newRow("Mon3Zur March stops at January") << TStepRule(QuarterBack) << 3 << 1 << 0;
    QTest::newRow("Mon3Zur February stops at January") << TStepRule(QuarterBack) << 2 << 1 << 0;
    QTest::newRow("Mon3Zur January, not October") << TStepRule(QuarterBack) << 1 << 12 << -1;
    QTest::newRow("JanuarClick June") << TStepRule(ToJanuary) << 6 << 1 << 0;
    QTest::newRow("JanuarClick February") << TStepRule(ToJanuary) << 2 << 1 << 0;
    QTest::newRow("JanuarClick January") << TStepRule(ToJanuary) << 1 << 12 << -1;
    QTest::newRow("DezemberClick June") << TStepRule(ToDecember) << 6 << 12 << 0;
    QTest::newRow("DezemberClick November") << TStepRule(ToDecember) << 11 << 12 << 0;
    QTest::newRow("DezemberClick December") << TStepRule(ToDecember) << 12 << 1 << +1;
}

void TestMonthSteps::monthSteps()
{
    QFETCH(TStepRule, step);
    QFETCH(int, monat);
    QFETCH(int, neu);
    QFETCH(int, jahre);
    // The extra parentheses keep the comma inside the braces from splitting the macro argument.
    QCOMPARE(step(monat), (TMonthStep{neu, jahre}));
}

void TestMonthSteps::everyMonthStepStaysInTheYear()
{
    // Only a step from the year's first or last month leaves it, and then to
    // the neighbouring year's last or first month.
    for (TStepRule step : {MonthOn, MonthBack, QuarterOn, QuarterBack, ToJanuary, ToDecember})
        for (int m = 1; m <= 12; ++m) {
            const TMonthStep s = step(m);
            QVERIFY(s.Monat >= 1 && s.Monat <= 12);
            if (s.Jahre == +1)
                QVERIFY(m == 12 && s.Monat == 1);
            else if (s.Jahre == -1)
                QVERIFY(m == 1 && s.Monat == 12);
            else
                QCOMPARE(s.Jahre, 0);
        }
}

void TestMonthSteps::yearAfterStep_data()
{
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("schritt");
    QTest::addColumn<bool>("geladen");
    QTest::addColumn<int>("neu");
    QTest::newRow("next year loaded") << 2023 << +1 << true << 2024;
    QTest::newRow("previous year loaded") << 2023 << -1 << true << 2022;
    // A year that could not be loaded leaves the old one in place: 2023 with +1 stays 2023 and
    // does not become 2024.
    QTest::newRow("next year missing") << 2023 << +1 << false << 2023;
    QTest::newRow("previous year missing") << 2023 << -1 << false << 2023;
}

void TestMonthSteps::yearAfterStep()
{
    QFETCH(int, jahr);
    QFETCH(int, schritt);
    QFETCH(bool, geladen);
    QFETCH(int, neu);
    QCOMPARE(YearAfterStep(jahr, schritt, geladen), neu);
}

QW_TEST_GUILESS_MAIN(TestMonthSteps)
#include "tst_monthsteps.moc"
