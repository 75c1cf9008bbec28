#include "Wetliste.h"
#include "common/Numbers.h"
#include "platform/Modal.h"
#include "platform/QwTestMain.h"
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

wetsub::TDatBufTyp SampleYear()
{
    wetsub::TDatBufTyp buf;
    wetsub::ClearYear(2024, buf);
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
    wetsub::ClearDay(buf(2, 5));      // nothing known about 5 February
    buf(2, 6).Schnee = true;
    buf(2, 6).Regen = 12.5;
    buf(2, 6).Komm = QStringLiteral("Schnee über Nacht");
    return buf;
}

QStringList RowTexts(const QTableWidget& grid, int row)
{
    QStringList r;
    for (int c = 0; c < grid.columnCount(); ++c)
        r << (grid.item(row, c) ? grid.item(row, c)->text() : QStringLiteral("<kein Feld>"));
    return r;
}

// Runs the table's modal loop through the dialog driver: the window shown,
// `bedienen` works it with real input events.
testsupport::TDialogDriver TableDriver(std::function<void(TListe&)> bedienen)
{
    return testsupport::TDialogDriver([bedienen = std::move(bedienen)](QDialog& d) { bedienen(static_cast<TListe&>(d)); });
}

QPoint CellCentre(QTableWidget* grid, int row, int col)
{
    grid->scrollToItem(grid->item(row, col));
    return grid->visualItemRect(grid->item(row, col)).center();
}

// A double-click as the window system delivers it.
void DoubleClick(QWidget* w, QPoint pos)
{
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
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
    void keysAndEnter();
};

void TestWetliste::valueText_data()
{
    QTest::addColumn<double>("wert");
    QTest::addColumn<int>("stellen");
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
    QFETCH(double, wert);
    QFETCH(int, stellen);
    QFETCH(QString, text);
    QCOMPARE(common::FormatNumber(wert, stellen), text);
}

void TestWetliste::rows()
{
    wetsub::TDatRecTyp r;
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
    TListe liste;
    int gezeigt = -1;
    QString letzterTag;
    auto bediener = TableDriver([&](TListe& l) {
        gezeigt = l.StringGrid->rowCount();
        letzterTag = l.StringGrid->item(gezeigt - 1, 0)->text();
        QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    });
    std::uint16_t tag = 1, feld = 0;
    bool edit = true;
    liste.ShowList(buf, std::uint16_t(monat), std::uint16_t(jahr), tag, feld, edit);
    QCOMPARE(gezeigt, rows);
    QCOMPARE(letzterTag, QString::number(rows));
}

void TestWetliste::columns()
{
    const wetsub::TDatBufTyp buf = SampleYear();
    TListe liste;
    liste.resize(600, 500);
    QStringList koepfe;
    QList<int> breiten;
    int breite = 0;
    QStringList zeile5, zeile6, zeile7;
    auto bediener = TableDriver([&](TListe& l) {
        QTableWidget* g = l.StringGrid;
        for (int c = 0; c < g->columnCount(); ++c) {
            koepfe << g->horizontalHeaderItem(c)->text();
            breiten << g->columnWidth(c);
        }
        breite = g->viewport()->width();
        zeile5 = RowTexts(*g, 4);
        zeile6 = RowTexts(*g, 5);
        zeile7 = RowTexts(*g, 6);
        QCOMPARE(g->rowHeight(0), 20);
        QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    });
    std::uint16_t tag = 1, feld = 0;
    bool edit = false;
    liste.ShowList(buf, 2, 2024, tag, feld, edit);
    QCOMPARE(bediener.Runs(), 1);
    QCOMPARE(koepfe, (QStringList{"Tag", "T(min)/°C", "T/°C", "T(max)/°C", "p/hPa", "N/mm", "", "Komm."}));
    // The table's fixed widths, wider only where the font at hand needs it for the header.
    const QList<int> festeBreiten{40, 60, 60, 60, 60, 60, 20};
    int fest = 0;
    for (int c = 0; c < 7; ++c) {
        QVERIFY2(breiten.at(c) >= festeBreiten.at(c), qPrintable(QString::number(c)));
        QVERIFY(breiten.at(c) == festeBreiten.at(c) || breiten.at(c) < festeBreiten.at(c) + 40);
        QVERIFY(QFontMetrics(liste.StringGrid->horizontalHeader()->font()).horizontalAdvance(koepfe.at(c))
                < breiten.at(c));
        fest += breiten.at(c);
    }
    QCOMPARE(breiten.at(7), breite - fest);  // the comment takes the rest, no horizontal scrolling
    QVERIFY(breiten.at(7) > 150);
    // A day without values shows only its number.
    QCOMPARE(zeile5, (QStringList{"5", "", "", "", "", "", "", ""}));
    QCOMPARE(zeile6, (QStringList{"6", "-1,9", "5,0", "8,3", "1013", "12,5", "S", "Schnee über Nacht"}));
    QCOMPARE(zeile7, (QStringList{"7", "-1,8", "5,0", "8,3", "1013", "0,0", "", "Tag 7"}));
}

