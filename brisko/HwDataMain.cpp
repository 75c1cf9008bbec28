#include "brisko/HwDataMain.h"

#include "brisko/HwExport.h"
#include "brisko/HwMessages.h"
#include "brisko/HwMonths.h"
#include "brisko/HwSettings.h"
#include "common/ControlSizes.h"
#include "common/EditVal.h"
#include "common/GridWidths.h"
#include "common/HListBox.h"
#include "common/MsgDialogs.h"
#include "common/NumberEd.h"
#include "common/Numbers.h"
#include "common/ShellDirDlg.h"
#include "common/StatWind.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "platform/Modal.h"
#include "platform/VersionInfo.h"
#include "wetsub/WetSub.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace brisko {

// Global screen position just beyond the widget's upper right corner, so that a message box opens
// beside the control that caused it and leaves the control visible.
QPoint TopRightOf(const QWidget* w) { return w->mapToGlobal(QPoint(w->width(), 0)); }
QPoint BottomRightOf(const QWidget* w) { return w->mapToGlobal(QPoint(w->width(), w->height())); }

namespace {

// These bounds limit the year field, the parsing of typed years in SelectedYear and the clamping
// of a stored year. They belong together: a year accepted in one place has to be displayable in
// the others.
constexpr int MinYearField = 1990;
constexpr int MaxYearField = 2030;

// Cell colours: a selected cell stands out (yellow on the selection colour)
// only while the current column holds values.
class TCellDelegate : public QStyledItemDelegate {
public:
    // The view is also the QObject parent and therefore deletes the delegate, which is needed
    // because setItemDelegate takes no ownership.
    explicit TCellDelegate(QTableView* view) : QStyledItemDelegate(view), FView(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The column tested is that of the view's current cell, not of the cell being painted. All
        // selected cells therefore change colour together when the current cell moves between
        // column 0 and a value column.
        const bool marked = option.state.testFlag(QStyle::State_Selected) && FView->currentIndex().column() >= 1;
        const QPalette& pal = option.palette;
        p->fillRect(option.rect, marked ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Base));
        p->setPen(marked ? QColor(Qt::yellow) : pal.color(QPalette::WindowText));
        p->setFont(option.font);
        const QRect text = option.rect.adjusted(2, 2, 0, 0);
        p->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
    }

private:
    QTableView* FView;
};

QToolButton* GlyphButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint, bool flat = false)
{
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(flat);
    return b;
}

}  // namespace

// The order matters: LoadSettings writes into the controls and calls FillGrid, so BuildControls
// must have created the widgets and the model before. Both dialogs are children of the window and
// are deleted with it.
TfrmHwDataMain::TfrmHwDataMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmHwDataMain"));
    BuildControls();
    EditValDialog = new common::TEditValDialog(this);
    ShellDirDialog = new common::TShellDirDialog(this);
    LoadSettings();
}

TfrmHwDataMain::~TfrmHwDataMain()
{
    // Saving has to happen in the destructor body, because SaveSettings reads the check box, the
    // month and the year from child widgets, and QWidget's own destructor deletes those
    // afterwards.
    platform::RunGuarded([this] { SaveSettings(); });
}

// ---------------------------------------------------------------------------
// Controls

