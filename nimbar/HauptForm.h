#pragma once
// Main window of the archive program: owns the loaded years, shows a month as a
// chart and hosts every command.
#include "MonthSteps.h"
#include "YearData.h"
#include "platform/CanvasQt.h"
#include "platform/VersionInfo.h"
#include "winplot/Winplot.h"

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QScrollArea;
class QToolButton;

namespace common {
class THistoryCombo;
class TShellDirDialog;
}  // namespace common

namespace nimbar {

class TWetEditor;
class TNeueingabe;
class TListe;
class TMonateWahl;
class TWetHinweis;
class TMinMaxDialog;
class TKlimaForm;
struct TKlimaErgebnis;
class TJahrWahlDialog;
class THauptForm;
class TDruckerListe;
class TYearWatcher;

// The paint box of the chart.
class TGrafikFeld : public QWidget {
public:
    explicit TGrafikFeld(THauptForm* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    THauptForm* FOwner;
    QPoint FHintPos;
};

class THauptForm : public QMainWindow {
    Q_OBJECT
    friend class TGrafikFeld;
    // It creates the windows that belong to this one.
    friend std::unique_ptr<THauptForm> CreateNimbarWindows(const QString& dataFolder);
    // The tests' view of the state and the controls (nimbar/tests/HauptFormProbe.h).
    friend struct THauptFormProbe;

public:
    // dataFolder (optional, from the command line) replaces the stored data folder
    // for this run.
    explicit THauptForm(const QString& dataFolder = QString(), QWidget* parent = nullptr);
    ~THauptForm() override;

    quint16 Jahr = 0;
    quint16 Monat = 1;

    // Loading and saving.
    bool LoadYear(const QString& folder, int year, TDataSet slot, bool quiet);
    void SaveYear();
    void ShowYearValues(TDataSet slot);
    void EnableCompare(bool on);

    void MonatAnzeigen(int m, int j);
    void MinMaxClosed();
    void ResetChecked(QMenu* menu);

    // Commands (menu items and tool buttons).
    void itmSaveClick();
    void NeuesJahrClick();
    void DataEdit();
    void ListeAnzeigen();
    void PfadSetzen();
    // The climate table of the shown year, its printout, the archive as CSV.
    void KlimaAnzeigen();
    void KlimaDrucken(const TKlimaErgebnis& e);
    void CsvExportieren();
    void InfoMessage();
    void EndeClick();
    void Anpassen1Click();
    void N111Click();
    void N121Click();
    void N141Click();
    void JanuarClick();
    void DezemberClick();
    void Mon3Zur();
    void Mon3Vor();
    void MonDecr();
    void MonIncr();
    void NeuerMonat();
    void ShowMonat();
    void JahrDecr();
    void JahrInc();
    void AktMonatClick();
    void AnderJahrClick();
    void cbCompareClick();
    void VJahrZurClick();
    void VJahrVorClick();
    void MinMaxViewClick();
    void itmMinMaxClick();
    void ShowMinMax(bool show);

    // Printing, in HauptFormDruck.cpp.
    void Drucken();
    void JahrDrucken();
    void TeilDrucken();
    void MonateDrucken(TJahresDaten& ADaten, int AJahr, int Monat1, int Monat2);
    void DrEinstell();
    // Chooses printer `index` of the printer list as the set-up dialog does.
    void SelectPrinter(int index);

    // Repaints the chart now (the picture kept for the value readout follows).
    void RepaintChart();
    void SetboxSizes();
    // Value readout at a point of the paint box; returns the hint text.
    QString GrafikFeldMouseMove(QPoint pos);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The windows that belong to this one, in the program's creation order.
    void CreateWindows();
    void FormCreate();
    void FormShow();
    // The steps of the first showing that wait until the window is on the screen.
    void FormShowOnScreen();
    void FormClose();
    void LoadSettings();
    void SaveSettings();
    void BuildMenu();
    void BuildTools();
    void BuildStatusBar();
    void NeuGraf();
    // A year step of the shown year (by -1 or +1) and of the comparison year.
    void LoadYearStep(int schritt);
    void CompareYearStep(int schritt);
    void StepMonth(TMonthStep (*step)(int));
    void ShowJahr();
    // Whether the year combos' histories go into the settings file.
    void StoreYearHistories(bool store);
    void ApplyGrSize();
    void UpdatePrinterPanel();
    void UpdatePathPanel();
    void JahrEingabe();
    void ReadPrinterPage();
    // Starts a print job on the chosen printer with the printer's plot engine
    // bound to `painter`; false when the user cancelled (PDF file name).
    // In HauptFormDruck.cpp.
    bool BeginPrintJob(const QString& title, QPainter& painter);
    // Ends the job begun on `painter`: printed when done, else aborted.
    void EndPrintJob(QPainter& painter, bool done);
    QPoint WindowFieldSize() const;
    // Draws the chart at `size` pixels and marks `item` as the one zoom chosen.
    void Zoom(QAction* item, QPoint size);
    void PlaceMinMax();
    // Other programs' changes of the shown and the comparison year's files.
    void WatchYearFiles();
    void YearFilesChanged();

