#include "stavio/WsDataMain.h"

#include "common/ControlSizes.h"
#include "common/EditVal.h"
#include "common/GridWidths.h"
#include "common/HListBox.h"
#include "common/MsgDialogs.h"
#include "common/NumberEd.h"
#include "common/ShellDirDlg.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "platform/VersionInfo.h"
#include "stavio/WetImport.h"
#include "stavio/WsFolder.h"
#include "stavio/WsKal.h"
#include "stavio/WsMessages.h"
#include "stavio/Wsausw.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace stavio {

// ---------------------------------------------------------------------------
// TMonthModel

TMonthModel::TMonthModel(const TStationMonth& month, const TColumns& columns, QObject* parent)
    : QAbstractTableModel(parent), FMonth(month), FColumns(columns)
{
}

// The table is flat, so a valid parent has no rows. MonCount leaves out the carry-over record 0,
// which therefore never shows as a row.
int TMonthModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FMonth.MonCount; }

// One column for the time stamp and one for each chosen measurement. With three measurements in
// Columns the model has four columns.
int TMonthModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1 + int(FColumns.size());
}

QVariant TMonthModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const std::size_t r = std::size_t(index.row()) + 1;
    if (r >= FMonth.MonData.size())
        return QVariant();
    if (index.column() == 0)
        return StampText(FMonth.MonData[r].DateTime);
    const TDataIndex m = FColumns[std::size_t(index.column() - 1)];
    return ValueText(m, FMonth.MonData[r].Val(m));
}

QVariant TMonthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // The row header shows the record number, the same number that Row() gives and the commands
    // work with.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == 0)
        return QStringLiteral("Tag - Zeit");
    // A section beyond the chosen measurements falls through to an empty header instead of
    // indexing past Columns.
    if (section - 1 < int(FColumns.size()))
        return VarProps[FColumns[std::size_t(section - 1)]].Name;
    return QVariant();
}

// Callers change Month or Columns first and call this afterwards; the view then asks for all
// counts and texts again. The reset also drops the current cell and the selection, so a caller
// that wants to keep the place must read Row and Col beforehand.
void TMonthModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// Takes record numbers, not model rows, and keeps the current cell and selection, unlike Reset. It
// suits changed values but not a changed number of records. Records 5 to 7 are reported as model
// rows 4 to 6, over all columns.
void TMonthModel::RowsChanged(int top, int bottom)
{
    if (top > bottom || FMonth.MonCount == 0)
        return;
    // Both ends are brought into 1..MonCount before 1 is taken off, so the indexes handed to the
    // view exist.
    emit dataChanged(index(std::max(top, 1) - 1, 0), index(std::min(bottom, FMonth.MonCount) - 1, columnCount() - 1));
}

// ---------------------------------------------------------------------------
// TCurrentRowDelegate

void TCurrentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    // Rows other than the current one are left to the standard painting. With no current cell, or
    // without a view behind the option, this holds for every row.
    if (!current.isValid() || current.row() != index.row()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    QColor back(CurrentRowColour);
    QColor text = option.palette.color(QPalette::Active, QPalette::WindowText);
    // The selected state is this cell's own, while the column test looks at the current cell. With
    // the current cell in a measurement column its selected cells stand out in the highlight
    // colour and the rest of the row keeps the row colour; with the current cell in the time
    // column the whole row has the row colour.
    if (selected && current.column() >= 1) {  // a measurement column is current
        back = option.palette.color(QPalette::Active, QPalette::Highlight);
        text = QColor(Qt::yellow);
    }
    // Pen and font are put back afterwards, because the view goes on painting other cells with the
    // same painter.
    painter->save();
    painter->fillRect(option.rect, back);
    painter->setPen(text);
    painter->setFont(option.font);
    const QRect r = option.rect.adjusted(2, 2, 0, 0);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
    painter->restore();
}

// ---------------------------------------------------------------------------
// TfrmWsDataMain

namespace {

const QString Caption = StationCaption;  // "Wetterdaten prüfen"

QToolButton* ToolButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* GroupLayout(QGroupBox* g)
{
    auto* l = new QHBoxLayout(g);
    l->setContentsMargins(6, 2, 6, 4);
    l->setSpacing(3);
    return l;
}

}  // namespace

// An empty iniName means the program's usual settings file; a given one is used instead, and
// AppPath becomes its folder in either case. The controls are built before the settings are read,
// because reading fills them. No month is loaded here: that waits until the window is shown.
TfrmWsDataMain::TfrmWsDataMain(const QString& iniName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmWsDataMain"));
    // FormCreate: the state, the settings, the version.
    Month.DataLoaded = false;
    Month.Changed = false;
    PrgPath = platform::IncludeTrailingPathDelimiter(platform::ProgramFolder());
    PrgName = platform::ProgramName();
    if (iniName.isEmpty()) {
        IniName = SettingsFile();
        AppPath = platform::IncludeTrailingPathDelimiter(QFileInfo(IniName).path());
    } else {
        IniName = iniName;
        AppPath = platform::IncludeTrailingPathDelimiter(QFileInfo(iniName).path());
    }
    const platform::TVersionInfo v =
        platform::ReadVersionInfo(StationCaption, QStringLiteral("Wetterdaten bearbeiten"));
    // Without version information, or with an empty internal name in it, the caption serves as the
    // program's name in the title.
    const QString internal = v.Present && !v.InternalName.isEmpty() ? v.InternalName : StationCaption;
    ProgVersName = internal + QStringLiteral(" (Vers. ") + platform::DropLastVersionPart(v.FileVersion) +
                   QLatin1Char(')');
    ProgVersDate = QLocale().toString(platform::ProgramFileDate().date(), QStringLiteral("dd.MM.yyyy"));

    BuildWindow();
    ReadSettingsFile();
    setWindowTitle(ProgVersName);

    WsAuswahlDlg = new TWsAuswahlDlg(this);
    EditValDialog = new common::TEditValDialog(this);
    WsKalDialog = new TWsKalDialog(this);
    ShellDirDialog = new common::TShellDirDialog(this);
    ShellDirDialog->LoadFromIni(IniName, QStringLiteral("ShellDir"));
    SelectDaysDialog = new TSelectDaysDialog(this);
}

