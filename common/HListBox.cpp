#include "common/HListBox.h"

#include "platform/Application.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <algorithm>

namespace common {

namespace {

const QString kLoneBlank = QStringLiteral(" ");
const QString kLoneBlankKey = QStringLiteral("?");

// Keys count from 0 (History0 is the newest entry), while the menu captions count from 1.
QString historyKey(int i)
{
    return QStringLiteral("History") + QString::number(i);
}

// Decides when two texts are the same entry: "Test" and "TEST" are one.
bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Deleting an action from inside its own triggered() signal is not safe; the
// click handler's callback may well change the list, so defer it then.
int gClickDepth = 0;

// Taken out of its widgets at once, because an action that is merely scheduled for deletion would
// stay visible in the menu until the event loop runs. Disconnecting first keeps it from reaching
// the list again in the meantime. Null is accepted.
void disposeAction(QAction* a)
{
    if (!a)
        return;
    QObject::disconnect(a, nullptr, nullptr, nullptr);
    for (QObject* w : a->associatedObjects())
        if (auto* widget = qobject_cast<QWidget*>(w))
            widget->removeAction(a);
    if (gClickDepth > 0)
        a->deleteLater();
    else
        delete a;
}

}  // namespace

// ---------------------------------------------------------------------------
// THistoryList

THistoryList::THistoryList() = default;

THistoryList::~THistoryList()
{
    // The actions' handlers hold a pointer to this object, so they must not outlive it. Strings
    // already put into the outside list stay there.
    removeMenuItems();
}

int THistoryList::IndexOf(const QString& s) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (sameText(FItems.at(i), s))
            return i;
    return -1;
}

// A value outside 1..100 is ignored without notice. Lowering the limit from 10 to 4 with ten
// entries keeps entries 0 to 3, the newest; raising it changes no entry.
void THistoryList::SetMaxLen(int value)
{
    if (value < 1 || value > 100)
        return;
    FMaxLen = value;
    if (FItems.size() > value) {
        // Rebuilt so that no menu item is left for an entry that is gone.
        removeMenuItems();
        removeListStrings();
        FItems.resize(value);
        FObjects.resize(value);
        buildMenuItems();
        appendListStrings();
    }
}

void THistoryList::SetMenu(QMenu* value)
{
    // The old items must go while FMenu still names their menu. This also keeps them out of the
    // count below when the same menu is set again.
    removeMenuItems();
    FMenu = value;
    MenuSizeBefore = value ? int(value->actions().size()) : 0;
    buildMenuItems();
}

void THistoryList::SetStrList(QStringList* value)
{
    removeListStrings();
    FList = value;
    // Marks where the owner's strings end; whatever lies beyond is treated as the history's. With
    // 3 strings present and 2 entries, the list grows to 5 and is cut back to 3 before each
    // rebuild, so strings the owner appends later would be cut as well.
    ListSizeBefore = value ? int(value->size()) : 0;
    appendListStrings();
}

void THistoryList::SetShowHotKeys(bool value)
{
    if (value == FShowHotKeys)
        return;
    FShowHotKeys = value;
    // The option changes the captions, so the items are made anew.
    removeMenuItems();
    buildMenuItems();
}

void THistoryList::SetRadioMenu(bool value)
{
    if (value == FRadioMenu)
        return;
    FRadioMenu = value;
    removeMenuItems();
    buildMenuItems();
}

// An entry already present moves to the top and takes the new spelling and object: with A, B, C,
// adding "b" gives b, A, C. With a limit of 3, adding D to A, B, C gives D, A, B. An empty text is
// ignored.
void THistoryList::insertTop(const QString& text, const QVariant& object)
{
    if (text.isEmpty())
        return;
    const QString s = text;  // text may refer to an entry of this list
    const int i = IndexOf(s);
    removeMenuItems();
    removeListStrings();
    if (i >= 0) {
        FItems.removeAt(i);
        FObjects.removeAt(i);
    }
    FItems.insert(0, s);
    FObjects.insert(0, object);
    while (FItems.size() > FMaxLen) {
        FItems.removeLast();
        FObjects.removeLast();
    }
    buildMenuItems();
    appendListStrings();
}

void THistoryList::AddString(const QString& s)
{
    insertTop(s, QVariant());
}

