#pragma once
// Brisko's main window: the history file and the export folder, one month of
// records in a grid, moving between months and days, correcting, averaging
// and deleting values, and the exports.
#include "brisko/HwData.h"
#include "brisko/HwDataModel.h"
#include "common/ElidedLabel.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>

#include <functional>

class QCheckBox;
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
class TEditValDialog;
class THistoryCombo;
class TNumUpDown;
class TRangeEdit;
class TShellDirDialog;
}  // namespace common

namespace brisko {

inline const QString AppTitle = QStringLiteral("Wetterdaten bearbeiten");

class TfrmHwDataMain : public QMainWindow {
    Q_OBJECT
public:
    // Reads the settings (FormCreate). The first load follows once the window
    // is on the screen (FormShow).
    explicit TfrmHwDataMain(QWidget* parent = nullptr);
    // Writes the settings (FormDestroy).
    ~TfrmHwDataMain() override;
    // A history file handed over on the command line (by the desktop): the
    // first load opens it instead of the stored one, for this run only. The
    // stored file and the file history are written back as they were, unless
    // the user chooses another file. Call before the window is shown.
    void SetRunFile(const QString& fileName) { FRunFile = fileName; }

    // Fields of the window.
    QString PrgPath, PrgName, AppPath, IniName, DatFile, ExpPath, WsPath;
    QString ProgVersName, ProgVersDate, VersInfo, Version;
    TDataArray MonData, LastData;
    TAuswahl Auswahl;

    // Controls.
    QGroupBox* grpStation;
    common::THistoryCombo* edtPath;
    QToolButton* btnDataFile;
    QGroupBox* grpNimbar;
    QLineEdit* edtExpPath;
    QToolButton* btnExpPath;
    QCheckBox* cbNoRain;
    QPushButton* btnExport;
    QPushButton* btnExpYear;
    QGroupBox* grpMonth;
    common::TRangeEdit* speDay;
    common::TNumUpDown* udnDay;
    QComboBox* cbxMonth;
    common::TNumUpDown* udnMonth;
    common::TRangeEdit* speYear;
    common::TNumUpDown* udnYear;
    QToolButton* spdFirst;
    QToolButton* spdLast;
    QLabel* lblCount;
    QTableView* sgrData;
    THwDataModel* Model;
    QMenu* pmData;
    QAction* itmEditData;
    QAction* itmAverage;
    QAction* itmDelete;
    QGroupBox* grpTools;
    QPushButton* bbMonExport;
    QToolButton* btnInfo;
    QToolButton* btnClose;
    common::TElidedLabel* lblStatus;  // in the status bar
    common::TEditValDialog* EditValDialog;
    common::TShellDirDialog* ShellDirDialog;

    // The file dialogs; tests answer them through the dialog hook.
    // Open: the chosen history file, empty for cancel.
    QString ExecuteOpenDialog(const QString& initialFile);
    // Save: the chosen station file, empty for cancel.
    QString ExecuteSaveDialog(const QString& folder, const QString& name);

    // Handlers.
    void FormShow();  // first load; closes the window when the user gives up
    bool ReadHistoryMonth(const QString& fileName, int month, int year);
    void btnDataFileClick();
    void edtPathCloseUp(int index);
    void btnExpPathClick();
    void cbxMonthClick();
    void udnMonthClick(bool up);
    void udnYearClick(bool up);
    void udnDayClick(bool up);
    void speDayExit();
    void spdFirstClick();
    void spdLastClick();
    void sgrDataClick();
    void itmEditDataClick();
    void itmAverageClick();
    void itmDeleteClick();
    void btnExportClick();
    void btnExpYearClick();
    void bbMonExportClick();
    void btnInfoClick();
    void btnCloseClick();

    // Grid set-up and fill.
    void FillGrid();
    // The selected month 1..12 and the year of the year field.
    int SelectedMonth() const;
    int SelectedYear() const;
    // The day field's value.
    int DayValue() const;
    // Whether the first load has run (or ended the program).
    bool FirstLoadDone() const { return FFirstLoadDone; }
    // What the status line says (whole, also where the line shortens it).
    QString StatusText() const { return lblStatus->FullText(); }
    // The column widths the width rule gives: [0] the record numbers, then the others.
    std::vector<int> ColumnWidths() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FitColumns();  // widths and row height of the grid
    void LoadSettings();
    void SaveSettings();
    // Load with retry after choosing another file.
    void LoadWithRetry();
    // Moves to a day: the first record on it or later.
    void JumpToDay(const QPoint& messagePos);
    // The selected rows (0-based) of the current column; false after the
    // single-column message.
    bool SelectedRows(int& top, int& bottom, int& column);
    void MonthChanged();
    bool EnterMovesFocus(QKeyEvent* e);

    THistoryReader FReader;
    int FDayPos = 1;  // the day up-down's position
    bool FFirstLoadDone = false;
    bool FShown = false;
    QString FRunFile;     // the file of the command line, if any
    QString FStoredFile;  // the settings' file while FRunFile is open
    int FStoredMonth = 1, FStoredYear = 2000;  // and its month
    int FShownMonth = 0, FShownYear = 0;  // the month in the grid; 0: none yet
    void ShowStatus(const QString& text);
};

// Top-right corner of a button, bottom-right corner of an up-down: where the
// boxes they trigger appear.
QPoint TopRightOf(const QWidget* w);
QPoint BottomRightOf(const QWidget* w);

}  // namespace brisko