TfrmWsDataMain::~TfrmWsDataMain()
{
    // FormDestroy; a settings file that cannot be written costs only the
    // settings, and the user learns it (once, with the boxes' own writes).
    platform::RunGuarded([this] { WriteSettingsFile(); });
    // The table's model refers to the month and the columns, which go before
    // the base class deletes the children.
    delete sgrData;
    sgrData = nullptr;
    Model = nullptr;
}

void TfrmWsDataMain::BuildWindow()
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    grpData = new QGroupBox(QStringLiteral("Daten"), this);
    {
        QHBoxLayout* l = GroupLayout(grpData);
        l->addWidget(new QLabel(QStringLiteral("Pfad:"), grpData));
        edtPath = new common::THistoryCombo(grpData);
        edtPath->setObjectName(QStringLiteral("edtPath"));
        edtPath->SetMaxItems(15);
        edtPath->setInsertPolicy(QComboBox::NoInsert);
        // A long folder in the history must not push the folder button out of the group.
        edtPath->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        edtPath->setMinimumContentsLength(12);
        l->addWidget(edtPath, 1);
        spdPath = ToolButton(grpData, QStringLiteral("spdPath"), QStyle::SP_DirOpenIcon, QStringLiteral("Datenpfad"));
        l->addWidget(spdPath);
    }
    grpExport = new QGroupBox(QStringLiteral("Nimbar-Daten"), this);
    {
        QHBoxLayout* l = GroupLayout(grpExport);
        l->addWidget(new QLabel(QStringLiteral("Pfad:"), grpExport));
        edtExpPath = new QLineEdit(grpExport);
        edtExpPath->setObjectName(QStringLiteral("edtExpPath"));
        edtExpPath->setReadOnly(true);
        l->addWidget(edtExpPath, 1);
        spdExpPath = ToolButton(grpExport, QStringLiteral("spdExpPath"), QStyle::SP_DirOpenIcon,
                                QStringLiteral("Exportpfad"));
        l->addWidget(spdExpPath);
        btnExport = Button(grpExport, QStringLiteral("btnExport"), QStringLiteral("Exportieren"));
        l->addWidget(btnExport);
    }
    grpSettings = new QGroupBox(QStringLiteral("Einstellungen"), this);
    {
        QHBoxLayout* l = GroupLayout(grpSettings);
        l->addWidget(new QLabel(QStringLiteral("Format:"), grpSettings));
        edtFormat = new QLineEdit(grpSettings);
        edtFormat->setObjectName(QStringLiteral("edtFormat"));
        edtFormat->setReadOnly(true);
        edtFormat->setFocusPolicy(Qt::NoFocus);
        QPalette p = edtFormat->palette();
        p.setColor(QPalette::Text, Qt::blue);
        edtFormat->setPalette(p);
        common::FixEditWidthFor(edtFormat, QStringLiteral(" WS (alt) "));
        l->addWidget(edtFormat);
        btnSelection = Button(grpSettings, QStringLiteral("btnSelection"), QStringLiteral("Daten"));
        btnPar = Button(grpSettings, QStringLiteral("btnPar"), QStringLiteral("Kalibrierung"));
        common::FitButtonToText(btnSelection);
        common::FitButtonToText(btnPar);
        l->addWidget(btnSelection);
        l->addWidget(btnPar);
    }
    grpNavigate = new QGroupBox(QStringLiteral("Navigieren"), this);
    {
        QHBoxLayout* l = GroupLayout(grpNavigate);
        l->addWidget(new QLabel(QStringLiteral("Datum:"), grpNavigate));
        speDay = new common::TRangeEdit(grpNavigate);
        speDay->setObjectName(QStringLiteral("speDay"));
        speDay->SetMinValue(1);
        speDay->SetMaxValue(31);
        speDay->setMaxLength(2);
        common::FixEditWidthFor(speDay, QStringLiteral("00"));
        speDay->SetValue(1);
        udnDay = new common::TNumUpDown(grpNavigate);
        udnDay->setObjectName(QStringLiteral("udnDay"));
        udnDay->SetAssociate(speDay);
        cbxMonth = new QComboBox(grpNavigate);
        cbxMonth->setObjectName(QStringLiteral("cbxMonth"));
        for (int m = 1; m <= 12; ++m)
            cbxMonth->addItem(MonthName(m));
        cbxMonth->setToolTip(QStringLiteral("Monat auswählen"));
        cbxMonth->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        udnMonth = new common::TNumUpDown(grpNavigate);
        udnMonth->setObjectName(QStringLiteral("udnMonth"));
        speYear = new common::TRangeEdit(grpNavigate);
        speYear->setObjectName(QStringLiteral("speYear"));
        speYear->SetMinValue(1990);
        speYear->SetMaxValue(2030);
        speYear->setMaxLength(4);
        common::FixEditWidthFor(speYear, QStringLiteral("0000"));
        udnYear = new common::TNumUpDown(grpNavigate);
        udnYear->setObjectName(QStringLiteral("udnYear"));
        udnYear->SetAssociate(speYear);
        spdFirst = ToolButton(grpNavigate, QStringLiteral("spdFirst"), QStyle::SP_MediaSkipBackward,
                              QStringLiteral("erster Datensatz"));
        lblCount = new QLabel(grpNavigate);
        lblCount->setObjectName(QStringLiteral("lblCount"));
        lblCount->setAlignment(Qt::AlignCenter);
        // Room for the largest month of one-minute records, as the label
        // itself measures a text (its bounds can exceed the advance).
        lblCount->setText(QStringLiteral("00000 Datensätze"));
        lblCount->setMinimumWidth(lblCount->sizeHint().width());
        lblCount->setText(QString());
        spdLast = ToolButton(grpNavigate, QStringLiteral("spdLast"), QStyle::SP_MediaSkipForward,
                             QStringLiteral("letzter Datensatz"));
        common::SizeStepperBeside(udnDay, speDay);
        common::SizeStepperBeside(udnMonth, cbxMonth);
        common::SizeStepperBeside(udnYear, speYear);
        for (QWidget* w : std::initializer_list<QWidget*>{speDay, udnDay, cbxMonth, udnMonth, speYear, udnYear,
                                                          spdFirst, lblCount, spdLast})
            l->addWidget(w);
        l->setStretchFactor(lblCount, 1);
    }

    sgrData = new QTableView(this);
    sgrData->setObjectName(QStringLiteral("sgrData"));
    Model = new TMonthModel(Month, Columns, sgrData);
    sgrData->setModel(Model);
    sgrData->setItemDelegate(new TCurrentRowDelegate(sgrData));
    sgrData->setSelectionMode(QAbstractItemView::ContiguousSelection);
    sgrData->setSelectionBehavior(QAbstractItemView::SelectItems);
    sgrData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgrData->setShowGrid(true);
    sgrData->setWordWrap(false);
    sgrData->setTextElideMode(Qt::ElideNone);
    sgrData->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    sgrData->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    sgrData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgrData->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sgrData->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgrData->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sgrData->horizontalHeader()->setHighlightSections(false);
    sgrData->verticalHeader()->setHighlightSections(false);
    sgrData->setContextMenuPolicy(Qt::CustomContextMenu);
    pmData = new QMenu(this);
    itmEditData = pmData->addAction(QStringLiteral("&bearbeiten"));
    itmAverage = pmData->addAction(QStringLiteral("&Mittelwert"));
    // The table's commands from the keyboard: F2 edits, Shift+F10 (as the
    // menu key does) opens the popup menu at the current cell.
    itmEditData->setShortcut(QKeySequence(Qt::Key_F2));
    itmEditData->setShortcutContext(Qt::WidgetShortcut);
    sgrData->addAction(itmEditData);
    auto* popupKey = new QAction(sgrData);
    popupKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    popupKey->setShortcutContext(Qt::WidgetShortcut);
    sgrData->addAction(popupKey);
    connect(popupKey, &QAction::triggered, this, [this] {
        const QRect cell = sgrData->visualRect(sgrData->currentIndex());
        const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
        pmData->popup(sgrData->viewport()->mapToGlobal(at));
    });

    grpTools = new QGroupBox(QStringLiteral("Werkzeuge"), this);
    {
        QHBoxLayout* l = GroupLayout(grpTools);
        btnImport = Button(grpTools, QStringLiteral("btnImport"), QStringLiteral("Daten importieren"));
        btnCopy = Button(grpTools, QStringLiteral("btnCopy"), QStringLiteral("vorigen Datensatz kopieren"));
        btnDelete = Button(grpTools, QStringLiteral("btnDelete"), QStringLiteral("Datensätze löschen"));
        btnCheck = Button(grpTools, QStringLiteral("btnCheck"), QStringLiteral("Daten prüfen"));
        btnSaveData = Button(grpTools, QStringLiteral("btnSaveData"), QStringLiteral("Daten speichern"));
        btnInfo = ToolButton(grpTools, QStringLiteral("btnInfo"), QStyle::SP_MessageBoxInformation,
                             QStringLiteral("Info"));
        btnClose = ToolButton(grpTools, QStringLiteral("btnClose"), QStyle::SP_DialogCloseButton,
                              QStringLiteral("Beenden"));
        for (QWidget* w : std::initializer_list<QWidget*>{btnImport, btnCopy, btnDelete, btnCheck, btnSaveData})
            l->addWidget(w);
        l->addStretch(1);
        l->addWidget(btnInfo);
        l->addWidget(btnClose);
    }

    // The window from the top: the two folder groups, settings and
    // navigation, the table, the tools. The table takes what the window has
    // beyond the groups' needs.
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(grpData, 1);
    top->addWidget(grpExport, 1);
    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    second->addWidget(grpSettings);
    second->addWidget(grpNavigate, 1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 2, 4, 4);
    main->setSpacing(2);
    main->addLayout(top);
    main->addLayout(second);
    main->addWidget(sgrData, 1);
    main->addWidget(grpTools);
    // At least the window's usual size, larger where the font asks for it.
    setMinimumSize(QSize(755, 486).expandedTo(main->totalMinimumSize()));
    resize(minimumSize());
    sgrData->installEventFilter(this);

    using platform::Guarded;
    connect(spdPath, &QToolButton::clicked, this, Guarded([this] { spdPathClick(); }));
    connect(spdExpPath, &QToolButton::clicked, this, Guarded([this] { spdExpPathClick(); }));
    connect(edtPath, &QComboBox::activated, this, Guarded([this] { btnShowClick(); }));
    connect(btnExport, &QPushButton::clicked, this, Guarded([this] { btnExportClick(); }));
    connect(btnSelection, &QPushButton::clicked, this, Guarded([this] { btnSelectionClick(); }));
    connect(btnPar, &QPushButton::clicked, this, Guarded([this] { btnParClick(); }));
    connect(speDay, &QLineEdit::editingFinished, this, Guarded([this] { speDayExit(); }));
    connect(udnDay, &common::TNumUpDown::upClick, this, Guarded([this] { udnDayClick(); }));
    connect(udnDay, &common::TNumUpDown::downClick, this, Guarded([this] { udnDayClick(); }));
    connect(cbxMonth, &QComboBox::activated, this, Guarded([this] { cbxMonthClick(); }));
    connect(udnMonth, &common::TNumUpDown::upClick, this, Guarded([this] { udnMonthClick(true); }));
    connect(udnMonth, &common::TNumUpDown::downClick, this, Guarded([this] { udnMonthClick(false); }));
    connect(udnYear, &common::TNumUpDown::upClick, this, Guarded([this] { udnYearClick(); }));
    connect(udnYear, &common::TNumUpDown::downClick, this, Guarded([this] { udnYearClick(); }));
    connect(spdFirst, &QToolButton::clicked, this, Guarded([this] { spdFirstClick(); }));
    connect(spdLast, &QToolButton::clicked, this, Guarded([this] { spdLastClick(); }));
    connect(sgrData->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guarded([this] { sgrDataClick(); }));
    connect(sgrData, &QTableView::doubleClicked, this, Guarded([this] { itmEditDataClick(); }));
    connect(sgrData, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& p) { pmData->popup(sgrData->viewport()->mapToGlobal(p)); }));
    connect(itmEditData, &QAction::triggered, this, Guarded([this] { itmEditDataClick(); }));
    connect(itmAverage, &QAction::triggered, this, Guarded([this] { itmAverageClick(); }));
    connect(btnImport, &QPushButton::clicked, this, Guarded([this] { btnImportClick(); }));
    connect(btnCopy, &QPushButton::clicked, this, Guarded([this] { btnCopyClick(); }));
    connect(btnDelete, &QPushButton::clicked, this, Guarded([this] { btnDeleteClick(); }));
    connect(btnCheck, &QPushButton::clicked, this, Guarded([this] { btnCheckClick(); }));
    connect(btnSaveData, &QPushButton::clicked, this, Guarded([this] { btnSaveClick(); }));
    connect(btnInfo, &QToolButton::clicked, this, Guarded([this] { btnInfoClick(); }));
    connect(btnClose, &QToolButton::clicked, this, Guarded([this] { btnCloseClick(); }));
    for (QWidget* w : std::initializer_list<QWidget*>{speDay, speYear, cbxMonth})
        w->installEventFilter(this);
}

