#include "common/ShellDirDlg.h"

#include "common/FormPlace.h"
#include "common/HListBox.h"
#include "common/MsgDialogs.h"
#include "common/SelectDlg.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/FileOps.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "platform/Modal.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <unistd.h>
#include <vector>

namespace common {

// ---------------------------------------------------------------------------
// Window-free helpers

QString SizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    static const char* const units[] = {"KiB", "MiB", "GiB"};
    double v = static_cast<double>(bytes);
    int u = -1;
    // Divides at least once, as smaller sizes have returned above, and stops at GiB: 1536 bytes
    // give 1.5 KiB, while 2 TiB stay 2048 GiB.
    do {
        v /= 1024.0;
        ++u;
    } while (v >= 1024.0 && u < 2);
    // About three significant digits below GiB: 1.50, 15.0 and 150; GiB values keep two places
    // whatever their size.
    int decimals = v < 10 ? 2 : (v < 100 ? 1 : 0);
    if (u == 2)
        decimals = 2;
    return loc.toString(v, 'f', decimals) + QLatin1Char(' ') + QLatin1String(units[u]);
}

QString FreeSpaceHint(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    const QStorageInfo si(folder);
    if (!si.isValid() || !si.isReady() || si.bytesTotal() <= 0)
        return QString();
    return SizeText(si.bytesAvailable()) + QStringLiteral(" frei von ") + SizeText(si.bytesTotal());
}

QStringList FileListHeaders()
{
    return {QStringLiteral("Name"), QStringLiteral("Größe"), QStringLiteral("Typ"), QStringLiteral("Geändert")};
}

QString FileTypeText(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix();
    return ext.isEmpty() ? QStringLiteral("Datei") : ext.toUpper() + QStringLiteral("-Datei");
}

QString NetworkFolder()
{
    // The first existing folder wins, so the order is the preference. The path built from the user
    // id serves when the environment variable is not set; an empty result leaves the network
    // button disabled.
    QStringList candidates;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        candidates << runtime + QStringLiteral("/gvfs");
    candidates << QStringLiteral("/run/user/%1/gvfs").arg(getuid()) << QStringLiteral("/net")
               << QStringLiteral("/mnt");
    for (const QString& c : candidates)
        if (QFileInfo(c).isDir())
            return c;
    return QString();
}

namespace {

QString cleanDir(const QString& path)
{
    // An empty path must stay empty, because QDir would take it for the current directory. Other
    // paths become absolute and lose a trailing delimiter, which the string comparisons with
    // FRootDir and TreePath depend on.
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir(path).absolutePath());
}

}  // namespace

// ---------------------------------------------------------------------------
// Models

namespace {

// Shows only the root folder at the level of its parent, so the root itself is
// the tree's single top node (and can be chosen).
class TRootProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setRoot(const QModelIndex& rootParent, const QString& rootPath)
    {
        FRootParent = rootParent;
        FRootPath = rootPath;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // Only the rows beside the root are tested, so its siblings vanish while everything below
        // the root passes.
        if (parent != FRootParent)
            return true;
        auto* fs = static_cast<QFileSystemModel*>(sourceModel());
        return fs->filePath(fs->index(row, 0, parent)) == FRootPath;
    }

private:
    // Persistent, because the model inserts and sorts rows while it reads folders in the
    // background; a plain index would go stale.
    QPersistentModelIndex FRootParent;
    QString FRootPath;
};

// The file list; ZIP archives are left to the tree unless they count as files.
class TFileProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    bool FHideZip = true;

    void setHideZip(bool v)
    {
        FHideZip = v;
        invalidateFilter();
    }

    // The columns' texts and the sizes, kinds and dates in the dialog's own
    // German words and the locale's numbers, not in those of Qt's
    // translations, which may be missing.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < FileListHeaders().size())
            return FileListHeaders().at(section);
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() > 0) {
            auto* fs = static_cast<QFileSystemModel*>(sourceModel());
            const QModelIndex src = mapToSource(index);
            const QFileInfo info = fs->fileInfo(src);
            switch (index.column()) {
            case 1: return info.isDir() ? QVariant(QString()) : QVariant(SizeText(info.size()));
            case 2: return info.isDir() ? QStringLiteral("Ordner") : FileTypeText(info.fileName());
            case 3: return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
            default: break;
            }
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (!FHideZip)
            return true;
        auto* fs = static_cast<QFileSystemModel*>(sourceModel());
        return !fs->fileName(fs->index(row, 0, parent)).endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
    }
};

QToolButton* rootButton(QWidget* parent, const QString& text, QStyle::StandardPixmap icon, int tag)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setCheckable(true);
    // At least the usual size; wider and higher when the font asks for it.
    b->setMinimumSize(std::max(96, b->sizeHint().width()), std::max(60, b->sizeHint().height()));
    b->setProperty("tag", tag);
    return b;
}

QToolButton* smallButton(QWidget* parent, const QString& hint, QStyle::StandardPixmap icon, int tag)
{
    auto* b = new QToolButton(parent);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    b->setProperty("tag", tag);
    return b;
}

}  // namespace

