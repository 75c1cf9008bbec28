/*
 * Tests a list of recently used strings, newest first and without repeats, together with what is
 * fed from it: numbered items in one or two menus, the tail of a caller's string list, an ini
 * section and an editable combo box. Most tests change the list and then read the menu, string
 * list or combo box without asking for a refresh, so a change has to reach them by itself. A combo
 * box saves its history when it is destroyed, which is why several tests put one in an inner block
 * and look at the file afterwards. The ini files share one temporary folder and are told apart by
 * name.
 */
#include "common/HListBox.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using common::THistoryCombo;
using common::THistoryList;

namespace {

// Reduces a menu to comparable text, with "-" for a separator. The text is the raw caption, so a
// doubled & stays visible as two characters.
QStringList captions(const QList<QAction*>& actions)
{
    QStringList r;
    for (QAction* a : actions)
        r << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return r;
}

// Reads the entries in the order the box shows them, which differs from the history's order when
// the box is sorted.
QStringList comboItems(const QComboBox& c)
{
    QStringList r;
    for (int i = 0; i < c.count(); ++i)
        r << c.itemText(i);
    return r;
}

// A file that cannot be opened gives a null string, so a following contains() check fails instead
// of crashing. The file is read without text mode, so line ends are compared as stored.
QString readAll(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

}  // namespace

class TestHListBox : public QObject {
    Q_OBJECT

private slots:
    void addString_data();
    void addString();
    void maxLenLimits();
    void remStringAndAssign();
    void menuCaptionsAndClick();
    void menuClickInShownMenu();
    void menuKeepsOwnItems();
    void hotKeys();
    void radioMenuKeepsCheck();
    void secondMenu();
    void clickCallbackMayChangeList();
    void appendedStringList();
    void iniRoundTrip();
    void iniEraseAndLimits();
    void iniWriteFailureReachesTheUser();
    void comboDropDownButton();
    void comboFindItem_data();
    void comboFindItem();
    void comboSortedKeepsText();
    void comboFocusHandling();
    void comboIniLifecycle();

private:
    // Lives as long as the test object, so files of one test are still there for the next; give
    // each test its own file names.
    QTemporaryDir FTmp;
    // Builds a path and creates nothing. The name may contain a subfolder, as the write-failure
    // test uses.
    QString iniName(const QString& name) const { return FTmp.filePath(name); }
};

// The strings in "adds" go in from left to right, while "expected" is read from the newest entry
// down.
void TestHListBox::addString_data()
{
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QStringList>("adds");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("duplicate moves to top") << 15 << QStringList{"2023", "2022", "2023"}
                                            << QStringList{"2023", "2022"};
    // "abc" finds "ABC" ignoring case, takes its place at the top and brings its own spelling.
    QTest::newRow("new letter case wins") << 15 << QStringList{"ABC", "x", "abc"}
                                          << QStringList{"abc", "x"};
    QTest::newRow("oldest dropped at MaxLen") << 3 << QStringList{"a", "b", "c", "d"}
                                              << QStringList{"d", "c", "b"};
    // The old "a" goes before the length counts: c, b, a becomes A, c, b, and "b" is not pushed
    // out.
    QTest::newRow("duplicate at MaxLen drops nothing") << 3 << QStringList{"a", "b", "c", "A"}
                                                       << QStringList{"A", "c", "b"};
    QTest::newRow("empty ignored") << 15 << QStringList{"a", "", "b"} << QStringList{"b", "a"};
    // Just the empty string is refused; entries are not trimmed, so a blank survives.
    QTest::newRow("lone blank is an entry") << 15 << QStringList{"a", " "} << QStringList{" ", "a"};
}

void TestHListBox::addString()
{
    QFETCH(int, maxLen);
    QFETCH(QStringList, adds);
    QFETCH(QStringList, expected);
    THistoryList h;
    h.SetMaxLen(maxLen);
    for (const QString& s : adds)
        h.AddString(s);
    QCOMPARE(h.Items(), expected);
    // The lookup in capitals must find the top entry whatever its spelling. It needs at least one
    // expected entry per row, because first() is not allowed on an empty list.
    QCOMPARE(h.IndexOf(expected.first().toUpper()), 0);
}

void TestHListBox::maxLenLimits()
{
    THistoryList h;
    QCOMPARE(h.MaxLen(), 15);
    for (int i = 1; i <= 20; ++i)
        h.AddString(QString::number(i));
    QCOMPARE(h.Count(), 15);
    QCOMPARE(h.Strings(0), QStringLiteral("20"));
    // Of 20 numbers the last 15 remain, 20 down to 6, so index 14 holds 20 - 14 = 6.
    QCOMPARE(h.Strings(14), QStringLiteral("6"));

    // Lengths outside the accepted range are ignored, not clamped: after 0 and 101 the length is
    // still 15, while 100 is taken.
    h.SetMaxLen(0);
    h.SetMaxLen(101);
    QCOMPARE(h.MaxLen(), 15);
    h.SetMaxLen(100);
    QCOMPARE(h.MaxLen(), 100);
    // A larger length adds room and leaves the entries as they are.
    QCOMPARE(h.Count(), 15);

    // Shortening drops the oldest entries and leaves no menu item behind for them.
    QMenu menu;
    h.SetMenu(&menu);
    // Attaching a menu fills it at once from the entries already there.
    QCOMPARE(h.MenuItems().size(), 15);
    h.SetMaxLen(2);
    QCOMPARE(h.Items(), (QStringList{"20", "19"}));
    QCOMPARE(captions(menu.actions()), (QStringList{"1 20", "2 19"}));
}

void TestHListBox::remStringAndAssign()
{
    THistoryList h;
    QMenu menu;
    h.SetMenu(&menu);
    h.AssignList({"a", "B", "c"});
    // Removal ignores case, so "b" takes out "B", and "c" moves up from number 3 to number 2.
    h.RemString("b");
    QCOMPARE(h.Items(), (QStringList{"a", "c"}));
    QCOMPARE(captions(menu.actions()), (QStringList{"1 a", "2 c"}));
    // Removing a text that is not in the list does nothing.
    h.RemString("zz");
    QCOMPARE(h.Count(), 2);

    h.SetMaxLen(3);
    h.AssignList({"1", "2", "3", "4", "5"});
    // AssignList keeps the order given and cuts from the end. Adding the same five one by one
    // would have left 5, 4, 3.
    QCOMPARE(h.Items(), (QStringList{"1", "2", "3"}));
    QCOMPARE(captions(menu.actions()), (QStringList{"1 1", "2 2", "3 3"}));

    h.ClearAll();
    QCOMPARE(h.Count(), 0);
    QVERIFY(menu.actions().isEmpty());
    // The menu stays attached.
    h.AddString("x");
    QCOMPARE(captions(menu.actions()), QStringList{"1 x"});
}

void TestHListBox::menuCaptionsAndClick()
{
    THistoryList h;
    h.SetMaxLen(20);
    // Counting down puts E1 in last and therefore on top, so entry i holds the text E(i + 1).
    for (int i = 16; i >= 1; --i)
        h.AddString(QStringLiteral("E%1").arg(i));
    QMenu menu;
    h.SetMenu(&menu);

    const QList<QAction*> items = h.MenuItems();
    QCOMPARE(items.size(), 16);
    // The numbers are hexadecimal, which gives the first 15 entries a single character; the
    // sixteenth becomes "10".
    const QString numbers = QStringLiteral("123456789ABCDEF");
    for (int i = 0; i < 15; ++i)
        QCOMPARE(items[i]->text(), QString(numbers[i]) + QStringLiteral(" E%1").arg(i + 1));
    QCOMPARE(items[15]->text(), QStringLiteral("10 E16"));

    QObject* sender = nullptr;
    QString text;
    h.SetOnAutoItemClick([&](QObject* s, const QString& t) { sender = s; text = t; });
    items[9]->trigger();
    // Item 9 reads "A E10"; the event delivers the entry without its number.
    QCOMPARE(text, QStringLiteral("E10"));
    // The sender is the menu, not the clicked action, so a handler cannot learn the item from it.
    QCOMPARE(sender, &menu);
    // The clicked item gets a check mark even without SetRadioMenu.
    QVERIFY(items[9]->isChecked());
    items[15]->trigger();
    QCOMPARE(text, QStringLiteral("E16"));

    // Without the text event the index event reports entry n - 1.
    h.SetOnAutoItemClick(nullptr);
    int index = -1;
    h.SetOnAutoItemClickIndex([&](QObject* s, int i) { sender = s; index = i; });
    // Cleared so that the comparison below cannot pass on the value left by the text event.
    sender = nullptr;
    h.MenuItems()[9]->trigger();
    // The index counts from 0 while the captions count from 1: "A" is number 10 and reports 9.
    QCOMPARE(index, 9);
    QCOMPARE(sender, &menu);
}

// Uses the mouse on a visible menu, since trigger() would bypass the menu's own handling and would
// not close it.
void TestHListBox::menuClickInShownMenu()
{
    THistoryList h;
    h.AssignList({"2021", "2020", "2019"});
    QMenu menu;
    h.SetMenu(&menu);
    QString text;
    h.SetOnAutoItemClick([&](QObject*, const QString& t) { text = t; });

    menu.popup(QPoint(100, 100));
    // The item's rectangle is needed for the click, so wait until the menu is really on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QAction* second = h.MenuItems()[1];
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(second).center());
    QCOMPARE(text, QStringLiteral("2020"));
    QVERIFY(!menu.isVisible());
}

