// The day editor, driven like a user would: keys and mouse clicks on the real
// window, messages answered by the recorder.
#include "Wetedit.h"
#include "platform/Modal.h"
#include "testsupport/QwTestMain.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>
#include <functional>

using namespace nimbar;
using wetsub::TDatRecTyp;

namespace {

// Keys go to whatever widget has the focus at that moment, so a script has to put the focus where
// it wants to type. Qt returns null here when no widget of the application has it.
QWidget* fokus() { return QApplication::focusWidget(); }
void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(fokus(), Qt::Key(k), m); }
void tippe(const QString& s) { QTest::keyClicks(fokus(), s); }
void klick(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// One run of StartEdit: the script plays while the window is open.
struct TEditRun {
    // StartEdit's return value: true when there are changes the caller has to keep.
    bool saved = false;
    // Passed to StartEdit by reference. Afterwards they hold either the day last shown or the day
    // handed in, depending on how the window was closed.
    std::uint16_t tag = 0, monat = 0;
    // Taken from the driver once the run is over. Scripts that close the window themselves expect
    // false.
    bool leftOpen = false;
};

// Runs one modal edit on a window that init() has built. The script has to end by closing the
// window; it reads the fields into locals of the test while the window is open, and the test
// checks those locals after StartEdit has returned.
TEditRun runEditor(TWetEditor& ed, std::uint16_t tag, std::uint16_t monat, std::uint16_t jahr,
             const std::function<void()>& script)
{
    TEditRun l;
    // The driver has to exist before StartEdit is called, because StartEdit does not return until
    // the window is closed and the script must play in between.
    testsupport::TDialogDriver driver([&](QDialog&) { script(); });
    l.tag = tag;
    l.monat = monat;
    l.saved = ed.StartEdit(l.tag, l.monat, jahr);
    l.leftOpen = driver.LastLeftOpen();
    return l;
}

// Precipitation comes before pressure here, while the editor's fields run the other way round. A
// day of 4.5 mm and 1001 hPa is therefore dayWith(1, 2, 3, 4.5, 1001, ...).
TDatRecTyp dayWith(double tmin, double t, double tmax, double regen, double druck, bool schnee, const QString& komm)
{
    TDatRecTyp d;
    d.TMin = tmin;
    d.T = t;
    d.TMax = tmax;
    d.Regen = regen;
    d.Druck = druck;
    d.Schnee = schnee;
    d.Komm = komm;
    return d;
}

// Compares the doubles exactly. That works because both sides come from the same decimal numbers,
// typed or written as literals, with no arithmetic in between.
bool sameDay(const TDatRecTyp& a, const TDatRecTyp& b)
{
    return a.TMin == b.TMin && a.T == b.T && a.TMax == b.TMax && a.Regen == b.Regen && a.Druck == b.Druck &&
           a.Schnee == b.Schnee && a.Komm == b.Komm;
}

}  // namespace

// Each test gets its own window with an empty 2023 in its buffer. The scripts work the window, and
// the checks then read ArbeitsBuffer, which still holds the edited days after the window has
// closed.
class TstWetEdit : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row. Some tests also call
    // it themselves to start afresh halfway through.
    void init();
    void looksAndHints();
    void showsTheDay();
    void dayField_data();
    void dayField();
    void navigation_data();
    void navigation();
    void oneDayStepsKeepTheField();
    void typedValues_data();
    void typedValues();
    void faultyValueKeepsStoredOne();
    void clearingFields_data();
    void clearingFields();
    void passingEmptyPrecipitation();
    void typedValueGoesWithItsDay();
    void enterChainAndNextDay();
    void enterOn31DecemberFocusesEnde();
    void commentCut();
    void snowCheckBox();
    void closing_data();
    void closing();
    void cancelQuestion();
    void ctrlKeys();
    void tableButton();

private:
    // Points into owner and is set again by init(). Child widgets fetched before an init() call
    // belong to the old window and must not be used after it.
    TWetEditor* ed = nullptr;
    std::unique_ptr<TWetEditor> owner;
};

void TstWetEdit::init()
{
    // The assignment destroys the previous window, so values, handlers and change marks of an
    // earlier test cannot leak into this one.
    owner = std::make_unique<TWetEditor>();
    ed = owner.get();
    // An empty day holds 99.0 for the temperatures, 0.0 for the pressure and -1.0 for the
    // precipitation. Later checks compare with these numbers.
    wetsub::ClearYear(2023, ed->ArbeitsBuffer);
}