// ---------------------------------------------------------------------------
// Dialog

TShellDirDialog::TShellDirDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint)
{
    setWindowTitle(QStringLiteral("Verzeichnis auswählen"));
    setSizeGripEnabled(true);
    FRootPaths[rfDesktop] = platform::ExcludeTrailingPathDelimiter(
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    FRootPaths[rfPersonal] = platform::DocumentsFolder();
    FRootPaths[rfMyComputer] = QStringLiteral("/");
    FRootPaths[rfNetwork] = NetworkFolder();

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setChildrenCollapsible(false);
    mainLayout->addWidget(Splitter);

    PanelLeft = new QWidget(Splitter);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    PanelLeft->setMinimumWidth(360);
    auto* leftLayout = new QVBoxLayout(PanelLeft);
    leftLayout->setContentsMargins(6, 6, 6, 6);
    auto* treeRow = new QHBoxLayout;
    leftLayout->addLayout(treeRow, 1);

    panRoot = new QWidget(PanelLeft);
    panRoot->setObjectName(QStringLiteral("panRoot"));
    auto* rootLayout = new QVBoxLayout(panRoot);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    spbDesktop = rootButton(panRoot, QStringLiteral("Desktop"), QStyle::SP_DesktopIcon, 100);
    spbMyFiles = rootButton(panRoot, QStringLiteral("Eigene Dokumente"), QStyle::SP_DirOpenIcon, 101);
    spbComputer = rootButton(panRoot, QStringLiteral("Computer"), QStyle::SP_ComputerIcon, 102);
    spbNetwork = rootButton(panRoot, QStringLiteral("Netzwerk"), QStyle::SP_DriveNetIcon, 103);
    for (QToolButton* b : {spbDesktop, spbMyFiles, spbComputer, spbNetwork})
        rootLayout->addWidget(b);
    rootLayout->addStretch(1);
    treeRow->addWidget(panRoot);

    ShellTreeView = new QTreeView(PanelLeft);
    ShellTreeView->setObjectName(QStringLiteral("ShellTreeView"));
    ShellTreeView->setHeaderHidden(true);
    ShellTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    ShellTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays visible when the tree loses the focus.
    QPalette pal = ShellTreeView->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    ShellTreeView->setPalette(pal);
    treeRow->addWidget(ShellTreeView, 1);

    auto* bottom = new QGridLayout;
    leftLayout->addLayout(bottom);
    laDir = new QLabel(QStringLiteral("Verzeichnis:"), PanelLeft);
    cbxSelectedDir = new THistoryCombo(PanelLeft);
    cbxSelectedDir->setObjectName(QStringLiteral("cbxSelectedDir"));
    cbxSelectedDir->SetAutoUpdate(false);
    cbxSelectedDir->SetMaxItems(15);
    cbxSelectedDir->setInsertPolicy(QComboBox::NoInsert);
    cbxSelectedDir->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbxSelectedDir->setMinimumContentsLength(10);
    laDir->setBuddy(cbxSelectedDir);
    spbHome = smallButton(PanelLeft, QStringLiteral("Standardverzeichnis"), QStyle::SP_DirHomeIcon, 200);
    spbUp = smallButton(PanelLeft, QStringLiteral("Eine Ebene nach oben"), QStyle::SP_FileDialogToParent, 201);
    spbNew = smallButton(PanelLeft, QStringLiteral("Neues Verzeichnis erstellen"), QStyle::SP_FileDialogNewFolder,
                         202);
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(laDir);
    dirRow->addWidget(cbxSelectedDir, 1);
    dirRow->addWidget(spbHome);
    dirRow->addWidget(spbUp);
    dirRow->addWidget(spbNew);
    bottom->addLayout(dirRow, 0, 0, 1, 4);
    cbxFiles = new QCheckBox(QStringLiteral("Dateien anzeigen"), PanelLeft);
    laVolHint = new QLabel(PanelLeft);
    laVolHint->setObjectName(QStringLiteral("laVolHint"));
    // A long hint must not widen the panel.
    laVolHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    laVolHint->setMinimumWidth(1);
    btbOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), PanelLeft);
    btbOK->setDefault(true);
    btbCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbrechen"),
                                PanelLeft);
    bottom->addWidget(laVolHint, 1, 0, 1, 4);
    bottom->addWidget(cbxFiles, 2, 0);
    bottom->setColumnStretch(1, 1);
    bottom->addWidget(btbOK, 2, 2);
    bottom->addWidget(btbCancel, 2, 3);

    PanelRight = new QWidget(Splitter);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    PanelRight->setMinimumWidth(150);
    auto* rightLayout = new QVBoxLayout(PanelRight);
    rightLayout->setContentsMargins(0, 6, 6, 6);
    ShellListView = new QTreeView(PanelRight);
    ShellListView->setObjectName(QStringLiteral("ShellListView"));
    ShellListView->setRootIsDecorated(false);
    ShellListView->setItemsExpandable(false);
    ShellListView->setUniformRowHeights(true);
    ShellListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rightLayout->addWidget(ShellListView);
    Splitter->addWidget(PanelLeft);
    Splitter->addWidget(PanelRight);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);

    PopupMenu = new QMenu(this);
    itmCreate = PopupMenu->addAction(QStringLiteral("Verzeichnis erstellen"));
    itmDelete = PopupMenu->addAction(QStringLiteral("Verzeichnis löschen"));
    PopupMenu->addSeparator();
    itmUpdate = PopupMenu->addAction(QStringLiteral("Aktualisieren"));
    itmCancel = PopupMenu->addAction(QStringLiteral("Abbrechen"));

    FScrollTimer = new QTimer(this);
    FScrollTimer->setSingleShot(true);
    FScrollTimer->setInterval(100);
    connect(FScrollTimer, &QTimer::timeout, this, platform::Guarded([this]() {
        const QModelIndex idx = ShellTreeView->currentIndex();
        if (idx.isValid())
            ShellTreeView->scrollTo(idx);
    }));
    BuildTreeModel();

    connect(spbDesktop, &QToolButton::clicked, this, platform::Guarded(this, &TShellDirDialog::spbDesktopClick));
    connect(spbMyFiles, &QToolButton::clicked, this, platform::Guarded(this, &TShellDirDialog::spbMyFilesClick));
    connect(spbComputer, &QToolButton::clicked, this, platform::Guarded(this, &TShellDirDialog::spbComputerClick));
    connect(spbNetwork, &QToolButton::clicked, this, platform::Guarded(this, &TShellDirDialog::spbNetworkClick));
    connect(spbHome, &QToolButton::clicked, this, platform::Guarded(this, &TShellDirDialog::spbHomeClick));
    connect(spbUp, &QToolButton::clicked, this, platform::Guarded(this, &TShellDirDialog::spbUpClick));
    connect(spbNew, &QToolButton::clicked, this, platform::Guarded(this, &TShellDirDialog::spbNewClick));
    connect(itmCreate, &QAction::triggered, this, platform::Guarded(this, &TShellDirDialog::spbNewClick));
    connect(itmDelete, &QAction::triggered, this, platform::Guarded(this, &TShellDirDialog::itmDeleteClick));
    connect(itmUpdate, &QAction::triggered, this, platform::Guarded(this, &TShellDirDialog::itmUpdateClick));
    connect(cbxFiles, &QCheckBox::clicked, this, platform::Guarded(this, &TShellDirDialog::cbxFilesClick));
    connect(btbOK, &QPushButton::clicked, this, platform::Guarded(this, &TShellDirDialog::btbOKClick));
    connect(btbCancel, &QPushButton::clicked, this, platform::Guarded(this, &QDialog::reject));
    connect(cbxSelectedDir, &QComboBox::editTextChanged, this,
            platform::Guarded(this, &TShellDirDialog::cbxSelectedDirChange));
    connect(cbxSelectedDir, qOverload<int>(&QComboBox::activated), this,
            platform::Guarded(this, &TShellDirDialog::cbxSelectedDirCloseUp));
    connect(ShellTreeView, &QWidget::customContextMenuRequested, this,
            platform::Guarded(this, &TShellDirDialog::PopupMenuPopup));
    connect(Splitter, &QSplitter::splitterMoved, this, platform::Guarded([this](int, int) { FormResize(); }));

    for (int r = rfDesktop; r <= rfNetwork; ++r)
        SetRootPath(static_cast<TRootFolder>(r), FRootPaths[r]);
    resize(801, 406);
    Splitter->setSizes({FDirWidth, FFileWidth});
    PlaceDialog(this, QPoint(-1, -1), false);
}