// The list may touch just the items it added itself; the menu's own action must come through each
// rebuild and detachment as the same object.
void TestHListBox::menuKeepsOwnItems()
{
    QMenu menu, other;
    QAction* own = menu.addAction(QStringLiteral("Öffnen"));
    THistoryList h;
    h.AssignList({"a", "b"});
    h.SetMenu(&menu);
    // A separator divides the menu's own items from the list's. The menu "other" below has no
    // items of its own and gets none.
    QCOMPARE(captions(menu.actions()), (QStringList{"Öffnen", "-", "1 a", "2 b"}));

    h.AddString("c");
    QCOMPARE(captions(menu.actions()), (QStringList{"Öffnen", "-", "1 c", "2 a", "3 b"}));
    QVERIFY(h.SelectMenuItem("A"));
    // Position 3 is "2 a", after the own item, the separator and "1 c". The search for "A" ignores
    // case.
    QVERIFY(menu.actions()[3]->isChecked());
    QVERIFY(!h.SelectMenuItem("zz"));

    // Another menu: the first one gets back exactly its own items.
    h.SetMenu(&other);
    QCOMPARE(menu.actions(), QList<QAction*>{own});
    QCOMPARE(captions(other.actions()), (QStringList{"1 c", "2 a", "3 b"}));
    h.SetMenu(nullptr);
    QVERIFY(other.actions().isEmpty());
    // With no menu attached there is nothing to select, so the call returns false although "c" is
    // in the list.
    QVERIFY(!h.SelectMenuItem("c"));
    h.AddString("d");
    QVERIFY(other.actions().isEmpty());
    QCOMPARE(menu.actions(), QList<QAction*>{own});

    // A menu destroyed while attached does not leave the list dangling.
    {
        QMenu shortLived;
        h.SetMenu(&shortLived);
        // Four entries by now: d, c, a and b.
        QCOMPARE(h.MenuItems().size(), 4);
    }
    // Adding rebuilds an attached menu, so this call would reach into the destroyed one if the
    // list still held it.
    h.AddString("e");
    QCOMPARE(h.Strings(0), QStringLiteral("e"));
}