void TstWetEdit::looksAndHints()
{
    QStringList labels;
    for (const QLabel* l : ed->findChildren<QLabel*>())
        labels << l->text();
    for (const char* t : {"T(Min):", "T:", "T(Max):", "Luftdruck:", "Niederschlag:", "Kommentar:", "Tag:", "Monat:",
                          "hPa", "mm"})
        QVERIFY2(labels.contains(QString::fromUtf8(t)), t);
    // One unit label for each of the three temperature fields, so a plain contains() would not be
    // enough.
    QCOMPARE(labels.count(QStringLiteral("°C")), 3);
    QCOMPARE(ed->cbSchnee->text(), QStringLiteral("Schnee"));
    QCOMPARE(ed->OKBtn->text(), QStringLiteral("Ende"));
    QCOMPARE(ed->CancelBtn->text(), QStringLiteral("Abbruch"));
    QCOMPARE(ed->TabBtn->text(), QStringLiteral("Tabelle"));
    const std::pair<QToolButton*, const char*> hints[] = {
        {ed->ErsterTag, "1. Tag"},          {ed->SpeedButton2, "5 Tage zurück"}, {ed->SpeedButton1, "ein Tag zurück"},
        {ed->SpeedButton3, "ein Tag vor"},  {ed->SpeedButton4, "5 Tage vor"},    {ed->LetzterTag, "letzter Tag"},
        {ed->Januar, "auf Januar"},         {ed->QuartalZur, "3 Monate zurück"}, {ed->MonatZur, "ein Monat zurück"},
        {ed->MonatVor, "ein Monat vor"},    {ed->QuartalVor, "3 Monate vor"},    {ed->Dezember, "auf Dezember"}};
    for (auto [b, h] : hints) {
        QCOMPARE(b->toolTip(), QString::fromUtf8(h));
        // The buttons must not take the focus. Otherwise a click would pull it out of the field
        // being edited, and a one-day step could not keep the user in the same column of values.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QVERIFY(!b->icon().isNull());
    }
    QCOMPARE(ed->MonatWahl->toolTip(), QStringLiteral("Monat auswählen"));
    QStringList monate;
    for (int i = 0; i < ed->MonatWahl->count(); ++i)
        monate << ed->MonatWahl->itemText(i);
    QCOMPARE(monate, (QStringList{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
                                  "September", "Oktober", "November", "Dezember"}));

    QString caption;
    QWidget* focus = nullptr;
    // Starts with the opposite of what is expected, so the check also fails if the script did not
    // run. The flags in the other tests are set up the same way.
    bool change = true;
    const TEditRun l = runEditor(*ed, 9, 5, 2023, [&] {
        caption = ed->windowTitle();
        focus = fokus();
        change = ed->DataChange;
        klick(ed->OKBtn);
    });
    QCOMPARE(caption, QStringLiteral("Daten für 2023"));
    QCOMPARE(focus, static_cast<QWidget*>(ed->XTmin));
    QVERIFY(!change);
    // Showing a day and pressing "Ende" is not a change, so StartEdit reports nothing to save and
    // the day comes back as it went in.
    QVERIFY(!l.saved);
    QCOMPARE(l.tag, std::uint16_t(9));
    QCOMPARE(l.monat, std::uint16_t(5));
}

void TstWetEdit::showsTheDay()
{
    // The buffer is addressed as (month, day): this is 5 March. The pressure 1013.2 is there to
    // show that the field drops the decimals and reads "1013".
    ed->ArbeitsBuffer(3, 5) = dayWith(-2.3, 1.5, 4.0, 2.5, 1013.2, true, QStringLiteral("Schneeschauer, böig"));
    // Precipitation is the one value set for 6 March, which separates "0.0 mm measured" from "not
    // recorded" in the same row of fields.
    ed->ArbeitsBuffer(3, 6).Regen = 0.0;
    QStringList t5, t6;
    bool schnee5 = false, schnee6 = true;
    runEditor(*ed, 5, 3, 2023, [&] {
        // Reads the fields in the order in which the expected lists below are written. It is
        // called once for each day, so both are read in the same way.
        auto texte = [&] {
            return QStringList{ed->XTag->text(), ed->MonatWahl->currentText(), ed->XTmin->text(), ed->XT->text(),
                               ed->XTmax->text(), ed->XDruck->text(), ed->XRegen->text(), ed->XKomm->text()};
        };
        t5 = texte();
        schnee5 = ed->cbSchnee->isChecked();
        klick(ed->SpeedButton3);
        t6 = texte();
        schnee6 = ed->cbSchnee->isChecked();
        klick(ed->CancelBtn);
    });
    QCOMPARE(t5, (QStringList{"5", "März", "-2,3", "1,5", "4,0", "1013", "2,5", "Schneeschauer, böig"}));
    QVERIFY(schnee5);
    // Missing values show as empty fields; 0.0 mm is a value.
    QCOMPARE(t6, (QStringList{"6", "März", "", "", "", "", "0,0", ""}));
    QVERIFY(!schnee6);
}

void TstWetEdit::dayField_data()
{
    QTest::addColumn<int>("monat");
    QTest::addColumn<QString>("typed");
    // 0 can serve as the mark for a refused entry because a day number that was accepted is at
    // least 1.
    QTest::addColumn<int>("tag");  // 0: "Eingabefehler!", the day stays
    // Numbers outside the month are pulled to the nearest valid day and not refused: 31 becomes 30
    // in April, 0 and -1 become 1, and 30 becomes 28 in February 2023.
    QTest::newRow("31 in April") << 4 << "31" << 30;
    QTest::newRow("0") << 4 << "0" << 1;
    QTest::newRow("negative") << 4 << "-1" << 1;
    // Larger than 65535, the top of std::uint16_t, the type in which days are handed over; it must
    // still end on 31.
    QTest::newRow("huge") << 1 << "99999" << 31;
    QTest::newRow("30 in February") << 2 << "30" << 28;
    QTest::newRow("plain") << 7 << "17" << 17;
    QTest::newRow("not a number") << 7 << "1x" << 0;
    QTest::newRow("empty") << 7 << "" << 0;
}

void TstWetEdit::dayField()
{
    QFETCH(int, monat);
    QFETCH(QString, typed);
    QFETCH(int, tag);
    // Gives each day its own pressure, so the pressure field tells which record is on display: 17
    // July shows 1017. The buffer has room for 31 days in each month, so short months need no
    // special case.
    for (int d = 1; d <= 31; ++d)
        ed->ArbeitsBuffer(monat, d).Druck = 1000 + d;
    // Enter and Tab both leave the field, and both have to lead to the same result. The recorder
    // is created inside the loop so that the messages of the two passes stay apart.
    for (bool perEnter : {true, false}) {
        platform::TMessageRecorder rec;
        QString shownTag, shownDruck;
        QWidget* focus = nullptr;
        runEditor(*ed, 3, std::uint16_t(monat), 2023, [&] {
            ed->XTag->setFocus(Qt::MouseFocusReason);
            ed->XTag->selectAll();
            // Needed for the "empty" row: typing an empty string sends no keys, so the selected
            // old day has to be deleted first.
            key(Qt::Key_Backspace);
            tippe(typed);
            key(perEnter ? Qt::Key_Return : Qt::Key_Tab);
            shownTag = ed->XTag->text();
            shownDruck = ed->XDruck->text();
            focus = fokus();
            klick(ed->CancelBtn);
        });
        // A refused entry gives one message, puts the focus back in the day field and shows the
        // starting day again, with the record that belongs to it (day 3, pressure 1003).
        if (tag == 0) {
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("Eingabefehler!")});
            QCOMPARE(focus, static_cast<QWidget*>(ed->XTag));
            QCOMPARE(shownTag, QStringLiteral("3"));
            QCOMPARE(shownDruck, QStringLiteral("1003"));
        } else {
            QVERIFY(rec.boxes().empty());
            QCOMPARE(shownTag, QString::number(tag));
            QCOMPARE(shownDruck, QString::number(1000 + tag));
            // After an accepted day the focus is in the first value field, whether the day field
            // was left by Enter or by Tab.
            QCOMPARE(focus, static_cast<QWidget*>(ed->XTmin));
        }
    }
}