void TfrmHwDataMain::BuildControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(7, 4, 7, 4);
    v->setSpacing(4);

    // Row 1: history file and archive export.
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(6);
    grpStation = new QGroupBox(QStringLiteral("Daten der Wetterstation"), central);
    {
        auto* h = new QHBoxLayout(grpStation);
        h->setContentsMargins(6, 4, 6, 6);
        edtPath = new common::THistoryCombo(grpStation);
        edtPath->setObjectName(QStringLiteral("edtPath"));
        edtPath->SetMaxItems(15);
        // A long file name in the history must not push the button out of the group.
        edtPath->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        edtPath->setMinimumContentsLength(24);
        btnDataFile = GlyphButton(grpStation, QStyle::SP_DialogOpenButton, QStringLiteral("Datei auswählen"));
        btnDataFile->setObjectName(QStringLiteral("btnDataFile"));
        h->addWidget(edtPath, 1);
        h->addWidget(btnDataFile);
    }
    grpNimbar = new QGroupBox(QStringLiteral("Nimbar-Daten"), central);
    {
        auto* g = new QGridLayout(grpNimbar);
        g->setContentsMargins(6, 4, 6, 6);
        g->setVerticalSpacing(3);
        auto* lbl = new QLabel(QStringLiteral("Pfad:"), grpNimbar);
        edtExpPath = new QLineEdit(grpNimbar);
        edtExpPath->setObjectName(QStringLiteral("edtExpPath"));
        edtExpPath->setReadOnly(true);
        lbl->setBuddy(edtExpPath);
        btnExpPath = GlyphButton(grpNimbar, QStyle::SP_DirOpenIcon, QStringLiteral("Exportpfad wählen"));
        btnExpPath->setObjectName(QStringLiteral("btnExpPath"));
        cbNoRain = new QCheckBox(QStringLiteral("ohne Niederschläge"), grpNimbar);
        cbNoRain->setObjectName(QStringLiteral("cbNoRain"));
        btnExport = new QPushButton(QStringLiteral("Monat"), grpNimbar);
        btnExport->setObjectName(QStringLiteral("btnExport"));
        btnExport->setToolTip(QStringLiteral("Monat exportieren"));
        btnExpYear = new QPushButton(QStringLiteral("Jahr"), grpNimbar);
        btnExpYear->setObjectName(QStringLiteral("btnExpYear"));
        btnExpYear->setToolTip(QStringLiteral("Ganzes Jahr exportieren"));
        g->addWidget(lbl, 0, 0);
        g->addWidget(edtExpPath, 0, 1, 1, 3);
        g->addWidget(btnExpPath, 0, 4);
        g->addWidget(cbNoRain, 1, 0, 1, 2);
        g->addWidget(btnExport, 1, 2);
        g->addWidget(btnExpYear, 1, 3, 1, 2);
        g->setColumnStretch(1, 1);
    }
    row1->addWidget(grpStation, 1);
    row1->addWidget(grpNimbar, 1);
    v->addLayout(row1);

    // Row 2: month selection and tools.
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(6);
    grpMonth = new QGroupBox(QStringLiteral("Auswahl des Monats"), central);
    {
        auto* h = new QHBoxLayout(grpMonth);
        h->setContentsMargins(6, 4, 6, 6);
        h->setSpacing(3);
        auto* lbl = new QLabel(QStringLiteral("Datum:"), grpMonth);
        speDay = new common::TRangeEdit(grpMonth);
        speDay->setObjectName(QStringLiteral("speDay"));
        speDay->SetMinValue(1);
        speDay->SetMaxValue(31);
        speDay->SetValue(1);
        common::FixEditWidthFor(speDay, QStringLiteral("00"));
        lbl->setBuddy(speDay);
        udnDay = new common::TNumUpDown(grpMonth);
        udnDay->setObjectName(QStringLiteral("udnDay"));
        common::SizeStepperBeside(udnDay, speDay);
        cbxMonth = new QComboBox(grpMonth);
        cbxMonth->setObjectName(QStringLiteral("cbxMonth"));
        for (int m = 1; m <= 12; ++m)
            cbxMonth->addItem(MonthName(m));
        cbxMonth->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        udnMonth = new common::TNumUpDown(grpMonth);
        udnMonth->setObjectName(QStringLiteral("udnMonth"));
        common::SizeStepperBeside(udnMonth, cbxMonth);
        speYear = new common::TRangeEdit(grpMonth);
        speYear->setObjectName(QStringLiteral("speYear"));
        speYear->SetMinValue(MinYearField);
        speYear->SetMaxValue(MaxYearField);
        speYear->setMaxLength(4);
        common::FixEditWidthFor(speYear, QStringLiteral("0000"));
        udnYear = new common::TNumUpDown(grpMonth);
        udnYear->setObjectName(QStringLiteral("udnYear"));
        common::SizeStepperBeside(udnYear, speYear);
        spdFirst = GlyphButton(grpMonth, QStyle::SP_MediaSkipBackward, QStringLiteral("Erster Tag"), true);
        spdFirst->setObjectName(QStringLiteral("spdFirst"));
        spdLast = GlyphButton(grpMonth, QStyle::SP_MediaSkipForward, QStringLiteral("Letzter Tag"), true);
        spdLast->setObjectName(QStringLiteral("spdLast"));
        lblCount = new QLabel(QStringLiteral("1488 Sätze"), grpMonth);
        lblCount->setObjectName(QStringLiteral("lblCount"));
        lblCount->setAlignment(Qt::AlignCenter);
        // Room for the largest month of one-minute records, as the label
        // itself measures a text (its bounds can exceed the advance).
        lblCount->setText(QStringLiteral("00000 Sätze"));
        lblCount->setMinimumWidth(lblCount->sizeHint().width());
        lblCount->setText(QStringLiteral("1488 Sätze"));
        h->addWidget(lbl);
        h->addWidget(speDay);
        h->addWidget(udnDay);
        h->addSpacing(6);
        h->addWidget(cbxMonth);
        h->addWidget(udnMonth);
        h->addSpacing(6);
        h->addWidget(speYear);
        h->addWidget(udnYear);
        h->addSpacing(6);
        h->addWidget(spdFirst);
        h->addWidget(spdLast);
        h->addWidget(lblCount, 1);
    }
    grpTools = new QGroupBox(QStringLiteral("Werkzeuge"), central);
    {
        auto* h = new QHBoxLayout(grpTools);
        h->setContentsMargins(6, 4, 6, 6);
        bbMonExport = new QPushButton(QStringLiteral("Monat exportieren"), grpTools);
        bbMonExport->setObjectName(QStringLiteral("bbMonExport"));
        bbMonExport->setToolTip(QStringLiteral("Monat als Stationsdatei speichern"));
        btnInfo = GlyphButton(grpTools, QStyle::SP_MessageBoxInformation, QStringLiteral("Info"));
        btnInfo->setObjectName(QStringLiteral("btnInfo"));
        btnClose = GlyphButton(grpTools, QStyle::SP_DialogCloseButton, QStringLiteral("Beenden"));
        btnClose->setObjectName(QStringLiteral("btnClose"));
        h->addWidget(bbMonExport);
        h->addWidget(btnInfo);
        h->addWidget(btnClose);
    }
    row2->addWidget(grpMonth, 1);
    row2->addWidget(grpTools);
    v->addLayout(row2);

    // The grid.
    Model = new THwDataModel(this);
    Model->SetData(&MonData);
    sgrData = new QTableView(central);
    sgrData->setObjectName(QStringLiteral("sgrData"));
    sgrData->setModel(Model);
    sgrData->setSelectionMode(QAbstractItemView::ContiguousSelection);
    sgrData->setSelectionBehavior(QAbstractItemView::SelectItems);
    sgrData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgrData->setItemDelegate(new TCellDelegate(sgrData));
    sgrData->setContextMenuPolicy(Qt::CustomContextMenu);
    sgrData->setWordWrap(false);
    sgrData->setCornerButtonEnabled(false);
    for (QHeaderView* hv : {sgrData->horizontalHeader(), sgrData->verticalHeader()}) {
        hv->setSectionResizeMode(QHeaderView::Fixed);
        hv->setHighlightSections(false);
        // The fixed cells in the colour of an active caption.
        hv->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #99b4d1; color: palette(window-text);"
                                         " border: 0px; border-right: 1px solid #7f9db9; border-bottom: 1px solid #7f9db9;"
                                         " padding-left: 2px; }"));
    }
    sgrData->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    sgrData->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    v->addWidget(sgrData, 1);
    sgrData->installEventFilter(this);

    pmData = new QMenu(this);
    itmEditData = pmData->addAction(QStringLiteral("&bearbeiten"));
    itmAverage = pmData->addAction(QStringLiteral("&Mittelwert"));
    itmDelete = pmData->addAction(QStringLiteral("&löschen"));

    // Connections, every handler guarded.
    using platform::Guarded;
    connect(btnDataFile, &QToolButton::clicked, this, Guarded(this, &TfrmHwDataMain::btnDataFileClick));
    connect(edtPath, qOverload<int>(&QComboBox::activated), this, Guarded(this, &TfrmHwDataMain::edtPathCloseUp));
    connect(btnExpPath, &QToolButton::clicked, this, Guarded(this, &TfrmHwDataMain::btnExpPathClick));
    connect(cbxMonth, qOverload<int>(&QComboBox::activated), this, Guarded([this](int) { cbxMonthClick(); }));
    connect(udnMonth, &common::TNumUpDown::upClick, this, Guarded([this] { udnMonthClick(true); }));
    connect(udnMonth, &common::TNumUpDown::downClick, this, Guarded([this] { udnMonthClick(false); }));
    connect(udnYear, &common::TNumUpDown::upClick, this, Guarded([this] { udnYearClick(true); }));
    connect(udnYear, &common::TNumUpDown::downClick, this, Guarded([this] { udnYearClick(false); }));
    connect(udnDay, &common::TNumUpDown::upClick, this, Guarded([this] { udnDayClick(true); }));
    connect(udnDay, &common::TNumUpDown::downClick, this, Guarded([this] { udnDayClick(false); }));
    connect(spdFirst, &QToolButton::clicked, this, Guarded(this, &TfrmHwDataMain::spdFirstClick));
    connect(spdLast, &QToolButton::clicked, this, Guarded(this, &TfrmHwDataMain::spdLastClick));
    connect(sgrData, &QTableView::clicked, this, Guarded([this](const QModelIndex&) { sgrDataClick(); }));
    connect(sgrData, &QTableView::doubleClicked, this, Guarded([this](const QModelIndex&) { itmEditDataClick(); }));
    connect(sgrData, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& p) { pmData->popup(sgrData->viewport()->mapToGlobal(p)); }));
    connect(itmEditData, &QAction::triggered, this, Guarded([this] { itmEditDataClick(); }));
    connect(itmAverage, &QAction::triggered, this, Guarded([this] { itmAverageClick(); }));
    connect(itmDelete, &QAction::triggered, this, Guarded([this] { itmDeleteClick(); }));
    connect(btnExport, &QPushButton::clicked, this, Guarded(this, &TfrmHwDataMain::btnExportClick));
    connect(btnExpYear, &QPushButton::clicked, this, Guarded(this, &TfrmHwDataMain::btnExpYearClick));
    connect(bbMonExport, &QPushButton::clicked, this, Guarded(this, &TfrmHwDataMain::bbMonExportClick));
    connect(btnInfo, &QToolButton::clicked, this, Guarded(this, &TfrmHwDataMain::btnInfoClick));
    connect(btnClose, &QToolButton::clicked, this, Guarded(this, &TfrmHwDataMain::btnCloseClick));
    speDay->installEventFilter(this);
    speYear->installEventFilter(this);

    // The grid's menu from the keyboard: the menu key gives a context menu
    // request by itself; Shift+F10 is the other usual key for it.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), sgrData, nullptr, nullptr,
                                  Qt::WidgetWithChildrenShortcut);
    connect(menuKey, &QShortcut::activated, this, Guarded([this] {
                const QRect cell = sgrData->visualRect(sgrData->currentIndex());
                pmData->popup(sgrData->viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(0, 0)));
            }));

    // Tab goes through the window from top to bottom, left to right within a row.
    const QList<QWidget*> tabOrder{edtPath,  btnDataFile, edtExpPath, btnExpPath, cbNoRain,    btnExport,
                                   btnExpYear, speDay,    udnDay,     cbxMonth,   udnMonth,    speYear,
                                   udnYear,  spdFirst,    spdLast,    bbMonExport, btnInfo,    btnClose, sgrData};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    // The status line: what a command without a message of its own did.
    // A long path is shortened in its middle; the tip shows it whole.
    lblStatus = new common::TElidedLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    statusBar()->addWidget(lblStatus, 1);
    statusBar()->setSizeGripEnabled(true);

    // At least the window's usual size, larger where the font asks for it.
    setMinimumSize(QSize(755, 481).expandedTo(minimumSizeHint()));
    resize(minimumSize());
    Model->Fill(Auswahl);
}