// In a Qt caption a single & marks the next letter as shortcut and && shows a real one. With hot
// keys on the entry goes in unchanged; with them off each & is doubled.
void TestHListBox::hotKeys()
{
    THistoryList h;
    h.AddString("R&D");
    QMenu menu;
    h.SetMenu(&menu);
    QCOMPARE(h.MenuItems()[0]->text(), QStringLiteral("1 R&D"));
    h.SetShowHotKeys(false);
    QCOMPARE(h.MenuItems()[0]->text(), QStringLiteral("1 R&&D"));
    QString text;
    h.SetOnAutoItemClick([&](QObject*, const QString& t) { text = t; });
    h.MenuItems()[0]->trigger();
    // The event returns the stored entry, not the caption with its number and doubled &.
    QCOMPARE(text, QStringLiteral("R&D"));
}

void TestHListBox::radioMenuKeepsCheck()
{
    THistoryList h;
    QMenu menu;
    h.AssignList({"a", "b", "c"});
    h.SetMenu(&menu);
    QVERIFY(!h.MenuItems()[1]->isCheckable());
    h.SetRadioMenu(true);
    QList<QAction*> items = h.MenuItems();
    QVERIFY(items[1]->isCheckable());
    // The exclusive group is what clears the old mark when another item is triggered.
    QVERIFY(items[1]->actionGroup() && items[1]->actionGroup()->isExclusive());

    items[1]->trigger();
    items[2]->trigger();
    QVERIFY(!items[1]->isChecked());
    QVERIFY(items[2]->isChecked());

    // The checked entry keeps its mark when it moves in the list.
    h.AddString("d");
    // Adding an entry rebuilds the items, so the actions have to be fetched again; pointers taken
    // before may be gone.
    items = h.MenuItems();
    QCOMPARE(captions(items), (QStringList{"1 d", "2 a", "3 b", "4 c"}));
    // "c" has moved from index 2 to index 3, so the mark follows the entry and not the position.
    QCOMPARE(items[3]->isChecked(), true);
    QCOMPARE(items[0]->isChecked() || items[1]->isChecked() || items[2]->isChecked(), false);
    h.AddString("C");
    // "C" replaces "c" at the top and inherits its mark, as the comparison ignores case.
    QVERIFY(h.MenuItems()[0]->isChecked());
    QVERIFY(h.SelectMenuItem("b"));
    // The list is now C, d, a, b, which puts "b" at index 3.
    QVERIFY(h.MenuItems()[3]->isChecked());
    QVERIFY(!h.MenuItems()[0]->isChecked());
}

