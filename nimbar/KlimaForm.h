#pragma once
// The window "Klimatabelle": a year month by month against the archive's
// normals, as a table or as a picture (the switch "Tabelle"/"Grafik"). The
// numbers come from KlimaTabelle, the picture from KlimaGrafik; printing
// goes through the main window's print path.
#include "KlimaTabelle.h"
#include "platform/CanvasQt.h"
#include "winplot/Winplot.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace nimbar {

class TKlimaForm;

// The picture, drawn into an image at the screen's pixel density and kept
// in the proportions of its part of the printed page.
class TKlimaBild : public QWidget {
public:
    explicit TKlimaBild(TKlimaForm* owner);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    // The last picture drawn (for tests and the screenshots).
    const QImage& Bild() const { return FBild; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TKlimaForm* FOwner;
    QImage FBild;
};

class TKlimaForm : public QDialog {
    friend class TKlimaBild;

public:
    explicit TKlimaForm(QWidget* parent = nullptr);
    ~TKlimaForm() override;

    // Prints the shown year (the main window's print path); set by the main window.
    std::function<void(const TKlimaErgebnis&)> Drucken;

    // Reads the settings' section, shows `jahr` of the archive in dpath (ending
    // with the delimiter) and opens the window.
    void ShowYear(const QString& dpath, int jahr, const QString& iniName);
    // Evaluates the year and the normals anew and shows them.
    void Berechnen();
    void SaveSettings();

    const TKlimaErgebnis& Ergebnis() const { return FErgebnis; }
    const QList<TKlimaZeile>& Zeilen() const { return FZeilen; }

    // Controls, named as the window names them.
    QSpinBox* seJahr = nullptr;
    QCheckBox* cbZeitraum = nullptr;  // "Normalwerte aus"
    QSpinBox* seVon = nullptr;
    QSpinBox* seBis = nullptr;
    QRadioButton* rbTabelle = nullptr;
    QRadioButton* rbGrafik = nullptr;
    QPushButton* btnDrucken = nullptr;
    QPushButton* btnCsv = nullptr;
    QPushButton* btnSchliessen = nullptr;
    QStackedWidget* Seiten = nullptr;
    QTableWidget* Tabelle = nullptr;
    TKlimaBild* Grafik = nullptr;
    QLabel* laNormale = nullptr;
    QLabel* laHinweis = nullptr;

    // Asked for the file name of "CSV speichern ..." (proposal: data folder +
    // "Klima <Jahr>.csv"); empty cancels. Tests replace it.
    std::function<QString(const QString& proposal)> AskCsvFileName;
    void CsvSpeichern();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FillTable();
    void AnsichtWechseln();
    TKlimaEinstellung Einstellung() const;

    QString FDatPath;
    QString FIniName;
    TKlimaErgebnis FErgebnis;
    QList<TKlimaZeile> FZeilen;
    platform::TQtCanvas FCanvas;
    std::unique_ptr<winplot::TPlot> FPlot;
    bool FLaden = false;  // controls being set: no evaluation on each change
};

}  // namespace nimbar