void TestWetliste::numbersAligned()
{
    wetsub::TDatBufTyp buf = SampleYear();
    buf(3, 1).TMin = -12.5;
    buf(3, 2).TMin = 3.0;
    buf(3, 3).TMin = 10.4;
    buf(3, 1).Druck = 998;
    buf(3, 2).Regen = 105.3;
    TListe liste;
    QList<QList<int>> ausrichtung;
    QList<QStringList> columns;
    QList<int> kopf;
    auto bediener = TableDriver([&](TListe& l) {
        QTableWidget* g = l.StringGrid;
        for (int c = 0; c < g->columnCount(); ++c) {
            kopf << int(g->horizontalHeaderItem(c)->textAlignment() & Qt::AlignHorizontal_Mask);
            QList<int> a;
            QStringList texte;
            for (int r = 0; r < g->rowCount(); ++r) {
                a << int(g->item(r, c)->textAlignment() & Qt::AlignHorizontal_Mask);
                texte << g->item(r, c)->text();
            }
            ausrichtung << a;
            columns << texte;
        }
        QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    });
    std::uint16_t tag = 1, feld = 0;
    bool edit = false;
    liste.ShowList(buf, 3, 2023, tag, feld, edit);
    QCOMPARE(bediener.Runs(), 1);
    QCOMPARE(columns.size(), int(TListe::ColCount));
    // Day and values right-aligned, the snow mark centred, the comment left.
    const int erwartet[TListe::ColCount] = {Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
                                            Qt::AlignRight, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignLeft};
    for (int c = 0; c < TListe::ColCount; ++c) {
        QCOMPARE(kopf.at(c), erwartet[c]);
        for (int a : ausrichtung.at(c))
            QCOMPARE(a, erwartet[c]);
    }
    QCOMPARE(columns.at(1).mid(0, 3), (QStringList{"-12,5", "3,0", "10,4"}));
    QCOMPARE(columns.at(4).at(0), QStringLiteral("998"));
    // Right-aligned with the same number of decimals in every row of a column,
    // the separators stand under one another.
    for (int c = 1; c <= 5; ++c) {
        QSet<qsizetype> nachKomma;
        for (const QString& t : columns.at(c))
            if (!t.isEmpty())
                nachKomma << (t.contains(QLatin1Char(',')) ? t.size() - t.indexOf(QLatin1Char(',')) : 0);
        QCOMPARE(nachKomma.size(), 1);
    }
}

void TestWetliste::endeHandsBackTheDay_data()
{
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("feld");
    QTest::addColumn<int>("zeile");
    // The day handed in is selected and handed back as it came unless the
    // user picks one; the column handed back is the table's own.
    QTest::newRow("day of the month") << 3 << 2023 << 17 << 3 << 16;
    // Day 31 handed in for February: the last row is selected.
    QTest::newRow("day after the month's end") << 2 << 2023 << 31 << 0 << 27;
}

void TestWetliste::endeHandsBackTheDay()
{
    QFETCH(int, monat);
    QFETCH(int, jahr);
    QFETCH(int, tag);
    QFETCH(int, feld);
    QFETCH(int, zeile);
    const wetsub::TDatBufTyp buf = SampleYear();
    TListe liste;
    int gezeigt = -1;
    auto bediener = TableDriver([&](TListe& l) {
        gezeigt = l.StringGrid->currentRow();
        QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    });
    auto t = std::uint16_t(tag), f = std::uint16_t(feld);
    bool edit = true;
    liste.ShowList(buf, std::uint16_t(monat), std::uint16_t(jahr), t, f, edit);
    QVERIFY(!bediener.LastLeftOpen());
    QCOMPARE(gezeigt, zeile);
    QCOMPARE(t, std::uint16_t(tag));
    QCOMPARE(edit, false);
    QCOMPARE(f, std::uint16_t(0));
    QCOMPARE(liste.result(), int(QDialog::Accepted));
}

void TestWetliste::doubleClickDay12()
{
    const wetsub::TDatBufTyp buf = SampleYear();
    TListe liste;
    auto bediener = TableDriver([&](TListe& l) {
        QTableWidget* g = l.StringGrid;
        DoubleClick(g->viewport(), CellCentre(g, 11, 4));
    });
    std::uint16_t tag = 3, feld = 0;
    bool edit = false;
    liste.ShowList(buf, 5, 2023, tag, feld, edit);
    QVERIFY(!bediener.LastLeftOpen());
    QCOMPARE(tag, std::uint16_t(12));
    QCOMPARE(feld, std::uint16_t(4));
    QCOMPARE(edit, true);

    // The column stays for the next call, and so does its selection; a plain
    // click then picks the day without closing.
    int spalte = -1;
    bool offenNachKlick = false;
    auto zweiter = TableDriver([&](TListe& l) {
        QTableWidget* g = l.StringGrid;
        spalte = g->currentColumn();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, CellCentre(g, 19, 7));
        offenNachKlick = l.isVisible();
        QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    });
    tag = 1;
    feld = 6;
    liste.ShowList(buf, 5, 2023, tag, feld, edit);
    QCOMPARE(spalte, 4);
    QVERIFY(offenNachKlick);
    QCOMPARE(tag, std::uint16_t(20));
    QCOMPARE(feld, std::uint16_t(7));
    QCOMPARE(edit, false);
}

void TestWetliste::keysAndEnter()
{
    const wetsub::TDatBufTyp buf = SampleYear();
    TListe liste;
    auto bediener = TableDriver([&](TListe& l) {
        QTRY_VERIFY(l.StringGrid->hasFocus());
        QTest::keyClick(l.StringGrid, Qt::Key_Down);
        QTest::keyClick(l.StringGrid, Qt::Key_Down);
        QTest::keyClick(l.StringGrid, Qt::Key_Return);  // the default button "Ende"
    });
    std::uint16_t tag = 3, feld = 0;
    bool edit = true;
    liste.ShowList(buf, 1, 2024, tag, feld, edit);
    QVERIFY(!bediener.LastLeftOpen());
    QCOMPARE(tag, std::uint16_t(5));
    QCOMPARE(edit, false);
}

QW_TEST_MAIN(TestWetliste)
#include "tst_wetliste.moc"
