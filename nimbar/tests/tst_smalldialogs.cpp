// The archive program's small dialogs, driven with real key and mouse events.
#include "JahrWahl.h"
#include "MonateWahl.h"
#include "Neueingabe.h"
#include "WetHinweis.h"
#include "platform/Modal.h"
#include "testsupport/QwTestMain.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>
#include <functional>

using namespace nimbar;

namespace {

using testsupport::TDialogDriver;

// Null while no widget of the application has the keyboard focus. It is asked anew at each call,
// so a key sent to focused() goes to wherever the previous key or click has moved the focus.
QWidget* focused() { return QApplication::focusWidget(); }

// Collects the labels at any depth below w. The callers compare the whole list, so a label added
// to a dialog, or a changed order, fails their look tests.
QStringList labelTexts(const QWidget& w)
{
    QStringList l;
    for (const QLabel* lab : w.findChildren<QLabel*>())
        l << lab->text();
    return l;
}

// Qt::CustomizeWindowHint has to be set as well: without it Qt fills in the default title bar
// buttons itself, and the two missing hints would prove nothing.
bool withoutCloseButton(const QWidget& w)
{
    return (w.windowFlags() & Qt::CustomizeWindowHint) && !(w.windowFlags() & Qt::WindowCloseButtonHint) &&
           !(w.windowFlags() & Qt::WindowSystemMenuHint);
}

}  // namespace

// GetJahr, Execute and GetMonate return only when their dialog is closed, so each test creates its
// TDialogDriver first; the driver's lambda then acts while the dialog is open. The lambda stores
// what it sees in locals and the checks follow after the call, because a failing QCOMPARE would
// leave just the lambda, before the click that closes the dialog. Qt Test feeds a slot from the
// slot of the same name ending in _data.
class TstSmallDialogs : public QObject {
    Q_OBJECT

private slots:
    void neueingabeLook();
    void neueingabeResults_data();
    void neueingabeResults();
    void neueingabeFaultyTextKeepsDialogOpen();
    void neueingabeTabAndEnter();
    void jahrWahlLook();
    void jahrWahlExecute_data();
    void jahrWahlExecute();
    void jahrWahlCancelAndCurrentYear();
    void monateWahl_data();
    void monateWahl();
    void monateWahlCancelAndFocus();
    void wetHinweis();
    void wetHinweisLongLines();
};

void TstSmallDialogs::neueingabeLook()
{
    TNeueingabe dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Neueingabe"));
    QVERIFY(withoutCloseButton(dlg));
    QCOMPARE(labelTexts(dlg), QStringList{QStringLiteral("Neues Jahr:")});
    QCOMPARE(dlg.OKBtn->text(), QStringLiteral("OK"));
    QCOMPARE(dlg.CancelBtn->text(), QStringLiteral("Abbruch"));
    // family() returns the requested name, not the font found for it, so this holds on a machine
    // without Tahoma too.
    QCOMPARE(dlg.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(dlg.font().pointSize(), 8);

    // On show the proposal stands in the field, which has the focus.
    QString shown;
    QWidget* focus = nullptr;
    TDialogDriver s([&](QDialog&) {
        shown = dlg.EditJahr->text();
        focus = focused();
        QTest::keyClick(focused(), Qt::Key_Escape);
    });
    // Escape gives 0, the result that stands for "no year chosen".
    QCOMPARE(dlg.GetJahr(2026), std::uint16_t(0));
    QCOMPARE(shown, QStringLiteral("2026"));
    QCOMPARE(focus, static_cast<QWidget*>(dlg.EditJahr));
}

void TstSmallDialogs::neueingabeResults_data()
{
    QTest::addColumn<QString>("typed");   // empty: leave the proposal
    QTest::addColumn<QString>("button");  // "ok", "cancel", "esc"
    QTest::addColumn<int>("expected");
    QTest::newRow("proposal") << QString() << "ok" << 2026;
    // The result is 1999 and not a mixture with 2026, so the first key typed has to replace the
    // proposal.
    QTest::newRow("typed year") << "1999" << "ok" << 1999;
    QTest::newRow("blanks around") << " 2031 " << "ok" << 2031;
    QTest::newRow("cancel") << "1999" << "cancel" << 0;
    // Cancelling must not check the text: the test also expects that no message box came up.
    QTest::newRow("cancel with faulty text") << "20x5" << "cancel" << 0;
    QTest::newRow("escape") << "1999" << "esc" << 0;
}

// Runs one way out of the dialog per row. None of them may show a message, not even a cancel with
// a faulty text in the field.
void TstSmallDialogs::neueingabeResults()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(int, expected);
    TNeueingabe dlg;
    platform::TMessageRecorder rec;
    TDialogDriver s([&](QDialog&) {
        // Null, not merely empty, means that nothing is typed and the proposal 2026 stays.
        if (!typed.isNull())
            QTest::keyClicks(dlg.EditJahr, typed);
        if (button == QLatin1String("ok"))
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        else if (button == QLatin1String("cancel"))
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        else
            QTest::keyClick(focused(), Qt::Key_Escape);
    });
    QCOMPARE(int(dlg.GetJahr(2026)), expected);
    QVERIFY2(rec.boxes().empty(), qPrintable(rec.texts().join(QLatin1Char('|'))));
}