TShellDirDialog::~TShellDirDialog()
{
    // Runs while the child widgets still exist, as their widths, the history and the check box are
    // read for the settings.
    FormDestroy();
}

void TShellDirDialog::BuildTreeModel()
{
    QFileSystemModel* oldDirs = FDirModel;
    QSortFilterProxyModel* oldDirProxy = FDirProxy;
    QFileSystemModel* oldFiles = FFileModel;
    QSortFilterProxyModel* oldFileProxy = FFileProxy;

    FDirModel = new QFileSystemModel(this);
    FDirModel->setReadOnly(true);
    FDirModel->setNameFilterDisables(false);
    FDirModel->setRootPath(QStringLiteral("/"));
    FDirProxy = new TRootProxy(this);
    FDirProxy->setSourceModel(FDirModel);
    FFileModel = new QFileSystemModel(this);
    FFileModel->setReadOnly(true);
    auto* fileProxy = new TFileProxy(this);
    fileProxy->setSourceModel(FFileModel);
    FFileProxy = fileProxy;
    ApplyFilters();

    // Folders are read in the background: keep the selection in view while its
    // ancestors fill and get sorted.
    connect(FDirModel, &QFileSystemModel::directoryLoaded, this, platform::Guarded([this](const QString& path) {
        const QString cur = TreePath();
        if (!cur.isEmpty() && (cur == path || cur.startsWith(platform::IncludeTrailingPathDelimiter(path))))
            FScrollTimer->start();
    }));
    ShellTreeView->setModel(FDirProxy);
    for (int c = 1; c < FDirModel->columnCount(); ++c)
        ShellTreeView->setColumnHidden(c, true);
    connect(ShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            platform::Guarded([this](const QModelIndex&, const QModelIndex&) { ShellTreeViewChange(); }));
    ShellListView->setModel(FFileProxy);

    delete oldDirProxy;
    delete oldDirs;
    delete oldFileProxy;
    delete oldFiles;
    SetRoot(FRoot, FRootDir);
}

