// Nimbar from the keyboard: the function keys of the main window's commands,
// the menus' mnemonics, and the Tab order of the main window and every dialog.
#include "HauptForm.h"
#include "HauptFormProbe.h"
#include "JahrWahl.h"
#include "MinMaxDlg.h"
#include "MonateWahl.h"
#include "Neueingabe.h"
#include "NimbarApp.h"
#include "WetHinweis.h"
#include "Wetedit.h"
#include "Wetliste.h"
#include "platform/IniFile.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace nimbar;

namespace {

// The controls Tab reaches in `window`, in the order it reaches them: shown
// (disabled ones too: their place in the order counts when they are enabled),
// the inner field of a spin or combo box counted as the box.
QList<QWidget*> tabChain(QWidget* window)
{
    QList<QWidget*> chain;
    QWidget* w = window;
    // nextInFocusChain runs in a ring, so the walk ends when it comes back to the window itself;
    // the bound of 1000 ends it should the ring not lead back there.
    for (int guard = 0; guard < 1000; ++guard) {
        w = w->nextInFocusChain();
        if (w == window)
            break;
        // isVisibleTo asks whether the control would show if the window did, so the result doesn't
        // hang on the window's own state. The focus policy is tested by its Tab bit, which
        // Qt::StrongFocus carries and Qt::ClickFocus doesn't. The line edit inside a spin or combo
        // box has the box as its focus proxy, and the last test drops it for that reason.
        if (w->window() == window && w->isVisibleTo(window) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain << w;
    }
    return chain;
}

QString describe(QWidget* window, QWidget* w)
{
    // mapTo needs `window` to be an ancestor of `w`; the controls from tabChain meet this, as
    // their window() is that window.
    const QPoint p = w->mapTo(window, QPoint(0, 0));
    return QStringLiteral("%1 \"%2\" at %3,%4")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(p.x())
        .arg(p.y());
}

// Empty when every control follows the one before it in reading order: in
// the same row (tops within `rowTolerance` pixels) further right, or below it.
QString readingOrderFault(QWidget* window, const QList<QWidget*>& chain, int rowTolerance = 8)
{
    // Each control is compared with its direct predecessor, so an empty chain or a single control
    // passes; a caller that needs controls to be there has to check the count itself.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QPoint a = chain[i - 1]->mapTo(window, QPoint(0, 0));
        const QPoint b = chain[i]->mapTo(window, QPoint(0, 0));
        // With the default tolerance of 8, tops at 100 and 106 are one row and the second control
        // must start further right, an equal left edge being a fault. Tops at 100 and 120 pass
        // whatever the left edges are; tops at 100 and 90 are a step back up and a fault.
        const bool sameRow = std::abs(b.y() - a.y()) <= rowTolerance;
        if (sameRow ? b.x() <= a.x() : b.y() < a.y())
            return describe(window, chain[i]) + QStringLiteral(" follows ") + describe(window, chain[i - 1]);
    }
    return QString();
}

}  // namespace