void TestHListBox::secondMenu()
{
    QMenu menu, popup;
    menu.addAction(QStringLiteral("Neu"));
    THistoryList h;
    // Attached before the first menu and while the list is empty, so the later AssignList has to
    // fill it.
    h.SetMenu2(&popup);
    h.AssignList({"x", "y"});
    h.SetMenu(&menu);
    // The second menu starts with a separator even though it has no items of its own, unlike the
    // first one.
    QCOMPARE(captions(popup.actions()), (QStringList{"-", "1 x", "2 y"}));
    h.AddString("z");
    QCOMPARE(captions(popup.actions()), (QStringList{"-", "1 z", "2 x", "3 y"}));

    QObject* sender = nullptr;
    QString text;
    h.SetOnAutoItemClick([&](QObject* s, const QString& t) { sender = s; text = t; });
    // Position 2 is "2 x", after the separator and "1 z".
    popup.actions()[2]->trigger();
    QCOMPARE(text, QStringLiteral("x"));
    QCOMPARE(sender, &menu);  // always the first menu
    QVERIFY(popup.actions()[2]->isChecked());
}

void TestHListBox::clickCallbackMayChangeList()
{
    // A click that moves its entry to the top rebuilds the menu from inside
    // the click; the clicked item must survive until the click is over.
    THistoryList h;
    h.AssignList({"a", "b", "c"});
    QMenu menu;
    h.SetMenu(&menu);
    // AddString moves the clicked entry up and so replaces the menu items while their signal is
    // still being delivered.
    h.SetOnAutoItemClick([&](QObject*, const QString& t) { h.AddString(t); });
    h.MenuItems()[2]->trigger();
    QCOMPARE(h.Items(), (QStringList{"c", "a", "b"}));
    QCOMPARE(captions(menu.actions()), (QStringList{"1 c", "2 a", "3 b"}));
    // Carries out deletions put off with deleteLater, so the next click has to work without the
    // old items.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    h.MenuItems()[1]->trigger();
    // From c, a, b the second item is "a", which the callback moves to the top.
    QCOMPARE(h.Items(), (QStringList{"a", "c", "b"}));
}

