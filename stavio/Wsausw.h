#pragma once
// The choice of the measurements that get a column in the main window's table.
#include "stavio/WsData.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;

namespace stavio {

class TWsAuswahlDlg : public QDialog {
    Q_OBJECT
public:
    explicit TWsAuswahlDlg(QWidget* parent = nullptr);
    // Works on a copy; after OK Auswahl takes it and the result is true.
    bool Execute(TAuswahl& Auswahl);
    // Every check box shows whether its measurement is in the copy.
    void ShowAll();
    const TAuswahl& Selection() const { return na; }

    // CheckBox[n] stands for the measurement with ordinal n (1..36).
    std::array<QCheckBox*, diDir + 1> CheckBox{};
    QPushButton* Button1;  // "alle an" temperatures
    QPushButton* Button2;  // "alle aus" temperatures
    QPushButton* Button3;  // "alle an" humidities
    QPushButton* Button4;  // "alle aus" humidities
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    void CheckBoxClick(int n, bool checked);
    void SetRange(int from, int to, bool on);
    TAuswahl na;
};

}  // namespace stavio
