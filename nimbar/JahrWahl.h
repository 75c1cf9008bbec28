#pragma once
// The year dialog of printing a whole year.
#include <QDialog>
#include <QSpinBox>
#include <cstdint>

class QToolButton;

namespace nimbar {

// Year field limited to 1900..2100: a number outside goes to the nearer limit,
// a text that is no number counts as 1900.
class TYearSpin : public QSpinBox {
public:
    explicit TYearSpin(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

class TJahrWahlDialog : public QDialog {
public:
    explicit TJahrWahlDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with Jahr in the year field. On OK stores the
    // field's value in Jahr and returns true; otherwise leaves Jahr unchanged.
    bool Execute(std::uint16_t& Jahr);

    TYearSpin* seJahr = nullptr;
    QToolButton* sbAktJahr = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void accept() override;

private:
    void FormCreate();
    void sbAktJahrClick();
};

}  // namespace nimbar