void TstSmallDialogs::neueingabeFaultyTextKeepsDialogOpen()
{
    // "2025a" (and numbers that are no year of a file) are refused with
    // "Eingabefehler!": the dialog stays open with the focus in the field and
    // returns only what the user then confirms.
    for (const QString& bad : {QStringLiteral("2025a"), QStringLiteral("0"), QStringLiteral("70000"),
                               QStringLiteral("-5"), QStringLiteral("")}) {
        // Dialog and recorder are new for each text, so the count of one box below belongs to this
        // text alone. 70000 is in the list because it does not fit 16 bits: cut down it would pass
        // as 4464.
        TNeueingabe dlg;
        platform::TMessageRecorder rec;
        bool stayed = false;
        QWidget* focus = nullptr;
        TDialogDriver s([&](QDialog& d) {
            // Removes the proposal first. For the empty text keyClicks sends nothing, and without
            // this key 2026 would still be in the field and be accepted.
            QTest::keyClick(dlg.EditJahr, Qt::Key_Backspace);
            QTest::keyClicks(dlg.EditJahr, bad);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
            stayed = d.isVisible();
            focus = focused();
            // Typed without clearing the field: the refused text has to be selected, or "2025a"
            // would become "2025a2027" and be refused again. Going through focused() also needs
            // the focus to be back in the field.
            QTest::keyClicks(focused(), QStringLiteral("2027"));
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        });
        QCOMPARE(int(dlg.GetJahr(2026)), 2027);
        QVERIFY2(stayed, qPrintable(bad));
        QCOMPARE(focus, static_cast<QWidget*>(dlg.EditJahr));
        // One click on OK gives one box, although the click may both leave the field and confirm
        // the dialog.
        QCOMPARE(rec.boxes().size(), size_t(1));
        QCOMPARE(rec.boxes()[0].text, QStringLiteral("Eingabefehler!"));
        QCOMPARE(rec.boxes()[0].type, platform::TMsgDlgType::mtError);
    }
}

// Follows the focus through the keyboard path: a refused Tab, then Enter in the field, then Enter
// on OK. The widgets are noted on the way and compared once GetJahr has returned.
void TstSmallDialogs::neueingabeTabAndEnter()
{
    TNeueingabe dlg;
    platform::TMessageRecorder rec;
    QWidget *afterBadTab = nullptr, *afterEnter = nullptr;
    bool openAfterEnter = false;
    TDialogDriver s([&](QDialog& d) {
        // Leaving the field with a faulty text: message, focus back.
        QTest::keyClicks(dlg.EditJahr, QStringLiteral("2025a"));
        QTest::keyClick(focused(), Qt::Key_Tab);
        afterBadTab = focused();
        // Enter takes the year and moves to OK without closing ...
        QTest::keyClicks(focused(), QStringLiteral("2040"));
        QTest::keyClick(focused(), Qt::Key_Return);
        afterEnter = focused();
        openAfterEnter = d.isVisible();
        // ... where Enter presses OK.
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    QCOMPARE(int(dlg.GetJahr(2026)), 2040);
    QCOMPARE(afterBadTab, static_cast<QWidget*>(dlg.EditJahr));
    QCOMPARE(afterEnter, static_cast<QWidget*>(dlg.OKBtn));
    QVERIFY(openAfterEnter);
    // A single message in the whole run: leaving the field with the valid 2040 adds none.
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("Eingabefehler!")});
}

