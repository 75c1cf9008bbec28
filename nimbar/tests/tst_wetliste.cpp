/*
 * Checks how a month of weather data becomes a table and how the user's choice of a day gets back
 * to the caller. The first tests call the number and row formatting directly; the others fill a
 * year with known values and open the modal table through ShowList. A driver, which has to be
 * created before that call, plays a script while the window is open. Scripts copy what they see
 * into locals of the test, which are checked once ShowList has returned, together with the day,
 * column and edit flag it hands back by reference.
 */
#include "Wetliste.h"
#include "common/Numbers.h"
#include "platform/Modal.h"
#include "testsupport/QwTestMain.h"
#include "testsupport/DialogDriver.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QSet>
#include <QTest>
#include <functional>

using nimbar::TListe;

namespace {

// The values can be worked out from the date: T is 3 + month and T(Min) is -2.5 + day/10, so 6
// February has 5.0 and -1.9. Tests for other years use the same buffer, because the year given to
// ShowList decides the number of rows.
wetsub::TDatBufTyp SampleYear()
{
    wetsub::TDatBufTyp buf;
    wetsub::ClearYear(2024, buf);
    // Fills 31 days in each month, whatever its length. Rows beyond the end of a month would thus
    // show values and not pass for empty ones.
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
            wetsub::TDatRecTyp& r = buf(m, d);
            r.TMin = -2.5 + d / 10.0;
            r.T = 3.0 + m;
            r.TMax = 8.25;
            r.Druck = 1013.4;
            r.Regen = 0.0;
            r.Komm = QStringLiteral("Tag %1").arg(d);
        }
    // Has to come after the loop, which would fill the day again.
    wetsub::ClearDay(buf(2, 5));      // nothing known about 5 February
    buf(2, 6).Schnee = true;
    buf(2, 6).Regen = 12.5;
    buf(2, 6).Komm = QStringLiteral("Schnee über Nacht");
    return buf;
}

// A cell without an item gives a marker text, so it cannot be mistaken for a cell that is there
// but empty.
QStringList RowTexts(const QTableWidget& grid, int row)
{
    QStringList r;
    for (int c = 0; c < grid.columnCount(); ++c)
        r << (grid.item(row, c) ? grid.item(row, c)->text() : QStringLiteral("<kein Feld>"));
    return r;
}

// Runs the table's modal loop through the dialog driver: the window shown,
// `drive` works it with real input events.
testsupport::TDialogDriver TableDriver(std::function<void(TListe&)> drive)
{
    // The cast is unchecked: the driver may be used only while a TListe is the dialog that opens.
    // The function passed in is kept inside the driver, so the locals it captures have to outlive
    // it.
    return testsupport::TDialogDriver([drive = std::move(drive)](QDialog& d) { drive(static_cast<TListe&>(d)); });
}

QPoint CellCentre(QTableWidget* grid, int row, int col)
{
    // Scroll first: visualItemRect() depends on the scroll position. Its result is in viewport
    // coordinates, so clicks have to go to grid->viewport().
    grid->scrollToItem(grid->item(row, col));
    return grid->visualItemRect(grid->item(row, col)).center();
}

// A double-click as the window system delivers it.
void DoubleClick(QWidget* w, QPoint pos)
{
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
    // The dialog may be closed by now, but its widgets still exist, because the table is a local
    // of the test and outlives ShowList.
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
}

}  // namespace

class TestWetliste : public QObject {
    Q_OBJECT

private slots:
    void valueText_data();
    void valueText();
    void rows();
    void rowsPerMonth_data();
    void rowsPerMonth();
    void columns();
    void numbersAligned();
    void endeHandsBackTheDay_data();
    void endeHandsBackTheDay();
    void doubleClickDay12();
    void keysAndEnter_data();
    void keysAndEnter();
};

// Numbers are cut to five significant digits as well as to the decimals asked for. With one
// decimal, 1234.56 gives "1234,6", but 12345.6 has used up its digits as 12346 and gets a plain
// zero after the comma.
void TestWetliste::valueText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("one decimal") << 12.34 << 1 << "12,3";
    QTest::newRow("half away from zero") << -5.25 << 1 << "-5,3";
    QTest::newRow("pressure, no group separator") << 1013.4 << 0 << "1013";
    QTest::newRow("pressure rounds up") << 1013.5 << 0 << "1014";
    QTest::newRow("zero") << 0.0 << 1 << "0,0";
    QTest::newRow("rounds to zero without sign") << -0.04 << 1 << "0,0";
    QTest::newRow("five significant digits") << 1234.56 << 1 << "1234,6";
    QTest::newRow("places beyond five digits are zeros") << 12345.6 << 1 << "12346,0";
    QTest::newRow("rounding adds a digit") << 9999.96 << 1 << "10000,0";
    QTest::newRow("six integer digits: exponent") << 123456.0 << 0 << "1,2346E+05";
    QTest::newRow("not a number") << std::nan("") << 1 << "";
}

