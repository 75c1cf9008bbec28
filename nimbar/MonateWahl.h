#pragma once
// The month-range dialog of printing several months.
#include <QDialog>
#include <cstdint>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace nimbar {

class TMonateWahl : public QDialog {
public:
    explicit TMonateWahl(QWidget* parent = nullptr);

    // Shows the dialog modally with the year in the frame's caption and Mon1,
    // Mon2 selected. On OK stores the choices (1..12), Mon2 raised to Mon1 when
    // smaller, and returns true; otherwise leaves both unchanged.
    bool GetMonate(int Jahr, std::uint16_t& Mon1, std::uint16_t& Mon2);

    QGroupBox* gbJahr = nullptr;
    QComboBox* Monat1Wahl = nullptr;
    QComboBox* Monat2Wahl = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

}  // namespace nimbar
