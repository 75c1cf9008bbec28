#pragma once
// "Als CSV-Datei exportieren ..." of the menu "Daten": the period and the
// decimal separator, then the file; the archive's days go there as ArchivCsv
// writes them.
#include "MinMaxScan.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QSpinBox;

namespace nimbar {

class TArchivExportDlg : public QDialog {
public:
    explicit TArchivExportDlg(QWidget* parent = nullptr);
    // Proposes the year `jahr`; true when confirmed, with the period (first
    // month up to last) and the separator.
    bool Execute(int jahr, TPeriod& period, QChar& dezimal);

    QComboBox* cbVonMonat = nullptr;
    QSpinBox* seVonJahr = nullptr;
    QComboBox* cbBisMonat = nullptr;
    QSpinBox* seBisJahr = nullptr;
    QComboBox* cbDezimal = nullptr;  // "Komma (,)", "Punkt (.)"

private:
    void OkClick();
};

// The whole command: asks for the period (dialog) and the file
// (`askFileName`, proposal: data folder + "Wetter JJJJ-MM bis JJJJ-MM.csv";
// the save dialog when not given), writes the file whole and says what it
// wrote. A failure to write raises platform::EInOutError (nothing is left).
void ArchivCsvExportieren(QWidget* parent, const QString& dpath, int jahr,
                          const std::function<QString(const QString&)>& askFileName = {});

// "Es wurden 366 Tage (Januar 2024 bis Dezember 2024) nach\n<file>\ngeschrieben."
// and, in a second paragraph, the years without a year file.
QString ExportMeldung(const QString& file, const TPeriod& period, int tage, const QList<int>& fehlendeJahre);

}  // namespace nimbar