// ---------------------------------------------------------------------------
// Settings and start-up

void TfrmHwDataMain::LoadSettings()
{
    PrgPath = platform::IncludeTrailingPathDelimiter(platform::ProgramFolder());
    PrgName = platform::ProgramName();
    AppPath = platform::SettingsFolder(PrgPath);
    IniName = platform::SettingsFileName(AppPath, PrgName);

    const platform::TVersionInfo vi =
        platform::ReadVersionInfo(QStringLiteral("Brisko"), QStringLiteral("Wetterdaten importieren"));
    Version = vi.Present ? platform::DropLastVersionPart(vi.FileVersion) : QStringLiteral("1.7");
    ProgVersName = vi.Present ? vi.InternalName + QStringLiteral(" (Vers. ") + Version + QLatin1Char(')')
                              : QStringLiteral("Wetterdaten importieren");
    ProgVersDate = QLocale().toString(platform::ProgramFileDate().date(), QLocale::ShortFormat);
    VersInfo = vi.LegalCopyright;

    THwSettings s;
    {
        const platform::TIniFile ini(IniName);
        s = ReadHwSettings(ini);
    }
    DatFile = s.DatFile;
    ExpPath = s.ExpPath;
    WsPath = s.WsPath;
    cbNoRain->setChecked(s.NoRain);
    Auswahl = s.Auswahl;
    // Month 1 is index 0, so a stored month of 4 selects index 3, which SelectedMonth turns back
    // into 4.
    cbxMonth->setCurrentIndex(s.Month - 1);
    // A stored year the field cannot show becomes its nearest end.
    speYear->SetValue(std::clamp(s.Year, MinYearField, MaxYearField));
    speDay->SetValue(1);
    FDayPos = 1;
    // Without records the grid has no rows. FillGrid below still sets up the columns for the
    // stored Auswahl.
    MonData.clear();
    LastData.clear();
    edtPath->SetText(DatFile);
    edtExpPath->setText(ExpPath);
    FillGrid();
}

