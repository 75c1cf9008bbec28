// The period evaluation over year files and the "Auswertungen" window.
#include "MinMaxDlg.h"
#include "MinMaxScan.h"
#include "common/Numbers.h"
#include "platform/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>
#include <memory>

using namespace nimbar;

Q_DECLARE_METATYPE(nimbar::TPeriod)

namespace nimbar {
// Readable failure output of QCOMPARE.
char* toString(const TPeriod& p)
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

TPeriod Period(int vm, int vj, int bm, int bj) { return TPeriod{vm, vj, bm, bj}; }

QString DateOf(const TMValue& v) { return MValueDateText(v); }

// The edges of April 2022 .. March 2023: what was recorded on 1 April 2022 fell
// on 31 March (outside), what was recorded on 1 April 2023 fell on 31 March
// 2023 (inside).
void FillEdgeArchive(TArchive& a)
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

class TestMinMax : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { wetsub::SetWetMessageProc(nullptr); }

    void periodArithmetic_data();
    void periodArithmetic();
    void rainAtPeriodEdges();
    void newYearsDayBelongsToDecember_data();
    void newYearsDayBelongsToDecember();
    void tiesKeepEarliestDate();
    void leapDay();
    void missingValuesGiveResetValues();
    void failedYearsAreListed();
    void faultyFileReportedOnce();
    void dateAndNumberTexts_data();
    void dateAndNumberTexts();
    void numberTexts();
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

void TestMinMax::periodArithmetic_data()
{
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("vonMonat");
    QTest::addColumn<int>("vonJahr");
    QTest::newRow("12 ending March") << 3 << 2023 << 12 << 4 << 2022;
    QTest::newRow("12 ending December") << 12 << 2023 << 12 << 1 << 2023;
    QTest::newRow("12 ending January") << 1 << 2023 << 12 << 2 << 2022;
    QTest::newRow("one month") << 1 << 2023 << 1 << 1 << 2023;
    QTest::newRow("13 months") << 1 << 2023 << 13 << 1 << 2022;
    QTest::newRow("15 months") << 3 << 2023 << 15 << 1 << 2022;
    QTest::newRow("100 years") << 12 << 2023 << 1200 << 1 << 1924;
}

void TestMinMax::periodArithmetic()
{
    QFETCH(int, monat);
    QFETCH(int, jahr);
    QFETCH(int, months);
    QFETCH(int, vonMonat);
    QFETCH(int, vonJahr);
    const TPeriod p = PeriodEndingAt(monat, jahr, months);
    QCOMPARE(p, Period(vonMonat, vonJahr, monat, jahr));
    QCOMPARE(PeriodMonths(p), months);
}

void TestMinMax::rainAtPeriodEdges()
{
    TArchive a;
    FillEdgeArchive(a);
    const TMinMaxResult r = ScanPeriod(a.Path(), Period(4, 2022, 3, 2023));

    // 2.4.2022 .. 1.4.2023 as recorded; neither 1.4.2022 nor 2.4.2023.
    QCOMPARE(r.Summe, 1.5 + 3.0 + 5.0 + 6.0 + 4.0 + 7.0);
    // The largest amount inside the period fell on 31.3.2023; the 50 mm
    // recorded on 1.4.2022 fell on 31.3.2022, before the period.
    QCOMPARE(r.dmaxn.Wert, 7.0);
    QCOMPARE(DateOf(r.dmaxn), QStringLiteral("31.3.2023"));
    // March 2023 holds 30.3. and 31.3.
    QCOMPARE(r.mmaxn.Wert, 11.0);
    QCOMPARE(DateOf(r.mmaxn), QStringLiteral("3.2023"));
    // 2022's part: April 1,5 + June 8 + December 6 (recorded on 1.1.2023).
    QCOMPARE(r.ymaxn.Wert, 15.5);
    QCOMPARE(DateOf(r.ymaxn), QStringLiteral("2022"));

    QCOMPARE(r.dmint.Wert, -12.3);
    QCOMPARE(DateOf(r.dmint), QStringLiteral("10.1.2023"));
    QCOMPARE(r.dmaxt.Wert, 33.4);
    QCOMPARE(DateOf(r.dmaxt), QStringLiteral("20.7.2022"));
    QCOMPARE(r.dminp.Wert, 988.0);  // whole hPa in the file
    QCOMPARE(DateOf(r.dminp), QStringLiteral("5.11.2022"));
    QCOMPARE(r.dmaxp.Wert, 1013.0);
    QCOMPARE(DateOf(r.dmaxp), QStringLiteral("6.11.2022"));
    QVERIFY(r.FehlerJahre.isEmpty());
}

void TestMinMax::newYearsDayBelongsToDecember_data()
{
    QTest::addColumn<bool>("nextFile");
    QTest::addColumn<int>("vonMonat");
    QTest::addColumn<int>("vonJahr");
    QTest::addColumn<int>("bisMonat");
    QTest::addColumn<int>("bisJahr");
    QTest::addColumn<double>("summe");
    QTest::addColumn<QString>("tagDatum");
    QTest::addColumn<QString>("monDatum");
    QTest::addColumn<QString>("jahrDatum");
    // The period ends with December: 1 January comes from the following file.
    QTest::newRow("ends with December") << true << 1 << 2022 << 12 << 2022 << 32.0 << "31.12.2022"
                                        << "12.2022" << "2022";
    QTest::newRow("no following file") << false << 1 << 2022 << 12 << 2022 << 2.0 << "1.6.2022"
                                       << "6.2022" << "2022";
    QTest::newRow("across the new year") << true << 12 << 2022 << 1 << 2023 << 30.5 << "31.12.2022"
                                         << "12.2022" << "2022";
}

void TestMinMax::newYearsDayBelongsToDecember()
{
    QFETCH(bool, nextFile);
    QFETCH(int, vonMonat);
    QFETCH(int, vonJahr);
    QFETCH(int, bisMonat);
    QFETCH(int, bisJahr);
    QFETCH(double, summe);
    QFETCH(QString, tagDatum);
    QFETCH(QString, monDatum);
    QFETCH(QString, jahrDatum);

    TArchive a;
    a.Regen(1, 1, 2022, 99.0);  // fell on 31.12.2021
    a.Regen(2, 6, 2022, 2.0);
    a.Day(15, 7, 2022);
    if (nextFile) {
        a.Regen(1, 1, 2023, 30.0);
        a.Regen(2, 1, 2023, 0.5);
    }
    a.Write();

    const TMinMaxResult r = ScanPeriod(a.Path(), Period(vonMonat, vonJahr, bisMonat, bisJahr));
    QCOMPARE(r.Summe, summe);
    QCOMPARE(DateOf(r.dmaxn), tagDatum);
    QCOMPARE(DateOf(r.mmaxn), monDatum);
    QCOMPARE(DateOf(r.ymaxn), jahrDatum);
    // A following year outside the period is not a failed year.
    QVERIFY(r.FehlerJahre.isEmpty());
}

void TestMinMax::tiesKeepEarliestDate()
{
    TArchive a;
    for (int y : {2022, 2023}) {
        a.Day(3, 2, y).TMin = -5.0;
        a.Day(5, 7, y).TMax = 30.0;
        a.Day(2, 3, y).Druck = 980.0;
        a.Day(4, 4, y).Druck = 1040.0;
        a.Regen(11, 5, y, 20.0);  // 10 May
        a.Regen(2, 6, y, 20.0);   // 1 June: May and June both hold 20 mm
    }
    a.Day(6, 7, 2022).TMax = 30.0;
    a.Day(5, 4, 2022).Druck = 1040.0;
    a.Write();

    const TMinMaxResult r = ScanPeriod(a.Path(), Period(1, 2022, 12, 2023));
    QCOMPARE(DateOf(r.dmint), QStringLiteral("3.2.2022"));
    QCOMPARE(DateOf(r.dmaxt), QStringLiteral("5.7.2022"));
    QCOMPARE(DateOf(r.dminp), QStringLiteral("2.3.2022"));
    QCOMPARE(DateOf(r.dmaxp), QStringLiteral("4.4.2022"));
    QCOMPARE(DateOf(r.dmaxn), QStringLiteral("10.5.2022"));
    QCOMPARE(DateOf(r.mmaxn), QStringLiteral("5.2022"));
    QCOMPARE(r.ymaxn.Wert, 40.0);
    QCOMPARE(DateOf(r.ymaxn), QStringLiteral("2022"));
    QCOMPARE(r.Summe, 80.0);
}

void TestMinMax::leapDay()
{
    TArchive a;
    a.Day(29, 2, 2024).TMin = -20.0;
    a.Regen(1, 3, 2024, 12.0);  // fell on 29 February
    a.Write();
    const TMinMaxResult r = ScanPeriod(a.Path(), Period(2, 2024, 2, 2024));
    QCOMPARE(DateOf(r.dmint), QStringLiteral("29.2.2024"));
    QCOMPARE(DateOf(r.dmaxn), QStringLiteral("29.2.2024"));
    QCOMPARE(r.Summe, 12.0);
}

void TestMinMax::missingValuesGiveResetValues()
{
    TArchive a;
    // Within 0,1 of the missing marks: not values.
    a.Day(1, 5, 2022).TMin = 98.9;
    a.Day(1, 5, 2022).TMax = 98.9;
    a.Regen(3, 5, 2022, -0.9);
    // A dry month is a value of 0, which is no maximum.
    for (int d = 1; d <= 30; ++d)
        a.Regen(d, 6, 2022, 0.0);
    a.Write();

    const TMinMaxResult r = ScanPeriod(a.Path(), Period(1, 2022, 12, 2022));
    const TMinMaxResult reset = ResetResult();
    const std::pair<TMValue, TMValue> pairs[] = {{r.dmint, reset.dmint}, {r.dmaxt, reset.dmaxt},
                                                 {r.dminp, reset.dminp}, {r.dmaxp, reset.dmaxp},
                                                 {r.dmaxn, reset.dmaxn}, {r.mmaxn, reset.mmaxn},
                                                 {r.ymaxn, reset.ymaxn}};
    for (const auto& [got, want] : pairs) {
        QCOMPARE(got.Wert, want.Wert);
        QCOMPARE(got.Jahr, 0);
        QCOMPARE(DateOf(got), QString());
    }
    QCOMPARE(reset.dmint.Wert, 100.0);
    QCOMPARE(reset.dmaxt.Wert, -100.0);
    QCOMPARE(reset.dminp.Wert, 1500.0);
    QCOMPARE(reset.dmaxp.Wert, 500.0);
    QCOMPARE(r.Summe, 0.0);
}

void TestMinMax::failedYearsAreListed()
{
    TArchive a;
    a.Day(10, 3, 2020).TMin = -8.0;
    a.Day(10, 3, 2022).TMax = 25.0;
    a.Regen(5, 5, 2022, 3.0);
    a.Write();

    const TMinMaxResult r = ScanPeriod(a.Path(), Period(1, 2019, 12, 2022));
    QCOMPARE(r.FehlerJahre, (QList<int>{2019, 2021}));
    QCOMPARE(FailedYearsNote(r.FehlerJahre),
             QStringLiteral("Fehler beim Laden der Daten für:\n2019,2021"));
    QCOMPARE(FailedYearsNote({}), QString());
    // The readable years are evaluated all the same.
    QCOMPARE(DateOf(r.dmint), QStringLiteral("10.3.2020"));
    QCOMPARE(DateOf(r.dmaxt), QStringLiteral("10.3.2022"));
    QCOMPARE(r.Summe, 3.0);
}

void TestMinMax::faultyFileReportedOnce()
{
    TArchive a;
    a.Day(1, 1, 2022);
    a.Day(5, 3, 2023).TMin = -2.3;
    a.Day(6, 3, 2023).TMin = -7.5;
    a.Day(5, 3, 2024).TMin = -2.3;
    a.Write();
    // A field that is no number: the day's minimum is lost, the month flagged.
    for (int y : {2023, 2024}) {
        QString text = a.Text(y);
        QVERIFY(text.contains(QStringLiteral(" 5, -2.3,")));
        a.WriteText(y, text.replace(QStringLiteral(" 5, -2.3,"), QStringLiteral(" 5,  x.3,")));
    }

    QStringList messages;
    wetsub::SetWetMessageProc([&messages](const QString& text) { messages << text; });

    // 2023 is read once, though it also closes December 2022; 2024 is not
    // needed for a period ending in March.
    TMinMaxResult r = ScanPeriod(a.Path(), Period(1, 2022, 3, 2023));
    QCOMPARE(messages, QStringList{QStringLiteral("Fehler in Daten für 3/2023!")});
    QCOMPARE(DateOf(r.dmint), QStringLiteral("6.3.2023"));
    QVERIFY(r.FehlerJahre.isEmpty());

    // A period ending with December reads the next file for its 1 January.
    messages.clear();
    r = ScanPeriod(a.Path(), Period(1, 2023, 12, 2023));
    QCOMPARE(messages, (QStringList{QStringLiteral("Fehler in Daten für 3/2023!"),
                                    QStringLiteral("Fehler in Daten für 3/2024!")}));
}

void TestMinMax::dateAndNumberTexts_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("monat");
    QTest::addColumn<int>("jahr");
    QTest::addColumn<QString>("text");
    QTest::newRow("day") << 31 << 12 << 2022 << "31.12.2022";
    QTest::newRow("month") << 0 << 3 << 2023 << "3.2023";
    QTest::newRow("year") << 0 << 0 << 2022 << "2022";
    QTest::newRow("not found") << 5 << 3 << 0 << "";
}