// The rows sit on the edges of months and of the year. Each names a starting day, the control to
// use and the day that has to be shown afterwards.
void TstWetEdit::navigation_data()
{
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("monat");
    QTest::addColumn<QString>("control");  // object name, or a key
    QTest::addColumn<int>("neuTag");
    QTest::addColumn<int>("neuMonat");
    // 28 + 5 = 33 lies beyond December, and there is no further month in the buffer, so the step
    // stops on the 31st.
    QTest::newRow("5 vor, 28 Dec") << 2023 << 28 << 12 << "SpeedButton4" << 31 << 12;
    // A five-day step does not carry the surplus into the next month. 28 + 5 = 33 passes the 30
    // days of November and lands on 1 December, not on the 3rd.
    QTest::newRow("5 vor, 28 Nov") << 2023 << 28 << 11 << "SpeedButton4" << 1 << 12;
    // 26 + 5 = 31 still fits into January. The next row, 27 + 5 = 32, is the first start that goes
    // over into February.
    QTest::newRow("5 vor, 26 Jan") << 2023 << 26 << 1 << "SpeedButton4" << 31 << 1;
    QTest::newRow("5 vor, 27 Jan") << 2023 << 27 << 1 << "SpeedButton4" << 1 << 2;
    // Going back works the same way: 3 - 5 is below 1, so the last day of the month before is
    // shown, which is the 29th in 2024 and the 28th in 2023.
    QTest::newRow("5 zurück, 3 Mar leap") << 2024 << 3 << 3 << "SpeedButton2" << 29 << 2;
    QTest::newRow("5 zurück, 3 Mar") << 2023 << 3 << 3 << "SpeedButton2" << 28 << 2;
    QTest::newRow("5 zurück, 6 May") << 2023 << 6 << 5 << "SpeedButton2" << 1 << 5;
    QTest::newRow("5 zurück, 4 Jan") << 2023 << 4 << 1 << "SpeedButton2" << 1 << 1;
    QTest::newRow("1 zurück, 1 Mar leap") << 2024 << 1 << 3 << "SpeedButton1" << 29 << 2;
    QTest::newRow("1 zurück, 1 Jan") << 2023 << 1 << 1 << "SpeedButton1" << 1 << 1;
    QTest::newRow("Ctrl+Left") << 2023 << 10 << 6 << "Ctrl+Left" << 9 << 6;
    QTest::newRow("1 vor, 31 Jan") << 2023 << 31 << 1 << "SpeedButton3" << 1 << 2;
    QTest::newRow("1 vor, 31 Dec") << 2023 << 31 << 12 << "SpeedButton3" << 31 << 12;
    QTest::newRow("Ctrl+Right, 30 Apr") << 2023 << 30 << 4 << "Ctrl+Right" << 1 << 5;
    QTest::newRow("erster Tag") << 2023 << 17 << 8 << "ErsterTag" << 1 << 8;
    QTest::newRow("letzter Tag, Feb leap") << 2024 << 3 << 2 << "LetzterTag" << 29 << 2;
    // A month step keeps the day number if the new month has it and cuts it otherwise: 31 March
    // becomes 28 February.
    QTest::newRow("Monat zurück, 31 Mar") << 2023 << 31 << 3 << "MonatZur" << 28 << 2;
    QTest::newRow("Monat zurück, Jan") << 2023 << 12 << 1 << "MonatZur" << 12 << 1;
    QTest::newRow("PgUp") << 2023 << 12 << 6 << "PgUp" << 12 << 5;
    QTest::newRow("Monat vor, Dec") << 2023 << 12 << 12 << "MonatVor" << 12 << 12;
    QTest::newRow("PgDn, 31 Jan") << 2023 << 31 << 1 << "PgDn" << 28 << 2;
    // Quarter steps are held within the year. 2 - 3 lies before January and gives month 1; further
    // down, 10 + 3 = 13 gives month 12.
    QTest::newRow("Quartal zurück, Feb") << 2023 << 5 << 2 << "QuartalZur" << 5 << 1;
    QTest::newRow("Quartal zurück, Jul") << 2023 << 5 << 7 << "QuartalZur" << 5 << 4;
    QTest::newRow("Quartal vor, Nov") << 2023 << 31 << 10 << "QuartalVor" << 31 << 12;
    QTest::newRow("Quartal vor, Nov 30") << 2023 << 30 << 11 << "QuartalVor" << 30 << 12;
    // September has no 31st, so the day handed in is cut to 30 when it is shown. January then gets
    // that 30, although it would have had room for 31.
    QTest::newRow("Januar") << 2023 << 31 << 9 << "Januar" << 30 << 1;
    QTest::newRow("Dezember") << 2023 << 20 << 2 << "Dezember" << 20 << 12;
    QTest::newRow("MonatWahl") << 2023 << 30 << 1 << "MonatWahl" << 28 << 2;
}

