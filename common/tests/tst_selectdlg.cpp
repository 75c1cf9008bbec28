/*
 * Drives the choice dialog without a user. A test puts a THookGuard in place, calls Execute or
 * SelectDialog, and the hook receives the live dialog, where it measures widgets, clicks buttons
 * or sends keys. What the hook sees is copied into locals captured by reference and compared after
 * the call, because the buttons are destroyed when Execute ends and the QtTest check macros do not
 * fit a lambda that returns int. The answer under test is the index of the pressed caption, plus
 * 256 when the option box is checked, or -1 for cancel, Escape and no press.
 */
#include "common/MsgDialogs.h"
#include "common/SelectDlg.h"
#include "common/WinUtils.h"
#include "platform/Modal.h"
#include "testsupport/QwTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace common;
using platform::TMsgDlgType;

namespace {

// Installs a dialog hook for the lifetime of the guard.
struct THookGuard {
    // The cast is unchecked, so while a guard lives the code under test may open nothing but a
    // TSelectDialog. The function is copied into the hook, but locals it captures by reference
    // must be declared before the guard so that they outlive it.
    explicit THookGuard(std::function<int(TSelectDialog&)> f)
    {
        platform::SetDialogHook([f](QDialog& d) { return f(static_cast<TSelectDialog&>(d)); });
    }
    // Resetting to null also happens when a failed check returns early from the test, so no hook
    // with dangling references stays behind for the next one.
    ~THookGuard() { platform::SetDialogHook(nullptr); }
};

// Plain values copied from a running dialog. Keeping the button pointers instead would leave them
// dangling once Execute returns.
struct TLayout {
    std::vector<QRect> rects;
    QStringList captions;
    std::vector<int> tags;
    QSize client;
    QRect label;
    bool iconVisible = false;
    bool optionVisible = false;
    QRect option;
};

// Must run inside the hook, while the buttons exist. The vectors follow the order of Buttons, with
// the cancel button last.
TLayout layoutOf(const TSelectDialog& d)
{
    TLayout l;
    for (QPushButton* b : d.Buttons) {
        l.rects.push_back(b->geometry());
        l.captions << b->text();
        l.tags.push_back(b->property("tag").toInt());
    }
    l.client = d.size();
    l.label = d.lbCaption->geometry();
    // isVisibleTo tells whether the widget would show if the dialog did. isVisible would be false
    // here, as these hooks do not show the dialog first.
    l.iconVisible = d.imgIcon->isVisibleTo(&d);
    l.optionVisible = d.cbOption->isVisibleTo(&d);
    l.option = d.cbOption->geometry();
    return l;
}

}  // namespace