void TfrmHwDataMain::SaveSettings()
{
    THwSettings s;
    s.DatFile = DatFile;
    s.ExpPath = ExpPath;
    s.WsPath = WsPath;
    s.NoRain = cbNoRain->isChecked();
    s.Month = SelectedMonth();
    s.Year = SelectedYear();
    if (!FRunFile.isEmpty() && DatFile == FRunFile && FFirstLoadDone) {
        // The file of the command line is this run's only: the stored one
        // stays, with its month.
        s.DatFile = FStoredFile;
        s.Month = FStoredMonth;
        s.Year = FStoredYear;
    }
    s.Auswahl = Auswahl;
    platform::TIniFile ini(IniName);
    WriteHwSettings(ini, s);
    ini.UpdateFile();
}

void TfrmHwDataMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Qt sends a show event every time the window is shown again, for instance after being hidden.
    // The flag limits the title and the first load to the first time.
    if (!FShown) {
        FShown = true;
        setWindowTitle(QStringLiteral("Wetterdaten importieren (Vers. %1)").arg(Version));
        // The first load asks for a file when needed: once the window is there.
        QTimer::singleShot(0, this, platform::Guarded([this] { FormShow(); }));
    }
}

void TfrmHwDataMain::FormShow()
{
    if (FFirstLoadDone)
        return;
    FFirstLoadDone = true;
    edtPath->SetIniFileName(IniName);
    edtPath->SetIniSection(SectionData);
    edtPath->Loaded();
    if (!FRunFile.isEmpty()) {
        FStoredFile = DatFile;
        FStoredMonth = SelectedMonth();
        FStoredYear = SelectedYear();
        DatFile = FRunFile;
    }
    edtPath->SetText(DatFile);
    bool failed = false;
    for (;;) {
        if (failed || !QFileInfo(DatFile).isFile()) {
            const QString chosen = ExecuteOpenDialog(DatFile);
            if (chosen.isEmpty()) {
                close();
                return;
            }
            DatFile = chosen;
            edtPath->SetText(DatFile);
            edtPath->AddItem(DatFile);
        }
        if (ReadHistoryMonth(DatFile, SelectedMonth(), SelectedYear()))
            break;
        failed = true;
    }
    if (!FRunFile.isEmpty() && DatFile == FRunFile && MonData.empty()) {
        // A file from the desktop seldom holds the month stored last: its
        // newest month then.
        const THistoryMonth newest = NewestHistoryMonth(DatFile);
        if (newest.Month != 0 && newest.Year >= MinYearField && newest.Year <= MaxYearField &&
            (newest.Month != SelectedMonth() || newest.Year != SelectedYear())) {
            cbxMonth->setCurrentIndex(newest.Month - 1);
            speYear->SetValue(newest.Year);
            ReadHistoryMonth(DatFile, newest.Month, newest.Year);
        }
    }
    FillGrid();
}

