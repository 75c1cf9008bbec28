#pragma once
// Most-recently-used string lists and the combo box built on them.
//
// THistoryList keeps the newest entry first, at most MaxLen entries, compares
// case-insensitively, can mirror its entries as numbered items of a menu (and
// of a second menu) and append them to another string list. Entries are kept
// in an INI section as "History0", "History1", ... (newest first); an entry
// that is exactly one blank is stored as "?".
//
// THistoryCombo is an editable combo box whose drop-down list is such a
// history. It shows no drop-down button while the history is empty (or while
// ReadOnly is set), adds its text to the history when the focus leaves it and
// writes the history to its INI section when it is destroyed.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QStyle;

namespace common {

// Sender is the menu the entries are listed in (the one set as Menu).
using TListMenuEvent = std::function<void(QObject* sender, const QString& menuText)>;
using TListMenuEventIndex = std::function<void(QObject* sender, int index)>;

class THistoryList {
public:
    THistoryList();
    virtual ~THistoryList();
    THistoryList(const THistoryList&) = delete;
    THistoryList& operator=(const THistoryList&) = delete;

    // The string list.
    int Count() const { return FItems.size(); }
    const QString& Strings(int i) const { return FItems.at(i); }
    const QString& operator[](int i) const { return FItems.at(i); }
    QVariant Objects(int i) const { return FObjects.at(i); }
    const QStringList& Items() const { return FItems; }
    int IndexOf(const QString& s) const;  // ignoring case, -1 when absent

    // 1..100, default 15; other values are ignored. Shortening drops the
    // oldest entries.
    int MaxLen() const { return FMaxLen; }
    void SetMaxLen(int value);

    // The menu under which the entries are listed as "1 entry", "2 entry", ...
    // Actions the menu had before are kept; a separator goes between them and
    // the entries. nullptr detaches.
    QMenu* Menu() const { return FMenu; }
    void SetMenu(QMenu* value);
    // Optional second menu that receives copies of the entries (next rebuild).
    QMenu* Menu2() const { return FMenu2; }
    void SetMenu2(QMenu* value) { FMenu2 = value; }
    // Optional list to which the entries are appended; strings it had before
    // are kept. The list must outlive this object or be detached (nullptr).
    QStringList* StrList() const { return FList; }
    void SetStrList(QStringList* value);

    // true: an "&" in an entry marks a hot key; false: it shows literally.
    bool ShowHotKeys() const { return FShowHotKeys; }
    void SetShowHotKeys(bool value);
    // Entries as exclusive radio items; the checked entry survives rebuilds.
    bool RadioMenu() const { return FRadioMenu; }
    void SetRadioMenu(bool value);

    // Called when a generated menu item is clicked: with the entry text, or
    // (when OnAutoItemClick is not set) with the entry index.
    void SetOnAutoItemClick(TListMenuEvent e) { FOnAutoItemClick = std::move(e); }
    const TListMenuEvent& OnAutoItemClick() const { return FOnAutoItemClick; }
    void SetOnAutoItemClickIndex(TListMenuEventIndex e) { FOnAutoItemClickIndex = std::move(e); }
    const TListMenuEventIndex& OnAutoItemClickIndex() const { return FOnAutoItemClickIndex; }

    // Adds s at the top, or moves an entry equal to s (ignoring case) there
    // with the letter case of s. Empty strings are ignored.
    void AddString(const QString& s);
    void AddStringObject(const QString& s, const QVariant& object);
    void RemString(const QString& s);
    // Removes the generated menu items and the appended strings, then empties the list.
    void ClearAll();
    // Checks the menu item of the entry equal to s; true when found.
    bool SelectMenuItem(const QString& s);

    // Writes the list into the settings file at once; a failed write throws
    // platform::EInOutError.
    void SaveToIni(const QString& iniName, const QString& iniSection, bool erase) const;
    void LoadFromIni(const QString& iniName, const QString& iniSection);
    // Replaces the entries by the first MaxLen strings of list.
    void AssignList(const QStringList& list);