// ---- settings

void TfrmWsDataMain::ReadSettingsFile()
{
    const platform::TIniFile ini(IniName);
    const TStavioSettings s = ReadSettings(ini);
    // Kept as read, because WriteSettingsFile needs the stored folder and month again when the run
    // used a handed folder.
    FStored = s;
    DatPath = s.DatPath;
    ExpPath = s.ExpPath;
    POfs = s.POfs;
    Month.RCal = s.RCal;
    SplitTime = s.SplitTime;
    Auswahl = s.Auswahl;
    cbxMonth->setCurrentIndex(s.Month - 1);
    speYear->SetValue(s.Year);
    // The range is set for the stored month before the day, so that February, for example, starts
    // with 28 or 29 as its upper limit.
    speDay->SetMaxValue(wetsub::DaysOfMonth(s.Month, s.Year));
    speDay->SetValue(1);
    edtPath->SetText(DatPath);
    edtExpPath->setText(ExpPath);
}

// Uses a folder for this run without making it the stored one. It has an effect only before the
// first load; once FStarted is set, or with an empty folder, the call does nothing. The trailing
// delimiter matters, since FormShow and WriteSettingsFile later compare DatPath with this text.
void TfrmWsDataMain::OpenFolderForRun(const QString& folder)
{
    if (folder.isEmpty() || FStarted)
        return;
    FHandedFolder = platform::IncludeTrailingPathDelimiter(folder);
    DatPath = FHandedFolder;
    edtPath->SetText(DatPath);
}