QString TfrmHwDataMain::ExecuteOpenDialog(const QString& initialFile)
{
    QFileDialog dlg(this, QStringLiteral("Öffnen"), QFileInfo(initialFile).absolutePath(),
                    QStringLiteral("Wetterdaten (*.dat);;alle (*)"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("dat"));
    dlg.selectFile(QFileInfo(initialFile).fileName());
    if (platform::ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    const QString f = dlg.selectedFiles().constFirst();
    return QFileInfo(f).isFile() ? f : QString();  // path and file must exist
}

QString TfrmHwDataMain::ExecuteSaveDialog(const QString& folder, const QString& name)
{
    QFileDialog dlg(this, QStringLiteral("Speichern unter"), folder, QStringLiteral("WS-Daten (*dat)"));
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);  // the old file is kept as the backup
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("dat"));
    dlg.selectFile(name);
    if (platform::ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

bool TfrmHwDataMain::ReadHistoryMonth(const QString& fileName, int month, int year)
{
    const THistoryResult res = FReader.ReadHistoryMonth(fileName, month, year, MonData, LastData);
    if (!res.Ok) {
        // The grid keeps the month it shows, and the month and year fields
        // name it again: the exports take their month from them.
        if (FShownMonth != 0) {
            cbxMonth->setCurrentIndex(FShownMonth - 1);
            speYear->SetValue(FShownYear);
        }
        common::ErrorAt(common::CentredPos, HistoryCaption, HistoryFailureText(fileName, res));
        return false;
    }
    FShownMonth = month;
    FShownYear = year;
    // A month without records shows its count of none: the count of the month
    // shown before would stand beside an empty grid.
    lblCount->setText(RecordCountText(res.Count));
    return true;
}

// Reads the selected month from DatFile and, after each failure, offers the open dialog until a
// file works or the user cancels. Each newly chosen file becomes DatFile and enters the history
// list before it is tried.
void TfrmHwDataMain::LoadWithRetry()
{
    while (!ReadHistoryMonth(DatFile, SelectedMonth(), SelectedYear())) {
        const QString chosen = ExecuteOpenDialog(DatFile);
        if (chosen.isEmpty())
            return;  // grid and data stay as they were
        DatFile = chosen;
        edtPath->SetText(DatFile);
        edtPath->AddItem(DatFile);
    }
    FillGrid();
}

void TfrmHwDataMain::btnDataFileClick()
{
    const QString chosen = ExecuteOpenDialog(DatFile);
    if (chosen.isEmpty())
        return;
    DatFile = chosen;
    edtPath->SetText(DatFile);
    edtPath->AddItem(DatFile);
    LoadWithRetry();
}

void TfrmHwDataMain::edtPathCloseUp(int index)
{
    if (index < 0)
        return;
    const QString chosen = edtPath->itemText(index);
    if (chosen.isEmpty())
        return;
    // The entry comes from the list itself, so unlike btnDataFileClick this neither sets the text
    // nor adds an item.
    DatFile = chosen;
    LoadWithRetry();
}

void TfrmHwDataMain::btnExpPathClick()
{
    // The dialog works on a copy, so ExpPath stays unchanged when the user cancels.
    QString dir = ExpPath;
    if (ShellDirDialog->Execute(QStringLiteral("Exportpfad"), false, true, false, QString(), dir)) {
        // The trailing delimiter is required because the exports append the file name directly to
        // ExpPath.
        ExpPath = platform::IncludeTrailingPathDelimiter(dir);
        edtExpPath->setText(ExpPath);
    }
}

// ---------------------------------------------------------------------------
// The grid

std::vector<int> TfrmHwDataMain::ColumnWidths() const
{
    // Every column at least as wide as its header and its widest cell: the
    // record numbers up to the month's count, the time stamps, and each
    // quantity's values within its range.
    const QHeaderView* top = sgrData->horizontalHeader();
    const int count = 1 + Model->columnCount();  // the record numbers, then the model's columns
    std::vector<int> needs(std::size_t(count), 0);
    needs[0] = common::HeaderSectionWidth(sgrData->verticalHeader(),
                                          QString(QString::number(std::max(Model->rowCount(), 1)).size(), QLatin1Char('0')));
    needs[1] = std::max(common::HeaderSectionWidth(top, QStringLiteral("Tag - Zeit")),
                        common::CellWidthFor(sgrData, QStringLiteral("00 - 00:00")));
    for (int c = 2; c < count; ++c) {
        const TDataIndex q = Model->Quantity(c - 1);
        const common::TVarProp& p = VarProps[q];
        int cell = 0;
        for (double v : {p.Min, p.Max})
            cell = std::max(cell, common::CellWidthFor(sgrData, THwDataModel::ValueText(q, v)));
        needs[std::size_t(c)] = std::max(common::HeaderSectionWidth(top, p.Name), cell);
    }
    return common::FitColumnWidths(sgrData->width(), needs);
}

void TfrmHwDataMain::FillGrid()
{
    Model->Fill(Auswahl);
    FitColumns();
}

void TfrmHwDataMain::FitColumns()
{
    const int rowHeight = common::RowHeightFor(sgrData, 16);  // 16 pixels, higher when the font is
    sgrData->verticalHeader()->setMinimumSectionSize(rowHeight);
    sgrData->verticalHeader()->setDefaultSectionSize(rowHeight);
    const std::vector<int> widths = ColumnWidths();
    sgrData->verticalHeader()->setFixedWidth(widths[0]);
    for (std::size_t c = 1; c < widths.size(); ++c)
        sgrData->setColumnWidth(int(c) - 1, widths[c]);
}

// An empty selection has index -1 and counts as January, so the result is never below 1.
int TfrmHwDataMain::SelectedMonth() const { return std::max(0, cbxMonth->currentIndex()) + 1; }

int TfrmHwDataMain::SelectedYear() const
{
    // The year as typed: the field's text, when it reads as a year it can show.
    int y = 0;
    if (common::ParseInteger(speYear->text(), MinYearField, MaxYearField, y))
        return y;
    // While the text is unfinished or out of range, for example "20", the field's own value is
    // used instead.
    return int(speYear->Value());
}

// The day as typed when it lies within 1 to 31, otherwise the field's value forced into that
// range. It ignores the length of the month: 31 is returned in April as well.
int TfrmHwDataMain::DayValue() const
{
    int d = 0;
    if (common::ParseInteger(speDay->text(), 1, 31, d))
        return d;
    return int(std::clamp<qint64>(speDay->Value(), 1, 31));
}

void TfrmHwDataMain::MonthChanged()
{
    const int max = wetsub::CalendarDaysInMonth(SelectedYear(), SelectedMonth());
    // A remembered day beyond the end of the new month moves to its last day: after 31 in March,
    // choosing April gives 30.
    if (FDayPos > max) {
        FDayPos = max;
        speDay->SetValue(FDayPos);
    }
    if (ReadHistoryMonth(DatFile, SelectedMonth(), SelectedYear()))
        FillGrid();
}

void TfrmHwDataMain::cbxMonthClick() { MonthChanged(); }

// Steps one month and carries into the year: up from December 2010 gives January 2011, down from
// January 2011 gives December 2010.
void TfrmHwDataMain::udnMonthClick(bool up)
{
    int m = SelectedMonth();
    int y = SelectedYear();
    if (up) {
        if (m == 12) {
            m = 1;
            ++y;
        } else {
            ++m;
        }
    } else if (m == 1) {
        m = 12;
        --y;
    } else {
        --m;
    }
    // Both controls must be set before MonthChanged, which reads month and year back from them.
    // Setting the index in code emits no activated signal, so the month is read once.
    speYear->SetValue(y);
    cbxMonth->setCurrentIndex(m - 1);
    MonthChanged();
    // A step to another month starts again at its first day and first record, unlike a choice in
    // the list, which keeps the day where the month allows it.
    spdFirstClick();
}

void TfrmHwDataMain::udnYearClick(bool up)
{
    speYear->SetValue(SelectedYear() + (up ? 1 : -1));
    if (ReadHistoryMonth(DatFile, SelectedMonth(), SelectedYear()))
        FillGrid();
}

void TfrmHwDataMain::udnDayClick(bool up)
{
    const int max = wetsub::CalendarDaysInMonth(SelectedYear(), SelectedMonth());
    // The step starts from the typed day and stops at the ends of the month. In a month of 30
    // days, up from 30 stays at 30 and down from 1 stays at 1.
    FDayPos = std::clamp(DayValue() + (up ? 1 : -1), 1, max);
    // The field has to be set before the jump, because JumpToDay takes its target from the field
    // through DayValue.
    speDay->SetValue(FDayPos);
    JumpToDay(BottomRightOf(udnDay));
}

void TfrmHwDataMain::speDayExit()
{
    // A day out of range is the field's own error; it keeps the focus.
    int d = 0;
    if (common::ParseInteger(speDay->text(), 1, 31, d))
        JumpToDay(TopRightOf(speDay));
}

// Selects the first record whose day is equal to or later than the day in the field. If the 10th
// is missing and the next record is of the 12th, the 12th is selected. When no such record exists,
// a message appears at messagePos and the day returns to 1.
void TfrmHwDataMain::JumpToDay(const QPoint& messagePos)
{
    const int day = DayValue();
    const int n = Model->rowCount();
    for (int r = 1; r <= n; ++r) {
        wetsub::TDateTimeParts t;
        // A record whose date cannot be decoded is passed over instead of ending the search.
        if (wetsub::DecodeDateTime(MonData[std::size_t(r)].DateTime, t) && t.Day >= day) {
            // The current column is kept so that the user stays in the same quantity. Without a
            // current cell the column is -1, and the first column is taken.
            const int column = std::max(0, sgrData->currentIndex().column());
            const QModelIndex idx = Model->index(r - 1, column);
            sgrData->scrollTo(idx, QAbstractItemView::PositionAtTop);
            sgrData->setCurrentIndex(idx);
            return;
        }
    }
    common::InformAt(messagePos, HistoryCaption, QStringLiteral("Keine passenden Daten gefunden!"));
    FDayPos = 1;
    speDay->SetValue(1);
}

// Resets the day even when the grid is empty; the selection moves only if there is a row to
// select.
void TfrmHwDataMain::spdFirstClick()
{
    FDayPos = 1;
    speDay->SetValue(1);
    if (Model->rowCount() > 0)
        sgrData->setCurrentIndex(Model->index(0, 0));
}

void TfrmHwDataMain::spdLastClick()
{
    // The day comes from the calendar and the row from the data. If the records end on the 28th of
    // a month with 30 days, the field shows 30 and the last record is selected.
    FDayPos = wetsub::CalendarDaysInMonth(SelectedYear(), SelectedMonth());
    speDay->SetValue(FDayPos);
    const int n = Model->rowCount();
    if (n > 0) {
        const QModelIndex idx = Model->index(n - 1, 0);
        sgrData->scrollTo(idx);
        sgrData->setCurrentIndex(idx);
    }
}

// Copies the day of the clicked record into the day field, without a jump, since the record is
// already selected.
void TfrmHwDataMain::sgrDataClick()
{
    const QModelIndex cur = sgrData->currentIndex();
    if (!cur.isValid() || Model->rowCount() == 0)
        return;
    wetsub::TDateTimeParts t;
    if (wetsub::DecodeDateTime(MonData[std::size_t(cur.row()) + 1].DateTime, t)) {
        FDayPos = t.Day;
        speDay->SetValue(t.Day);
    }
    // The delegate colours every selected cell by the current column, so a click can change cells
    // other than the one clicked. The whole viewport is repainted for that reason.
    sgrData->viewport()->update();
}

// ---------------------------------------------------------------------------
// Editing

bool TfrmHwDataMain::SelectedRows(int& top, int& bottom, int& column)
{
    const QModelIndex cur = sgrData->currentIndex();
    if (!cur.isValid() || cur.column() < 1 || Model->rowCount() == 0)
        return false;
    const QModelIndexList sel = sgrData->selectionModel()->selectedIndexes();
    // Starting from the current cell gives a valid range even if the selection list is empty.
    top = bottom = cur.row();
    int left = cur.column(), right = cur.column();
    for (const QModelIndex& i : sel) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, i.column());
        right = std::max(right, i.column());
    }
    if (left != right) {
        common::ErrorAt(common::MousePos(), HistoryCaption,
                        QStringLiteral("Es können nur mehrere Felder in einer Spalte ausgewählt werden!"));
        return false;
    }
    column = left;
    return true;
}