void TShellDirDialog::ApplyFilters()
{
    const QDir::Filters hidden = FHidden ? (QDir::Hidden | QDir::System) : QDir::Filters();
    if (FZipAsFiles) {
        FDirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | hidden);
        FDirModel->setNameFilters({});
    } else {
        // ZIP archives appear in the tree (the name filter applies to files only).
        FDirModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | hidden);
        FDirModel->setNameFilters({QStringLiteral("*.zip"), QStringLiteral("*.ZIP"), QStringLiteral("*.Zip")});
    }
    FFileModel->setFilter(QDir::Files | QDir::NoDotAndDotDot | hidden);
    FFileModel->sort(0, Qt::AscendingOrder);
    // An archive appears in one place only: in the list when archives count as files, otherwise in
    // the tree.
    static_cast<TFileProxy*>(FFileProxy)->setHideZip(!FZipAsFiles);
}

QString TShellDirDialog::RootPath(TRootFolder root) const
{
    // rfFolder has no fixed path; for it the root folder now in use is returned.
    if (root < rfDesktop || root > rfNetwork)
        return FRootDir;
    return FRootPaths[root];
}

void TShellDirDialog::SetRootPath(TRootFolder root, const QString& path)
{
    if (root < rfDesktop || root > rfNetwork)
        return;
    FRootPaths[root] = cleanDir(path);
    QToolButton* buttons[] = {spbDesktop, spbMyFiles, spbComputer, spbNetwork};
    // A root that is empty or not a folder cannot be chosen. The enum values serve as array
    // indices here, so the four roots must stay numbered from 0 in this order.
    buttons[root]->setEnabled(!FRootPaths[root].isEmpty() && QFileInfo(FRootPaths[root]).isDir());
    buttons[root]->setToolTip(FRootPaths[root]);
}

QModelIndex TShellDirDialog::ProxyIndex(const QString& path) const
{
    const QModelIndex src = FDirModel->index(path);
    if (!src.isValid())
        return QModelIndex();
    // The result is invalid too when the proxy filters the path out, so callers have to test it.
    return FDirProxy->mapFromSource(src);
}