class TstKeyboard : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;
    // Made in init and dropped in cleanup, so an answer set by one test doesn't carry over to the
    // next.
    std::unique_ptr<platform::TMessageRecorder> FAnyBox;

    // Shows `w` laid out, runs `check`, hides it again.
    void shown(QWidget* w, const std::function<void()>& check)
    {
        w->show();
        // The checks compare positions, which hold once the window is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // A failing QVERIFY or QCOMPARE in the lambda returns from the lambda alone, so the window
        // is still hidden afterwards.
        check();
        w->hide();
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Nimbar"));
        // Set before a test creates its first window; the ini file below lies under the same
        // temporary directory.
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        platform::TIniFile ini(FConfig.path() + QStringLiteral("/Quellwerk/Nimbar.ini"));
        ini.WriteString(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("0"));
        ini.UpdateFile();
        InstallNimbarMessages();
    }

    void init() { FAnyBox = std::make_unique<platform::TMessageRecorder>(); }
    // Qt Test calls this after a failed test too, so the recorder goes away in either case.
    void cleanup() { FAnyBox.reset(); }

    void functionKeys_data()
    {
        // The column types must match the QFETCH types in functionKeys exactly, hence the int()
        // around each key. The second column is the object name by which the action is looked up.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("action");
        QTest::newRow("F1 Info") << int(Qt::Key_F1) << QStringLiteral("itmInfo");
        QTest::newRow("F2 Speichern") << int(Qt::Key_F2) << QStringLiteral("itmSave");
        QTest::newRow("F3 Bearbeiten") << int(Qt::Key_F3) << QStringLiteral("itmBearbeiten");
        QTest::newRow("F4 Neu") << int(Qt::Key_F4) << QStringLiteral("itmNeu");
        QTest::newRow("F5 Anpassen") << int(Qt::Key_F5) << QStringLiteral("Anpassen1");
        QTest::newRow("F6 1 : 1") << int(Qt::Key_F6) << QStringLiteral("N111");
        QTest::newRow("F7 1 : 2") << int(Qt::Key_F7) << QStringLiteral("N121");
        QTest::newRow("F8 1 : 4") << int(Qt::Key_F8) << QStringLiteral("N141");
        QTest::newRow("F9 akt. Monat") << int(Qt::Key_F9) << QStringLiteral("itmAktMonat");
    }

    // Each function key runs its command and no other, wherever the focus is
    // in the main window.
    void functionKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, action);
        auto f = CreateNimbarWindows(QString());
        f->show();
        // The start goes on after show(); the event loop runs here until it is done, for 5 seconds
        // at most, so that the keys meet a window that has finished starting.
        QVERIFY(QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000));
        // A command may open a modal dialog, which would hold up the key click until somebody
        // closed it. The driver rejects such dialogs and has to stay alive until the last key is
        // sent.
        auto dialogs = testsupport::TDialogDriver::Answering([](QDialog&) { return int(QDialog::Rejected); });
        FAnyBox->answer(QMessageBox::No);
        // Spies sit on every named action with a shortcut, not just the expected one, so that a
        // key running a second command shows up. QSignalSpy can't be copied, hence the shared
        // pointers in the map.
        QMap<QString, std::shared_ptr<QSignalSpy>> spies;
        for (QAction* a : f->findChildren<QAction*>())
            if (!a->objectName().isEmpty() && !a->shortcut().isEmpty())
                spies.insert(a->objectName(), std::make_shared<QSignalSpy>(a, &QAction::triggered));
        // Also guards the lookup by `action` below, which would insert a null pointer for an
        // unknown name.
        QVERIFY(spies.contains(action));
        for (QWidget* focus : {static_cast<QWidget*>(Probe(f).MonatWahlBox()), static_cast<QWidget*>(Probe(f).CompareBox())}) {
            focus->setFocus();
            // Sent to the widget that really holds the focus, which may be a focus proxy and not
            // `focus` itself.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            for (auto it = spies.begin(); it != spies.end(); ++it)
                QCOMPARE(it.value()->count(), it.key() == action ? 1 : 0);
            // The other spies have just been found at 0, so clearing this one lets the second
            // focus position count from zero again.
            spies[action]->clear();
        }
        QCOMPARE(Probe(f).Action(action)->shortcut(), QKeySequence(key));
    }

    // The menus with their mnemonics; no two items of one menu (nor two
    // menus) share a mnemonic, so that each letter reaches one item.
    void menuMnemonics()
    {
        auto f = CreateNimbarWindows(QString());
        QStringList titles;
        // The letter after the first ampersand in lower case, as mnemonics ignore case: "D&rucken"
        // gives r, which keeps it apart from the d of "&Daten". Without an ampersand, or with one
        // at the very end, the result is a null QChar.
        const auto mnemonic = [](const QString& text) {
            const qsizetype i = text.indexOf(QLatin1Char('&'));
            return i >= 0 && i + 1 < text.size() ? text.at(i + 1).toLower() : QChar();
        };
        QSet<QChar> barKeys;
        for (QAction* a : f->menuBar()->actions()) {
            titles << a->text();
            QVERIFY2(!mnemonic(a->text()).isNull(), qPrintable(a->text()));
            QVERIFY2(!barKeys.contains(mnemonic(a->text())), qPrintable(a->text()));
            barKeys.insert(mnemonic(a->text()));
            if (!a->menu())
                continue;
            // A new set for each menu: the same letter may occur in two different menus.
            QSet<QChar> keys;
            for (QAction* item : a->menu()->actions()) {
                // Separators carry no mnemonic and would fail the check below.
                if (item->isSeparator())
                    continue;
                const QChar k = mnemonic(item->text());
                QVERIFY2(!k.isNull(), qPrintable(item->text()));
                QVERIFY2(!keys.contains(k), qPrintable(a->text() + QStringLiteral(": ") + item->text()));
                keys.insert(k);
            }
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("&Daten"), QStringLiteral("&Ansicht"), QStringLiteral("D&rucken"),
                                      QStringLiteral("&Info")}));
    }

    // The tool bar left to right, then the chart.
    void mainWindowTabOrder()
    {
        auto f = CreateNimbarWindows(QString());
        shown(f.get(), [&] {
            const QList<QWidget*> chain = tabChain(f.get());
            QStringList names;
            for (QWidget* w : chain)
                names << w->objectName();
            QCOMPARE(names, (QStringList{QStringLiteral("DatNeu"), QStringLiteral("DatBearb"), QStringLiteral("DatView"),
                                         QStringLiteral("DatDruck"), QStringLiteral("Januar"), QStringLiteral("QuartalZur"),
                                         QStringLiteral("MonatZur"), QStringLiteral("MonatWahl"), QStringLiteral("MonatVor"),
                                         QStringLiteral("QuartalVor"), QStringLiteral("Dezember"), QStringLiteral("JahrZur"),
                                         QStringLiteral("JahrWahl"), QStringLiteral("JahrVor"), QStringLiteral("AktMonat"),
                                         QStringLiteral("cbCompare"), QStringLiteral("VJahrZur"), QStringLiteral("VJahrWahl"),
                                         QStringLiteral("VJahrVor"), QStringLiteral("KlimaView"), QStringLiteral("MinMaxView"),
                                         QStringLiteral("EndeBtn"),
                                         QStringLiteral("GrafikBox")}));
            const QString fault = readingOrderFault(f.get(), chain);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        });
    }

    void smallDialogsTabOrder_data()
    {
        // The name selects the dialog class in smallDialogsTabOrder; the number counts its Tab
        // stops, disabled ones included.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("controls");
        QTest::newRow("Neueingabe") << QStringLiteral("Neueingabe") << 3;
        QTest::newRow("Jahr drucken") << QStringLiteral("JahrWahl") << 3;
        QTest::newRow("Monate drucken") << QStringLiteral("MonateWahl") << 4;
        QTest::newRow("Monatstabelle") << QStringLiteral("Liste") << 2;
        QTest::newRow("Drucken") << QStringLiteral("WetHinweis") << 1;
    }

    // One column of controls each: Tab goes from top to bottom, left to right.
    void smallDialogsTabOrder()
    {
        QFETCH(QString, dialog);
        QFETCH(int, controls);
        std::unique_ptr<QDialog> d;
        // The last branch takes any name not matched before it, so a new row in the data needs its
        // own branch above that.
        if (dialog == QLatin1String("Neueingabe"))
            d = std::make_unique<TNeueingabe>();
        else if (dialog == QLatin1String("JahrWahl"))
            d = std::make_unique<TJahrWahlDialog>();
        else if (dialog == QLatin1String("MonateWahl"))
            d = std::make_unique<TMonateWahl>();
        else if (dialog == QLatin1String("Liste"))
            d = std::make_unique<TListe>();
        else
            d = std::make_unique<TWetHinweis>();
        shown(d.get(), [&] {
            const QList<QWidget*> chain = tabChain(d.get());
            // Checked before the order, because readingOrderFault finds nothing wrong with an
            // empty chain.
            QCOMPARE(chain.size(), controls);
            const QString fault = readingOrderFault(d.get(), chain);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        });
    }

    // The day editor: the values from top to bottom, then the day and month
    // beside them, then the buttons below.
    void dayEditorTabOrder()
    {
        TWetEditor e;
        shown(&e, [&] {
            QStringList names;
            for (QWidget* w : tabChain(&e))
                names << w->objectName();
            // Compared by name and not by readingOrderFault: the step from the last value to the
            // day beside the values can lead back up, which that function reports as a fault.
            QCOMPARE(names, (QStringList{QStringLiteral("XTmin"), QStringLiteral("XT"), QStringLiteral("XTmax"),
                                         QStringLiteral("XDruck"), QStringLiteral("XRegen"), QStringLiteral("cbSchnee"),
                                         QStringLiteral("XKomm"), QStringLiteral("XTag"), QStringLiteral("MonatWahl"),
                                         QStringLiteral("TabBtn"), QStringLiteral("OKBtn"), QStringLiteral("CancelBtn")}));
        });
    }

    // The minima and maxima window: the period, then each result with its
    // date and its button, the results in reading order; Tab itself follows it.
    void minMaxTabOrder()
    {
        TMinMaxDialog m;
        shown(&m, [&] {
            // Six places for the period, the rain field and the refresh button, then three for
            // each of the seven results, then OK: 28 in all.
            const QList<QWidget*> expected{
                m.cbVonMonat,      m.seVonJahr,   m.cbBisMonat, m.seBisJahr,       m.leRain->Edit, m.btnRefresh,
                m.leTagMinT->Edit, m.edTagMinT,   m.sbTagMinT,  m.leTagMaxT->Edit, m.edTagMaxT,    m.sbTagMaxT,
                m.leTagMinP->Edit, m.edTagMinP,   m.sbTagMinP,  m.leTagMaxP->Edit, m.edTagMaxP,    m.sbMaxTagP,
                m.leTagN->Edit,    m.edTagN,      m.sbTagN,     m.leMonN->Edit,    m.edMonN,       m.sbMonN,
                m.leJahrN->Edit,   m.edJahrN,     m.sbJahrN,    m.OKBtn};
            const QList<QWidget*> chain = tabChain(&m);
            // Runs to the shorter length so that both indexes stay valid. A wrong place is thus
            // reported with both controls, before the size check below catches a missing or
            // surplus one at the end.
            for (qsizetype i = 0; i < std::min(chain.size(), expected.size()); ++i)
                QVERIFY2(chain[i] == expected[i],
                         qPrintable(QStringLiteral("place %1: %2, expected %3")
                                        .arg(i)
                                        .arg(describe(&m, chain[i]), describe(&m, expected[i]))));
            QCOMPARE(chain.size(), expected.size());
            // Each result's cell from top to bottom.
            m.activateWindow();
            // Keyboard focus needs an active window; without it focusWidget() could be null below.
            QVERIFY(QTest::qWaitForWindowActive(&m));
            m.leTagMaxT->Edit->setFocus();
            // The chain above was read through nextInFocusChain; this sends a real Tab, from place
            // 9 of the expected list to place 10, counted from 0.
            QTest::keyClick(m.leTagMaxT->Edit, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), m.edTagMaxT);
        });
    }
};

QW_TEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