// Gives all selected records the single value entered in the dialog, which starts with the first
// record's value and also gets the neighbours of the range. Cancelling changes nothing.
void TfrmHwDataMain::itmEditDataClick()
{
    int top = 0, bottom = 0, column = 0;
    if (!SelectedRows(top, bottom, column))
        return;
    const TDataIndex q = Model->Quantity(column);
    // Grid rows 3 to 5 are records 4 to 6; the neighbours passed to the dialog are then records 3
    // and 7.
    const std::size_t first = std::size_t(top) + 1, last = std::size_t(bottom) + 1;  // records
    const std::size_t n = MonData.size() - 1;
    const double prev = MonData[first - 1].Val(q);  // record 0 for the first row
    // After the last record there is no neighbour, and DeletedValue takes its place. The
    // comparison also keeps the index inside the vector.
    const double next = last < n ? MonData[last + 1].Val(q) : DeletedValue;
    double value = MonData[first].Val(q);
    if (!EditValDialog->Execute(common::MousePos(), VarProps[q], prev, next, value))
        return;
    for (std::size_t r = first; r <= last; ++r)
        MonData[r].Val(q) = value;
    // Updates just the edited cells, so selection and scroll position need no restoring, unlike
    // after the FillGrid in itmDeleteClick.
    Model->ShowEdited(top, bottom, column, common::FormatNumber(value, VarProps[q].Decimal));
}