void THistoryList::AddStringObject(const QString& s, const QVariant& object)
{
    insertTop(s, object);
}

void THistoryList::RemString(const QString& s)
{
    const int i = IndexOf(s);
    if (i < 0)
        return;
    removeMenuItems();
    removeListStrings();
    FItems.removeAt(i);
    FObjects.removeAt(i);
    buildMenuItems();
    appendListStrings();
}

void THistoryList::ClearAll()
{
    // No rebuild follows, as an empty history has no menu items and no separator.
    removeMenuItems();
    removeListStrings();
    FItems.clear();
    FObjects.clear();
}

bool THistoryList::SelectMenuItem(const QString& s)
{
    const int i = IndexOf(s);
    if (i < 0 || !FMenu || i >= FMenuItems.size() || !FMenuItems.at(i))
        return false;
    // Valid because buildMenuItems appends one action per entry in the same order, so both lists
    // share their indexes.
    QAction* a = FMenuItems.at(i);
    // setChecked has no effect on an action that is not checkable. It does not emit triggered
    // either, so the click callbacks stay silent.
    a->setCheckable(true);
    a->setChecked(true);
    return true;
}

void THistoryList::SaveToIni(const QString& iniName, const QString& iniSection, bool erase) const
{
    platform::TIniFile ini(iniName);
    // Matters when the list has become shorter: writing 3 entries over 5 without erasing leaves
    // History3 and History4 in the section, and they would be loaded again.
    if (erase)
        ini.EraseSection(iniSection);
    // A lone blank would be lost when the value is read back (values are
    // trimmed), hence the placeholder. The list itself keeps the blank.
    for (int i = 0; i < FItems.size(); ++i)
        ini.WriteString(iniSection, historyKey(i),
                        FItems.at(i) == kLoneBlank ? kLoneBlankKey : FItems.at(i));
    // The settings file is written once, when its last object goes; that
    // drops a failure, so the write happens here and a failure is raised.
    ini.UpdateFile();
}

void THistoryList::LoadFromIni(const QString& iniName, const QString& iniSection)
{
    removeMenuItems();
    removeListStrings();
    FItems.clear();
    FObjects.clear();
    const platform::TIniFile ini(iniName);
    for (int i = 0; i < FMaxLen; ++i) {
        QString v = ini.ReadString(iniSection, historyKey(i), QString());
        if (v == kLoneBlankKey)
            v = kLoneBlank;
        // Gaps close up: with History0 and History2 present, the entries get indexes 0 and 1.
        // Attached objects are not stored, so each entry gets an empty one.
        if (!v.isEmpty()) {
            FItems.append(v);
            FObjects.append(QVariant());
        }
    }
    buildMenuItems();
    appendListStrings();
}

void THistoryList::AssignList(const QStringList& list)
{
    removeMenuItems();
    removeListStrings();
    // The first FMaxLen texts are taken in the given order, the first being the top entry.
    FItems = list.mid(0, std::min<qsizetype>(FMaxLen, list.size()));
    FObjects = QList<QVariant>(FItems.size());
    buildMenuItems();
    appendListStrings();
}

QList<QAction*> THistoryList::MenuItems() const
{
    QList<QAction*> r;
    for (const auto& a : FMenuItems)
        if (a)
            r.append(a);
    return r;
}

QList<QAction*> THistoryList::Menu2Items() const
{
    QList<QAction*> r;
    for (const auto& a : FMenu2Items)
        if (a)
            r.append(a);
    return r;
}

// Must run before FItems changes, because action k is matched with entry k to remember the checked
// one. It is remembered by text, so buildMenuItems can check it again at its new position.
void THistoryList::removeMenuItems()
{
    FCheckedItem.clear();
    // From the last item to the first, so that the first checked entry in menu
    // order is the one remembered.
    for (int k = int(FMenuItems.size()) - 1; k >= 0; --k) {
        QAction* a = FMenuItems.at(k);
        if (!a)
            continue;
        if (a->isChecked() && k < FItems.size())
            FCheckedItem = FItems.at(k);
        disposeAction(a);
    }
    FMenuItems.clear();
    disposeAction(FSeparator);
    FSeparator = nullptr;
    SeparatorCount = 0;
    for (const auto& a : FMenu2Items)
        disposeAction(a);
    FMenu2Items.clear();
    // The groups follow the rule of disposeAction: a group takes part in its action's triggered
    // signal, so during a click it is deleted later.
    if (FGroup && gClickDepth == 0)
        delete FGroup;
    else if (FGroup)
        FGroup->deleteLater();
    if (FGroup2 && gClickDepth == 0)
        delete FGroup2;
    else if (FGroup2)
        FGroup2->deleteLater();
    FGroup = nullptr;
    FGroup2 = nullptr;
}