// Collects the current state from the members and the navigation fields. Column choice,
// calibration and export folder are stored even after a run on a handed folder; only the data
// folder, month and year go back to what was read at the start. If the user has moved on to
// another folder, that one is stored with its month.
void TfrmWsDataMain::WriteSettingsFile()
{
    platform::TIniFile ini(IniName);
    TStavioSettings s;
    s.DatPath = DatPath;
    s.ExpPath = ExpPath;
    s.POfs = POfs;
    s.RCal = Month.RCal;
    s.SplitTime = SplitTime;
    s.Month = cbxMonth->currentIndex() + 1;
    s.Year = int(speYear->Value());
    s.Auswahl = Auswahl;
    if (!FHandedFolder.isEmpty() && DatPath == FHandedFolder) {
        // The run was the handed folder's: the stored one stays, with its month.
        s.DatPath = FStored.DatPath;
        s.Month = FStored.Month;
        s.Year = FStored.Year;
    }
    WriteSettings(ini, s);
    ini.UpdateFile();
}

// ---- boxes

void TfrmWsDataMain::ErrorBox(const QString& text) { common::ErrorAt(common::CentredPos, Caption, text); }
void TfrmWsDataMain::InfoBox(const QString& text) { common::InformAt(common::MousePos(), Caption, text); }
bool TfrmWsDataMain::Confirm(const QString& text) { return common::ConfirmAt(common::MousePos(), Caption, text); }