void TstWetEdit::navigation()
{
    QFETCH(int, jahr);
    QFETCH(int, tag);
    QFETCH(int, monat);
    QFETCH(QString, control);
    QFETCH(int, neuTag);
    QFETCH(int, neuMonat);
    // init() has cleared the buffer for 2023. The leap-year rows need it set up again for their
    // own year before the marker is stored.
    wetsub::ClearYear(jahr, ed->ArbeitsBuffer);
    // The target day is the one record with a value. Reading "7,5" afterwards proves that the
    // fields were filled from the right record and not just that the day number changed.
    ed->ArbeitsBuffer(neuMonat, neuTag).TMin = 7.5;
    QString shownTag, shownMonat, shownTMin;
    QWidget* focus = nullptr;
    const TEditRun l = runEditor(*ed, std::uint16_t(tag), std::uint16_t(monat), std::uint16_t(jahr), [&] {
        if (control == QLatin1String("Ctrl+Left"))
            key(Qt::Key_Left, Qt::ControlModifier);
        else if (control == QLatin1String("Ctrl+Right"))
            key(Qt::Key_Right, Qt::ControlModifier);
        else if (control == QLatin1String("PgUp"))
            key(Qt::Key_PageUp);
        else if (control == QLatin1String("PgDn"))
            key(Qt::Key_PageDown);
        else if (control == QLatin1String("MonatWahl")) {
            klick(ed->MonatWahl);  // opens the list
            // While the list is open the keys have to go to its view, not to the combo box. One
            // Down moves from January to February, and Return takes it.
            QTest::keyClick(ed->MonatWahl->view(), Qt::Key_Down);
            QTest::keyClick(ed->MonatWahl->view(), Qt::Key_Return);
        } else
            klick(ed->findChild<QToolButton*>(control));
        shownTag = ed->XTag->text();
        shownMonat = ed->MonatWahl->currentText();
        shownTMin = ed->XTmin->text();
        focus = fokus();
        klick(ed->OKBtn);
    });
    QCOMPARE(shownTag, QString::number(neuTag));
    // Months count from 1, the entries of the list from 0.
    QCOMPARE(shownMonat, ed->MonatWahl->itemText(neuMonat - 1));
    QCOMPARE(shownTMin, QStringLiteral("7,5"));
    QCOMPARE(focus, static_cast<QWidget*>(ed->XTmin));
    // "Ende" hands the shown day back; nothing was changed.
    QVERIFY(!l.saved);
    QCOMPARE(int(l.tag), neuTag);
    QCOMPARE(int(l.monat), neuMonat);
}

// Steps from 10 June back to the 9th, forward twice to the 11th and back to the 10th, mixing
// button and keys. The focus has to stay in the field where it was, and the new value has to be
// selected so that typing replaces it.
void TstWetEdit::oneDayStepsKeepTheField()
{
    // The neighbours of 10 June carry different pressures, so the selected text shows both that
    // the field was refilled and which day it came from.
    ed->ArbeitsBuffer(6, 9).Druck = 1009;
    ed->ArbeitsBuffer(6, 11).Druck = 1011;
    QWidget *f1 = nullptr, *f2 = nullptr, *f3 = nullptr;
    QString sel1, sel2;
    runEditor(*ed, 10, 6, 2023, [&] {
        ed->XDruck->setFocus(Qt::MouseFocusReason);
        klick(ed->SpeedButton1);
        f1 = fokus();
        sel1 = ed->XDruck->selectedText();
        key(Qt::Key_Right, Qt::ControlModifier);
        key(Qt::Key_Right, Qt::ControlModifier);
        f2 = fokus();
        sel2 = ed->XDruck->selectedText();
        ed->XKomm->setFocus(Qt::MouseFocusReason);
        key(Qt::Key_Left, Qt::ControlModifier);
        f3 = fokus();
        klick(ed->CancelBtn);
    });
    QCOMPARE(f1, static_cast<QWidget*>(ed->XDruck));
    QCOMPARE(sel1, QStringLiteral("1009"));
    QCOMPARE(f2, static_cast<QWidget*>(ed->XDruck));
    QCOMPARE(sel2, QStringLiteral("1011"));
    QCOMPARE(f3, static_cast<QWidget*>(ed->XKomm));
    // The step from the comment field back to the 10th is checked through the editor's own day,
    // which can still be read after the window has closed.
    QCOMPARE(int(ed->EdTag), 10);
}

// Each row gives the text typed, the number that must reach the buffer and the text shown once the
// field is left. The last two differ wherever the display rounds.
void TstWetEdit::typedValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("comma") << "XTmin" << "-12,5" << -12.5 << "-12,5";
    QTest::newRow("point") << "XT" << "12.5" << 12.5 << "12,5";
    QTest::newRow("whole") << "XTmax" << "30" << 30.0 << "30,0";
    // 7.25 is kept in full and only shown as "7,3". The rounded text must not be read back into
    // the buffer when the field is left.
    QTest::newRow("blanks") << "XT" << "  7,25 " << 7.25 << "7,3";
    QTest::newRow("exponent") << "XT" << "1,5e1" << 15.0 << "15,0";
    QTest::newRow("pressure") << "XDruck" << "1013,4" << 1013.4 << "1013";
    QTest::newRow("pressure, no range check") << "XDruck" << "5" << 5.0 << "5";
    QTest::newRow("precipitation") << "XRegen" << "0,4" << 0.4 << "0,4";
    // The display has five significant digits: 12345.6 rounds to 12346, and the decimal place is
    // filled with a zero. With six digits before the comma, as in the next row, it changes to an
    // exponent.
    QTest::newRow("five digits") << "XT" << "12345,6" << 12345.6 << "12346,0";
    QTest::newRow("six digits") << "XRegen" << "123456" << 123456.0 << "1,2346E+05";
}