bool TShellDirDialog::IsUnderRoot(const QString& path) const
{
    // Handled apart because adding a delimiter to "/" would give "//". For other roots the added
    // delimiter matters: below /home/anna lies /home/anna/x but not /home/anna2.
    if (FRootDir == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == FRootDir || path.startsWith(FRootDir + QLatin1Char('/'));
}

QString TShellDirDialog::TreePath() const
{
    const QModelIndex idx = ShellTreeView->currentIndex();
    if (!idx.isValid())
        return QString();
    return FDirModel->filePath(FDirProxy->mapToSource(idx));
}

bool TShellDirDialog::SetTreePath(const QString& path)
{
    const QString p = cleanDir(path);
    // Never changes the root: a path outside it is refused and the selection stays, so callers
    // that may leave the root call SetRoot before.
    if (p.isEmpty() || !IsUnderRoot(p))
        return false;
    const QModelIndex idx = ProxyIndex(p);
    if (!idx.isValid())
        return false;
    ShellTreeView->setCurrentIndex(idx);
    ShellTreeView->scrollTo(idx);
    return true;
}

void TShellDirDialog::PressRootButton(TRootFolder root)
{
    QToolButton* buttons[] = {spbDesktop, spbMyFiles, spbComputer, spbNetwork};
    // With rfFolder no button matches and all four are released.
    for (int i = 0; i < 4; ++i)
        buttons[i]->setChecked(i == root);
}

void TShellDirDialog::SetRoot(TRootFolder root, const QString& folder)
{
    const QString dir = cleanDir(root == rfFolder ? folder : RootPath(root));
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return;  // the tree stays where it was
    FRoot = root;
    FRootDir = dir;
    const QModelIndex src = FDirModel->index(dir);
    if (!src.isValid())
        return;
    // The filter has to know the new root before indices are mapped through the proxy. The view
    // then hangs from the parent of the root, which makes the root its single top row.
    static_cast<TRootProxy*>(FDirProxy)->setRoot(src.parent(), dir);
    ShellTreeView->setRootIndex(FDirProxy->mapFromSource(src.parent()));
    PressRootButton(root);
    const QModelIndex top = ProxyIndex(dir);
    ShellTreeView->setCurrentIndex(top);
    ShellTreeView->expand(top);
}

void TShellDirDialog::GoToFolder(const QString& dir)
{
    // Tries the given folder, or the default one when none is given; if that does not exist, the
    // documents folder and at last the current directory.
    QString d = dir.isEmpty() ? FDefaultDir : dir;
    PressRootButton(rfMyComputer);
    TRootFolder root = rfMyComputer;
    if (d.isEmpty() || !QFileInfo(d).isDir()) {
        d = RootPath(rfPersonal);
        if (d.isEmpty() || !QFileInfo(d).isDir())
            d = QDir::currentPath();
    } else {
        d = cleanDir(d);
        const QString net = RootPath(rfNetwork);
        // The delimiter keeps similar names apart: with /net as the network folder, /net/pc/data
        // opens below the network root and /network below the computer root.
        const bool onNetwork = d.startsWith(QLatin1String("//"))
                               || (!net.isEmpty() && (d == net || d.startsWith(net + QLatin1Char('/'))));
        if (onNetwork)
            root = rfNetwork;
    }
    SetRoot(root);
    if (SetTreePath(d))
        ShellTreeView->expand(ShellTreeView->currentIndex());
}

bool TShellDirDialog::Execute(const QString& ATitle, bool Hidden, bool FileView, bool ZipAsFiles,
                              const QString& HomeDir, QString& Dir)
{
    setWindowTitle(ATitle);
    FDefaultDir = HomeDir;
    if (Hidden != FHidden || ZipAsFiles != FZipAsFiles) {
        // New models rather than changed filters: the rows already read follow at once.
        FHidden = Hidden;
        FZipAsFiles = ZipAsFiles;
        BuildTreeModel();
    }
    GoToFolder(Dir);
    // Called directly because the view reports no change when the folder is already selected, as
    // in a second call with the same folder; the combo could still hold text typed earlier.
    ShellTreeViewChange();
    FFileViewAllowed = FileView;
    cbxFiles->setVisible(FileView);
    // The check box keeps its state between calls, but the list appears only if this call allows
    // it.
    SetFileView(FileView && cbxFiles->isChecked());
    FormShow();

    const int r = platform::ExecDialog(*this);
    if (r != QDialog::Accepted)
        return false;
    // Dir is written only after OK. The combo's text counts, not the tree, so a typed folder or
    // the target of a link folder is returned, with a trailing delimiter.
    Dir = platform::IncludeTrailingPathDelimiter(cleanDir(cbxSelectedDir->Text()));
    return true;
}

void TShellDirDialog::FormShow()
{
    spbHome->setVisible(!FDefaultDir.isEmpty());
    spbHome->setToolTip(QStringLiteral("Standard: ") + FDefaultDir);
    cbxSelectedDir->UpdateList();
    const QString text = cbxSelectedDir->Text();
    // The combo can name a folder other than the tree's, such as the target of a link folder; the
    // tree then follows it if it lies below the current root.
    if (!text.isEmpty() && QFileInfo(text).isDir() && cleanDir(text) != TreePath())
        SetTreePath(text);
    UpdateOk();
}

void TShellDirDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FitFormToWorkArea(this);
    FormResize();
    // Once laid out, the selected folder is brought into view.
    FScrollTimer->start();
}

void TShellDirDialog::hideEvent(QHideEvent* e)
{
    // The panels keep their widths while hidden; remember them for the next
    // call and for the settings (the user may have moved the splitter).
    if (!e->spontaneous()) {
        // Spontaneous hide events come from the window system, for example on minimising, and
        // leave the stored widths alone.
        FDirWidth = PanelLeft->width();
        // The dialog itself is already hidden here, so isVisible would be false for the panel;
        // isVisibleTo tells whether the file list was switched on.
        if (FFileViewOn && PanelRight->isVisibleTo(this))
            FFileWidth = PanelRight->width();
    }
    QDialog::hideEvent(e);
}

bool TShellDirDialog::event(QEvent* e)
{
    // Comes with every activation, also when a message box over the dialog closes, so the keyboard
    // focus then goes back to the tree.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TShellDirDialog::FormActivate()
{
    const QModelIndex idx = ShellTreeView->currentIndex();
    if (idx.isValid())
        ShellTreeView->scrollTo(idx);
    ShellTreeView->setFocus();
}

void TShellDirDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
        itmUpdateClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TShellDirDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    FormResize();
}

void TShellDirDialog::FormResize()
{
    const int cw = std::max(1, ShellListView->fontMetrics().averageCharWidth());
    QHeaderView* h = ShellListView->header();
    // Before the file model is attached the header has no sections to size.
    if (h->count() < 4)
        return;
    // The other columns take 12 + 15 + 17 = 44 characters and 4 stay spare; the name gets the rest
    // but at least 10. A list 600 wide with 7 pixel characters gives it 600 - 336 = 264 pixels.
    h->resizeSection(0, std::max(10 * cw, ShellListView->width() - 48 * cw));
    h->resizeSection(1, 12 * cw);
    h->resizeSection(2, 15 * cw);
    h->resizeSection(3, 17 * cw);
}