void THistoryList::buildMenuItems()
{
    if (!FMenu || FItems.isEmpty())
        return;
    if (MenuSizeBefore > 0) {
        FSeparator = FMenu->addSeparator();
        SeparatorCount = 1;
    }
    if (FRadioMenu) {
        FGroup = new QActionGroup(FMenu);
        FGroup->setExclusive(true);
    }
    for (int i = 0; i < FItems.size(); ++i) {
        // Numbered in hexadecimal: the first fifteen entries get one digit.
        QString caption = QString::number(i + 1, 16).toUpper() + QLatin1Char(' ') + FItems.at(i);
        if (!FShowHotKeys)
            caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* a = new QAction(caption, FMenu);
        a->setEnabled(true);
        if (FRadioMenu) {
            a->setCheckable(true);
            a->setChecked(!FCheckedItem.isEmpty() && sameText(FItems.at(i), FCheckedItem));
            FGroup->addAction(a);
        }
        QObject::connect(a, &QAction::triggered, a, platform::Guarded([this, a] { ItemClick(a); }));
        FMenu->addAction(a);
        FMenuItems.append(a);
    }
    if (FMenu2) {
        if (FRadioMenu) {
            FGroup2 = new QActionGroup(FMenu2);
            FGroup2->setExclusive(true);
        }
        QList<QAction*> sources;
        if (FSeparator)
            sources.append(FSeparator);
        sources.append(MenuItems());
        for (QAction* src : sources) {
            auto* c = new QAction(src->text(), FMenu2);
            c->setSeparator(src->isSeparator());
            c->setShortcut(src->shortcut());
            c->setCheckable(src->isCheckable());
            c->setChecked(src->isChecked());
            c->setEnabled(src->isEnabled());
            c->setVisible(src->isVisible());
            c->setToolTip(src->toolTip());
            c->setStatusTip(src->statusTip());
            c->setWhatsThis(src->whatsThis());
            c->setIcon(src->icon());
            if (FGroup2 && !c->isSeparator())
                FGroup2->addAction(c);
            if (!c->isSeparator())
                QObject::connect(c, &QAction::triggered, c, platform::Guarded([this, c] { ItemClick(c); }));
            FMenu2->addAction(c);
            FMenu2Items.append(c);
        }
    }
}

void THistoryList::removeListStrings()
{
    if (!FList)
        return;
    while (FList->size() > ListSizeBefore)
        FList->removeLast();
}

void THistoryList::appendListStrings()
{
    if (FList)
        FList->append(FItems);
}

void THistoryList::ItemClick(QAction* item)
{
    // A counter rather than a flag, since a callback may trigger another item. The guard object
    // lowers it on every way out, also when a callback throws.
    ++gClickDepth;
    struct Leave { ~Leave() { --gClickDepth; } } leave;
    item->setCheckable(true);
    item->setChecked(true);
    // The caption starts with the entry's number in hexadecimal.
    QString number = item->text().section(QLatin1Char(' '), 0, 0);
    // A mnemonic mark inside the number would make the conversion fail.
    const int amp = number.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        number.remove(amp, 1);
    bool ok = false;
    // "A text" yields 10 and so the entry at index 9.
    const int n = number.toInt(&ok, 16);
    if (!ok || n <= 0)
        return;
    // The callbacks get the first menu as sender, also for a click in the second one.
    QObject* sender = FMenu;
    if (FOnAutoItemClick) {
        // A stale item (its entry gone) reports nothing rather than a wrong entry.
        if (n - 1 < FItems.size()) {
            const QString entry = FItems.at(n - 1);  // a copy: the callback may change the list
            FOnAutoItemClick(sender, entry);
        }
    } else if (FOnAutoItemClickIndex) {
        FOnAutoItemClickIndex(sender, n - 1);
    }
}

