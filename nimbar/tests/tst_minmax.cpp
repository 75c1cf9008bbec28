// The "Auswertungen" window; the period evaluation itself: tst_minmaxscan.cpp.
#include "MinMaxArchive.h"
#include "MinMaxDlg.h"
#include "MinMaxScan.h"
#include "common/Numbers.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace nimbar;

// Drives a real TMinMaxDialog with keys and mouse clicks and compares its controls with fixed
// texts or with a fresh ScanPeriod over the same folder. A test usually builds a TArchive of year
// files, opens the dialog with ShowData(folder, end month, end year), steps the controls, then
// reads back period, results, labels and note. ShowData has to come before the edits, because year
// changes are ignored while the window is hidden. The dialog reports outward through callbacks
// that the tests fill in, and it carries its period length from one ShowData to the next.
class TestMinMax : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and data row, even a failed one, so no message
    // handler carries over into the next.
    void cleanup() { wetsub::SetWetMessageProc(nullptr); }

    // Qt Test pairs a slot with the one named like it plus _data, and runs it once per row;
    // renaming one without the other loses the rows.
    void startPlacement_data();
    void startPlacement();
    void placeAtStartUsesStoredPosition();

    void showDataFillsWindow();
    void periodChangeRules_data();
    void periodChangeRules();
    void yearEditsIgnoredWhileHidden();
    void showButtonsAndDoubleClicks();
    void closing_data();
    void closing();
    void refreshFollowsMainWindow();
    void failedYearsNoteInWindow();
};

void TestMinMax::startPlacement_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("inside") << QPoint(100, 100) << QPoint(100, 100);
    // Each axis is corrected alone: x -5 becomes 10, while the valid y 50 stays.
    QTest::newRow("left of the screen") << QPoint(-5, 50) << QPoint(10, 50);
    QTest::newRow("above the screen") << QPoint(50, -1) << QPoint(50, 10);
    // A window that would stick out ends 10 pixels inside the edge: 1920 - 400 - 10 = 1510 and
    // 1080 - 300 - 10 = 770.
    QTest::newRow("past right and bottom") << QPoint(1700, 900) << QPoint(1510, 770);
    // 1520 + 400 = 1920 and 780 + 300 = 1080 just touch the edges, which is allowed. The gap of 10
    // applies when a position has to be moved, not to one that fits.
    QTest::newRow("exactly fitting") << QPoint(1520, 780) << QPoint(1520, 780);
}

void TestMinMax::startPlacement()
{
    QFETCH(QPoint, pos);
    QFETCH(QPoint, placed);
    // Window size and screen are passed in, so the expected numbers hold on any display.
    QCOMPARE(FitMinMaxPos(pos, QSize(400, 300), QRect(0, 0, 1920, 1080)), placed);
}

void TestMinMax::placeAtStartUsesStoredPosition()
{
    TMinMaxDialog dlg;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Never placed (X 0): the main window's proposal.
    dlg.PlaceAtStart(QPoint(0, 300), QPoint(30, 40));
    // The expected place goes through FitMinMaxPos as well, since screen and dialog size differ
    // between machines and a literal position could be shifted.
    QCOMPARE(dlg.pos(), FitMinMaxPos(QPoint(30, 40), dlg.size(), screen));
    dlg.PlaceAtStart(QPoint(50, 60), QPoint(30, 40));
    // With a stored X other than 0 the first argument wins over the main window's proposal.
    QCOMPARE(dlg.pos(), FitMinMaxPos(QPoint(50, 60), dlg.size(), screen));
    // Shows that the two proposals stay different after fitting; otherwise the comparison before
    // it would pass whichever one was used.
    QVERIFY(dlg.pos() != FitMinMaxPos(QPoint(30, 40), dlg.size(), screen));
}

// --- The window -----------------------------------------------------------