void TShellDirDialog::ShellTreeViewChange()
{
    const QString p = TreePath();
    // With archives shown in the tree the selection can be a file: its path is displayed, but OK
    // stays disabled.
    const bool isFolder = !p.isEmpty() && QFileInfo(p).isDir();
    QString shown = p;
    if (isFolder) {
        // A folder standing for another one holds a link named "target.lnk".
        const QFileInfo link(platform::IncludeTrailingPathDelimiter(p) + QStringLiteral("target.lnk"));
        if (link.isSymLink() && !link.symLinkTarget().isEmpty())
            shown = link.symLinkTarget();
    }
    {
        // Without the blocker the new text would run cbxSelectedDirChange; here the OK button is
        // to follow the tree node, not the text.
        const QSignalBlocker block(cbxSelectedDir);
        cbxSelectedDir->SetText(shown);
    }
    btbOK->setEnabled(isFolder);
    UpdateHint();
    if (FFileViewOn)
        ShowListFolder(p);
}

void TShellDirDialog::UpdateHint()
{
    // Uses the combo's text, so for a link folder the space of the target's volume is shown.
    laVolHint->setText(FreeSpaceHint(cleanDir(cbxSelectedDir->Text())));
}

void TShellDirDialog::UpdateOk()
{
    // Judges the text in the combo, unlike ShellTreeViewChange, which judges the selected node; so
    // typing a valid path enables OK without moving the tree.
    const QString t = cbxSelectedDir->Text();
    btbOK->setEnabled(!t.isEmpty() && QFileInfo(t).isDir());
}

void TShellDirDialog::ShowListFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    // Makes the model read this folder and watch it; the view is then rooted there through the
    // proxy, since it knows only proxy indices.
    FFileModel->setRootPath(path);
    ShellListView->setRootIndex(FFileProxy->mapFromSource(FFileModel->index(path)));
}

void TShellDirDialog::SetFileView(bool on)
{
    // Panel widths are meaningful only once the dialog is on screen; before that the stored ones
    // are used.
    const int left = isVisible() ? PanelLeft->width() : FDirWidth;
    if (PanelRight->isVisibleTo(this) && isVisible())
        FFileWidth = PanelRight->width();
    FFileViewOn = on;
    if (on) {
        const QString t = cbxSelectedDir->Text();
        // A folder typed into the combo is selected first, so that the list opens on it rather
        // than on the old node.
        if (!t.isEmpty() && QFileInfo(t).isDir())
            SetTreePath(t);
        PanelRight->show();
        // The dialog changes its width and the tree keeps its own: with a tree of 400, a handle of
        // 5 and a list of 390 it becomes 795 wide, and 400 again without the list.
        resize(left + Splitter->handleWidth() + FFileWidth, height());
        Splitter->setSizes({left, FFileWidth});
        ShowListFolder(TreePath());
    } else {
        PanelRight->hide();
        // The minimum size still counts the hidden panel until the layout runs.
        Splitter->updateGeometry();
        layout()->invalidate();
        layout()->activate();
        resize(left, height());
        Splitter->setSizes({left, 0});
    }
    FDirWidth = left;
    ShellTreeViewChange();
    UpdateOk();
    FormResize();
}

void TShellDirDialog::cbxFilesClick()
{
    SetFileView(FFileViewAllowed && cbxFiles->isChecked());
}

void TShellDirDialog::cbxSelectedDirChange()
{
    UpdateOk();
}

void TShellDirDialog::cbxSelectedDirCloseUp(int index)
{
    if (index >= 0 && index < cbxSelectedDir->count())
        GoToFolder(cbxSelectedDir->itemText(index));
}

void TShellDirDialog::spbDesktopClick()
{
    SetRoot(rfDesktop);
}

void TShellDirDialog::spbMyFilesClick()
{
    SetRoot(rfPersonal);
}

void TShellDirDialog::spbComputerClick()
{
    SetRoot(rfMyComputer);
}

void TShellDirDialog::spbNetworkClick()
{
    SetRoot(rfNetwork);
}

void TShellDirDialog::spbUpClick()
{
    const QString cur = TreePath();
    if (!cur.isEmpty()) {
        const QString parent = QFileInfo(cur).absolutePath();
        // At the top of the tree there is nothing above to select, so the first click only
        // switches to the computer root and keeps the same folder; the next one then goes up.
        if (cur == FRootDir) {
            SetRoot(rfMyComputer);
            SetTreePath(cur);
        } else if (FRoot == rfPersonal) {
            // From the documents tree a step up also changes to the computer root: with documents
            // in /home/anna/Docs, going up from /home/anna/Docs/Letters selects /home/anna/Docs
            // there.
            SetRoot(rfMyComputer);
            SetTreePath(parent);
        } else {
            SetTreePath(parent);
        }
    }
    const QModelIndex idx = ShellTreeView->currentIndex();
    if (idx.isValid())
        ShellTreeView->scrollTo(idx);
    ShellTreeView->setFocus();
}