void TestWetliste::valueText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(common::FormatNumber(value, decimals), text);
}

void TestWetliste::rows()
{
    wetsub::TDatRecTyp r;
    // A fresh record counts as missing throughout, so the day number is the only text in its row.
    QCOMPARE(nimbar::TableRow(5, r), (QStringList{"5", "", "", "", "", "", "", ""}));

    // "Missing" is anything within 0.1 of the missing value.
    r.TMin = 98.95;
    r.T = 98.8;
    r.TMax = -12.0;
    r.Druck = 0.05;
    r.Regen = -0.85;
    r.Schnee = true;
    r.Komm = QStringLiteral("Glätte");
    QCOMPARE(nimbar::TableRow(31, r), (QStringList{"31", "", "98,8", "-12,0", "", "-0,9", "S", "Glätte"}));

    r.Druck = 987.0;
    r.Regen = 0.0;  // a dry day is a value, not a gap
    // mid(4, 2) picks pressure and precipitation, the two values just changed.
    QCOMPARE(nimbar::TableRow(1, r).mid(4, 2), (QStringList{"987", "0,0"}));
}

void TestWetliste::rowsPerMonth_data()
{
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("rows");
    QTest::newRow("February 2024") << 2 << 2024 << 29;
    QTest::newRow("February 2023") << 2 << 2023 << 28;
    QTest::newRow("February 2100") << 2 << 2100 << 29;  // every year divisible by 4
    QTest::newRow("April") << 4 << 2023 << 30;
    QTest::newRow("December") << 12 << 2023 << 31;
}

void TestWetliste::rowsPerMonth()
{
    QFETCH(int, monat);
    QFETCH(int, jahr);
    QFETCH(int, rows);
    const wetsub::TDatBufTyp buf = SampleYear();
    TListe table;
    // No table can have -1 rows, so the check fails if the script did not run.
    int shown = -1;
    QString lastDay;
    auto driver = TableDriver([&](TListe& l) {
        shown = l.StringGrid->rowCount();
        // Looks at the number in the last row as well, since a right row count alone would not
        // show that the days were numbered up to the end.
        lastDay = l.StringGrid->item(shown - 1, 0)->text();
        QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    });
    std::uint16_t tag = 1, feld = 0;
    bool edit = true;
    table.ShowList(buf, std::uint16_t(monat), std::uint16_t(jahr), tag, feld, edit);
    QCOMPARE(shown, rows);
    QCOMPARE(lastDay, QString::number(rows));
}

void TestWetliste::columns()
{
    const wetsub::TDatBufTyp buf = SampleYear();
    TListe table;
    // The fixed columns need 360 pixels (40, five times 60, and 20). At 600 there is enough left
    // for the comment column to pass the check for more than 150.
    table.resize(600, 500);
    QStringList headers;
    QList<int> widths;
    int width = 0;
    QStringList row5, row6, row7;
    auto driver = TableDriver([&](TListe& l) {
        QTableWidget* g = l.StringGrid;
        for (int c = 0; c < g->columnCount(); ++c) {
            headers << g->horizontalHeaderItem(c)->text();
            widths << g->columnWidth(c);
        }
        // The viewport is the area left for the columns, without the frame and a vertical scroll
        // bar.
        width = g->viewport()->width();
        row5 = RowTexts(*g, 4);
        row6 = RowTexts(*g, 5);
        row7 = RowTexts(*g, 6);
        QCOMPARE(g->rowHeight(0), 20);
        QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    });
    std::uint16_t tag = 1, feld = 0;
    bool edit = false;
    table.ShowList(buf, 2, 2024, tag, feld, edit);
    // Makes sure the script ran before its results are compared.
    QCOMPARE(driver.Runs(), 1);
    QCOMPARE(headers, (QStringList{"Tag", "T(min)/°C", "T/°C", "T(max)/°C", "p/hPa", "N/mm", "", "Komm."}));
    // The table's fixed widths, wider only where the font at hand needs it for the header.
    const QList<int> fixedWidths{40, 60, 60, 60, 60, 60, 20};
    int fixed = 0;
    for (int c = 0; c < 7; ++c) {
        QVERIFY2(widths.at(c) >= fixedWidths.at(c), qPrintable(QString::number(c)));
        // A column has either its fixed width or less than 40 pixels more, which leaves room for
        // wider fonts without hiding a badly wrong width.
        QVERIFY(widths.at(c) == fixedWidths.at(c) || widths.at(c) < fixedWidths.at(c) + 40);
        QVERIFY(QFontMetrics(table.StringGrid->horizontalHeader()->font()).horizontalAdvance(headers.at(c))
                < widths.at(c));
        fixed += widths.at(c);
    }
    QCOMPARE(widths.at(7), width - fixed);  // the comment takes the rest, no horizontal scrolling
    QVERIFY(widths.at(7) > 150);
    // A day without values shows only its number.
    QCOMPARE(row5, (QStringList{"5", "", "", "", "", "", "", ""}));
    // From the formulas for 6 February: -2.5 + 0.6 = -1.9 and 3 + 2 = 5.0. The 8.25 is shown as
    // "8,3" and the 1013.4 as "1013".
    QCOMPARE(row6, (QStringList{"6", "-1,9", "5,0", "8,3", "1013", "12,5", "S", "Schnee über Nacht"}));
    QCOMPARE(row7, (QStringList{"7", "-1,8", "5,0", "8,3", "1013", "0,0", "", "Tag 7"}));
}

