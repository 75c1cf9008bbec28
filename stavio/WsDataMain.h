#pragma once
// The main window of Stavio: one station month as a table, the navigation
// between days, months and years, and the commands on the records.
#include "stavio/WsCheck.h"
#include "stavio/WsData.h"
#include "stavio/WsExport.h"
#include "stavio/WsFolder.h"
#include "stavio/WsImport.h"
#include "stavio/WsSettings.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTableView;
class QToolButton;

namespace common {
class THistoryCombo;
class TRangeEdit;
class TNumUpDown;
class TEditValDialog;
class TShellDirDialog;
}

namespace stavio {

class TWsAuswahlDlg;
class TWsKalDialog;
class TSelectDaysDialog;

// The month as the table shows it, cell by cell on demand: row r - 1 is
// record r, column 0 the time stamp, column k the measurement columns[k - 1];
// the vertical header holds the record numbers.
class TMonthModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TMonthModel(const TStationMonth& month, const TColumns& columns, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // After MonData, MonCount or the columns changed.
    void Reset();
    // After the values of records top..bottom changed.
    void RowsChanged(int top, int bottom);

private:
    const TStationMonth& FMonth;
    const TColumns& FColumns;
};

// Paints the current row: the selected cell in the caption colour with
// yellow text while a measurement column is current, the others light blue.
class TCurrentRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

inline constexpr QRgb CurrentRowColour = 0xFF73C2EE;  // RGB 115, 194, 238

class TfrmWsDataMain : public QWidget {
    Q_OBJECT
public:
    // iniName: the settings file (empty: Stavio.ini in the settings folder).
    explicit TfrmWsDataMain(const QString& iniName = QString(), QWidget* parent = nullptr);
    // Writes the settings.
    ~TfrmWsDataMain() override;
    // Before the window is shown: the station folder for this run (as the
    // command line hands it over), in place of the stored one. Closing keeps
    // the stored folder, month and year, and the folder history, unless the
    // user moved on to another folder meanwhile. Empty: the stored folder.
    void OpenFolderForRun(const QString& folder);

    // ---- window state
    QString PrgPath, PrgName, AppPath, IniName;
    QString DatPath, ExpPath;  // with a trailing delimiter
    TStationMonth Month;       // DataName, Header, DataFmt, MonData, MonCount, DataLoaded, Changed, RCal
    TDataArray ImpData;
    int POfs = 0;
    double SplitTime = DefaultSplitTime;
    TAuswahl Auswahl;
    TColumns Columns;          // the measurements of columns 2, 3, ...
    QString ProgVersName, ProgVersDate;
    bool Started() const { return FStarted; }

    // ---- controls
    QGroupBox* grpData;
    common::THistoryCombo* edtPath;
    QToolButton* spdPath;
    QGroupBox* grpExport;
    QLineEdit* edtExpPath;
    QToolButton* spdExpPath;
    QPushButton* btnExport;
    QGroupBox* grpSettings;
    QLineEdit* edtFormat;
    QPushButton* btnSelection;
    QPushButton* btnPar;
    QGroupBox* grpNavigate;
    common::TRangeEdit* speDay;
    common::TNumUpDown* udnDay;
    QComboBox* cbxMonth;
    common::TNumUpDown* udnMonth;
    common::TRangeEdit* speYear;
    common::TNumUpDown* udnYear;
    QToolButton* spdFirst;
    QLabel* lblCount;
    QToolButton* spdLast;
    QTableView* sgrData;
    TMonthModel* Model;
    QMenu* pmData;
    QAction* itmEditData;
    QAction* itmAverage;
    QGroupBox* grpTools;
    QPushButton* btnImport;
    QPushButton* btnCopy;
    QPushButton* btnDelete;
    QPushButton* btnCheck;
    QPushButton* btnSaveData;
    QToolButton* btnInfo;
    QToolButton* btnClose;

    // ---- the dialogs, made once
    TWsAuswahlDlg* WsAuswahlDlg;
    common::TEditValDialog* EditValDialog;
    TWsKalDialog* WsKalDialog;
    common::TShellDirDialog* ShellDirDialog;
    TSelectDaysDialog* SelectDaysDialog;

    // ---- the table in grid terms: row r is record r (0 the header row),
    // column 0 the number, 1 the time, 2.. the measurements.
    int RowCount() const { return Month.MonCount + 1; }
    int ColCount() const { return 2 + int(Columns.size()); }
    int Row() const;
    int Col() const;
    void SetCurrent(int row, int col);
    int TopRow() const;
    void SetTopRow(int row);
    // First and last selected rows (the current cell when nothing is selected).
    void SelectedRows(int& top, int& bottom) const;
    bool SelectionInOneColumn() const;
    int ColWidth(int col) const;
    TDataIndex ColumnMeasurement(int col) const;

    // ---- handlers
    void FormShow();
    void spdPathClick();
    void spdExpPathClick();
    void btnShowClick();
    void speDayExit();
    void udnDayClick();
    void cbxMonthClick();
    void udnMonthClick(bool up);
    void udnYearClick();
    void spdFirstClick();
    void spdLastClick();
    void btnSelectionClick();
    void btnParClick();
    void btnSaveClick();
    void btnCloseClick();
    void btnInfoClick();
    void sgrDataClick();
    void itmEditDataClick();
    void itmAverageClick();
    void btnCopyClick();
    void btnDeleteClick();
    void btnCheckClick();
    void btnImportClick();
    void btnExportClick();
    void BuildColumns();
    void FillGrid();

    // The month and year shown.
    int ShownMonth() const;
    int ShownYear() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool LoadShownMonth();
    bool DoLoadMonth(int month, int year);
    bool ChooseDataPath();
    void ErrorBox(const QString& text);
    void InfoBox(const QString& text);
    bool Confirm(const QString& text);
    void ReadSettingsFile();
    void WriteSettingsFile();
    void BuildWindow();
    void FitColumns();
    void ShowCount();

    // Month and year controls load once a month was loaded or a folder confirmed.
    bool NavigationLoads() const { return Month.DataLoaded || FNavigationLoads; }
    // The month and year controls show month/year (the day field within it).
    void ShowMonthName(int month, int year);

    bool FStarted = false;
    bool FNavigationLoads = false;
    bool FShowPending = false;
    bool FSettingCurrent = false;
    // A folder handed over for this run, and what the settings held before it.
    QString FHandedFolder;
    TStavioSettings FStored;
};

}  // namespace stavio