void TfrmHwDataMain::itmDeleteClick()
{
    int top = 0, bottom = 0, column = 0;
    if (!SelectedRows(top, bottom, column))
        return;
    const TDataIndex q = Model->Quantity(column);
    // Deleting marks the value and keeps the record, so dates, row numbers and the other
    // quantities stay as they are.
    for (int r = top; r <= bottom; ++r)
        MonData[std::size_t(r) + 1].Val(q) = DeletedValue;
    // The position is noted before the refill and a new index is built from its row and column,
    // because an index taken before a Fill may no longer belong to the model.
    const QModelIndex cur = sgrData->currentIndex();
    FillGrid();
    sgrData->setCurrentIndex(cur.isValid() ? Model->index(cur.row(), cur.column()) : QModelIndex());
}

// Evaluates the current column over the whole month, whatever rows are selected. Rain is given as
// a total and other quantities as a mean: 1.0, 0.0 and 2.0 give a sum of 3.0 for rain, but an
// average of 1.0 elsewhere.
void TfrmHwDataMain::itmAverageClick()
{
    const int column = sgrData->currentIndex().column();
    const TDataIndex q = Model->Quantity(column);
    // The size is unsigned, so subtracting 1 from an empty vector would wrap to a huge number.
    // Record 0 is not part of the month and is left out of both count and sum.
    const std::size_t n = MonData.size() > 1 ? MonData.size() - 1 : 0;
    if (q == diNone || n == 0)
        return;
    double sum = 0;
    for (std::size_t r = 1; r <= n; ++r)
        sum += MonData[r].Val(q);
    const common::TVarProp& p = VarProps[q];
    const QString text = q == diRain
                             ? QStringLiteral("Summe ") + p.Name + QStringLiteral(": ") +
                                   common::FormatNumber(sum, p.Decimal) + QLatin1Char(' ') + p.VUnit
                             : QStringLiteral("Mittelwert ") + p.Name + QStringLiteral(": ") +
                                   common::FormatNumber(sum / double(n), p.Decimal) + QLatin1Char(' ') + p.VUnit;
    common::InformAt(common::MousePos(), HistoryCaption, text);
}