    // The generated entry items of Menu (without the separator), in order.
    QList<QAction*> MenuItems() const;
    // The items generated in Menu2 (separator included), in order.
    QList<QAction*> Menu2Items() const;

protected:
    // Click handler given to every generated menu item.
    virtual void ItemClick(QAction* item);

private:
    void removeMenuItems();
    void buildMenuItems();
    void removeListStrings();
    void appendListStrings();
    void rebuild();  // menu items and appended strings, after a change of the entries
    void insertTop(const QString& s, const QVariant& object);

    QStringList FItems;
    QList<QVariant> FObjects;

    QPointer<QMenu> FMenu;
    QPointer<QMenu> FMenu2;
    QStringList* FList = nullptr;
    int SeparatorCount = 0;
    int ListSizeBefore = 0;
    int MenuSizeBefore = 0;
    TListMenuEvent FOnAutoItemClick;
    TListMenuEventIndex FOnAutoItemClickIndex;
    bool FShowHotKeys = true;
    bool FRadioMenu = false;
    QString FCheckedItem;
    int FMaxLen = 15;

    QPointer<QAction> FSeparator;
    QList<QPointer<QAction>> FMenuItems;
    QList<QPointer<QAction>> FMenu2Items;
    QPointer<QActionGroup> FGroup;
    QPointer<QActionGroup> FGroup2;
};

class THistoryCombo : public QComboBox {
    Q_OBJECT
public:
    enum TComboStyle { csDropDown, csSimple };

    explicit THistoryCombo(QWidget* parent = nullptr);
    // Writes the history to IniFileName/IniSection when both are set.
    ~THistoryCombo() override;

    // Reads the history when IniFileName and IniSection are set (call after
    // setting them).
    virtual void Loaded();
    // Stores both names; reads the history when the file exists and the
    // section name is not empty.
    void LoadFromIni(const QString& iniName, const QString& iniSection);
    void AssignList(const QStringList& list);
    // Items := the history entries (sorted when Sorted is set); the edit text
    // stays. No drop-down button while the history is empty or ReadOnly is set.
    void UpdateList();
    void AddItem(const QString& s);
    void AddItemObject(const QString& s, const QVariant& object);
    void DeleteItem(const QString& s);
    // Index of the first history entry that starts with text (ignoring case), or -1.
    int FindItem(const QString& text) const;

    QString Text() const { return currentText(); }
    void SetText(const QString& s);

    bool AutoUpdate() const { return FAutoUpdate; }
    void SetAutoUpdate(bool v) { FAutoUpdate = v; }
    int MaxItems() const { return FHistoryList->MaxLen(); }
    void SetMaxItems(int v);
    const QString& IniFileName() const { return FIniFileName; }
    void SetIniFileName(const QString& v) { FIniFileName = v; }
    const QString& IniSection() const { return FIniSection; }
    void SetIniSection(const QString& v) { FIniSection = v; }
    bool EraseSection() const { return FEraseSection; }
    void SetEraseSection(bool v) { FEraseSection = v; }
    THistoryList& HistoryList() const { return *FHistoryList; }
    // Whether the text on leaving differed (ignoring case) from the text on entering.
    bool Modified() const { return FModified; }
    void SetModified(bool v) { FModified = v; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    // Sorted drop-down list (the history itself stays newest first).
    bool Sorted() const { return FSorted; }
    void SetSorted(bool v);
    TComboStyle Style() const { return FStyle; }

    void showPopup() override;

signals:
    // Focus came in from another control (after the text was remembered).
    void entered();
    // Focus went to another control; emitted before the text joins the history.
    void exited();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void setStyleKind(TComboStyle s);

    QString FSaveText;
    bool FReadOnly = false;
    bool FModified = false;
    bool FAutoUpdate = true;
    QString FIniFileName;
    QString FIniSection;
    std::unique_ptr<THistoryList> FHistoryList;
    bool FEraseSection = false;
    bool FSorted = false;
    TComboStyle FStyle = csDropDown;
    bool FEntered = false;
    QStyle* FSimpleStyle = nullptr;  // owned
};

}  // namespace common