void TstSmallDialogs::jahrWahlLook()
{
    TJahrWahlDialog dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Ausdrucken"));
    QCOMPARE(labelTexts(dlg), QStringList{QStringLiteral("Ausgewähltes Jahr:")});
    // These limits are what the out-of-range rows of jahrWahlExecute come back as.
    QCOMPARE(dlg.seJahr->minimum(), 1900);
    QCOMPARE(dlg.seJahr->maximum(), 2100);
    QCOMPARE(dlg.sbAktJahr->toolTip(), QStringLiteral("aktuelles Jahr"));
    QVERIFY(dlg.sbAktJahr->autoRaise());
    QVERIFY(dlg.OKBtn->isDefault());
    QCOMPARE(dlg.OKBtn->text(), QStringLiteral("OK"));
    QCOMPARE(dlg.CancelBtn->text(), QStringLiteral("Abbruch"));
}

void TstSmallDialogs::jahrWahlExecute_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");  // confirm with Enter instead of a click on OK
    QTest::addColumn<int>("expected");
    QTest::newRow("unchanged") << QString() << false << 2023;
    QTest::newRow("typed") << "2001" << false << 2001;
    QTest::newRow("below range") << "1850" << false << 1900;
    QTest::newRow("below range, Enter") << "1850" << true << 1900;
    // The text is taken whole and brought down to the maximum. If the last digit were refused
    // instead, 215 would remain and end at 1900.
    QTest::newRow("above range") << "2150" << false << 2100;
    // A QString made from "" is empty but not null, so this row does clear the field, unlike
    // "unchanged". An empty field counts as the minimum.
    QTest::newRow("emptied") << "" << false << 1900;
    // Without the letter 202 is left, which is below the range and becomes 1900.
    QTest::newRow("letters refused") << "20a2" << true << 1900;
}

void TstSmallDialogs::jahrWahlExecute()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(int, expected);
    TJahrWahlDialog dlg;
    TDialogDriver s([&](QDialog&) {
        if (!typed.isNull()) {
            // Selects and deletes the proposal, so that the field holds nothing but the typed
            // text.
            QTest::keyClick(dlg.seJahr, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(dlg.seJahr, Qt::Key_Backspace);
            QTest::keyClicks(dlg.seJahr, typed);
        }
        if (enter)
            QTest::keyClick(focused(), Qt::Key_Return);
        else
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    });
    // Execute takes the proposal from this variable and writes the chosen year back into it.
    std::uint16_t jahr = 2023;
    QVERIFY(dlg.Execute(jahr));
    QCOMPARE(int(jahr), expected);
}

// Runs the same dialog three times. The 1999 typed in the two cancelled runs must neither reach
// the caller's variable nor show up as the proposal of the third.
void TstSmallDialogs::jahrWahlCancelAndCurrentYear()
{
    TJahrWahlDialog dlg;
    {
        TDialogDriver s([&](QDialog&) {
            QTest::keyClicks(dlg.seJahr, QStringLiteral("1999"));
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        });
        std::uint16_t jahr = 2023;
        QVERIFY(!dlg.Execute(jahr));
        QCOMPARE(int(jahr), 2023);
    }
    {
        TDialogDriver s([&](QDialog&) {
            QTest::keyClicks(dlg.seJahr, QStringLiteral("1999"));
            QTest::keyClick(focused(), Qt::Key_Escape);
        });
        std::uint16_t jahr = 2023;
        QVERIFY(!dlg.Execute(jahr));
        QCOMPARE(int(jahr), 2023);
    }
    {
        // The flat button fetches the current year; the proposal is shown first.
        int shown = 0;
        TDialogDriver s([&](QDialog&) {
            // Read before the click on sbAktJahr, which replaces the proposal 1950.
            shown = dlg.seJahr->value();
            QTest::mouseClick(dlg.sbAktJahr, Qt::LeftButton);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        });
        std::uint16_t jahr = 1950;
        QVERIFY(dlg.Execute(jahr));
        QCOMPARE(shown, 1950);
        QCOMPARE(int(jahr), QDate::currentDate().year());
    }
}