void TestMinMax::dateAndNumberTexts()
{
    QFETCH(int, tag);
    QFETCH(int, monat);
    QFETCH(int, jahr);
    QFETCH(QString, text);
    TMValue v;
    v.Tag = tag;
    v.Monat = monat;
    v.Jahr = jahr;
    QCOMPARE(MValueDateText(v), text);
}

void TestMinMax::numberTexts()
{
    // Locale decimal comma, no thousands separator.
    QCOMPARE(common::FormatFixedNumber(-100.0, 1), QStringLiteral("-100,0"));
    QCOMPARE(common::FormatFixedNumber(1500.0, 0), QStringLiteral("1500"));
    QCOMPARE(common::FormatFixedNumber(1013.4, 0), QStringLiteral("1013"));
    QCOMPARE(common::FormatFixedNumber(54321.26, 1), QStringLiteral("54321,3"));
}

void TestMinMax::startPlacement_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("inside") << QPoint(100, 100) << QPoint(100, 100);
    QTest::newRow("left of the screen") << QPoint(-5, 50) << QPoint(10, 50);
    QTest::newRow("above the screen") << QPoint(50, -1) << QPoint(50, 10);
    QTest::newRow("past right and bottom") << QPoint(1700, 900) << QPoint(1510, 770);
    QTest::newRow("exactly fitting") << QPoint(1520, 780) << QPoint(1520, 780);
}