void TestWetliste::numbersAligned()
{
    wetsub::TDatBufTyp buf = SampleYear();
    // Values with different numbers of digits before the comma, with and without a sign; with
    // equal lengths the columns would line up however they were aligned.
    buf(3, 1).TMin = -12.5;
    buf(3, 2).TMin = 3.0;
    buf(3, 3).TMin = 10.4;
    buf(3, 1).Druck = 998;
    buf(3, 2).Regen = 105.3;
    TListe table;
    QList<QList<int>> alignments;
    QList<QStringList> columns;
    QList<int> header;
    auto driver = TableDriver([&](TListe& l) {
        QTableWidget* g = l.StringGrid;
        for (int c = 0; c < g->columnCount(); ++c) {
            // The mask drops the vertical part of the alignment, which is of no interest here.
            header << int(g->horizontalHeaderItem(c)->textAlignment() & Qt::AlignHorizontal_Mask);
            QList<int> a;
            QStringList texts;
            for (int r = 0; r < g->rowCount(); ++r) {
                a << int(g->item(r, c)->textAlignment() & Qt::AlignHorizontal_Mask);
                texts << g->item(r, c)->text();
            }
            alignments << a;
            columns << texts;
        }
        QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    });
    std::uint16_t tag = 1, feld = 0;
    bool edit = false;
    table.ShowList(buf, 3, 2023, tag, feld, edit);
    QCOMPARE(driver.Runs(), 1);
    QCOMPARE(columns.size(), int(TListe::ColCount));
    // Day and values right-aligned, the snow mark centred, the comment left.
    const int expected[TListe::ColCount] = {Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
                                            Qt::AlignRight, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignLeft};
    for (int c = 0; c < TListe::ColCount; ++c) {
        QCOMPARE(header.at(c), expected[c]);
        for (int a : alignments.at(c))
            QCOMPARE(a, expected[c]);
    }
    QCOMPARE(columns.at(1).mid(0, 3), (QStringList{"-12,5", "3,0", "10,4"}));
    QCOMPARE(columns.at(4).at(0), QStringLiteral("998"));
    // Right-aligned with the same number of decimals in every row of a column,
    // the separators stand under one another.
    for (int c = 1; c <= 5; ++c) {
        // Collects how many characters stand from the comma to the end: "-12,5" and "3,0" both
        // give 2, and "998" without a comma gives 0. One single number in the set means the same
        // decimals in the whole column.
        QSet<qsizetype> afterComma;
        for (const QString& t : columns.at(c))
            if (!t.isEmpty())
                afterComma << (t.contains(QLatin1Char(',')) ? t.size() - t.indexOf(QLatin1Char(',')) : 0);
        QCOMPARE(afterComma.size(), 1);
    }
}

void TestWetliste::endeHandsBackTheDay_data()
{
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("feld");
    QTest::addColumn<int>("row");
    // The day handed in is selected and handed back as it came unless the
    // user picks one; the column handed back is the table's own.
    QTest::newRow("day of the month") << 3 << 2023 << 17 << 3 << 16;
    // Day 31 handed in for February: the last row is selected.
    QTest::newRow("day after the month's end") << 2 << 2023 << 31 << 0 << 27;
}