void TestHListBox::appendedStringList()
{
    // Must outlive its use by the list, which keeps the pointer and updates the strings on each
    // change.
    QStringList target{"fix"};
    THistoryList h;
    h.AssignList({"a", "b"});
    h.SetStrList(&target);
    // The entries go behind the strings already there, which stay in front through later changes.
    QCOMPARE(target, (QStringList{"fix", "a", "b"}));
    h.AddString("b");
    QCOMPARE(target, (QStringList{"fix", "b", "a"}));
    h.RemString("a");
    QCOMPARE(target, (QStringList{"fix", "b"}));
    h.SetStrList(nullptr);
    // Detaching takes the appended entries out again and leaves the caller's own string.
    QCOMPARE(target, QStringList{"fix"});
    h.AddString("c");
    QCOMPARE(target, QStringList{"fix"});
}

void TestHListBox::iniRoundTrip()
{
    const QString ini = iniName("round.ini");
    THistoryList h;
    h.AddString("2019");
    // Covers letters outside ASCII, an & and an equals sign inside the value; reading has to split
    // the line at the first equals sign.
    h.AddString("Ä & ß=1");
    h.AddString(" ");
    h.SaveToIni(ini, "Jahre", false);
    QCOMPARE(h.Strings(0), QStringLiteral(" "));  // the list keeps the blank itself
    const QString text = readAll(ini);
    // History0 is the newest entry. The lone blank is written as a question mark and turned back
    // into a blank when read.
    QVERIFY2(text.contains("[Jahre]\nHistory0=?\nHistory1=Ä & ß=1\nHistory2=2019\n"), qPrintable(text));

    THistoryList back;
    // The section is found although its name is written in small letters here.
    back.LoadFromIni(ini, "jahre");
    QCOMPARE(back.Items(), (QStringList{" ", "Ä & ß=1", "2019"}));

    // Missing file or section: empty.
    back.LoadFromIni(iniName("missing.ini"), "Jahre");
    // Loading replaces the list: the three entries read before are gone, and a missing file raises
    // no error.
    QCOMPARE(back.Count(), 0);
    back.LoadFromIni(ini, "Andere");
    QCOMPARE(back.Count(), 0);
}

void TestHListBox::iniEraseAndLimits()
{
    const QString ini = iniName("limits.ini");
    {
        // The inner block closes this file object before the list reads the same file.
        platform::TIniFile f(ini);
        f.WriteString("H", "History0", "a");
        f.WriteString("H", "History2", "c");  // gap: no empty entry
        f.WriteString("H", "History3", "d");
        f.WriteString("H", "History4", "e");
        f.WriteString("H", "Other", "keep");
    }
    THistoryList h;
    h.SetMaxLen(4);  // History4 is beyond the length
    QMenu menu;
    h.SetMenu(&menu);
    h.LoadFromIni(ini, "H");
    // The length limits the key numbers tried, not the entries found: with 4, History0 to History3
    // are read. The gap at History1 leaves three entries, yet "e" in History4 is not fetched to
    // fill up.
    QCOMPARE(h.Items(), (QStringList{"a", "c", "d"}));
    QCOMPARE(captions(menu.actions()), (QStringList{"1 a", "2 c", "3 d"}));

    h.RemString("c");
    h.SaveToIni(ini, "H", false);
    platform::TIniFile f(ini);
    // Two entries are left, a and d, so the save writes History0 and History1 and does not touch
    // the higher keys.
    QCOMPARE(f.ReadString("H", "History1", ""), QStringLiteral("d"));
    QCOMPARE(f.ReadString("H", "History2", ""), QStringLiteral("c"));  // left from before
    QCOMPARE(f.ReadString("H", "Other", ""), QStringLiteral("keep"));

    h.SaveToIni(ini, "H", true);
    // Saving with true empties the section first, which removes the stale History2 and also the
    // unrelated key "Other". Here `f` was created before this save and must still see the new
    // content.
    QCOMPARE(f.ReadSection("H"), (QStringList{"History0", "History1"}));
}