void TShellDirDialog::spbHomeClick()
{
    const QString home = FDefaultDir;
    if (!home.isEmpty() && QFileInfo(home).isDir()) {
        const QString h = cleanDir(home);
        // Changes the working directory of the whole program, so relative paths resolve against
        // this folder from now on.
        QDir::setCurrent(h);
        // True for the mount point of a volume other than "/". Such a folder becomes a root of its
        // own, as does the default folder when the network tree was open; otherwise it is selected
        // below the computer root.
        const bool volumeRoot = h != QLatin1String("/") && QStorageInfo(h).rootPath() == h;
        if (FRoot == rfNetwork || volumeRoot) {
            SetRoot(rfFolder, h);
        } else {
            SetRoot(rfMyComputer);
            SetTreePath(h);
        }
    } else {
        Error(QStringLiteral("Verzeichnis nicht gefunden:\n") + home + QStringLiteral("!"));
        // A default folder that no longer exists is also dropped from the history.
        cbxSelectedDir->DeleteItem(home);
    }
}

void TShellDirDialog::spbNewClick()
{
    const QString cur = TreePath();
    if (cur.isEmpty())
        return;
    QInputDialog input(this);
    input.setWindowTitle(cur);
    input.setLabelText(QStringLiteral("Neues Unterverzeichnis:"));
    input.setInputMode(QInputDialog::TextInput);
    input.setOkButtonText(QStringLiteral("OK"));
    input.setCancelButtonText(QStringLiteral("Abbrechen"));
    // Its caption is the path: the box widens for it.
    KeepCaptionReadable(input);
    if (platform::ExecDialog(input) != QDialog::Accepted)
        return;
    const QString name = input.textValue().trimmed();
    if (name.isEmpty())
        return;
    const QString folder = QDir::cleanPath(platform::IncludeTrailingPathDelimiter(cur) + name);
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir()) {
        SetRoot(rfMyComputer);
        SetTreePath(folder);
    } else {
        Error(QStringLiteral("Verzeichnis:\n") + folder + QStringLiteral("\nkonnte nicht erstellt werden!"));
    }
}

void TShellDirDialog::PopupMenuPopup(const QPoint& pos)
{
    const QModelIndex idx = ShellTreeView->indexAt(pos);
    if (idx.isValid())
        ShellTreeView->setCurrentIndex(idx);
    // Reloads the tree so that the menu reflects the disk. The models are replaced by this, so idx
    // is stale afterwards and the path is asked for again.
    itmUpdateClick();
    const QString p = TreePath();
    itmDelete->setEnabled(!p.isEmpty() && QFileInfo(p).isDir());
    itmCreate->setEnabled(!p.isEmpty() && QFileInfo(p).isDir());
    // The position counts from the viewport of the tree, not from its frame, so the viewport does
    // the conversion.
    PopupMenu->exec(ShellTreeView->viewport()->mapToGlobal(pos));
}

void TShellDirDialog::itmDeleteClick()
{
    const QString path = TreePath();
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    const int choice = SelectDialog(QStringLiteral("Verzeichnis löschen"),
                                    QStringLiteral("Lösche \"") + path + QStringLiteral("\""),
                                    platform::TMsgDlgType::mtConfirmation, TFontStyle::fsBold,
                                    {QStringLiteral("Endgültig"), QStringLiteral("In Papierkorb")});
    // 0 is the first button (delete for good), 1 the second (to the trash); a negative value means
    // the user cancelled.
    if (choice < 0)
        return;
    // Moves the selection up before the folder disappears; path was taken beforehand and still
    // names the folder to delete.
    spbUpClick();
    const QString failText = QStringLiteral("Fehler beim Löschen des Verzeichnisses:\n") + path + QStringLiteral("!");
    if ((choice & 0xFF) == 1) {
        const platform::TTrashResult r = platform::MoveToTrash(path);
        if (r.ok)
            Inform(QStringLiteral("%1 wurde in den Papierkorb verschoben!").arg(path));
        else
            Error(failText + QLatin1Char('\n') + r.error);
    } else {
        const platform::TDeleteResult r = platform::DeleteFolderTree(path);
        if (r.failures == 0) {
            Inform(QStringLiteral("%1 Verzeichnisse mit %2 Dateien gelöscht!").arg(r.folders).arg(r.files));
        } else {
            // What stayed, so the user knows where to look.
            Error(failText + QLatin1Char('\n') + platform::DeleteFailureLines(r));
        }
    }
    // Also after a failure, since part of the tree may be gone already.
    itmUpdateClick();
}

QStringList TShellDirDialog::ExpandedPaths() const
{
    // Walks only through open branches with a stack of its own. Paths are collected because
    // indices do not outlive the models, and a folder comes before its own subfolders, the order
    // in which itmUpdateClick opens them again.
    QStringList out;
    std::vector<QModelIndex> stack{ShellTreeView->rootIndex()};
    while (!stack.empty()) {
        const QModelIndex parent = stack.back();
        stack.pop_back();
        const int rows = FDirProxy->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex child = FDirProxy->index(r, 0, parent);
            if (ShellTreeView->isExpanded(child)) {
                out << FDirModel->filePath(FDirProxy->mapToSource(child));
                stack.push_back(child);
            }
        }
    }
    return out;
}