void TstWetEdit::typedValues()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    auto* f = ed->findChild<TFieldEdit*>(field);
    // The field is looked up by its object name. A failed check leaves the test here, before the
    // script could use a null pointer.
    QVERIFY(f);
    platform::TMessageRecorder rec;
    QString shownAfter;
    const TEditRun l = runEditor(*ed, 4, 8, 2023, [&] {
        f->setFocus(Qt::MouseFocusReason);
        f->selectAll();
        tippe(typed);
        // Tab makes the editor take the value and write it back in its own format. The text is
        // read right after that, before "Ende" closes the window.
        key(Qt::Key_Tab);
        shownAfter = f->text();
        klick(ed->OKBtn);
    });
    QVERIFY(rec.boxes().empty());
    QVERIFY(l.saved);
    const TDatRecTyp& d = ed->ArbeitsBuffer(8, 4);
    const double got = field == QLatin1String("XTmin") ? d.TMin
                       : field == QLatin1String("XT")  ? d.T
                       : field == QLatin1String("XTmax") ? d.TMax
                       : field == QLatin1String("XDruck") ? d.Druck
                                                          : d.Regen;
    // QCOMPARE allows a tiny relative difference between doubles, so how the comma text was
    // converted does not matter in the last bits.
    QCOMPARE(got, stored);
    QCOMPARE(shownAfter, shown);
}

void TstWetEdit::faultyValueKeepsStoredOne()
{
    // Unreadable numbers: "Eingabefehler!", the focus back in the field, the
    // stored value shown again and kept.
    for (const QString& bad : {QStringLiteral("1,2,3"), QStringLiteral("1,2.3"), QStringLiteral("abc"),
                               QStringLiteral("12°"), QStringLiteral("1e999"), QStringLiteral("-")}) {
        // The loop runs inside a single test function, so a fresh window has to be asked for here.
        // Without it the change mark of the previous text would still be set.
        init();
        ed->ArbeitsBuffer(2, 14).TMax = 3.5;
        platform::TMessageRecorder rec;
        QWidget* focus = nullptr;
        QString shown;
        bool stayed = false;
        const TEditRun l = runEditor(*ed, 14, 2, 2023, [&] {
            ed->XTmax->setFocus(Qt::MouseFocusReason);
            ed->XTmax->selectAll();
            tippe(bad);
            klick(ed->OKBtn);  // "Ende" commits first and stays open on the error
            stayed = ed->isVisible();
            focus = fokus();
            shown = ed->XTmax->text();
            // The second "Ende" meets the restored "3,5", which can be read, so the window now
            // closes. That is also why one message and not two is expected below.
            klick(ed->OKBtn);
        });
        QVERIFY2(stayed, qPrintable(bad));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Eingabefehler!")});
        QCOMPARE(rec.boxes()[0].type, platform::TMsgDlgType::mtError);
        QCOMPARE(focus, static_cast<QWidget*>(ed->XTmax));
        QCOMPARE(shown, QStringLiteral("3,5"));
        QCOMPARE(ed->ArbeitsBuffer(2, 14).TMax, 3.5);
        // Typing counts as a change, even when the text was refused.
        QVERIFY(l.saved);
    }
    // Leaving by Tab or by a click into another field reports the same way.
    for (bool mouse : {false, true}) {
        init();
        platform::TMessageRecorder rec;
        QWidget* focus = nullptr;
        runEditor(*ed, 1, 1, 2023, [&] {
            // No focus call is needed: the editor opens with the focus in T(Min).
            tippe(QStringLiteral("x"));
            if (mouse)
                klick(ed->XKomm);
            else
                key(Qt::Key_Tab);
            focus = fokus();
            klick(ed->CancelBtn);
        });
        // Looks at the first message because the typed "x" counts as a change, and the "Abbruch"
        // that follows adds the save question.
        QCOMPARE(rec.texts().first(), QStringLiteral("Eingabefehler!"));
        QCOMPARE(focus, static_cast<QWidget*>(ed->XTmin));
        // The day had no T(Min), and the refused text leaves it that way: 99.0 is still the
        // missing value.
        QCOMPARE(ed->ArbeitsBuffer(1, 1).TMin, 99.0);
    }
}

void TstWetEdit::clearingFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::newRow("T(Min)") << "XTmin" << "";
    QTest::newRow("T") << "XT" << "";
    QTest::newRow("T(Max)") << "XTmax" << "";
    QTest::newRow("pressure") << "XDruck" << "";
    // An emptied precipitation field means a dry day, so it comes back as "0,0". The other fields
    // come back empty because they return to their missing value.
    QTest::newRow("precipitation") << "XRegen" << "0,0";
}

void TstWetEdit::clearingFields()
{
    QFETCH(QString, field);
    QFETCH(QString, shown);
    // The day is filled completely, so that a commit that touches a neighbouring field shows up in
    // the comparison at the end.
    ed->ArbeitsBuffer(7, 20) = dayWith(10.1, 15.2, 20.3, 4.4, 1005.5, false, QString());
    auto* f = ed->findChild<TFieldEdit*>(field);
    QString after;
    const TEditRun l = runEditor(*ed, 20, 7, 2023, [&] {
        f->setFocus(Qt::MouseFocusReason);
        f->selectAll();
        key(Qt::Key_Delete);
        tippe(QStringLiteral("  "));  // blanks count as empty
        klick(ed->SpeedButton3);      // a move commits the field
        // Coming back from 21 July fills the field from the buffer again. What is read next is
        // therefore the stored value and not what was left of the typing.
        klick(ed->SpeedButton1);
        after = f->text();
        klick(ed->OKBtn);
    });
    QVERIFY(l.saved);
    QCOMPARE(after, shown);
    const TDatRecTyp& d = ed->ArbeitsBuffer(7, 20);
    // Starts as a copy of the original day; just the member that belongs to the cleared field is
    // then replaced by its missing value, or by 0.0 for precipitation.
    TDatRecTyp expected = dayWith(10.1, 15.2, 20.3, 4.4, 1005.5, false, QString());
    if (field == QLatin1String("XTmin"))
        expected.TMin = 99.0;
    else if (field == QLatin1String("XT"))
        expected.T = 99.0;
    else if (field == QLatin1String("XTmax"))
        expected.TMax = 99.0;
    else if (field == QLatin1String("XDruck"))
        expected.Druck = 0.0;
    else
        expected.Regen = 0.0;
    QVERIFY(sameDay(d, expected));
}

