#pragma once
// Folder chooser: a folder tree on the file system with quick buttons for the
// main roots (desktop, documents, the whole file system, network shares), a
// history of chosen folders, folder creation and deletion, an optional file
// list and a free-space hint (the deleting itself: platform/FileOps). Size,
// position and history can be kept in the calling program's INI file
// (LoadFromIni; written when the dialog goes).
#include <QDialog>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

class QAction;
class QCheckBox;
class QFileSystemModel;
class QLabel;
class QMenu;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeView;

namespace common {

class THistoryCombo;

// "1023 B", "1,50 KiB", "12,3 MiB", "512 MiB", "2,00 GiB" (locale's decimal separator).
QString SizeText(qint64 bytes);
// Free bytes available to the user and total bytes of the volume holding the
// folder: "<free> frei von <total>" ("76,97 GiB frei von 251,97 GiB"); empty
// when the volume cannot be queried.
QString FreeSpaceHint(const QString& folder);
// The file list's columns and the kind of a file as it names them, in
// German whatever translations are installed: "Name", "Größe", "Typ",
// "Geändert"; "WDT-Datei" for W2024.WDT, "Datei" without an extension.
QStringList FileListHeaders();
QString FileTypeText(const QString& fileName);

// The folder under which network shares appear on this system: the user's
// GVFS mount folder, else /net (automounter), else /mnt; empty when none exists.
QString NetworkFolder();

class TShellDirDialog : public QDialog {
    Q_OBJECT
public:
    // The tree's roots; rfFolder is any other folder set as the root.
    enum TRootFolder { rfDesktop, rfPersonal, rfMyComputer, rfNetwork, rfFolder };

    explicit TShellDirDialog(QWidget* parent = nullptr);
    ~TShellDirDialog() override;

    // Hidden: show hidden folders and files; FileView: offer "Dateien anzeigen";
    // ZipAsFiles: list ZIP archives in the file list instead of the tree;
    // HomeDir: folder of the home button (empty: no button); Dir: start folder,
    // after OK the chosen folder with a trailing '/'. True for OK.
    bool Execute(const QString& ATitle, bool Hidden, bool FileView, bool ZipAsFiles, const QString& HomeDir,
                 QString& Dir);
    // Remembers the file and section (settings are written when the dialog is
    // destroyed) and reads them when the file exists and the section is not empty.
    void LoadFromIni(const QString& IniName, const QString& Section);
    void ResetPosition();

    // Folder behind each root button (defaults: desktop, documents, "/",
    // NetworkFolder()). A button whose folder does not exist is disabled.
    QString RootPath(TRootFolder root) const;
    void SetRootPath(TRootFolder root, const QString& path);
    TRootFolder Root() const { return FRoot; }
    QString RootDir() const { return FRootDir; }
    // Path of the folder selected in the tree; empty when none.
    QString TreePath() const;
    // Selects a folder in the tree (below the current root); false when it cannot.
    bool SetTreePath(const QString& path);

    // Event handlers (also reachable for the program's keyboard and tests).
    void ShellTreeViewChange();
    void spbDesktopClick();
    void spbMyFilesClick();
    void spbComputerClick();
    void spbNetworkClick();
    void spbHomeClick();
    void spbUpClick();
    void spbNewClick();
    void cbxFilesClick();
    void btbOKClick();
    void cbxSelectedDirChange();
    void cbxSelectedDirCloseUp(int index);
    void PopupMenuPopup(const QPoint& pos);
    void itmDeleteClick();
    void itmUpdateClick();

    QWidget* PanelLeft;
    QTreeView* ShellTreeView;
    QWidget* panRoot;
    QToolButton* spbDesktop;
    QToolButton* spbMyFiles;
    QToolButton* spbComputer;
    QToolButton* spbNetwork;
    QLabel* laDir;
    THistoryCombo* cbxSelectedDir;
    QToolButton* spbHome;
    QToolButton* spbUp;
    QToolButton* spbNew;
    QCheckBox* cbxFiles;
    QLabel* laVolHint;
    QPushButton* btbOK;
    QPushButton* btbCancel;
    QSplitter* Splitter;
    QWidget* PanelRight;
    QTreeView* ShellListView;
    QMenu* PopupMenu;
    QAction* itmCreate;
    QAction* itmDelete;
    QAction* itmUpdate;
    QAction* itmCancel;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void FormShow();
    void FormActivate();
    void FormResize();
    void FormDestroy();
    void GoToFolder(const QString& dir);
    void SetRoot(TRootFolder root, const QString& folder = QString());
    void PressRootButton(TRootFolder root);
    void SetFileView(bool on);
    void UpdateOk();
    void UpdateHint();
    void ShowListFolder(const QString& path);
    void BuildTreeModel();
    void ApplyFilters();
    QModelIndex ProxyIndex(const QString& path) const;
    bool IsUnderRoot(const QString& path) const;
    QStringList ExpandedPaths() const;

    QFileSystemModel* FDirModel = nullptr;
    QSortFilterProxyModel* FDirProxy = nullptr;
    QFileSystemModel* FFileModel = nullptr;
    QSortFilterProxyModel* FFileProxy = nullptr;
    QTimer* FScrollTimer = nullptr;
    QString FRootPaths[4];
    TRootFolder FRoot = rfMyComputer;
    QString FRootDir = QStringLiteral("/");
    QString FDefaultDir;
    QString FIniName;
    QString FIniSection;
    bool FHidden = false;
    bool FZipAsFiles = false;
    bool FFileViewAllowed = false;
    bool FFileViewOn = false;
    bool FRunning = false;
    int FDirWidth = 400;
    int FFileWidth = 396;
};

}  // namespace common