// ---- start

void TfrmWsDataMain::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can be shown more than once. FStarted keeps later shows from loading again, and
    // FShowPending covers the time between the first show and the timer's call.
    if (!FStarted && !FShowPending) {
        // The first load, with its boxes and the folder dialog, once the window is on the screen.
        FShowPending = true;
        QTimer::singleShot(0, this, [this] { platform::RunGuarded([this] { FormShow(); }); });
    }
}

void TfrmWsDataMain::FormShow()
{
    FShowPending = false;
    if (FStarted)
        return;
    FStarted = true;
    setWindowTitle(ProgVersName);
    edtPath->SetIniFileName(IniName);
    edtPath->SetIniSection(QStringLiteral("Data"));
    edtPath->LoadFromIni(IniName, QStringLiteral("Data"));
    edtPath->SetText(DatPath);
    BuildColumns();
    if (!FHandedFolder.isEmpty()) {
        // A folder from the desktop seldom holds the month stored last: its
        // newest month then.
        const TStationMonthName open = MonthToOpen(DatPath, ShownMonth(), ShownYear());
        ShowMonthName(open.Month, open.Year);
    }
    if (!LoadShownMonth()) {
        // One chance to name the folder; a start never asks twice. The
        // folder confirmed is the window's even without the month: the month
        // and year controls load from it.
        const QString failed = DatPath;
        if (!ChooseDataPath())
            return;  // the table stays empty; the folder button loads later
        FNavigationLoads = true;
        edtPath->SetText(DatPath);
        edtPath->AddItem(DatPath);
        if (DatPath == failed || !LoadShownMonth())
            return;
    }
    edtPath->SetText(DatPath);
    if (DatPath != FHandedFolder)  // a handed folder is for this run only
        edtPath->AddItem(DatPath);
    FillGrid();
}

void TfrmWsDataMain::ShowMonthName(int month, int year)
{
    cbxMonth->setCurrentIndex(month - 1);
    speYear->SetValue(year);
    const int days = wetsub::DaysOfMonth(month, year);
    speDay->SetMaxValue(days);
    speDay->SetValue(std::min<qint64>(speDay->Value(), days));
}

// The dialog works on a copy, so cancelling leaves DatPath as it was. The folder is stored with a
// trailing delimiter; loading it is the caller's task.
bool TfrmWsDataMain::ChooseDataPath()
{
    QString dir = DatPath;
    if (!ShellDirDialog->Execute(QStringLiteral("Datenpfad"), false, true, false, QString(), dir))
        return false;
    DatPath = platform::IncludeTrailingPathDelimiter(dir);
    return true;
}

int TfrmWsDataMain::ShownMonth() const { return cbxMonth->currentIndex() + 1; }
int TfrmWsDataMain::ShownYear() const { return int(speYear->Value()); }

bool TfrmWsDataMain::LoadShownMonth() { return DoLoadMonth(ShownMonth(), ShownYear()); }

bool TfrmWsDataMain::DoLoadMonth(int month, int year)
{
    const TLoadResult r = LoadMonth(Month, DatPath, month, year);
    if (r.Ok) {
        FNavigationLoads = true;
        if (r.HeaderRead) {
            edtFormat->setText(FormatText(r.Format));
            lblCount->setText(CountText(r.Count));
        }
        return true;
    }
    // The month named above has no records the window can show: the table
    // shows none rather than those of the month before, and nothing of it
    // can be saved over a month file.
    Month.MonCount = 0;
    Month.DataLoaded = false;
    Month.DataFmt = dfUnknown;
    Month.DataName.clear();
    Model->Reset();
    FitColumns();
    edtFormat->clear();
    ShowCount();
    common::ErrorAt(common::CentredPos, Caption, LoadMessage(r));
    return false;
}

void TfrmWsDataMain::ShowCount() { lblCount->setText(CountText(Month.MonCount)); }

// ---- the table

void TfrmWsDataMain::BuildColumns()
{
    Columns = ColumnsOf(Auswahl);
    Model->Reset();
    FitColumns();
}