    TData Daten;
    // The windows created after the main window, in the program's creation order.
    TWetEditor* WetEditor = nullptr;
    TNeueingabe* Neueingabe = nullptr;
    TListe* Liste = nullptr;
    TMonateWahl* MonateWahl = nullptr;
    TWetHinweis* WetHinweis = nullptr;
    common::TShellDirDialog* ShellDirDialog = nullptr;
    TMinMaxDialog* MinMaxDialog = nullptr;
    TKlimaForm* KlimaForm = nullptr;
    TJahrWahlDialog* JahrWahlDialog = nullptr;
    TYearWatcher* FYearWatcher = nullptr;
    bool FReloadPending = false;
    QString FDataOverride;
    // The data folder came from the command line and is not to be stored.
    bool FDatenAusArgument = false;
    QString FPrgPath, FPrgName, FIniName, FAppPath, FDocPath, FDatPath;
    QString FProgVersName, FProgVersDate;
    platform::TVersionInfo FVersInfo;
    QString FVersion;
    QString FPrtName;
    int FPrtNdx = -1;
    int FFormLeft = 0, FFormTop = 0, FFormWidth = 500, FFormHeight = 400;
    int FWindowState = 0;
    // The settings hold the window's size; else it gets one that suits the screen.
    bool FFormSized = false;
    quint16 FLTag = 1, FVJahr = 0, FPJahr = 0;
    winplot::TFPoint FPrSize{};
    winplot::TFRect FGrRand{};
    bool FmmVis = true;
    QPoint FmmPos;
    QPoint FGrSize, FStSize;
    bool FShown = false;
    bool FStartPending = false;
    bool FClosed = false;

    platform::TQtCanvas FGrCanvas;
    platform::TQtCanvas FPrCanvas;
    std::unique_ptr<winplot::TPlot> GrPlot;
    std::unique_ptr<winplot::TPlot> PrPlot;
    std::unique_ptr<TDruckerListe> FDrucker;
    QImage FChart;

    // Controls.
    QToolButton *DatNeu = nullptr, *DatBearb = nullptr, *DatView = nullptr, *DatDruck = nullptr;
    QToolButton *Januar = nullptr, *QuartalZur = nullptr, *MonatZur = nullptr, *MonatVor = nullptr,
                *QuartalVor = nullptr, *Dezember = nullptr, *JahrZur = nullptr, *JahrVor = nullptr,
                *AktMonat = nullptr, *VJahrZur = nullptr, *VJahrVor = nullptr, *MinMaxView = nullptr, *KlimaView = nullptr,
                *EndeBtn = nullptr;
    QComboBox* MonatWahl = nullptr;
    common::THistoryCombo* JahrWahl = nullptr;
    common::THistoryCombo* VJahrWahl = nullptr;
    QCheckBox* cbCompare = nullptr;
    QScrollArea* FGrafikBox = nullptr;
    TGrafikFeld* FGrafikFeld = nullptr;
    QLabel *laTemp = nullptr, *laRain = nullptr, *laVJahr = nullptr;
    QLabel* FStatus[4] = {};
    QMenu* mnuAnsicht = nullptr;
    QAction *Anpassen1 = nullptr, *N111 = nullptr, *N121 = nullptr, *N141 = nullptr;
    QAction *itmSave = nullptr, *itmMinMax = nullptr;
};

}  // namespace nimbar
