#pragma once
// "Druckereinstellung": the printer and the paper the month charts are
// printed on. Printing itself starts from the print commands, so the dialog
// has no print button and no output file; the PDF printer asks for its file
// when a job begins.
#include <QDialog>
#include <QList>
#include <QPageSize>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace nimbar {

// The paper sizes offered, in this order.
QList<QPageSize> DruckerPapiere();
// "A4 (210 × 297 mm)".
QString PapierText(const QPageSize& size);

class TDruckerWahl : public QDialog {
    Q_OBJECT
public:
    explicit TDruckerWahl(QWidget* parent = nullptr);

    // Shows the printers `names` with `index` chosen and `page` as the paper;
    // true for OK, with the choice in index and page.
    bool Execute(const QStringList& names, int& index, QPageSize& page);

    QComboBox* cbDrucker;
    QComboBox* cbPapier;
    QLabel* laHinweis;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    void cbDruckerChange();
    QStringList FNames;
};

}  // namespace nimbar