void TstWetEdit::passingEmptyPrecipitation()
{
    // Tabbing through the precipitation field of a day without a value records
    // a dry day, so "Abbruch" asks the save question.
    platform::TMessageRecorder rec;
    // The answer is given in advance because the question is asked inside the modal run.
    rec.answer(QMessageBox::No);
    // Four Tabs lead from T(Min) to the precipitation field, and the fifth leaves it. Leaving is
    // what records the 0.0.
    const TEditRun l = runEditor(*ed, 8, 3, 2023, [&] {
        for (int i = 0; i < 5; ++i)
            key(Qt::Key_Tab);
        klick(ed->CancelBtn);
    });
    // "No" does not undo the edit in the buffer: the 0.0 stays there, and the result false tells
    // the caller to drop it.
    QCOMPARE(ed->ArbeitsBuffer(3, 8).Regen, 0.0);
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("Es wurden Daten geändert. Sollen sie gespeichert werden?")});
    QVERIFY(!l.saved);
    QCOMPARE(l.tag, std::uint16_t(8));

    // Being in the field when the editor moves to another month records only
    // the day that was left, not the one arrived at.
    init();
    runEditor(*ed, 8, 3, 2023, [&] {
        ed->XRegen->setFocus(Qt::MouseFocusReason);
        key(Qt::Key_PageDown);
        klick(ed->CancelBtn);
    });
    QCOMPARE(ed->ArbeitsBuffer(3, 8).Regen, 0.0);
    // -1.0 is still the missing value, so 8 April has not been turned into a dry day.
    QCOMPARE(ed->ArbeitsBuffer(4, 8).Regen, -1.0);
    // ... and passing a field that holds a value changes nothing.
    init();
    ed->ArbeitsBuffer(3, 8).Regen = 1.5;
    platform::TMessageRecorder rec2;
    const TEditRun l2 = runEditor(*ed, 8, 3, 2023, [&] {
        // Seven Tabs go beyond the precipitation field, so this also shows that passing the empty
        // temperature and pressure fields does not count as a change.
        for (int i = 0; i < 7; ++i)
            key(Qt::Key_Tab);
        klick(ed->CancelBtn);
    });
    QVERIFY(rec2.boxes().empty());
    QVERIFY(!l2.saved);
    QCOMPARE(ed->ArbeitsBuffer(3, 8).Regen, 1.5);
}

void TstWetEdit::typedValueGoesWithItsDay()
{
    // Gives 15 June a temperature of its own, so a commit that comes too late would show by
    // overwriting it.
    ed->ArbeitsBuffer(6, 15).T = 20.0;
    QString shownAfterMove;
    const TEditRun l = runEditor(*ed, 15, 5, 2023, [&] {
        key(Qt::Key_Return);  // to T
        tippe(QStringLiteral("5,5"));
        // The button takes no focus, so "5,5" is still uncommitted when it is clicked. The editor
        // has to store it under May before it changes the month; in the other order it would end
        // up in June.
        klick(ed->MonatVor);
        shownAfterMove = ed->XT->text();
        klick(ed->OKBtn);
    });
    QCOMPARE(ed->ArbeitsBuffer(5, 15).T, 5.5);
    QCOMPARE(ed->ArbeitsBuffer(6, 15).T, 20.0);
    QCOMPARE(shownAfterMove, QStringLiteral("20,0"));
    QVERIFY(l.saved);
    QCOMPARE(l.monat, std::uint16_t(6));
    QCOMPARE(l.tag, std::uint16_t(15));
}

void TstWetEdit::enterChainAndNextDay()
{
    // Records the focus before each entry. The finished list is the whole path through one day
    // plus the first field of the next.
    QList<QWidget*> chain;
    QString tagNach, monatNach;
    runEditor(*ed, 30, 4, 2023, [&] {
        chain << fokus();
        tippe(QStringLiteral("1"));
        for (const char* t : {"2", "3", "1001", "4,5"}) {
            key(Qt::Key_Return);
            chain << fokus();
            tippe(QString::fromLatin1(t));
        }
        // Leaves the precipitation field for the snow check box, where a Space sets the mark as it
        // does for a user at the keyboard.
        key(Qt::Key_Return);
        chain << fokus();
        key(Qt::Key_Space);  // snow
        key(Qt::Key_Enter);  // keypad Enter works the same
        chain << fokus();
        tippe(QStringLiteral("Gewitter"));
        key(Qt::Key_Return);
        chain << fokus();
        tagNach = ed->XTag->text();
        monatNach = ed->MonatWahl->currentText();
        klick(ed->OKBtn);
    });
    const QList<QWidget*> expected{ed->XTmin, ed->XT, ed->XTmax, ed->XDruck, ed->XRegen, ed->cbSchnee, ed->XKomm,
                                   ed->XTmin};
    QCOMPARE(chain, expected);
    // Checks that each entry went into the member of the field that had the focus, and that all of
    // it was stored under 30 April although the window had already moved on.
    QVERIFY(sameDay(ed->ArbeitsBuffer(4, 30), dayWith(1, 2, 3, 4.5, 1001, true, QStringLiteral("Gewitter"))));
    // After the last day of April comes 1 May.
    QCOMPARE(tagNach, QStringLiteral("1"));
    QCOMPARE(monatNach, QStringLiteral("Mai"));
}