// The row is the day less one, so day 17 selects row 16. Day 31 in February 2023 selects row 27,
// the last one, yet comes back as 31 because the user picked nothing.
void TestWetliste::endeHandsBackTheDay()
{
    QFETCH(int, monat);
    QFETCH(int, jahr);
    QFETCH(int, tag);
    QFETCH(int, feld);
    QFETCH(int, row);
    const wetsub::TDatBufTyp buf = SampleYear();
    TListe table;
    int shown = -1;
    auto driver = TableDriver([&](TListe& l) {
        shown = l.StringGrid->currentRow();
        QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    });
    auto t = std::uint16_t(tag), f = std::uint16_t(feld);
    bool edit = true;
    table.ShowList(buf, std::uint16_t(monat), std::uint16_t(jahr), t, f, edit);
    QVERIFY(!driver.LastLeftOpen());
    QCOMPARE(shown, row);
    QCOMPARE(t, std::uint16_t(tag));
    QCOMPARE(edit, false);
    // A new table stands in column 0. The 3 handed in by the first row is overwritten and not used
    // as a starting column.
    QCOMPARE(f, std::uint16_t(0));
    QCOMPARE(table.result(), int(QDialog::Accepted));
}

void TestWetliste::doubleClickDay12()
{
    const wetsub::TDatBufTyp buf = SampleYear();
    TListe table;
    auto driver = TableDriver([&](TListe& l) {
        QTableWidget* g = l.StringGrid;
        // Row 11 is day 12, and column 4 is the pressure. The double-click itself closes the
        // window, so the script presses no button.
        DoubleClick(g->viewport(), CellCentre(g, 11, 4));
    });
    std::uint16_t tag = 3, feld = 0;
    bool edit = false;
    table.ShowList(buf, 5, 2023, tag, feld, edit);
    QVERIFY(!driver.LastLeftOpen());
    QCOMPARE(tag, std::uint16_t(12));
    QCOMPARE(feld, std::uint16_t(4));
    QCOMPARE(edit, true);

    // The column stays for the next call, and so does its selection; a plain
    // click then picks the day without closing.
    int column = -1;
    bool openAfterClick = false;
    auto second = TableDriver([&](TListe& l) {
        QTableWidget* g = l.StringGrid;
        // Read before the click changes it. It has to be the 4 left by the first call, not the 6
        // handed in for this one.
        column = g->currentColumn();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, CellCentre(g, 19, 7));
        openAfterClick = l.isVisible();
        QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    });
    tag = 1;
    feld = 6;
    table.ShowList(buf, 5, 2023, tag, feld, edit);
    QCOMPARE(column, 4);
    QVERIFY(openAfterClick);
    QCOMPARE(tag, std::uint16_t(20));
    QCOMPARE(feld, std::uint16_t(7));
    // The flag was still true from the double-click, so ShowList has to reset it when the table is
    // closed with "Ende".
    QCOMPARE(edit, false);
}

void TestWetliste::keysAndEnter_data()
{
    QTest::addColumn<int>("closingKey");
    QTest::addColumn<bool>("edit");
    QTest::newRow("Enter: the default button \"Ende\"") << int(Qt::Key_Return) << false;
    // The keyboard's double-click: F3, as "Bearbeiten" in the main window.
    QTest::newRow("F3: edit the day") << int(Qt::Key_F3) << true;
}

void TestWetliste::keysAndEnter()
{
    QFETCH(int, closingKey);
    QFETCH(bool, edit);
    const wetsub::TDatBufTyp buf = SampleYear();
    TListe table;
    auto driver = TableDriver([&](TListe& l) {
        // Waits for the focus, which may arrive a little after the window is shown. From day 3,
        // two Downs then lead to day 5.
        QTRY_VERIFY(l.StringGrid->hasFocus());
        QTest::keyClick(l.StringGrid, Qt::Key_Down);
        QTest::keyClick(l.StringGrid, Qt::Key_Down);
        QTest::keyClick(l.StringGrid, Qt::Key(closingKey));
    });
    std::uint16_t tag = 3, feld = 0;
    // Starts as the opposite of the expected flag, so the check passes only if ShowList has
    // written it.
    bool edited = !edit;
    table.ShowList(buf, 1, 2024, tag, feld, edited);
    QVERIFY(!driver.LastLeftOpen());
    QCOMPARE(tag, std::uint16_t(5));
    QCOMPARE(edited, edit);
    QCOMPARE(table.result(), int(QDialog::Accepted));
}

QW_TEST_MAIN(TestWetliste)
#include "tst_wetliste.moc"