void TfrmWsDataMain::FitColumns()
{
    // Every column at least as wide as its header and its widest cell: the
    // record numbers up to the month's count, the time stamps, and each
    // measurement's values within its range.
    const QHeaderView* top = sgrData->horizontalHeader();
    std::vector<int> needs(std::size_t(ColCount()), 0);
    needs[0] = common::HeaderSectionWidth(sgrData->verticalHeader(),
                                          QString(QString::number(std::max(Month.MonCount, 1)).size(), QLatin1Char('0')));
    needs[1] = std::max(common::HeaderSectionWidth(top, QStringLiteral("Tag - Zeit")),
                        common::CellWidthFor(sgrData, QStringLiteral("00 - 00:00")));
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        const TDataIndex m = Columns[i];
        const common::TVarProp& p = VarProps[m];
        int cell = 0;
        for (double v : {p.Min, p.Max})
            cell = std::max(cell, common::CellWidthFor(sgrData, ValueText(m, v)));
        needs[i + 2] = std::max(common::HeaderSectionWidth(top, p.Name), cell);
    }
    const int rowHeight = common::RowHeightFor(sgrData, 16);  // 16 pixels, higher when the font is
    sgrData->verticalHeader()->setMinimumSectionSize(rowHeight);
    sgrData->verticalHeader()->setDefaultSectionSize(rowHeight);
    const std::vector<int> widths = common::FitColumnWidths(sgrData->width(), needs);
    sgrData->verticalHeader()->setFixedWidth(widths[0]);
    for (int c = 1; c < ColCount(); ++c)
        sgrData->setColumnWidth(c - 1, widths[std::size_t(c)]);
}

void TfrmWsDataMain::FillGrid()
{
    const int row = Row(), col = Col();
    Model->Reset();
    FitColumns();
    if (Month.MonCount > 0)
        SetCurrent(std::clamp(row, 1, Month.MonCount), std::clamp(col, 1, ColCount() - 1));
}

// Takes a grid column, so 0 is the row header and column 1 is the model's column 0.
int TfrmWsDataMain::ColWidth(int col) const
{
    return col == 0 ? sgrData->verticalHeader()->width() : sgrData->columnWidth(col - 1);
}

// Maps a grid column to its measurement: column 2 is Columns[0]. The header, the time column and
// columns beyond the end give diNone, which callers use to turn down a command.
TDataIndex TfrmWsDataMain::ColumnMeasurement(int col) const
{
    return col >= 2 && col - 2 < int(Columns.size()) ? Columns[std::size_t(col - 2)] : diNone;
}