// ---------------------------------------------------------------------------
// THistoryCombo

namespace {

// Draws a history combo without its drop-down button while it has nothing to
// drop down: the edit field takes the whole width, the frame is an edit's.
class TSimpleComboStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // The style may be asked about other widgets or none at all; the cast then gives null and the
    // base style answers.
    static bool simple(const QWidget* w)
    {
        const auto* c = qobject_cast<const THistoryCombo*>(w);
        return c && c->Style() == THistoryCombo::csSimple;
    }

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* w) const override
    {
        if (cc == CC_ComboBox && simple(w)) {
            if (sc == SC_ComboBoxArrow)
                return QRect();
            if (sc == SC_ComboBoxEditField) {
                // The left margin of the base layout is repeated on the right. In a combo spanning
                // 0 to 99 with the field starting at 3, the field ends at 96, over the place of
                // the button.
                QRect r = QProxyStyle::subControlRect(cc, opt, sc, w);
                const int margin = r.left() - opt->rect.left();
                r.setRight(opt->rect.right() - margin);
                return r;
            }
        }
        return QProxyStyle::subControlRect(cc, opt, sc, w);
    }

    SubControl hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* opt,
                                     const QPoint& pt, const QWidget* w) const override
    {
        // No point may hit the arrow here, or a click would press a button that is not drawn.
        if (cc == CC_ComboBox && simple(w))
            return opt->rect.contains(pt) ? SC_ComboBoxEditField : SC_None;
        return QProxyStyle::hitTestComplexControl(cc, opt, pt, w);
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override
    {
        if (cc == CC_ComboBox && simple(w)) {
            QStyleOptionFrame frame;
            // Copies just the common part, such as rectangle, state and palette, because the
            // option passed in describes a combo and not a frame.
            frame.QStyleOption::operator=(*opt);
            frame.lineWidth = pixelMetric(PM_DefaultFrameWidth, opt, w);
            frame.midLineWidth = 0;
            frame.features = QStyleOptionFrame::None;
            drawPrimitive(PE_PanelLineEdit, &frame, p, w);
            return;
        }
        QProxyStyle::drawComplexControl(cc, opt, p, w);
    }
};

}  // namespace

THistoryCombo::THistoryCombo(QWidget* parent)
    : QComboBox(parent), FHistoryList(std::make_unique<THistoryList>())
{
    setEditable(true);
    // The history decides what the list holds, not the Enter key.
    setInsertPolicy(QComboBox::NoInsert);
    // setStyle does not take ownership, so the destructor deletes the style.
    FSimpleStyle = new TSimpleComboStyle();
    setStyle(FSimpleStyle);
    UpdateList();
}

THistoryCombo::~THistoryCombo()
{
    // No exception may leave a destructor: a failed write shows the error box.
    if (!FIniFileName.isEmpty() && !FIniSection.isEmpty())
        platform::RunGuarded([this] { FHistoryList->SaveToIni(FIniFileName, FIniSection, FEraseSection); });
    // The base class destructor still runs after this, so the style is detached before it is
    // deleted.
    setStyle(nullptr);
    delete FSimpleStyle;
}

// For names that were set beforehand; does nothing unless both file and section are known.
void THistoryCombo::Loaded()
{
    if (!FIniFileName.isEmpty() && !FIniSection.isEmpty()) {
        FHistoryList->LoadFromIni(FIniFileName, FIniSection);
        UpdateList();
    }
}

void THistoryCombo::LoadFromIni(const QString& iniName, const QString& iniSection)
{
    // Kept even when the file does not exist yet, because the destructor saves under these names.
    FIniFileName = iniName;
    FIniSection = iniSection;
    if (QFileInfo::exists(iniName) && !iniSection.isEmpty()) {
        FHistoryList->LoadFromIni(iniName, iniSection);
        UpdateList();
    }
}

void THistoryCombo::AssignList(const QStringList& list)
{
    FHistoryList->AssignList(list);
    UpdateList();
}

