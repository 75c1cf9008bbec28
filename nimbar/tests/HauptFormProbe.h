#pragma once
// The tests' view of the main window: its state and controls, which the
// window keeps to itself. The tests work the window through its commands and
// real input; this says what they look at and which control they type into.
#include "HauptForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <memory>

namespace nimbar {

struct THauptFormProbe {
    THauptForm& F;

    TJahresDaten& Slot(TDataSet s) const { return F.Daten[s]; }
    const QString& DatPath() const { return F.FDatPath; }
    const QString& ProgVersName() const { return F.FProgVersName; }
    quint16 VJahr() const { return F.FVJahr; }
    quint16 LTag() const { return F.FLTag; }
    quint16 PJahr() const { return F.FPJahr; }
    QPoint GrSize() const { return F.FGrSize; }
    QPoint StSize() const { return F.FStSize; }
    int PrtNdx() const { return F.FPrtNdx; }
    const QString& PrtName() const { return F.FPrtName; }
    const QImage& ChartImage() const { return F.FChart; }
    // Panel 1 holds the whole data folder; it shows the folder shortened.
    QString StatusText(int panel) const
    {
        if (panel == 1)
            return F.FDatPath;
        return F.FStatus[panel] ? F.FStatus[panel]->text() : QString();
    }
    // 0 the mean temperature, 1 the precipitation, 2 the comparison year's line.
    QString YearValueText(int which) const
    {
        const QLabel* l = which == 0 ? F.laTemp : which == 1 ? F.laRain : F.laVJahr;
        return l->text();
    }
    bool CompareVisible() const { return !F.laVJahr->isHidden(); }
    // The first showing's steps that wait for the window to be on the screen
    // (first load, minima and maxima window) are still to come.
    bool StartPending() const { return F.FStartPending; }
    TDruckerListe& Drucker() const { return *F.FDrucker; }

    QComboBox* MonatWahlBox() const { return F.MonatWahl; }
    common::THistoryCombo* JahrWahlBox() const { return F.JahrWahl; }
    common::THistoryCombo* VJahrWahlBox() const { return F.VJahrWahl; }
    QCheckBox* CompareBox() const { return F.cbCompare; }
    QToolButton* MinMaxButton() const { return F.MinMaxView; }
    QAction* Action(const QString& objectName) const { return F.findChild<QAction*>(objectName); }

    TWetHinweis* WetHinweis() const { return F.WetHinweis; }
    common::TShellDirDialog* ShellDirDialog() const { return F.ShellDirDialog; }
    TMinMaxDialog* MinMaxDialog() const { return F.MinMaxDialog; }
    TKlimaForm* KlimaForm() const { return F.KlimaForm; }
    QToolButton* KlimaButton() const { return F.KlimaView; }
    const QString& IniName() const { return F.FIniName; }
};

inline THauptFormProbe Probe(THauptForm& f) { return {f}; }
inline THauptFormProbe Probe(THauptForm* f) { return {*f}; }
inline THauptFormProbe Probe(const std::unique_ptr<THauptForm>& f) { return {*f}; }

}  // namespace nimbar