void TestHListBox::iniWriteFailureReachesTheUser()
{
    // A file where the settings' folder should be: the write must fail.
    QFile blocker(iniName("kein_Ordner"));
    // Opening for writing creates the file; its name then blocks the path in which a folder would
    // be needed.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString ini = iniName("kein_Ordner/liste.ini");
    const QString expected = QStringLiteral("E/A-Fehler beim Schreiben von \"%1\": Der Ordner wurde nicht gefunden.")
                                 .arg(QDir::toNativeSeparators(ini));
    THistoryList h;
    h.AddString("2019");
    QString message;
    try {
        h.SaveToIni(ini, "Jahre", false);
    } catch (const platform::EInOutError& e) {
        // Without an exception the message stays empty and the comparison below fails, so a silent
        // failure is noticed too.
        message = e.Message();
    }
    QCOMPARE(message, expected);

    // A combo box saves when it goes: the failure shows the error box.
    platform::TMessageRecorder rec;
    {
        // The save happens in the destructor, from which an exception must not escape; the error
        // therefore has to end in a message box. The recorder is created first so that it is there
        // to catch it.
        THistoryCombo combo;
        combo.SetIniFileName(ini);
        combo.SetIniSection("Jahre");
        combo.AddItem("2023");
    }
    // One failed save gives one box, with the same text the exception carried.
    QCOMPARE(rec.boxes().size(), std::size_t(1));
    QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtError);
    QCOMPARE(rec.boxes().front().text, expected);
}

void TestHListBox::comboDropDownButton()
{
    QWidget w;
    auto* combo = new THistoryCombo(&w);
    combo->resize(160, combo->sizeHint().height());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = true;
    // Asks the style afresh on each call, because the arrow comes and goes with the history. The
    // option's rectangle is taken once, so the box must keep its size.
    auto arrow = [&] {
        return combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
    };

    // With an empty history the box is a plain edit field: no arrow, text up to the right edge,
    // and showPopup opens nothing.
    QCOMPARE(combo->Style(), THistoryCombo::csSimple);
    QVERIFY(arrow().isEmpty());
    QCOMPARE(combo->lineEdit()->geometry().right() > combo->width() - 8, true);
    combo->showPopup();
    QVERIFY(!combo->view()->isVisible());

    combo->AddItem("2023");
    // The first entry is enough to switch to the drop-down form, and the edit field has to make
    // room for the arrow.
    QCOMPARE(combo->Style(), THistoryCombo::csDropDown);
    QVERIFY(!arrow().isEmpty());
    QVERIFY(combo->lineEdit()->geometry().right() < arrow().left());
    QCOMPARE(comboItems(*combo), QStringList{"2023"});

    combo->SetReadOnly(true);
    // Read-only hides the arrow although the history has an entry; ending it brings the arrow
    // back.
    QCOMPARE(combo->Style(), THistoryCombo::csSimple);
    combo->SetReadOnly(false);
    QCOMPARE(combo->Style(), THistoryCombo::csDropDown);
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    combo->hidePopup();

    combo->DeleteItem("2023");
    // Removing the last entry returns the box to the plain form.
    QCOMPARE(combo->Style(), THistoryCombo::csSimple);
    QCOMPARE(combo->count(), 0);
}