void TestMinMax::startPlacement()
{
    QFETCH(QPoint, pos);
    QFETCH(QPoint, placed);
    QCOMPARE(FitMinMaxPos(pos, QSize(400, 300), QRect(0, 0, 1920, 1080)), placed);
}

void TestMinMax::placeAtStartUsesStoredPosition()
{
    TMinMaxDialog dlg;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Never placed (X 0): the main window's proposal.
    dlg.PlaceAtStart(QPoint(0, 300), QPoint(30, 40));
    QCOMPARE(dlg.pos(), FitMinMaxPos(QPoint(30, 40), dlg.size(), screen));
    dlg.PlaceAtStart(QPoint(50, 60), QPoint(30, 40));
    QCOMPARE(dlg.pos(), FitMinMaxPos(QPoint(50, 60), dlg.size(), screen));
    QVERIFY(dlg.pos() != FitMinMaxPos(QPoint(30, 40), dlg.size(), screen));
}

// --- The window -----------------------------------------------------------

namespace {

void StepCombo(QComboBox* cb, int steps)
{
    cb->setFocus();
    for (int i = 0; i < qAbs(steps); ++i)
        QTest::keyClick(cb, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

void StepSpin(QSpinBox* se, int steps)
{
    se->setFocus();
    for (int i = 0; i < qAbs(steps); ++i)
        QTest::keyClick(se, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
}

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
    dlg.ShowData(a.Path(), 3, 2023);

    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Auswertungen"));
    QCOMPARE(dlg.cbVonMonat->currentText(), QStringLiteral("April"));
    QCOMPARE(dlg.seVonJahr->value(), 2022);
    QCOMPARE(dlg.cbBisMonat->currentText(), QStringLiteral("März"));
    QCOMPARE(dlg.seBisJahr->value(), 2023);
    QCOMPARE(dlg.mdiff(), 12);
    QCOMPARE(dlg.DPath(), a.Path());

    QCOMPARE(dlg.leRain->Edit->text(), QStringLiteral("26,5"));
    QCOMPARE(dlg.leTagMinT->Edit->text(), QStringLiteral("-12,3"));
    QCOMPARE(dlg.edTagMinT->text(), QStringLiteral("10.1.2023"));
    QCOMPARE(dlg.leTagMaxT->Edit->text(), QStringLiteral("33,4"));
    QCOMPARE(dlg.edTagMaxT->text(), QStringLiteral("20.7.2022"));
    QCOMPARE(dlg.leTagMinP->Edit->text(), QStringLiteral("988"));
    QCOMPARE(dlg.edTagMinP->text(), QStringLiteral("5.11.2022"));
    QCOMPARE(dlg.leTagMaxP->Edit->text(), QStringLiteral("1013"));
    QCOMPARE(dlg.edTagMaxP->text(), QStringLiteral("6.11.2022"));
    QCOMPARE(dlg.leTagN->Edit->text(), QStringLiteral("7,0"));
    QCOMPARE(dlg.edTagN->text(), QStringLiteral("31.3.2023"));
    QCOMPARE(dlg.leMonN->Edit->text(), QStringLiteral("11,0"));
    QCOMPARE(dlg.edMonN->text(), QStringLiteral("3.2023"));
    QCOMPARE(dlg.leJahrN->Edit->text(), QStringLiteral("15,5"));
    QCOMPARE(dlg.edJahrN->text(), QStringLiteral("2022"));
    QCOMPARE(dlg.leJahrN->EditLabel->text(), QStringLiteral("Niederschlag"));
    QCOMPARE(dlg.leTagN->EditLabel->text(), QStringLiteral("max. Niederschlag"));
    QVERIFY(dlg.meHinweis->isHidden());
    QCOMPARE(dlg.btnRefresh->toolTip(), QStringLiteral("Zeitraum an Diagramm anpassen"));

    // An empty folder: reset values, empty dates, every year noted.
    QTemporaryDir empty;
    dlg.ShowData(empty.path(), 3, 2023);
    QCOMPARE(dlg.DPath(), empty.path() + QLatin1Char('/'));
    QCOMPARE(dlg.leTagMinT->Edit->text(), QStringLiteral("100,0"));
    QCOMPARE(dlg.leTagMaxT->Edit->text(), QStringLiteral("-100,0"));
    QCOMPARE(dlg.leTagMinP->Edit->text(), QStringLiteral("1500"));
    QCOMPARE(dlg.leTagMaxP->Edit->text(), QStringLiteral("500"));
    QCOMPARE(dlg.leTagN->Edit->text(), QStringLiteral("0,0"));
    QCOMPARE(dlg.leRain->Edit->text(), QStringLiteral("0,0"));
    QCOMPARE(dlg.edTagMinT->text(), QString());
    QCOMPARE(dlg.edJahrN->text(), QString());
    QVERIFY(!dlg.sbTagMinT->isEnabled());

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

    QTest::newRow("start April to January") << 3 << 2023 << QStringList{"von:-3"} << Period(1, 2022, 3, 2023)
                                            << 15 << maxN;
    QTest::newRow("13 months") << 3 << 2023 << QStringList{"von:-1"} << Period(3, 2022, 3, 2023) << 13 << maxN;
    QTest::newRow("back to 12") << 3 << 2023 << QStringList{"von:-1", "von:1"} << Period(4, 2022, 3, 2023)
                                << 12 << n;
    QTest::newRow("11 months") << 3 << 2023 << QStringList{"von:1"} << Period(5, 2022, 3, 2023) << 11 << n;
    QTest::newRow("start year back") << 3 << 2023 << QStringList{"vonJahr:-1"} << Period(4, 2021, 3, 2023)
                                     << 24 << maxN;
    QTest::newRow("end month moves the start") << 3 << 2023 << QStringList{"bis:3"}
                                               << Period(7, 2022, 6, 2023) << 12 << n;
    QTest::newRow("end month keeps 15 months") << 3 << 2023 << QStringList{"von:-3", "bis:1"}
                                               << Period(2, 2022, 4, 2023) << 15 << maxN;
    QTest::newRow("end year") << 3 << 2023 << QStringList{"bisJahr:1"} << Period(4, 2023, 3, 2024) << 12 << n;
    QTest::newRow("end year, period across new year")
        << 3 << 2023 << QStringList{"von:7"} << Period(11, 2022, 3, 2023) << 5 << n;
    QTest::newRow("end year keeps a period across new year")
        << 3 << 2023 << QStringList{"von:7", "bisJahr:1"} << Period(11, 2023, 3, 2024) << 5 << n;
    QTest::newRow("end year keeps a calendar year")
        << 12 << 2022 << QStringList{"bisJahr:1"} << Period(1, 2023, 12, 2023) << 12 << n;
    QTest::newRow("cut at 1900") << 3 << 1900 << QStringList{} << Period(1, 1900, 3, 1900) << 3 << n;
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
    a.Regen(10, 2, 2022, 2.0);
    a.Regen(10, 12, 2023, 3.0);
    a.Day(1, 1, 2024);
    a.Write();
    TMinMaxDialog dlg;
    dlg.ShowData(a.Path(), endMonat, endJahr);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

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
    CompareResults(dlg.Ergebnis(), ScanPeriod(a.Path(), period));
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
    StepCombo(dlg.cbVonMonat, -3);
    QCOMPARE(dlg.mdiff(), 15);
    const double summe = dlg.Ergebnis().Summe;
    dlg.close();

    dlg.seVonJahr->stepBy(-1);
    dlg.seBisJahr->stepBy(1);
    QCOMPARE(dlg.mdiff(), 15);
    QCOMPARE(dlg.Ergebnis().Summe, summe);

    // Shown again, the window keeps its period length.
    dlg.ShowData(a.Path(), 6, 2023);
    QCOMPARE(dlg.Zeitraum(), Period(4, 2022, 6, 2023));
    QCOMPARE(dlg.leJahrN->EditLabel->text(), QStringLiteral("max. Niederschlag"));
}

void TestMinMax::showButtonsAndDoubleClicks()
{
    TArchive a;
    FillEdgeArchive(a);
    TMinMaxDialog dlg;
    QList<std::pair<int, int>> shown;
    dlg.MonatAnzeigen = [&shown](int jahr, int monat) { shown.append({jahr, monat}); };
    dlg.ShowData(a.Path(), 3, 2023);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    const QList<std::pair<int, int>> expected = {{2023, 1}, {2022, 7}, {2022, 11}, {2022, 11},
                                                 {2023, 3}, {2023, 3}, {2022, 0}};
    const QList<QPushButton*> buttons = {dlg.sbTagMinT, dlg.sbTagMaxT, dlg.sbTagMinP, dlg.sbMaxTagP,
                                         dlg.sbTagN,    dlg.sbMonN,    dlg.sbJahrN};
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
    dlg.MinMaxClosed = [&closed] { ++closed; };
    dlg.ShowData(a.Path(), 3, 2023);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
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
    QCOMPARE(dlg.Ergebnis().Summe, 26.5);
}

void TestMinMax::refreshFollowsMainWindow()
{
    TArchive a;
    FillEdgeArchive(a);
    TArchive b;
    b.Day(3, 8, 2022).TMin = 4.5;
    b.Write();

    TMinMaxDialog dlg;
    dlg.HauptAnsicht = [&b] { return TMinMaxHostView{b.Path(), 8, 2022}; };
    dlg.ShowData(a.Path(), 3, 2023);
    StepCombo(dlg.cbVonMonat, -3);
    QCOMPARE(dlg.mdiff(), 15);

    QTest::mouseClick(dlg.btnRefresh, Qt::LeftButton);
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
    a.Day(1, 1, 2020);
    a.Day(1, 1, 2022);
    a.Write();
    TMinMaxDialog dlg;
    dlg.ShowData(a.Path(), 12, 2022);
    StepSpin(dlg.seVonJahr, -3);
    QCOMPARE(dlg.Zeitraum(), Period(1, 2019, 12, 2022));

    QVERIFY(!dlg.meHinweis->isHidden());
    const QStringList lines = dlg.meHinweis->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines, (QStringList{QStringLiteral("Fehler beim Laden der Daten für:"), QStringLiteral("2019,2021")}));

    StepSpin(dlg.seVonJahr, 3);
    QVERIFY(dlg.meHinweis->isHidden());
}

QW_TEST_MAIN(TestMinMax)
#include "tst_minmax.moc"
