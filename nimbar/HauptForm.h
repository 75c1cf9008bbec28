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
class QPrinter;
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

public:
    // dataFolder (optional, from the command line) replaces the stored data folder
    // for this run.
    explicit THauptForm(const QString& dataFolder = QString(), QWidget* parent = nullptr);
    ~THauptForm() override;

    // The windows created after the main window, in the program's creation order.
    TWetEditor* WetEditor = nullptr;
    TNeueingabe* Neueingabe = nullptr;
    TListe* Liste = nullptr;
    TMonateWahl* MonateWahl = nullptr;
    TWetHinweis* WetHinweis = nullptr;
    common::TShellDirDialog* ShellDirDialog = nullptr;
    TMinMaxDialog* MinMaxDialog = nullptr;
    TJahrWahlDialog* JahrWahlDialog = nullptr;

    quint16 Jahr = 0;
    quint16 Monat = 1;

    // Loading and saving.
    bool LoadYear(const QString& folder, int year, TDataSet slot, bool quiet);
    void SaveYear();
    void ShowYearValues(TDataSet slot);
    void EnableCompare(bool on);

    void MonatAnzeigen(int m, int j);
    void MinMaxClosed();
    void MonateDrucken(TJahresDaten& ADaten, int AJahr, int Monat1, int Monat2);
    void ResetChecked(QMenu* menu);

    // Commands (menu items and tool buttons).
    void itmSaveClick();
    void NeuesJahrClick();
    void DataEdit();
    void ListeAnzeigen();
    void PfadSetzen();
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
    void Drucken();
    void JahrDrucken();
    void TeilDrucken();
    void DrEinstell();
    // Chooses printer `index` of the printer list as the set-up dialog does.
    void SelectPrinter(int index);

    // State visible to tests and the other windows.
    const TJahresDaten& Slot(TDataSet s) const { return Daten[s]; }
    TJahresDaten& Slot(TDataSet s) { return Daten[s]; }
    const QString& DatPath() const { return FDatPath; }
    void SetDatPath(const QString& path);  // as chosen in the folder dialog
    const QString& IniName() const { return FIniName; }
    const QString& ProgVersName() const { return FProgVersName; }
    quint16 VJahr() const { return FVJahr; }
    quint16 LTag() const { return FLTag; }
    quint16 PJahr() const { return FPJahr; }
    QPoint GrSize() const { return FGrSize; }
    QPoint StSize() const { return FStSize; }
    int PrtNdx() const { return FPrtNdx; }
    const QString& PrtName() const { return FPrtName; }
    winplot::TFPoint PrSize() const { return FPrSize; }
    const QImage& ChartImage() const { return FChart; }
    QString StatusText(int panel) const;
    QString YearValueText(int which) const;  // 0 laTemp, 1 laRain, 2 laVJahr
    bool CompareVisible() const;

    QComboBox* MonatWahlBox() const { return MonatWahl; }
    common::THistoryCombo* JahrWahlBox() const { return JahrWahl; }
    common::THistoryCombo* VJahrWahlBox() const { return VJahrWahl; }
    QCheckBox* CompareBox() const { return cbCompare; }
    QToolButton* MinMaxButton() const { return MinMaxView; }
    QScrollArea* GrafikBox() const { return FGrafikBox; }
    QWidget* GrafikFeld() const { return FGrafikFeld; }
    QAction* Action(const QString& objectName) const;
    // The first showing's steps that wait for the window to be on the screen
    // (first load, minima and maxima window) are still to come.
    bool StartPending() const { return FStartPending; }
    TDruckerListe& Drucker() { return *FDrucker; }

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
    void ApplyGrSize();
    void UpdatePrinterPanel();
    void UpdatePathPanel();
    void JahrEingabe();
    void ReadPrinterPage();
    // Starts a print job on the chosen printer with the printer's plot engine
    // bound to `painter`; false when the user cancelled (PDF file name).
    bool BeginPrintJob(const QString& title, QPainter& painter);
    QPoint WindowFieldSize() const;
    // Draws the chart at `size` pixels and marks `item` as the one zoom chosen.
    void Zoom(QAction* item, QPoint size);
    void PlaceMinMax();
    void PrintMonthsTo(QPrinter& printer, TJahresDaten& data, int year, int m1, int m2, bool withProgress);
    // Other programs' changes of the shown and the comparison year's files.
    void WatchYearFiles();
    void YearFilesChanged();

    TData Daten;
    TYearWatcher* FYearWatcher = nullptr;
    bool FReloadPending = false;
    QString FDataOverride;
    QString FPrgPath, FPrgName, FIniName, FAppPath, FDocPath, FDatPath;
    QString FProgVersName, FProgVersDate;
    platform::TVersionInfo FVersInfo;
    QString FVersion;
    QString FPrtName;
    int FPrtNdx = -1;
    int FFormLeft = 0, FFormTop = 0, FFormWidth = 500, FFormHeight = 400;
    int FWindowState = 0;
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
                *AktMonat = nullptr, *VJahrZur = nullptr, *VJahrVor = nullptr, *MinMaxView = nullptr,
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