void TestHListBox::comboFindItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    // Both 2023 and 2019 begin with "20"; the first in the list wins.
    QTest::newRow("prefix of both") << "20" << 0;
    QTest::newRow("second") << "2019" << 1;
    QTest::newRow("ignoring case") << "ab" << 2;
    // The text has to match from the start of an entry, and no entry starts with "21".
    QTest::newRow("none") << "21" << -1;
}

void TestHListBox::comboFindItem()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    THistoryCombo combo;
    // Added oldest first, so the list searched is 2023, 2019, Abc, with indexes 0 to 2.
    combo.AddItem("Abc");
    combo.AddItem("2019");
    combo.AddItem("2023");
    QCOMPARE(combo.FindItem(text), index);
}

void TestHListBox::comboSortedKeepsText()
{
    THistoryCombo combo;
    // Sorting affects what the box shows; the history behind it stays newest first.
    combo.SetSorted(true);
    combo.SetText("1999");
    combo.AddItem("2020");
    combo.AddItem("1998");
    combo.AddItem("2023");
    QCOMPARE(comboItems(combo), (QStringList{"1998", "2020", "2023"}));
    QCOMPARE(combo.HistoryList().Items(), (QStringList{"2023", "1998", "2020"}));
    // Each AddItem refills the box, which must not disturb a text that is not among its entries.
    QCOMPARE(combo.Text(), QStringLiteral("1999"));
    combo.SetText("2020");
    // Setting a text that is in the list also selects it; in sorted order 2020 comes second.
    QCOMPARE(combo.currentIndex(), 1);
    combo.AddItemObject("2021", 7);
    QCOMPARE(combo.Text(), QStringLiteral("2020"));
    // The attached object must be found both at the sorted place in the box and at the top of the
    // history.
    QCOMPARE(combo.itemData(combo.findText("2021")).toInt(), 7);
    QCOMPARE(combo.HistoryList().Objects(0).toInt(), 7);

    combo.SetMaxItems(2);
    // Age decides what is dropped, not the sort order: the history 2021, 2023, 1998, 2020 keeps
    // its first two, which are then shown sorted.
    QCOMPARE(comboItems(combo), (QStringList{"2021", "2023"}));
}

void TestHListBox::comboFocusHandling()
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* combo = new THistoryCombo(&w);
    auto* other = new QLineEdit(&w);
    layout->addWidget(combo);
    layout->addWidget(other);
    w.show();
    // Widgets receive focus just in an active window, and the checks below depend on real focus
    // changes.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Starts with the focus elsewhere, so that the first setFocus on the box counts as entering
    // it.
    other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(other->hasFocus());
    combo->HistoryList().ClearAll();
    combo->SetText("2020");
    // Brings the box in line with the history just emptied through its list.
    combo->UpdateList();

    QStringList events;
    connect(combo, &THistoryCombo::entered, this, [&] { events << "enter"; });
    connect(combo, &THistoryCombo::exited, this, [&] {
        // The exit event sees the history as it was.
        events << QStringLiteral("exit:%1").arg(combo->HistoryList().Count());
    });

    combo->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(combo->hasFocus());
    // The typed year replaces "2020" instead of being added to it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "2021");
    QTest::keyClick(combo, Qt::Key_Tab);
    QTRY_VERIFY(other->hasFocus());
    // The count of 0 shows the order on leaving: the exit signal comes first, then the text goes
    // into the history.
    QCOMPARE(events, (QStringList{"enter", "exit:0"}));
    QVERIFY(combo->Modified());
    QCOMPARE(combo->HistoryList().Items(), QStringList{"2021"});
    QCOMPARE(combo->Style(), THistoryCombo::csDropDown);
    QCOMPARE(combo->Text(), QStringLiteral("2021"));

    // Modified stays set: the text on entering is not taken again.
    combo->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(combo->hasFocus());
    other->setFocus(Qt::TabFocusReason);
    // The text did not change on this second visit; the mark stems from the first one and has to
    // be cleared by the caller.
    QVERIFY(combo->Modified());

    // Cleared by the caller, the same text (in other letters) is no change.
    combo->SetModified(false);
    combo->SetText("Abc");
    combo->setFocus(Qt::TabFocusReason);
    combo->SetText("ABC");
    other->setFocus(Qt::TabFocusReason);
    QVERIFY(!combo->Modified());
    // The history takes the text on leaving even when Modified stays false.
    QCOMPARE(combo->HistoryList().Items(), (QStringList{"ABC", "2021"}));

    // Opening the drop-down list is no leaving.
    events.clear();
    combo->setFocus(Qt::TabFocusReason);
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    combo->hidePopup();
    // The focus comes back to the box after the list closes, and that return must not count as
    // entering again.
    QTRY_VERIFY(combo->hasFocus());
    QCOMPARE(events, QStringList{"enter"});

    // Without AutoUpdate leaving changes no history.
    combo->SetAutoUpdate(false);
    combo->SetText("1999");
    other->setFocus(Qt::TabFocusReason);
    // Both entries, ABC and 2021, are there at the exit, and the unknown 1999 is not added
    // afterwards.
    QCOMPARE(events, (QStringList{"enter", "exit:2"}));
    QCOMPARE(combo->HistoryList().Count(), 2);
    // Modified is tracked without AutoUpdate too: the box was entered with ABC and left with 1999.
    QVERIFY(combo->Modified());
}