void TstSmallDialogs::monateWahl_data()
{
    QTest::addColumn<int>("von");  // months chosen in the lists
    QTest::addColumn<int>("bis");
    QTest::addColumn<int>("mon1");
    QTest::addColumn<int>("mon2");
    // An end month before the first month is raised to it: 4 and 2 give 4 and 4. The last row does
    // the same at the end of the year, 12 and 1 giving 12 and 12.
    QTest::newRow("April..Februar") << 4 << 2 << 4 << 4;
    QTest::newRow("Februar..November") << 2 << 11 << 2 << 11;
    QTest::newRow("Dezember..Dezember") << 12 << 12 << 12 << 12;
    QTest::newRow("Dezember..Januar") << 12 << 1 << 12 << 12;
}

void TstSmallDialogs::monateWahl()
{
    QFETCH(int, von);
    QFETCH(int, bis);
    QFETCH(int, mon1);
    QFETCH(int, mon2);
    TMonateWahl dlg;
    QString caption, shown1, shown2;
    TDialogDriver s([&](QDialog&) {
        caption = dlg.gbJahr->title();
        shown1 = dlg.Monat1Wahl->currentText();
        shown2 = dlg.Monat2Wahl->currentText();
        // Choose with the keyboard: Home, then down to the month.
        for (auto [box, m] : {std::pair{dlg.Monat1Wahl, von}, std::pair{dlg.Monat2Wahl, bis}}) {
            // Home selects Januar, so month m is m - 1 steps down: three for April, none for
            // Januar.
            QTest::keyClick(box, Qt::Key_Home);
            for (int i = 1; i < m; ++i)
                QTest::keyClick(box, Qt::Key_Down);
        }
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    });
    // Months count from 1 here, so the proposals 1 and 7 must be shown as Januar and Juli.
    std::uint16_t m1 = 1, m2 = 7;
    QVERIFY(dlg.GetMonate(2023, m1, m2));
    QCOMPARE(caption, QStringLiteral("2023"));
    QCOMPARE(shown1, QStringLiteral("Januar"));
    QCOMPARE(shown2, QStringLiteral("Juli"));
    QCOMPARE(int(m1), mon1);
    QCOMPARE(int(m2), mon2);
}

void TstSmallDialogs::monateWahlCancelAndFocus()
{
    TMonateWahl dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Ausdrucken"));
    QCOMPARE(labelTexts(dlg), (QStringList{QStringLiteral("ab Monat:"), QStringLiteral("bis Monat:")}));
    QCOMPARE(dlg.Monat1Wahl->count(), 12);
    // Items count from 0, so März, month 3, is item 2.
    QCOMPARE(dlg.Monat2Wahl->itemText(2), QStringLiteral("März"));
    QCOMPARE(dlg.Monat1Wahl->toolTip(), QStringLiteral("Monat auswählen"));
    QVERIFY(dlg.OKBtn->isDefault());
    {
        QWidget* focus = nullptr;
        TDialogDriver s([&](QDialog&) {
            focus = focused();
            // Moves the first list to Dezember; after the cancel m1 must still be 3.
            QTest::keyClick(dlg.Monat1Wahl, Qt::Key_End);
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        });
        std::uint16_t m1 = 3, m2 = 5;
        QVERIFY(!dlg.GetMonate(2024, m1, m2));
        QCOMPARE(focus, static_cast<QWidget*>(dlg.OKBtn));
        QCOMPARE(int(m1), 3);
        QCOMPARE(int(m2), 5);
    }
    {
        // Enter on the focused OK takes the proposal.
        TDialogDriver s([&](QDialog&) { QTest::keyClick(focused(), Qt::Key_Return); });
        // The dialog is the one cancelled above with Dezember selected. Getting 3 back shows that
        // GetMonate sets the lists anew from its arguments.
        std::uint16_t m1 = 3, m2 = 5;
        QVERIFY(dlg.GetMonate(2024, m1, m2));
        QCOMPARE(int(m1), 3);
        QCOMPARE(int(m2), 5);
    }
}

