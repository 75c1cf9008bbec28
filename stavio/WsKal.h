#pragma once
// The calibration values: station height, rain-gauge factor and the export
// time of day.
#include <QDialog>
#include <QPoint>

class QPushButton;
class QTimeEdit;

namespace common {
class TNumberEdit;
class TFloatEdit;
}

namespace stavio {

class TWsKalDialog : public QDialog {
    Q_OBJECT
public:
    explicit TWsKalDialog(QWidget* parent = nullptr);
    // The top-left corner goes to (Pos.x + 20, Pos.y). After OK the three
    // values are taken back and the result is true; cancel changes nothing.
    bool Execute(const QPoint& Pos, int& PHeight, double& RCal, double& ATime);

    common::TNumberEdit* edtPrs;
    common::TFloatEdit* edtRCal;
    QTimeEdit* dtpTime;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

public slots:
    // OK only with values that can be read; otherwise the error and the focus stay.
    void accept() override;

private:
    bool ReadValues(int& height, double& rcal, double& time);
};

}  // namespace stavio