void TShellDirDialog::itmUpdateClick()
{
    // Fresh models read the folders anew; the view keeps its open branches.
    const QString cur = TreePath();
    // Must be read before the rebuild, which drops the open branches together with the old models.
    const QStringList expanded = ExpandedPaths();
    BuildTreeModel();
    for (const QString& p : expanded) {
        const QModelIndex idx = ProxyIndex(p);
        // A folder deleted meanwhile has no index and is passed over.
        if (idx.isValid())
            ShellTreeView->expand(idx);
    }
    // If the selected folder has gone, the selection stays on the root that BuildTreeModel chose.
    if (!cur.isEmpty() && QFileInfo(cur).isDir())
        SetTreePath(cur);
    if (FFileViewOn)
        ShowListFolder(TreePath());
    ShellTreeViewChange();
}

void TShellDirDialog::btbOKClick()
{
    const QString dir = cbxSelectedDir->Text();
    const THistoryList& history = cbxSelectedDir->HistoryList();
    // A folder already in the history keeps its place, so the list gets no duplicates.
    if (!dir.isEmpty() && history.IndexOf(dir) < 0) {
        // A new folder goes to the end. Only the first 15 entries are read back
        // at the next start, so the oldest give way: the newest choice is kept.
        QStringList items = history.Items();
        items.append(dir);
        const qsizetype keep = cbxSelectedDir->MaxItems();
        // With 15 entries and one new, 16 - 15 = 1 is skipped at the front; a shorter list is kept
        // whole.
        cbxSelectedDir->AssignList(items.mid(std::max<qsizetype>(0, items.size() - keep)));
    }
    accept();
}

void TShellDirDialog::ResetPosition()
{
    CancelCentreOnShow(this);
    move(50, 50);
}

void TShellDirDialog::LoadFromIni(const QString& IniName, const QString& Section)
{
    // Remembered even if the file does not exist yet, because FormDestroy writes the settings back
    // under these names.
    FIniName = IniName;
    FIniSection = Section;
    cbxSelectedDir->AssignList({});
    if (Section.isEmpty() || !QFileInfo::exists(IniName))
        return;
    const platform::TIniFile ini(IniName);
    QStringList history;
    for (int i = 0; i < 15; ++i) {
        // Empty or absent entries are skipped, so the loaded history has no gaps.
        const QString s = ini.ReadString(Section, QStringLiteral("History%1").arg(i), QString());
        if (!s.isEmpty())
            history << s;
    }
    cbxSelectedDir->AssignList(history);
    // Every number is checked before it is used: a damaged value takes the
    // default ("Top" 0 centres the window).
    const TFormPlace place =
        ReadFormPlace(ini, Section, pkLeft | pkTop | pkHeight, {x(), 0, width(), height(), 0}, QSize(1, 1));
    // A stored width below the panel's minimum is raised to it: 200 for the tree becomes 360.
    FDirWidth = std::max(PanelLeft->minimumWidth(),
                         ini.ReadInteger(Section, QStringLiteral("DirWidth"), FDirWidth, 0, MaxStoredCoordinate));
    FFileWidth = std::max(PanelRight->minimumWidth(),
                          ini.ReadInteger(Section, QStringLiteral("FileWidth"), FFileWidth, 0, MaxStoredCoordinate));
    // Sets only the box; the list itself is switched by SetFileView when Execute runs.
    cbxFiles->setChecked(ini.ReadBool(Section, QStringLiteral("Fileview"), false));
    resize(FDirWidth + Splitter->handleWidth() + FFileWidth, std::max(200, place.Height));
    Splitter->setSizes({FDirWidth, FFileWidth});
    if (place.Top == 0) {
        PlaceDialog(this, QPoint(-1, -1), false);
    } else {
        CancelCentreOnShow(this);
        move(place.Left, place.Top);
    }
}

void TShellDirDialog::FormDestroy()
{
    if (FIniName.isEmpty() || FIniSection.isEmpty())
        return;
    try {
        platform::TIniFile ini(FIniName);
        ini.EraseSection(FIniSection);
        const QStringList& items = cbxSelectedDir->HistoryList().Items();
        for (int i = 0; i < items.size(); ++i)
            ini.WriteString(FIniSection, QStringLiteral("History%1").arg(i), items.at(i));
        const int dirWidth = isVisible() ? PanelLeft->width() : FDirWidth;
        const int fileWidth = PanelRight->isVisible() ? PanelRight->width() : FFileWidth;
        const TFormPlace place = FormPlaceOf(this);
        WriteFormPlace(ini, FIniSection, pkTop, place);
        WriteFormPlace(ini, FIniSection, pkLeft | pkHeight, place);
        ini.WriteInteger(FIniSection, QStringLiteral("DirWidth"), dirWidth);
        ini.WriteInteger(FIniSection, QStringLiteral("FileWidth"), fileWidth);
        ini.WriteBool(FIniSection, QStringLiteral("Fileview"), cbxFiles->isChecked());
        ini.UpdateFile();
    } catch (const platform::EInOutError&) {
        platform::ReportCurrentException();  // once with the main window's report
    }
}

}  // namespace common