void TestHListBox::comboIniLifecycle()
{
    const QString ini = iniName("combo.ini");
    {
        THistoryCombo combo;
        combo.SetIniFileName(ini);
        combo.SetIniSection("Jahre");
        // Reads the history with the names set before, so file name and section must be in place
        // first.
        combo.Loaded();  // no file yet
        QCOMPARE(combo.count(), 0);
        combo.AddItem("2019");
        combo.AddItem(" ");
        combo.AddItem("2023");
    }
    // The block's end has saved the entries, newest first, with the blank as a question mark.
    QVERIFY(readAll(ini).contains("[Jahre]\nHistory0=2023\nHistory1=?\nHistory2=2019\n"));
    {
        THistoryCombo combo;
        combo.SetIniFileName(ini);
        combo.SetIniSection("Jahre");
        // Set before Loaded, so that two entries are read and 2019 in History2 is left out.
        combo.SetMaxItems(2);
        combo.Loaded();
        QCOMPARE(comboItems(combo), (QStringList{"2023", " "}));
        QCOMPARE(combo.Style(), THistoryCombo::csDropDown);
        // Takes effect at the save on destruction: the section is emptied first, otherwise the old
        // History2 would remain in the file.
        combo.SetEraseSection(true);
    }
    QCOMPARE(platform::TIniFile(ini).ReadSection("Jahre"), (QStringList{"History0", "History1"}));
    {
        THistoryCombo combo;
        combo.LoadFromIni(iniName("none.ini"), "Jahre");  // names kept, nothing read
        QCOMPARE(combo.IniFileName(), iniName("none.ini"));
        QCOMPARE(combo.count(), 0);
        // The file name given here replaces the one kept from the call before.
        combo.LoadFromIni(ini, "Jahre");
        QCOMPARE(comboItems(combo), (QStringList{"2023", " "}));
        combo.SetIniSection(QString());  // nothing written then
        combo.AddItem("1990");
    }
    // Remembering the name of a missing file must not create it.
    QVERIFY(!QFile::exists(iniName("none.ini")));
    // 1990 was added last and would stand in History0 if the box had still saved.
    QCOMPARE(platform::TIniFile(ini).ReadString("Jahre", "History0", ""), QStringLiteral("2023"));
}

QW_TEST_MAIN(TestHListBox)
#include "tst_hlistbox.moc"