void TstSmallDialogs::wetHinweis()
{
    // The caller disables its own window while it prints; the progress window
    // is its child and must still take the click on "Abbruch".
    QMainWindow haupt;
    haupt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&haupt));
    TWetHinweis h(&haupt);
    QVERIFY(withoutCloseButton(h));
    QCOMPARE(h.AbbrBtn->text(), QStringLiteral("Abbruch"));
    QVERIFY(h.Hinweis1->alignment() & Qt::AlignHCenter);
    // The upper label has room for two lines of text, give or take 4 pixels.
    QVERIFY(h.Hinweis1->height() >= 2 * h.Hinweis2->height() - 4);

    h.setWindowTitle(QStringLiteral("Drucken"));
    // A set flag and an old second line are planted here so that showing has something to reset.
    // The first line is set before the show as well, but has to survive it.
    h.Abbruch = true;
    h.SetHinweis2(QStringLiteral("alt"));
    h.SetHinweis1(QStringLiteral("Drucker\nAusdruck für das Jahr 2023"));
    haupt.setEnabled(false);
    h.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h));
    // Showing starts afresh.
    QVERIFY(!h.Abbruch);
    QVERIFY(h.Hinweis2->text().isEmpty());
    QCOMPARE(h.Hinweis1->text(), QStringLiteral("Drucker\nAusdruck für das Jahr 2023"));
    // Disabling a parent in Qt reaches its child widgets too, so the progress window has to be
    // usable again once shown, while its parent stays disabled.
    QVERIFY(h.AbbrBtn->isEnabled());
    QVERIFY(!haupt.isEnabled());

    h.SetHinweis2(QStringLiteral("Monat: März"));
    QTest::mouseClick(h.AbbrBtn, Qt::LeftButton);
    // The click only raises the flag. The window stays and keeps its text.
    QVERIFY(h.Abbruch);
    QVERIFY(h.isVisible());  // the caller closes it when it has stopped
    QCOMPARE(h.Hinweis2->text(), QStringLiteral("Monat: März"));

    // Becoming active again does not forget the request.
    haupt.setEnabled(true);
    haupt.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&haupt));
    h.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&h));
    QVERIFY(h.Abbruch);

    // Escape, or closing it by the window manager, asks to stop as well.
    h.close();
    QVERIFY(!h.isVisible());
    h.show();
    QVERIFY(!h.Abbruch);
    h.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&h));
    QTest::keyClick(&h, Qt::Key_Escape);
    QVERIFY(h.Abbruch);
    QVERIFY(h.isVisible());
    h.show();
    // show() does nothing on a window that is already visible, so the flag left by Escape is
    // cleared by calling the show handler directly.
    h.HinweisShow();
    QVERIFY(!h.Abbruch);
    // The window manager's close request (Alt+F4) arrives as a spontaneous close.
    QCloseEvent ce;
    QSpontaneKeyEvent::setSpontaneous(&ce);
    // Passed to notify() directly because sendEvent() would mark the event as not spontaneous
    // again, and it would count as the program's own close.
    QApplication::instance()->notify(&h, &ce);
    QVERIFY(h.Abbruch);
    QVERIFY(h.isVisible());
}

void TstSmallDialogs::wetHinweisLongLines()
{
    // A long printer name is shown whole, also when set while the window is up.
    TWetHinweis h;
    // The window's own width before any text is set, the measure for growing and for shrinking
    // back.
    const int schmal = h.width();
    const QString name = QStringLiteral("HP_Color_LaserJet_Pro_MFP_M479fdw_Buero_2OG_Flur_links");
    h.SetHinweis1(name + QStringLiteral("\nAusdruck für das Jahr 2023"));
    h.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h));
    QVERIFY(h.Hinweis1->width() >= h.Hinweis1->fontMetrics().horizontalAdvance(name));
    QVERIFY(h.width() > schmal);
    // 87 characters, set while the window is visible, so the label has to be widened without a new
    // show.
    const QString monat = QStringLiteral("Monat: ") + QString(80, QLatin1Char('M'));
    h.SetHinweis2(monat);
    QVERIFY(h.Hinweis2->width() >= h.Hinweis2->fontMetrics().horizontalAdvance(monat));
    // Short lines keep the window's own width.
    h.SetHinweis1(QStringLiteral("PDF\nAusdruck für das Jahr 2023"));
    h.SetHinweis2(QStringLiteral("Monat: Mai"));
    // Both lines had to be replaced first, since either long one needs the wider window.
    QCOMPARE(h.width(), schmal);
}

QW_TEST_MAIN(TstSmallDialogs)
#include "tst_smalldialogs.moc"