class TestSelectDlg : public QObject {
    Q_OBJECT

private slots:
    void buttonRows_data()
    {
        QTest::addColumn<QStringList>("captions");
        // QPoint serves as a pair here: x() is the row and y() the column. Captions fill three
        // columns row by row, and cancel takes the last column of the first row where that cell is
        // still free: two captions leave (0, 2) open, three push cancel to (1, 2).
        QTest::addColumn<QList<QPoint>>("cells");  // (row, column) of each button, cancel last
        QTest::newRow("three") << QStringList{"A", "B", "C"}
                               << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {1, 2}};
        QTest::newRow("five") << QStringList{"A", "B", "C", "D", "E"}
                              << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
        QTest::newRow("two") << QStringList{"A", "B"} << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}};
        QTest::newRow("four") << QStringList{"A", "B", "C", "D"}
                              << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}};
        QTest::newRow("none") << QStringList{} << QList<QPoint>{{0, 2}};
    }
    void buttonRows()
    {
        // The expected geometry is rebuilt from the font height, so the test holds for whatever
        // font the platform supplies.
        QFETCH(QStringList, captions);
        QFETCH(QList<QPoint>, cells);
        TLayout l;
        THookGuard g([&](TSelectDialog& d) {
            l = layoutOf(d);
            return 0;
        });
        const int r = TSelectDialog().Execute(QPoint(100, 100), QStringLiteral("Wahl"), QStringLiteral("Kurz"),
                                              TMsgDlgType::mtConfirmation, {}, captions);
        // The hook returned 0, which is also the index of the first caption, so Execute must not
        // pass that value on as an answer.
        QCOMPARE(r, -1);  // no button pressed
        QCOMPARE(l.rects.size(), size_t(captions.size() + 1));

        const int fh = QFontMetrics(QApplication::font()).height();
        const int h = qRound(2.4 * fh);
        // Integer division truncates, and the expectation has to truncate likewise. With a font
        // height of 15, h is 36 and pitch is 1080 / 26 = 41.
        const int pitch = h * 30 / 26;
        const int bw = 105;
        const int labelBottom = 10 + qRound(1.2 * fh);
        QCOMPARE(l.client.width(), 70 + 3 * bw);  // short text: width from the buttons
        // Three buttons, two gaps of 5 and a right margin of 10 make up 3 * bw + 20. At width 385
        // the row starts at 50, the columns lie at 50, 160 and 270, and the last one ends at 375.
        const int x0 = l.client.width() - (3 * bw + 20);
        const int y0 = labelBottom + 15;
        // The count was compared above, so indexing rects by cell stays in range.
        for (int i = 0; i < cells.size(); ++i) {
            const QRect expected(x0 + cells[i].y() * (bw + 5), y0 + cells[i].x() * pitch, bw, h);
            QCOMPARE(l.rects[i], expected);
        }
        QCOMPARE(l.captions.last(), QStringLiteral("Abbrechen"));
        // The tag of a caption button is its index, while cancel carries -1, the same value
        // Execute gives for it.
        QCOMPARE(l.tags.back(), -1);
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(l.captions[i], captions[i]);
            QCOMPARE(l.tags[size_t(i)], i);
        }
        const int lastRow = cells.last().x();
        // Below the last button row there is room for one more pitch plus 5. With a font height of
        // 15 and cancel in row 1 this is 43 + 41 + 36 + 41 + 5 = 166.
        QCOMPARE(l.client.height(), y0 + lastRow * pitch + h + pitch + 5);
        QVERIFY(l.iconVisible);
        QVERIFY(!l.optionVisible);
    }

    // 257 is 256 + 1: bit 8 checks the option box and the low byte selects the button at index 1.
    // The same encoding comes back as the result.
    void preSelection257FocusesButtonAndChecksOption()
    {
        QWidget* focused = nullptr;
        QPushButton* second = nullptr;
        bool checked = false;
        QRect option;
        int labelBottom = 0;
        int firstButtonTop = 0;
        THookGuard g([&](TSelectDialog& d) {
            // Keyboard focus can be read only from an active window. If activation times out,
            // second stays null and QVERIFY(second) fails before anything else is compared.
            d.show();
            if (!QTest::qWaitForWindowActive(&d))
                return 0;
            focused = QApplication::focusWidget();
            second = d.Buttons[1];
            checked = d.cbOption->isChecked();
            option = d.cbOption->geometry();
            // QRect::bottom() is top + height - 1, hence the + 1 to get the first free pixel below
            // the label.
            labelBottom = d.lbCaption->geometry().bottom() + 1;
            firstButtonTop = d.Buttons[0]->y();
            QTest::keyClick(&d, Qt::Key_Return);  // the focused button
            return d.result();
        });
        TSelectDialog dlg;
        const int r = dlg.Execute(QPoint(50, 50), QStringLiteral("Wahl"), QStringLiteral("Was nun?"),
                                  TMsgDlgType::mtWarning, {}, {"Eins", "Zwei", "Drei"},
                                  QStringLiteral("Nicht mehr fragen"), 0, 257);
        QVERIFY(second);
        QCOMPARE(focused, second);
        QVERIFY(checked);
        // Button 1 was pressed with the box still checked: 1 + 256.
        QCOMPARE(r, 257);
        QCOMPARE(option.top(), labelBottom + 10);
        QCOMPARE(option.left(), 50);
        // With an option text the buttons move down by exactly the height of the box; the gap of
        // 15 is the one used without it.
        QCOMPARE(firstButtonTop, labelBottom + 15 + option.height());
        QVERIFY(dlg.Buttons.empty());  // destroyed after the call
    }

    void resultWithOption_data()
    {
        QTest::addColumn<int>("preSelection");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<int>("press");  // index into Buttons, -1 = Esc
        QTest::addColumn<int>("expected");
        // The result follows the box as it stands at the press, not as preSelection set it: 257
        // with the box switched off gives 1, and 0 with it switched on gives 256. Cancel and
        // Escape give a bare -1, with no bit 8 mixed in.
        QTest::newRow("checked, button 1") << 257 << false << 1 << 257;
        QTest::newRow("unchecked by user, button 1") << 257 << true << 1 << 1;
        QTest::newRow("checked by user, button 0") << 0 << true << 0 << 256;
        QTest::newRow("bit 8 alone: checked") << 256 << false << 2 << 258;
        QTest::newRow("checked, cancel button") << 257 << false << 3 << -1;
        QTest::newRow("checked, escape") << 257 << false << -1 << -1;
    }
    void resultWithOption()
    {
        QFETCH(int, preSelection);
        QFETCH(bool, toggle);
        QFETCH(int, press);
        QFETCH(int, expected);
        THookGuard g([&](TSelectDialog& d) {
            // Flips whatever state preSelection produced, so the same flag serves both for
            // checking and for unchecking.
            if (toggle)
                d.cbOption->setChecked(!d.cbOption->isChecked());
            if (press < 0) {
                d.show();
                QTest::keyClick(&d, Qt::Key_Escape);
            } else {
                d.Buttons[size_t(press)]->click();
            }
            return d.result();
        });
        QCOMPARE(TSelectDialog().Execute(QPoint(-1, -1), QStringLiteral("T"), QStringLiteral("M"),
                                         TMsgDlgType::mtInformation, {}, {"A", "B", "C"},
                                         QStringLiteral("Merken"), 0, preSelection),
                 expected);
    }

    // The low byte of preSelection is the button index, and values that match no caption fall to
    // cancel. 258 is 256 + 2 and focuses button 2, while 9 and -1 both end at index 3.
    void focusedButton_data()
    {
        QTest::addColumn<int>("preSelection");
        QTest::addColumn<int>("focused");  // index into Buttons (3 = cancel)
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("3 is cancel") << 3 << 3;
        QTest::newRow("above the captions") << 9 << 3;
        QTest::newRow("negative") << -1 << 3;
        QTest::newRow("low byte with bit 8") << 258 << 2;
    }
    void focusedButton()
    {
        QFETCH(int, preSelection);
        QFETCH(int, focused);
        // -2 is no possible index, so a window that never became active, or focus on another
        // widget, shows up as a mismatch.
        int got = -2;
        THookGuard g([&](TSelectDialog& d) {
            d.show();
            if (QTest::qWaitForWindowActive(&d))
                for (size_t i = 0; i < d.Buttons.size(); ++i)
                    if (QApplication::focusWidget() == d.Buttons[i])
                        got = int(i);
            d.reject();
            return 0;
        });
        TSelectDialog().Execute(QPoint(30, 30), QStringLiteral("T"), QStringLiteral("M"), TMsgDlgType::mtError, {},
                                {"A", "B", "C"}, QString(), 0, preSelection);
        QCOMPARE(got, focused);
    }

    // Covers how the message text sizes the label and, when wide enough, the whole dialog. The
    // longest line is the middle one, so measuring just the first or last line would be noticed.
    void boldThreeLinesSizeTheLabel()
    {
        const QString l1 = QStringLiteral("Erste Zeile");
        const QString l2 = QStringLiteral("Die zweite Zeile ist bei weitem die längste dieser Nachricht, wirklich");
        const QString l3 = QStringLiteral("Dritte");
        // The message comes in with CR LF line ends, while the label has to show bare line feeds.
        const QString text = l1 + QStringLiteral("\r\n") + l2 + QStringLiteral("\r\n") + l3;
        TLayout l;
        QString shownText;
        QFont labelFont;
        THookGuard g([&](TSelectDialog& d) {
            l = layoutOf(d);
            shownText = d.lbCaption->text();
            labelFont = d.lbCaption->font();
            return 0;
        });
        TSelectDialog().Execute(QPoint(10, 10), QStringLiteral("T"), text, TMsgDlgType::mtCustom,
                                TFontStyle::fsBold, {"A"}, QString(), 80);
        const QFont f = QApplication::font();
        // Width is the longest line in the application font plus a quarter as allowance for bold:
        // 400 pixels become 500.
        const int tw = MaxLineWidth(l2, f) * 5 / 4;
        // The buttons alone ask for 70 + 3 * 80 = 310, and the text asks for tw + 60, so the text
        // wins only above 250. Otherwise the width check below would prove nothing.
        QVERIFY(tw > 70 + 3 * 80 - 60);  // wide enough to set the width
        QCOMPARE(l.label, QRect(50, 10, tw, qRound(3 * 1.2 * QFontMetrics(f).height())));
        QCOMPARE(l.client.width(), 50 + tw + 10);
        QVERIFY(labelFont.bold());
        QCOMPARE(shownText, l1 + "\n" + l2 + "\n" + l3);
        QVERIFY(!l.iconVisible);  // custom kind
        QCOMPARE(l.rects[0].width(), 80);
        // Rows stay right-aligned in the wider window.
        QCOMPARE(l.rects.back().right() + 1, l.client.width() - 10);
    }

    void reuseAndCancelCaption()
    {
        TSelectDialog dlg;
        int buttonsSeen = 0;
        QStringList lastCaptions;
        THookGuard g([&](TSelectDialog& d) {
            // Counts the child widgets themselves rather than Buttons, so a button left over from
            // an earlier call would be found: five captions plus cancel make 6, then one plus
            // cancel makes 2.
            buttonsSeen = int(d.findChildren<QPushButton*>().size());
            lastCaptions.clear();
            for (auto* b : d.Buttons)
                lastCaptions << b->text();
            d.Buttons.front()->click();
            return d.result();
        });
        QCOMPARE(dlg.Execute(QPoint(0, 0), "T", "M", TMsgDlgType::mtWarning, {}, {"A", "B", "C", "D", "E"}), 0);
        QCOMPARE(buttonsSeen, 6);
        QCOMPARE(dlg.Execute(QPoint(0, 0), "Zweiter", "M", TMsgDlgType::mtWarning, {}, {"X"}, QString(), 0, 0,
                             QStringLiteral("Schließen")),
                 0);
        QCOMPARE(buttonsSeen, 2);
        QCOMPARE(lastCaptions, QStringList({"X", QStringLiteral("Schließen")}));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Zweiter"));
        QVERIFY(dlg.findChildren<QPushButton*>().isEmpty());
    }

    void convenienceFunctionCentres()
    {
        bool centred = false;
        QString title;
        THookGuard g([&](TSelectDialog& d) {
            // Read inside the hook because SelectDialog gives the caller no dialog to ask
            // afterwards.
            centred = IsCentredOnShow(&d);
            title = d.windowTitle();
            d.Buttons[1]->click();
            return d.result();
        });
        QCOMPARE(SelectDialog(QStringLiteral("Verzeichnis löschen"), QStringLiteral("Lösche \"x\""),
                              TMsgDlgType::mtConfirmation, TFontStyle::fsBold,
                              {QStringLiteral("Endgültig"), QStringLiteral("In Papierkorb")}),
                 1);
        QVERIFY(centred);
        QCOMPARE(title, QStringLiteral("Verzeichnis löschen"));
    }

    void longTitleWidensDialog()
    {
        const QString titel = QStringLiteral("Eine sehr lange Überschrift, die über drei Knöpfe hinausreicht, "
                                             "und noch ein gutes Stück weiter");
        TLayout l;
        Qt::WindowFlags flags;
        THookGuard g([&](TSelectDialog& d) {
            l = layoutOf(d);
            flags = d.windowFlags();
            return 0;
        });
        TSelectDialog dlg;
        const QStringList knoepfe{QStringLiteral("Ja"), QStringLiteral("Nein")};
        dlg.Execute(QPoint(100, 100), QStringLiteral("Wahl"), QStringLiteral("Kurz"), TMsgDlgType::mtConfirmation, {},
                    knoepfe);
        // A copy is needed, as the next Execute overwrites l through the same hook.
        const TLayout kurz = l;
        dlg.Execute(QPoint(100, 100), titel, QStringLiteral("Kurz"), TMsgDlgType::mtConfirmation, {}, knoepfe);
        QCOMPARE(kurz.client.width(), 70 + 3 * 105);
        // The title sets the width when it needs more room than buttons and text.
        QCOMPARE(l.client.width(), CaptionWidth(dlg, titel));
        QVERIFY(l.client.width() > kurz.client.width());
        // The buttons keep their distance from the right edge of the wider dialog.
        const int mehr = l.client.width() - kurz.client.width();
        QCOMPARE(l.rects.size(), kurz.rects.size());
        // Only x may shift, by the gain in width; rows and sizes stay the same.
        for (size_t i = 0; i < l.rects.size(); ++i)
            QCOMPARE(l.rects[i], kurz.rects[i].translated(mehr, 0));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
    }

    // The caption a dialog has before Execute gives it a title.
    void newDialogCaption() { QCOMPARE(TSelectDialog().windowTitle(), QStringLiteral("Dialog")); }
};

// The Q_OBJECT class is defined in this source file, so its moc output must be included after the
// class.
QW_TEST_MAIN(TestSelectDlg)
#include "tst_selectdlg.moc"
