// The record grids' column widths: the sharing rule, and columns raised to
// their texts' needs at the others' cost while those keep theirs.
#include "common/GridWidths.h"
#include "testsupport/QwTestMain.h"

#include <QTest>

#include <numeric>

using namespace common;
using TWidths = std::vector<int>;
Q_DECLARE_METATYPE(TWidths)

class TestGridWidths : public QObject {
    Q_OBJECT

private slots:
    void spread_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("count");
        QTest::addColumn<TWidths>("widths");
        // (741 - 61) div 9 = 75; 741 - 9 * 75 - 32 = 34.
        QTest::newRow("10 columns in 741") << 741 << 10 << TWidths{34, 75, 75, 75, 75, 75, 75, 75, 75, 75};
        QTest::newRow("2 columns in 741") << 741 << 2 << TWidths{29, 680};
        QTest::newRow("14 columns in 747: 55 reached")
            << 747 << 14 << TWidths{35, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55};
        // (747 - 61) div 12 = 57; 747 - 12 * 57 - 32 = 31.
        QTest::newRow("13 columns in 747: 57") << 747 << 13 << TWidths{31, 57, 57, 57, 57, 57, 57, 57, 57, 57, 57, 57, 57};
    }

    void spread()
    {
        QFETCH(int, grid);
        QFETCH(int, count);
        QFETCH(TWidths, widths);
        QCOMPARE(SpreadColumnWidths(grid, count), widths);
    }

    void fit_data()
    {
        QTest::addColumn<int>("grid");
        QTest::addColumn<TWidths>("needs");
        QTest::addColumn<TWidths>("widths");
        QTest::newRow("texts within the rule") << 741 << TWidths{20, 60, 40} << TWidths{29, 340, 340};
        QTest::newRow("numbers wider, taken from the others")
            << 741 << TWidths{40, 60, 40} << TWidths{40, 334, 335};
        QTest::newRow("a column needs more than its share")
            << 400 << TWidths{20, 60, 250, 40} << TWidths{29, 60, 250, 55};
        QTest::newRow("nothing left to take: wider than the grid")
            << 200 << TWidths{40, 90, 90} << TWidths{40, 90, 90};
        QTest::newRow("the rule already scrolls: only raised")
            << 747 << TWidths{40, 70, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}
            << TWidths{40, 70, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55};
    }

    void fit()
    {
        QFETCH(int, grid);
        QFETCH(TWidths, needs);
        QFETCH(TWidths, widths);
        const TWidths got = FitColumnWidths(grid, needs);
        QCOMPARE(got, widths);
        for (std::size_t c = 0; c < got.size(); ++c)
            QVERIFY(got[c] >= needs[c]);
    }
};

QW_TEST_GUILESS_MAIN(TestGridWidths)
#include "tst_gridwidths.moc"