// ---------------------------------------------------------------------------
// Exports

void TfrmHwDataMain::btnExportClick()
{
    const int year = SelectedYear();
    const QString file = ExpPath + wetsub::YearFileName(quint16(year));
    if (ExportMonth(file, SelectedMonth(), year, MonData, LastData, cbNoRain->isChecked()))
        common::InformAt(TopRightOf(btnExport), HistoryCaption,
                         MonthExportedText(cbxMonth->currentText() + QLatin1Char(' ') + speYear->text(),
                                           common::MessagePath(file), QStringLiteral("\r")));
    else
        common::ErrorAt(TopRightOf(btnExport), QStringLiteral("Export nach Nimbar"), TooFewRecordsText());
}

void TfrmHwDataMain::btnExpYearClick()
{
    const int year = SelectedYear();
    const QPoint at = TopRightOf(btnExpYear);
    if (!common::ConfirmAt(at, HistoryCaption, QStringLiteral("Das ganze Jahr %1 exportieren?").arg(year)))
        return;
    const QString file = ExpPath + wetsub::YearFileName(quint16(year));
    const QString yearText = speYear->text();
    int count = 0;
    {
        // Events are processed between the months: no second command meanwhile.
        centralWidget()->setEnabled(false);
        const auto enable = qScopeGuard([this] { centralWidget()->setEnabled(true); });
        common::TStatusWindow* status =
            common::ShowStatusWindow(at, HistoryCaption, QStringLiteral("Exportiere Daten nach Nimbar"), false, 0);
        const auto closeStatus = qScopeGuard([status] { common::CloseStatusWindow(status); });
        count = ExportYear(
            FReader, DatFile, file, year, cbNoRain->isChecked(),
            [&](int month) {
                status->SetInfo(ExportingMonthText(cbxMonth->itemText(month - 1) + QLatin1Char(' ') + yearText));
                QApplication::processEvents();
            },
            [this](const THistoryResult& res) {
                common::ErrorAt(common::CentredPos, HistoryCaption, HistoryFailureText(DatFile, res));
            });
    }
    if (count > 0)
        common::InformAt(at, HistoryCaption,
                         YearExportedText(count, year, common::MessagePath(file), QStringLiteral("\r\n")));
    else
        common::InformAt(at, HistoryCaption, NothingToExportText());
    // The grid shows the month as read again: corrections made before are gone.
    if (ReadHistoryMonth(DatFile, SelectedMonth(), year))
        FillGrid();
}

void TfrmHwDataMain::bbMonExportClick()
{
    ShowStatus(QString());  // the line speaks of the last command only
    const QString chosen = ExecuteSaveDialog(WsPath, StationFileName(SelectedMonth(), SelectedYear()));
    if (chosen.isEmpty())
        return;
    WsPath = platform::IncludeTrailingPathDelimiter(QFileInfo(chosen).absolutePath());
    const QPoint at = TopRightOf(bbMonExport);
    if (!SaveStationFile(chosen, MonData,
                         [&](const QString& question) { return common::ConfirmAt(at, HistoryCaption, question); }))
        return;
    // Done without a box to click away: the status line says what was written.
    const std::size_t records = MonData.empty() ? 0 : MonData.size() - 1;
    ShowStatus(QStringLiteral("Stationsdatei gespeichert: ") + QDir::toNativeSeparators(chosen) +
               QStringLiteral(" (%1 Datensätze, ").arg(records) + cbxMonth->currentText() + QLatin1Char(' ') +
               QString::number(SelectedYear()) + QLatin1Char(')'));
}

void TfrmHwDataMain::ShowStatus(const QString& text)
{
    lblStatus->SetFullText(text);
    lblStatus->setToolTip(text);
}

void TfrmHwDataMain::btnInfoClick()
{
    common::InformAt(TopRightOf(btnInfo), HistoryCaption,
                     ProgVersName + QStringLiteral(" - ") + ProgVersDate + QStringLiteral("\r\n") + VersInfo +
                         QStringLiteral("\r\nFragen und Hinweise: wetter@quellwerk.example"));
}

void TfrmHwDataMain::btnCloseClick() { close(); }

// ---------------------------------------------------------------------------
// Keys

bool TfrmHwDataMain::EnterMovesFocus(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    focusNextPrevChild(!e->modifiers().testFlag(Qt::ShiftModifier));
    return true;
}

// The window receives keys that the focused control has not accepted; the day and year fields are
// served earlier, by eventFilter.
void TfrmHwDataMain::keyPressEvent(QKeyEvent* e)
{
    if (!EnterMovesFocus(e))
        QMainWindow::keyPressEvent(e);
}

bool TfrmHwDataMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sgrData) {
        // The columns share the grid's width and fit its font.
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            FitColumns();
        return QMainWindow::eventFilter(watched, event);
    }
    if (watched == speDay || watched == speYear) {
        if (event->type() == QEvent::KeyPress && EnterMovesFocus(static_cast<QKeyEvent*>(event)))
            return true;
        if (watched == speDay && event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Leaving the field for another control of the window, not for a box.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QTimer::singleShot(0, this, platform::Guarded([this] { speDayExit(); }));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace brisko