// Gives the record number of the current cell, or 1 when there is none. The 1 does not prove that
// a record exists, so callers that use it must also check MonCount.
int TfrmWsDataMain::Row() const
{
    const QModelIndex i = sgrData->currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

int TfrmWsDataMain::Col() const
{
    const QModelIndex i = sgrData->currentIndex();
    return i.isValid() ? i.column() + 1 : 1;
}

// Makes one cell current and selects just that cell, so an earlier block selection is gone
// afterwards. Row and column are clamped into the table; an empty month is left alone, since it
// has no cell to go to.
void TfrmWsDataMain::SetCurrent(int row, int col)
{
    if (Month.MonCount < 1)
        return;
    const QModelIndex i = Model->index(std::clamp(row, 1, Month.MonCount) - 1, std::clamp(col, 1, ColCount() - 1) - 1);
    // Moved by the program, not clicked: the day field keeps what it shows.
    FSettingCurrent = true;
    sgrData->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    FSettingCurrent = false;
    // The delegate colours the whole current row, so the old and the new row must be repainted in
    // full, not just the two cells that changed state.
    sgrData->viewport()->update();
}

int TfrmWsDataMain::TopRow() const { return sgrData->verticalScrollBar()->value() + 1; }

// Near the end of the month the scroll bar's maximum limits the position, so the wanted row is
// then visible but further down than the top.
void TfrmWsDataMain::SetTopRow(int row)
{
    QScrollBar* bar = sgrData->verticalScrollBar();
    bar->setValue(std::clamp(row - 1, bar->minimum(), bar->maximum()));
}

// Gives the first and last record touched by the selection, taken over all its ranges. Without a
// selection both are the current row, so the commands then work on that one record.
void TfrmWsDataMain::SelectedRows(int& top, int& bottom) const
{
    top = bottom = Row();
    const QItemSelection sel = sgrData->selectionModel()->selection();
    if (sel.isEmpty())
        return;
    top = sel.first().top() + 1;
    bottom = sel.first().bottom() + 1;
    for (const QItemSelectionRange& r : sel) {
        top = std::min(top, r.top() + 1);
        bottom = std::max(bottom, r.bottom() + 1);
    }
}

// Every range must be one column wide and lie in the same column as the first. An empty selection
// counts as one column, which lets the current cell be edited alone.
bool TfrmWsDataMain::SelectionInOneColumn() const
{
    const QItemSelection sel = sgrData->selectionModel()->selection();
    for (const QItemSelectionRange& r : sel)
        if (r.left() != r.right() || r.left() != sel.first().left())
            return false;
    return true;
}

void TfrmWsDataMain::sgrDataClick()
{
    if (!FSettingCurrent && Month.MonCount > 0 && Row() <= Month.MonCount) {
        wetsub::TDateTimeParts p;
        if (wetsub::DecodeDateTime(Month.MonData[std::size_t(Row())].DateTime, p))
            speDay->SetValue(p.Day);
    }
    sgrData->viewport()->update();
}

// ---- navigation

void TfrmWsDataMain::speDayExit()
{
    if (Month.MonCount < 1)
        return;
    const int day = int(speDay->Value());
    int i = 1;
    while (i < Month.MonCount) {
        wetsub::TDateTimeParts p;
        wetsub::DecodeDateTime(Month.MonData[std::size_t(i)].DateTime, p);
        if (p.Day >= day)
            break;
        ++i;
    }
    SetTopRow(i);
    SetCurrent(i, Col());
    SetTopRow(i);
}

void TfrmWsDataMain::udnDayClick() { speDayExit(); }

void TfrmWsDataMain::cbxMonthClick()
{
    const int days = wetsub::DaysOfMonth(ShownMonth(), ShownYear());
    const qint64 day = std::min<qint64>(speDay->Value(), days);
    speDay->SetMaxValue(days);
    speDay->SetValue(day);
    if (NavigationLoads() && DoLoadMonth(ShownMonth(), ShownYear()))
        FillGrid();
}

// Steps the list index and carries into the year at both ends: up from December 2024 gives index
// 12, which becomes January 2025, and down from January gives December of the year before.
void TfrmWsDataMain::udnMonthClick(bool up)
{
    int m = cbxMonth->currentIndex() + (up ? 1 : -1);
    if (m > 11) {
        m = 0;
        speYear->SetValue(speYear->Value() + 1);
    } else if (m < 0) {
        m = 11;
        speYear->SetValue(speYear->Value() - 1);
    }
    cbxMonth->setCurrentIndex(m);
    // Setting the index in code does not send activated, so the handler has to be called here.
    cbxMonthClick();
    // Runs after the load, because FillGrid keeps the old row while a step to another month should
    // start at its first record.
    spdFirstClick();
}

void TfrmWsDataMain::udnYearClick() { btnShowClick(); }

void TfrmWsDataMain::btnShowClick()
{
    if (!NavigationLoads())
        return;
    DatPath = platform::IncludeTrailingPathDelimiter(edtPath->Text().trimmed());
    if (DoLoadMonth(ShownMonth(), ShownYear()))
        FillGrid();
}

void TfrmWsDataMain::spdFirstClick()
{
    speDay->SetValue(1);
    SetCurrent(1, 1);
}

// The day field shows the month's last calendar day, even when the records end earlier. With an
// empty month SetCurrent does nothing.
void TfrmWsDataMain::spdLastClick()
{
    speDay->SetValue(wetsub::DaysOfMonth(ShownMonth(), ShownYear()));
    SetCurrent(Month.MonCount, 1);
}

void TfrmWsDataMain::spdPathClick()
{
    if (!ChooseDataPath())
        return;
    FNavigationLoads = true;
    edtPath->SetText(DatPath);
    edtPath->AddItem(DatPath);
    edtPath->SetText(DatPath);
    if (LoadShownMonth())
        FillGrid();
}

void TfrmWsDataMain::spdExpPathClick()
{
    QString dir = ExpPath;
    if (!ShellDirDialog->Execute(QStringLiteral("Exportpfad"), false, true, false, QString(), dir))
        return;
    ExpPath = platform::IncludeTrailingPathDelimiter(dir);
    edtExpPath->setText(ExpPath);
}

bool TfrmWsDataMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sgrData) {
        // The columns share the table's width and fit its font.
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            FitColumns();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextPrevChild(!(k->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- commands of the window

void TfrmWsDataMain::btnSelectionClick()
{
    // Cancelling leaves the columns alone. Otherwise the columns are rebuilt before the table is
    // filled, as FillGrid clamps to the new number of columns.
    if (!WsAuswahlDlg->Execute(Auswahl))
        return;
    BuildColumns();
    FillGrid();
}

void TfrmWsDataMain::btnParClick() { WsKalDialog->Execute(common::MousePos(), POfs, Month.RCal, SplitTime); }

void TfrmWsDataMain::btnSaveClick()
{
    if (Month.DataFmt == dfUnknown)
        return;
    if (!Confirm(QStringLiteral("Daten für ") + cbxMonth->currentText() + QLatin1Char(' ') + speYear->text() +
                 QStringLiteral(" speichern?")))
        return;
    const TSaveResult r = SaveMonth(Month, [this](const QString& q) { return Confirm(q); });
    if (r.Saved)  // an old-format month is in format 4 now
        edtFormat->setText(FormatText(Month.DataFmt));
    if (!r.Saved && !SaveMessage(r).isEmpty())
        common::ErrorAt(common::CentredPos, Caption, SaveMessage(r));
}

// Offers to save unsaved changes and then closes; answering no drops them. The guard keeps an
// error raised while saving from leaving the event handler.
void TfrmWsDataMain::closeEvent(QCloseEvent* e)
{
    if (Month.Changed)
        platform::RunGuarded([this] { btnSaveClick(); });
    e->accept();
}

void TfrmWsDataMain::btnCloseClick() { close(); }

void TfrmWsDataMain::btnInfoClick()
{
    const QString text = ProgVersName + QStringLiteral(" - ") + ProgVersDate +
                         QStringLiteral("\r\n\r\nStationsdaten prüfen, bearbeiten und ins Archiv exportieren."
                                        "\r\n© 2026 Quellwerk. Freie Software ohne jede Gewährleistung.");
    common::InformAt(common::MousePos() + QPoint(15, 15), Caption, text);
}

// ---- record editing and the data check

void TfrmWsDataMain::itmEditDataClick()
{
    const int col = Col(), row = Row();
    if (col <= 1 || row < 1 || row > Month.MonCount)
        return;
    if (!SelectionInOneColumn()) {
        common::ErrorAt(common::CentredPos, windowTitle(),
                        QStringLiteral("Es können nur mehrere Felder in einer Spalte ausgewählt werden!"));
        return;
    }
    int top = 0, bottom = 0;
    SelectedRows(top, bottom);
    top = std::max(top, 1);
    bottom = std::min(bottom, Month.MonCount);
    const TDataIndex m = ColumnMeasurement(col);
    const double last = Month.MonData[std::size_t(top) - 1].Val(m);
    const double next = bottom < Month.MonCount ? Month.MonData[std::size_t(bottom) + 1].Val(m) : DeletedValue;
    double v = Month.MonData[std::size_t(top)].Val(m);
    if (!EditValDialog->Execute(common::MousePos(), VarProps[m], last, next, v))
        return;
    for (int r = top; r <= bottom; ++r)
        Month.MonData[std::size_t(r)].Val(m) = v;
    Model->RowsChanged(top, bottom);
    Month.Changed = true;
}

// Works on the current cell's column over the whole month, whatever rows are selected. The time
// column has no measurement and is turned down without a message.
void TfrmWsDataMain::itmAverageClick()
{
    const TDataIndex m = ColumnMeasurement(Col());
    if (m == diNone)
        return;
    InfoBox(AverageText(Month.MonData, Month.MonCount, m));
}

void TfrmWsDataMain::btnCopyClick()
{
    if (!Confirm(QStringLiteral("Datensatz durch vorherigen ersetzen?")))
        return;
    const int r = Row();
    // When nothing was copied, the month must not be marked as changed, or closing would ask to
    // save for no reason.
    if (!CopyPrevious(Month.MonData, Month.MonCount, r))
        return;
    Model->RowsChanged(r, r);
    Month.Changed = true;
}

void TfrmWsDataMain::btnDeleteClick()
{
    if (Month.MonCount < 1)
        return;
    int top = 0, bottom = 0;
    SelectedRows(top, bottom);
    // Both ends belong to the block, so records 3 to 7 are 5 records.
    const int k = bottom - top + 1;
    if (!Confirm(DeleteQuestion(k)))
        return;
    const int current = DeleteRecords(Month.MonData, Month.MonCount, top, bottom, Row());
    // Read before the reset, which would make Col() give 1.
    const int col = Col();
    // The records behind the deleted block move up, so a notice about changed values would not do;
    // the view needs the new row count.
    Model->Reset();
    SetCurrent(current, col);
    Month.Changed = true;
    ShowCount();
}

// Starts the check from the current cell and takes its end position as the new current cell, so
// that pressing the button again continues from there. The closing message appears only when no
// jump was found.
void TfrmWsDataMain::btnCheckClick()
{
    const TCheckResult r = CheckData(Month.MonData, Month.MonCount, Columns, Row(), Col());
    if (!r.Ran)
        return;
    if (!r.JumpFound)
        common::Inform(QStringLiteral("Überprüfung der Daten abgeschlossen"));
    Model->Reset();
    SetCurrent(r.Row, r.Column);
    // Leaves the record before the found one visible for comparison: for record 120 the table
    // starts at 119.
    SetTopRow(std::max(r.Row - 1, 1));
}

// ---- import

void TfrmWsDataMain::btnImportClick()
{
    QFileDialog dlg(this, QStringLiteral("Daten importieren"), DatPath);
    dlg.setObjectName(QStringLiteral("ImportOpenDialog"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setDefaultSuffix(QStringLiteral("dat"));
    dlg.setNameFilters({QStringLiteral("Wetterdaten (*.dat)"), QStringLiteral("alle (*)")});
    if (platform::ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString name = dlg.selectedFiles().first();
    TDataArray imp;
    const TImportRead read = ReadImportFile(name, ShownMonth(), ShownYear(), imp);
    if (read.Status != TImportStatus::Ok) {
        ErrorBox(read.Message);
        return;
    }
    ImpData = std::move(imp);
    TSelArray sel;
    bool overwrite = false;
    if (!SelectDaysDialog->Execute(cbxMonth->currentText() + QLatin1Char(' ') + QString::number(ShownYear()),
                                   ImportList(ImpData), sel, overwrite))
        return;
    const TMergeResult merged = MergeRecords(Month, ImpData, sel, overwrite);
    // Merged records are unsaved changes: closing asks before they are dropped.
    if (merged.Inserted > 0 || merged.Replaced > 0)
        Month.Changed = true;
    FillGrid();
    ShowCount();  // the count beside the month is the table's
}

// ---- export

void TfrmWsDataMain::btnExportClick()
{
    if (Month.Changed)
        btnSaveClick();
    TExportSettings s;
    s.DatPath = DatPath;
    s.ExpPath = ExpPath;
    s.POfs = POfs;
    s.SplitTime = SplitTime;
    // The month of the records in the table: after a failed load the month
    // list may name another one, whose days these records are not.
    int month = ShownMonth(), year = ShownYear();
    wetsub::TDateTimeParts p;
    if (Month.MonCount > 0 && wetsub::DecodeDateTime(Month.MonData[1].DateTime, p)) {
        month = p.Month;
        year = p.Year;
    }
    const TExportResult r = ExportMonth(Month.MonData, Month.MonCount, month, year, s);
    for (const QString& e : ExportErrors(r))
        ErrorBox(e);
    if (r.Status == TExportStatus::Written)
        InfoBox(ExportInfo(r));
}

}  // namespace stavio