namespace {

// Each step is a separate key press, so the dialog handles every month in between as a change of
// its own. Down moves to the next entry, so positive steps mean later months; zero steps send
// nothing.
void StepCombo(QComboBox* cb, int steps)
{
    cb->setFocus();
    for (int i = 0; i < qAbs(steps); ++i)
        QTest::keyClick(cb, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

// The keys are the reverse of StepCombo: Up raises a spin box, so positive steps again mean later.
void StepSpin(QSpinBox* se, int steps)
{
    se->setFocus();
    for (int i = 0; i < qAbs(steps); ++i)
        QTest::keyClick(se, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
}

// Compares the rain sum and the date texts of the rain and temperature results; the single values
// and the pressures are left to other tests. A mismatch fails the test but returns from this
// helper alone, so the caller's next checks still run.
void CompareResults(const TMinMaxResult& a, const TMinMaxResult& b)
{
    QCOMPARE(a.Summe, b.Summe);
    QCOMPARE(DateOf(a.dmaxn), DateOf(b.dmaxn));
    QCOMPARE(DateOf(a.mmaxn), DateOf(b.mmaxn));
    QCOMPARE(DateOf(a.ymaxn), DateOf(b.ymaxn));
    QCOMPARE(DateOf(a.dmint), DateOf(b.dmint));
    QCOMPARE(DateOf(a.dmaxt), DateOf(b.dmaxt));
}

}  // namespace

void TestMinMax::showDataFillsWindow()
{
    TArchive a;
    FillEdgeArchive(a);
    TMinMaxDialog dlg;
    QVERIFY(!dlg.isVisible());
    // March 2023 is the end of the period. A new dialog uses 12 months, so the start becomes April
    // 2022.
    dlg.ShowData(a.Path(), 3, 2023);

    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Auswertungen"));
    QCOMPARE(dlg.cbVonMonat->currentText(), QStringLiteral("April"));
    QCOMPARE(dlg.seVonJahr->value(), 2022);
    QCOMPARE(dlg.cbBisMonat->currentText(), QStringLiteral("März"));
    QCOMPARE(dlg.seBisJahr->value(), 2023);
    // Both end months count: April to December 2022 are 9, January to March 2023 are 3.
    QCOMPARE(dlg.mdiff(), 12);
    QCOMPARE(dlg.DPath(), a.Path());

    QCOMPARE(dlg.leRain->Edit->text(), QStringLiteral("26,5"));
    QCOMPARE(dlg.leTagMinT->Edit->text(), QStringLiteral("-12,3"));
    QCOMPARE(dlg.edTagMinT->text(), QStringLiteral("10.1.2023"));
    QCOMPARE(dlg.leTagMaxT->Edit->text(), QStringLiteral("33,4"));
    QCOMPARE(dlg.edTagMaxT->text(), QStringLiteral("20.7.2022"));
    // Pressures are shown without decimals, temperatures and rain with one.
    QCOMPARE(dlg.leTagMinP->Edit->text(), QStringLiteral("988"));
    QCOMPARE(dlg.edTagMinP->text(), QStringLiteral("5.11.2022"));
    QCOMPARE(dlg.leTagMaxP->Edit->text(), QStringLiteral("1013"));
    QCOMPARE(dlg.edTagMaxP->text(), QStringLiteral("6.11.2022"));
    QCOMPARE(dlg.leTagN->Edit->text(), QStringLiteral("7,0"));
    // Rain is credited to the day before its record: these 7 mm stand under 1.4.2023 in the file.
    QCOMPARE(dlg.edTagN->text(), QStringLiteral("31.3.2023"));
    QCOMPARE(dlg.leMonN->Edit->text(), QStringLiteral("11,0"));
    // A monthly result has no day and a yearly one neither day nor month, so their date texts are
    // shorter.
    QCOMPARE(dlg.edMonN->text(), QStringLiteral("3.2023"));
    QCOMPARE(dlg.leJahrN->Edit->text(), QStringLiteral("15,5"));
    QCOMPARE(dlg.edJahrN->text(), QStringLiteral("2022"));
    // Up to 12 months this reads as a plain amount; from 13 months on the label changes to "max.
    // Niederschlag", as periodChangeRules checks.
    QCOMPARE(dlg.leJahrN->EditLabel->text(), QStringLiteral("Niederschlag"));
    QCOMPARE(dlg.leTagN->EditLabel->text(), QStringLiteral("max. Niederschlag"));
    // isHidden() tells the state of the note itself, whether or not its parent window is showing.
    QVERIFY(dlg.meHinweis->isHidden());
    QCOMPARE(dlg.btnRefresh->toolTip(), QStringLiteral("Zeitraum an Diagramm anpassen"));

    // An empty folder: reset values, empty dates, every year noted.
    QTemporaryDir empty;
    // The same dialog is used again, so values left from the first folder would show up here.
    dlg.ShowData(empty.path(), 3, 2023);
    // ShowData completes a folder given without a closing slash, as QTemporaryDir::path() returns
    // it.
    QCOMPARE(dlg.DPath(), empty.path() + QLatin1Char('/'));
    // The reset values are the starting limits of the search: a minimum starts high, a maximum
    // low, so an ordinary reading replaces them.
    QCOMPARE(dlg.leTagMinT->Edit->text(), QStringLiteral("100,0"));
    QCOMPARE(dlg.leTagMaxT->Edit->text(), QStringLiteral("-100,0"));
    QCOMPARE(dlg.leTagMinP->Edit->text(), QStringLiteral("1500"));
    QCOMPARE(dlg.leTagMaxP->Edit->text(), QStringLiteral("500"));
    QCOMPARE(dlg.leTagN->Edit->text(), QStringLiteral("0,0"));
    QCOMPARE(dlg.leRain->Edit->text(), QStringLiteral("0,0"));
    QCOMPARE(dlg.edTagMinT->text(), QString());
    QCOMPARE(dlg.edJahrN->text(), QString());
    // Without a date there is no month that the button could open.
    QVERIFY(!dlg.sbTagMinT->isEnabled());

    // Runs when the variable names a folder. The archive is loaded again because the dialog is
    // showing the empty folder by now.
    if (qEnvironmentVariableIsSet("QW_SCREENSHOT_DIR")) {
        dlg.ShowData(a.Path(), 3, 2023);
        QTest::qWait(50);  // let the layout shrink after the note was hidden
        dlg.grab().save(qEnvironmentVariable("QW_SCREENSHOT_DIR") + QStringLiteral("/minmax.png"));
    }
}

void TestMinMax::periodChangeRules_data()
{
    // Each row starts from ShowData with mdiff 12 ending at endMonat/endJahr
    // and then steps the controls: "von", "vonJahr", "bis", "bisJahr" with a
    // signed number of steps.
    QTest::addColumn<int>("endMonat");
    QTest::addColumn<int>("endJahr");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<TPeriod>("period");
    QTest::addColumn<int>("mdiff");
    QTest::addColumn<QString>("label");
    const QString n = QStringLiteral("Niederschlag");
    const QString maxN = QStringLiteral("max. Niederschlag");

    // April minus 3 is January of the same year: 12 months of 2022 plus 3 of 2023 give 15.
    QTest::newRow("start April to January") << 3 << 2023 << QStringList{"von:-3"} << Period(1, 2022, 3, 2023)
                                            << 15 << maxN;
    // 13 is the shortest length with the "max." label; the next row steps back to 12 and must get
    // the plain one again.
    QTest::newRow("13 months") << 3 << 2023 << QStringList{"von:-1"} << Period(3, 2022, 3, 2023) << 13 << maxN;
    QTest::newRow("back to 12") << 3 << 2023 << QStringList{"von:-1", "von:1"} << Period(4, 2022, 3, 2023)
                                << 12 << n;
    QTest::newRow("11 months") << 3 << 2023 << QStringList{"von:1"} << Period(5, 2022, 3, 2023) << 11 << n;
    // The period now reaches into 2021, which has no file, so this row also covers the note.
    QTest::newRow("start year back") << 3 << 2023 << QStringList{"vonJahr:-1"} << Period(4, 2021, 3, 2023)
                                     << 24 << maxN;
    // Changing the end shifts the start by as much: March to June moves April to July, and the
    // length stays 12.
    QTest::newRow("end month moves the start") << 3 << 2023 << QStringList{"bis:3"}
                                               << Period(7, 2022, 6, 2023) << 12 << n;
    // The length kept is the current one, not the 12 at opening: with 15 months, the end in April
    // 2023 puts the start in February 2022.
    QTest::newRow("end month keeps 15 months") << 3 << 2023 << QStringList{"von:-3", "bis:1"}
                                               << Period(2, 2022, 4, 2023) << 15 << maxN;
    QTest::newRow("end year") << 3 << 2023 << QStringList{"bisJahr:1"} << Period(4, 2023, 3, 2024) << 12 << n;
    QTest::newRow("end year, period across new year")
        << 3 << 2023 << QStringList{"von:7"} << Period(11, 2022, 3, 2023) << 5 << n;
    QTest::newRow("end year keeps a period across new year")
        << 3 << 2023 << QStringList{"von:7", "bisJahr:1"} << Period(11, 2023, 3, 2024) << 5 << n;
    // A period inside one calendar year moves as a whole, so both years become 2023.
    QTest::newRow("end year keeps a calendar year")
        << 12 << 2022 << QStringList{"bisJahr:1"} << Period(1, 2023, 12, 2023) << 12 << n;
    // Twelve months back from March 1900 would be April 1899. The start is cut to January 1900,
    // which leaves 3 months.
    QTest::newRow("cut at 1900") << 3 << 1900 << QStringList{} << Period(1, 1900, 3, 1900) << 3 << n;
    // The start year does not pull the end along. April to March of the same year counts as 0
    // months, and the inverted period stays as set.
    QTest::newRow("start after end") << 3 << 2023 << QStringList{"vonJahr:1"} << Period(4, 2023, 3, 2023) << 0
                                     << n;
}

void TestMinMax::periodChangeRules()
{
    QFETCH(int, endMonat);
    QFETCH(int, endJahr);
    QFETCH(QStringList, steps);
    QFETCH(TPeriod, period);
    QFETCH(int, mdiff);
    QFETCH(QString, label);

    TArchive a;
    FillEdgeArchive(a);
    // These two amounts lie outside April 2022 to March 2023, so a sum that was not recalculated
    // after a step differs from the expected one. Row "start April to January" picks up the first,
    // "end year" the second.
    a.Regen(10, 2, 2022, 2.0);
    a.Regen(10, 12, 2023, 3.0);
    // A day without values is enough to give 2024 a file, so periods ending there do not list it
    // as failed.
    a.Day(1, 1, 2024);
    // Needed again: days added after FillEdgeArchive are not in the year files until this call.
    a.Write();
    TMinMaxDialog dlg;
    dlg.ShowData(a.Path(), endMonat, endJahr);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // The steps build on one another. "von:-3" is split at the colon into the control "von" and
    // the count -3.
    for (const QString& s : steps) {
        const QString what = s.section(QLatin1Char(':'), 0, 0);
        const int count = s.section(QLatin1Char(':'), 1).toInt();
        if (what == QLatin1String("von"))
            StepCombo(dlg.cbVonMonat, count);
        else if (what == QLatin1String("bis"))
            StepCombo(dlg.cbBisMonat, count);
        else if (what == QLatin1String("vonJahr"))
            StepSpin(dlg.seVonJahr, count);
        else
            StepSpin(dlg.seBisJahr, count);
    }

    QCOMPARE(dlg.Zeitraum(), period);
    QCOMPARE(dlg.mdiff(), mdiff);
    QCOMPARE(dlg.leJahrN->EditLabel->text(), label);
    // The shown results belong to the shown period.
    CompareResults(dlg.Result(), ScanPeriod(a.Path(), period));
    QCOMPARE(dlg.leRain->Edit->text(), common::FormatFixedNumber(ScanPeriod(a.Path(), period).Summe, 1));
    // The note: an inverted period, or the years without a file (2021).
    const QString note = mdiff < 1 ? QStringLiteral("Der Beginn des Zeitraums liegt nach seinem Ende.")
                                   : FailedYearsNote(ScanPeriod(a.Path(), period).FehlerJahre);
    QCOMPARE(dlg.meHinweis->toPlainText(), note);
    QCOMPARE(dlg.meHinweis->isHidden(), note.isEmpty());
}

void TestMinMax::yearEditsIgnoredWhileHidden()
{
    TArchive a;
    FillEdgeArchive(a);
    TMinMaxDialog dlg;
    dlg.ShowData(a.Path(), 3, 2023);
    // 15 months instead of the usual 12, so that a fall back to the default would be noticed
    // below.
    StepCombo(dlg.cbVonMonat, -3);
    QCOMPARE(dlg.mdiff(), 15);
    const double summe = dlg.Result().Summe;
    dlg.close();

    // stepBy() changes the value and emits its signal even in a hidden window, so it is the dialog
    // that has to ignore it.
    dlg.seVonJahr->stepBy(-1);
    dlg.seBisJahr->stepBy(1);
    QCOMPARE(dlg.mdiff(), 15);
    QCOMPARE(dlg.Result().Summe, summe);

    // Shown again, the window keeps its period length.
    dlg.ShowData(a.Path(), 6, 2023);
    // 15 months ending in June 2023 start in April 2022. The years stepped while hidden leave no
    // trace.
    QCOMPARE(dlg.Zeitraum(), Period(4, 2022, 6, 2023));
    QCOMPARE(dlg.leJahrN->EditLabel->text(), QStringLiteral("max. Niederschlag"));
}

void TestMinMax::showButtonsAndDoubleClicks()
{
    TArchive a;
    FillEdgeArchive(a);
    TMinMaxDialog dlg;
    QList<std::pair<int, int>> shown;
    // The callback gets the year first, then the month, the reverse of ShowData and Period.
    dlg.MonatAnzeigen = [&shown](int jahr, int monat) { shown.append({jahr, monat}); };
    dlg.ShowData(a.Path(), 3, 2023);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // In the order of the buttons below. The lowest and highest pressure both fall in November
    // 2022, so that month comes twice; the yearly result passes month 0.
    const QList<std::pair<int, int>> expected = {{2023, 1}, {2022, 7}, {2022, 11}, {2022, 11},
                                                 {2023, 3}, {2023, 3}, {2022, 0}};
    const QList<QPushButton*> buttons = {dlg.sbTagMinT, dlg.sbTagMaxT, dlg.sbTagMinP, dlg.sbMaxTagP,
                                         dlg.sbTagN,    dlg.sbMonN,    dlg.sbJahrN};
    // Same order as the buttons, so one expected list serves both ways of opening a month.
    const QList<QLineEdit*> dates = {dlg.edTagMinT, dlg.edTagMaxT, dlg.edTagMinP, dlg.edTagMaxP,
                                     dlg.edTagN,    dlg.edMonN,    dlg.edJahrN};
    for (QPushButton* b : buttons) {
        QCOMPARE(b->text(), QStringLiteral("Anzeigen"));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QCOMPARE(shown, expected);

    shown.clear();
    for (QLineEdit* ed : dates)
        QTest::mouseDClick(ed, Qt::LeftButton);
    QCOMPARE(shown, expected);

    // Results without a date show nothing.
    QTemporaryDir empty;
    dlg.ShowData(empty.path(), 3, 2023);
    // Drops the earlier double clicks, so the final check sees just those on results without a
    // date.
    shown.clear();
    for (QLineEdit* ed : dates)
        QTest::mouseDClick(ed, Qt::LeftButton);
    for (QPushButton* b : buttons) {
        QVERIFY(!b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QVERIFY(shown.isEmpty());
}

void TestMinMax::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Schließen") << "button";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close") << "close";
}

void TestMinMax::closing()
{
    QFETCH(QString, how);
    TArchive a;
    FillEdgeArchive(a);
    TMinMaxDialog dlg;
    int closed = 0;
    // A counter rather than a flag, so that a way of closing that reports twice is noticed.
    dlg.MinMaxClosed = [&closed] { ++closed; };
    dlg.ShowData(a.Path(), 3, 2023);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Opening the window must not count as closing it.
    QCOMPARE(closed, 0);
    QCOMPARE(dlg.OKBtn->text(), QStringLiteral("Schließen"));

    if (how == QLatin1String("button"))
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    else if (how == QLatin1String("esc"))
        QTest::keyClick(&dlg, Qt::Key_Escape);
    else
        dlg.close();

    QVERIFY(!dlg.isVisible());
    QCOMPARE(closed, 1);
    // Hidden, it keeps its last results.
    QCOMPARE(dlg.edTagN->text(), QStringLiteral("31.3.2023"));
    QCOMPARE(dlg.Result().Summe, 26.5);
}

void TestMinMax::refreshFollowsMainWindow()
{
    TArchive a;
    FillEdgeArchive(a);
    TArchive b;
    // The single temperature in this folder; any result from the first archive would carry another
    // date.
    b.Day(3, 8, 2022).TMin = 4.5;
    b.Write();

    TMinMaxDialog dlg;
    // btnRefresh asks this callback for folder, month and year, standing in for the main window.
    dlg.HauptAnsicht = [&b] { return TMinMaxHostView{b.Path(), 8, 2022}; };
    dlg.ShowData(a.Path(), 3, 2023);
    StepCombo(dlg.cbVonMonat, -3);
    QCOMPARE(dlg.mdiff(), 15);

    QTest::mouseClick(dlg.btnRefresh, Qt::LeftButton);
    // The end comes from the main window, the length from the dialog: 15 months back from August
    // 2022 is June 2021.
    QCOMPARE(dlg.Zeitraum(), Period(6, 2021, 8, 2022));
    QCOMPARE(dlg.mdiff(), 15);
    QCOMPARE(dlg.DPath(), b.Path());
    QCOMPARE(dlg.edTagMinT->text(), QStringLiteral("3.8.2022"));
    // 2021 lies in the period but has no file in that folder.
    QCOMPARE(dlg.meHinweis->toPlainText(), QStringLiteral("Fehler beim Laden der Daten für:\n2021"));
}

void TestMinMax::failedYearsNoteInWindow()
{
    TArchive a;
    // Files for 2020 and 2022 leave 2019 and 2021 as the years without one.
    a.Day(1, 1, 2020);
    a.Day(1, 1, 2022);
    a.Write();
    TMinMaxDialog dlg;
    dlg.ShowData(a.Path(), 12, 2022);
    // The start goes from January 2022 through 2021 and 2020 to 2019; the note must match the last
    // period.
    StepSpin(dlg.seVonJahr, -3);
    QCOMPARE(dlg.Zeitraum(), Period(1, 2019, 12, 2022));

    QVERIFY(!dlg.meHinweis->isHidden());
    const QStringList lines = dlg.meHinweis->toPlainText().split(QLatin1Char('\n'));
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(lines, (QStringList{QStringLiteral("Fehler beim Laden der Daten für:"), QStringLiteral("2019,2021")}));

    // Back in 2022 each year of the period has its file, so the note has to disappear again.
    StepSpin(dlg.seVonJahr, 3);
    QVERIFY(dlg.meHinweis->isHidden());
}

// The moc output is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same unit.
QW_TEST_MAIN(TestMinMax)
#include "tst_minmax.moc"