// Enter in the comment field normally leads to the next day. 30 December still has one; on the
// 31st the focus goes to "Ende" instead, so that one more Enter finishes the year.
void TstWetEdit::enterOn31DecemberFocusesEnde()
{
    QWidget *afterDay = nullptr, *afterLast = nullptr;
    QString tag;
    const TEditRun l = runEditor(*ed, 30, 12, 2023, [&] {
        ed->XKomm->setFocus(Qt::MouseFocusReason);
        key(Qt::Key_Return);
        afterDay = fokus();
        ed->XKomm->setFocus(Qt::MouseFocusReason);
        tippe(QStringLiteral("Silvester"));
        key(Qt::Key_Return);
        afterLast = fokus();
        tag = ed->XTag->text();
        key(Qt::Key_Return);  // presses "Ende"
    });
    QCOMPARE(afterDay, static_cast<QWidget*>(ed->XTmin));
    QCOMPARE(afterLast, static_cast<QWidget*>(ed->OKBtn));
    QCOMPARE(tag, QStringLiteral("31"));
    // The script does not click a button in this run, so a closed window proves that the last
    // Enter pressed "Ende".
    QVERIFY(!l.leftOpen);
    QVERIFY(l.saved);
    QCOMPARE(ed->ArbeitsBuffer(12, 31).Komm.ToString(), QStringLiteral("Silvester"));
    QCOMPARE(l.tag, std::uint16_t(31));
    QCOMPARE(l.monat, std::uint16_t(12));
}

void TstWetEdit::commentCut()
{
    // 50 characters long. The first 29, which are to remain, read "Sturm mit Hagel, danach Dauer".
    const QString lang = QStringLiteral("Sturm mit Hagel, danach Dauerregen bis Mitternacht");
    QString shown;
    runEditor(*ed, 2, 2, 2023, [&] {
        ed->XKomm->setFocus(Qt::MouseFocusReason);
        tippe(lang);
        key(Qt::Key_Tab);
        shown = ed->XKomm->text();
        klick(ed->OKBtn);
    });
    QCOMPARE(ed->ArbeitsBuffer(2, 2).Komm.ToString(), lang.left(29));
    QCOMPARE(shown, lang.left(29));

    // A longer text placed in the field by other means is cut when it is taken.
    init();
    runEditor(*ed, 2, 2, 2023, [&] {
        ed->XKomm->setFocus(Qt::MouseFocusReason);
        // Lifts the field's own limit so that the 50 characters get in. The cut then has to happen
        // where the text is stored, not where it is typed.
        ed->XKomm->setMaxLength(100);
        ed->XKomm->insert(lang);
        key(Qt::Key_Return);
        klick(ed->OKBtn);
    });
    ed->XKomm->setMaxLength(wetsub::TKomm::MaxLen);
    QCOMPARE(ed->ArbeitsBuffer(2, 2).Komm.ToString(), lang.left(29));
}

// The box is set on 11 January, the editor goes to the 12th and back, and two more clicks clear it
// and set it again. The 11th must end with snow, the 12th without.
void TstWetEdit::snowCheckBox()
{
    bool changeAfterShow = true;
    const TEditRun l = runEditor(*ed, 11, 1, 2023, [&] {
        changeAfterShow = ed->DataChange;
        klick(ed->cbSchnee);
        klick(ed->SpeedButton3);  // the next day shows its own state
        klick(ed->SpeedButton1);
        klick(ed->cbSchnee);
        klick(ed->cbSchnee);
        klick(ed->OKBtn);
    });
    // Filling the check box when a day is shown must not look like a click by the user; otherwise
    // merely opening the window would count as a change.
    QVERIFY(!changeAfterShow);
    QVERIFY(ed->ArbeitsBuffer(1, 11).Schnee);
    QVERIFY(!ed->ArbeitsBuffer(1, 12).Schnee);
    QVERIFY(l.saved);
}

void TstWetEdit::closing_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<QString>("how");  // "ende", "abbruch", "escape", "titlebar"
    QTest::addColumn<int>("answer");   // to the save question; 0: no question expected
    QTest::addColumn<bool>("saved");
    // Tells which day the caller gets back: the one shown last (10 June) after "Ende" or a Yes,
    // the one handed in (5 June) after closing without changes or a No.
    QTest::addColumn<bool>("dayReturned");
    QTest::newRow("Ende, unchanged") << false << "ende" << 0 << false << true;
    QTest::newRow("Ende, changed") << true << "ende" << 0 << true << true;
    QTest::newRow("Abbruch, unchanged") << false << "abbruch" << 0 << false << false;
    QTest::newRow("Escape, unchanged") << false << "escape" << 0 << false << false;
    QTest::newRow("Abbruch, changed, No") << true << "abbruch" << int(QMessageBox::No) << false << false;
    QTest::newRow("Abbruch, changed, Yes") << true << "abbruch" << int(QMessageBox::Yes) << true << true;
    QTest::newRow("Escape, changed, Yes") << true << "escape" << int(QMessageBox::Yes) << true << true;
    QTest::newRow("title bar, unchanged") << false << "titlebar" << 0 << false << false;
    QTest::newRow("title bar, changed, No") << true << "titlebar" << int(QMessageBox::No) << false << false;
    QTest::newRow("title bar, changed, Yes") << true << "titlebar" << int(QMessageBox::Yes) << true << true;
}