void THistoryCombo::UpdateList()
{
    // Saved first, since clear() also empties the edit field and the user's text must survive a
    // refill.
    const QString text = currentText();
    {
        // Refilling the list is no choice of the user's: no change signals.
        const QSignalBlocker block(this);
        clear();
        // Indexes are sorted, not the entries, so the history keeps its order by recent use. With
        // b, a in the history the order becomes 1, 0 and the list shows a, b.
        QList<int> order(FHistoryList->Count());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        if (FSorted)
            std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
                return FHistoryList->Strings(a).compare(FHistoryList->Strings(b), Qt::CaseInsensitive) < 0;
            });
        for (int i : order)
            addItem(FHistoryList->Strings(i), FHistoryList->Objects(i));
        // Selects a row only for the exact spelling. Without a match the index is -1, which clears
        // the edit field, so the text has to be set afterwards.
        setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        setEditText(text);
    }
    setStyleKind(FHistoryList->Count() == 0 || FReadOnly ? csSimple : csDropDown);
}

void THistoryCombo::AddItem(const QString& s)
{
    FHistoryList->AddString(s);
    UpdateList();
}

void THistoryCombo::AddItemObject(const QString& s, const QVariant& object)
{
    FHistoryList->AddStringObject(s, object);
    UpdateList();
}

void THistoryCombo::DeleteItem(const QString& s)
{
    FHistoryList->RemString(s);
    UpdateList();
}

// Finds the newest entry that begins with the text, ignoring case; an empty text matches the first
// entry. The result is an index into the history, which differs from the row in a sorted combo.
int THistoryCombo::FindItem(const QString& text) const
{
    for (int i = 0; i < FHistoryList->Count(); ++i)
        if (FHistoryList->Strings(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

// Leaves the history alone. Unlike UpdateList it does not block the change signals.
void THistoryCombo::SetText(const QString& s)
{
    setCurrentIndex(findText(s, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    setEditText(s);
}

void THistoryCombo::SetMaxItems(int v)
{
    const int before = FHistoryList->Count();
    FHistoryList->SetMaxLen(v);
    // SetMaxLen ignores a bad limit and a higher one removes nothing, so a refill is needed only
    // when entries were cut off.
    if (FHistoryList->Count() != before)
        UpdateList();
}

void THistoryCombo::SetReadOnly(bool v)
{
    if (v == FReadOnly)
        return;
    FReadOnly = v;
    // UpdateList picks the style kind, which drops the button for a read-only combo.
    UpdateList();
}

void THistoryCombo::SetSorted(bool v)
{
    if (v == FSorted)
        return;
    FSorted = v;
    UpdateList();
}

void THistoryCombo::showPopup()
{
    // The keyboard can ask for the list even when no button is drawn.
    if (FStyle == csSimple)
        return;
    QComboBox::showPopup();
}

void THistoryCombo::setStyleKind(TComboStyle s)
{
    if (s == FStyle)
        return;
    // Set before the event is sent, because the style asks for the kind while laying out the
    // field.
    FStyle = s;
    // Makes the combo lay out its edit field again for the new kind.
    QEvent ev(QEvent::StyleChange);
    changeEvent(&ev);
    updateGeometry();
    update();
}

namespace {

// Focus moving to a popup (the drop-down list, a context menu) or away from
// the window is no leaving of the control.
bool leavesControl(const QFocusEvent* e)
{
    // The last test covers a popup that is open although the focus event gives another reason.
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason
        && !QApplication::activePopupWidget();
}

}  // namespace

void THistoryCombo::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    if (FEntered)
        return;  // back from a popup or from another window
    FEntered = true;
    emit entered();
    // After a modified visit the older text stays the reference. Left with "b" after "a", the
    // control counts as modified; on the next visit a return to "a" clears that again.
    if (!FModified)
        FSaveText = currentText();
}

void THistoryCombo::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (!FEntered || !leavesControl(e))
        return;
    FEntered = false;
    emit exited();
    // Computed after exited() is emitted, so a slot that corrects the text is taken into account,
    // while FModified still holds the previous result during the signal.
    FModified = !sameText(currentText(), FSaveText);
    if (FAutoUpdate) {
        // Moves the text to the top of the history; an empty field adds nothing.
        FHistoryList->AddString(currentText());
        UpdateList();
    }
}

}  // namespace common