void TstWetEdit::closing()
{
    QFETCH(bool, change);
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(bool, dayReturned);
    platform::TMessageRecorder rec;
    // Rows with 0 set no answer, and for them the test insists further down that no box was shown.
    if (answer)
        rec.answer(QMessageBox::StandardButton(answer));
    const TEditRun l = runEditor(*ed, 5, 6, 2023, [&] {
        klick(ed->SpeedButton4);  // show 10 June
        // The focus is in T(Min), so this is a 3 for 10 June. Each way of closing has to commit it
        // before deciding whether there is something to ask.
        if (change)
            tippe(QStringLiteral("3"));  // typed, not yet committed
        if (how == QLatin1String("ende"))
            klick(ed->OKBtn);
        else if (how == QLatin1String("abbruch"))
            klick(ed->CancelBtn);
        else if (how == QLatin1String("escape"))
            key(Qt::Key_Escape);
        else {
            QCloseEvent ce;
            // Marks the event as coming from the window system, as a click on the title bar does,
            // so that the window can tell it from a close by the program.
            QSpontaneKeyEvent::setSpontaneous(&ce);
            // Calls notify() directly because QApplication::sendEvent() would clear that mark
            // again.
            QApplication::instance()->notify(ed, &ce);
        }
    });
    QVERIFY(!l.leftOpen);
    QCOMPARE(l.saved, saved);
    QCOMPARE(l.tag, dayReturned ? std::uint16_t(10) : std::uint16_t(5));
    QCOMPARE(l.monat, std::uint16_t(6));
    // Holds for the No rows too: the buffer keeps the typed value, and the result of StartEdit
    // decides what becomes of it.
    if (change)
        QCOMPARE(ed->ArbeitsBuffer(6, 10).TMin, 3.0);
    if (answer) {
        QCOMPARE(rec.boxes().size(), size_t(1));
        const platform::TMessageRecord& b = rec.boxes()[0];
        QCOMPARE(b.caption, QStringLiteral("Warnung"));
        QCOMPARE(b.text, QStringLiteral("Es wurden Daten geändert. Sollen sie gespeichert werden?"));
        QCOMPARE(b.type, platform::TMsgDlgType::mtConfirmation);
        QCOMPARE(b.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default, so a careless Enter on the question does not save.
        QCOMPARE(b.defaultButton, QMessageBox::No);
    } else {
        QVERIFY(rec.boxes().empty());
    }
}

void TstWetEdit::cancelQuestion()
{
    // The question defaults to No: an unanswered box (Esc) keeps nothing.
    platform::TMessageRecorder rec;
    rec.answer(QMessageBox::NoButton);
    const TEditRun l = runEditor(*ed, 1, 1, 2023, [&] {
        tippe(QStringLiteral("1"));
        klick(ed->CancelBtn);
    });
    QVERIFY(!l.saved);
    // The window is reused: the next edit starts without changes.
    bool change = true;
    const TEditRun l2 = runEditor(*ed, 1, 1, 2023, [&] {
        change = ed->DataChange;
        klick(ed->CancelBtn);
    });
    QVERIFY(!change);
    QVERIFY(!l2.saved);
    // The second run goes through the same recorder. A count that is still 1 shows that its
    // "Abbruch" asked nothing, although the buffer still holds the value typed in the first run.
    QCOMPARE(rec.boxes().size(), size_t(1));
}

void TstWetEdit::ctrlKeys()
{
    // Ctrl keys are the window's (only Ctrl+Left/Right do something); the
    // clipboard and undo keys of the fields still work.
    QApplication::clipboard()->setText(QStringLiteral("4,5"));
    ed->ArbeitsBuffer(1, 1).T = 12.0;
    QString afterCtrlK, afterPaste;
    runEditor(*ed, 1, 1, 2023, [&] {
        ed->XT->setFocus(Qt::MouseFocusReason);
        // With the cursor at the start, a Ctrl+K handled by the field would remove the whole
        // "12,0", so it could not go unnoticed.
        ed->XT->setCursorPosition(0);
        key(Qt::Key_K, Qt::ControlModifier);      // would cut to the end of the line
        key(Qt::Key_Home, Qt::ControlModifier);   // would move the cursor
        key(Qt::Key_PageDown, Qt::ControlModifier);  // no month step with Ctrl
        // Joins text and month into one string, so that a single comparison covers the three keys
        // that must have no effect.
        afterCtrlK = ed->XT->text() + QLatin1Char('|') + QString::number(ed->EdMonat);
        ed->XT->selectAll();
        key(Qt::Key_V, Qt::ControlModifier);
        afterPaste = ed->XT->text();
        klick(ed->OKBtn);
    });
    QCOMPARE(afterCtrlK, QStringLiteral("12,0|1"));
    QCOMPARE(afterPaste, QStringLiteral("4,5"));
    QCOMPARE(ed->ArbeitsBuffer(1, 1).T, 4.5);
}

void TstWetEdit::tableButton()
{
    QString caption;
    int monat = 0, jahr = 0, tagIn = 0;
    double tminSeen = 0;
    QWidget* focus = nullptr;
    QString tagShown;
    int calls = 0;
    // Stands in for the real table. It captures locals of this test, so it may be called only
    // while the test runs; the next init() discards it together with the window.
    ed->ShowTable = [&](const QString& c, const wetsub::TDatBufTyp& buf, std::uint16_t m, std::uint16_t j,
                          std::uint16_t& tag) {
        ++calls;
        caption = c;
        monat = m;
        jahr = j;
        tagIn = tag;
        // Reads the buffer as the table would. It finds -1.5 only if the editor committed the
        // typed text before it opened the table.
        tminSeen = buf(m, tag).TMin;
        // The day is passed by reference, and the editor has to go to whatever the table leaves in
        // it.
        tag = 12;  // the day picked in the table
    };
    const TEditRun l = runEditor(*ed, 7, 3, 2024, [&] {
        tippe(QStringLiteral("-1,5"));  // still being typed when the table opens
        klick(ed->TabBtn);
        focus = fokus();
        tagShown = ed->XTag->text();
        // There is no default button: Enter in the month list does nothing.
        ed->MonatWahl->setFocus(Qt::MouseFocusReason);
        key(Qt::Key_Return);
        klick(ed->OKBtn);
    });
    QCOMPARE(calls, 1);
    QCOMPARE(caption, QStringLiteral("Wetterdaten für März/2024"));
    QCOMPARE(monat, 3);
    QCOMPARE(jahr, 2024);
    QCOMPARE(tagIn, 7);
    QCOMPARE(tminSeen, -1.5);
    QCOMPARE(tagShown, QStringLiteral("12"));
    QCOMPARE(focus, static_cast<QWidget*>(ed->XTmin));
    QCOMPARE(l.tag, std::uint16_t(12));
}

// The .moc file has to be included below because a class with Q_OBJECT is defined in this source
// file and not in a header.
QW_TEST_MAIN(TstWetEdit)
#include "tst_wetedit.moc"
