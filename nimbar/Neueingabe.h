#pragma once
// The new-year dialog: asks for the year of a new archive year.
#include <QDialog>
#include <cstdint>

class QLineEdit;
class QPushButton;

namespace nimbar {

class TNeueingabe : public QDialog {
public:
    explicit TNeueingabe(QWidget* parent = nullptr);

    // Shows the dialog modally with NJahr proposed. Returns the year when the
    // dialog ends with OK, 0 when it was cancelled.
    std::uint16_t GetJahr(std::uint16_t NJahr);

    std::uint16_t Jahr = 0;

    QLineEdit* EditJahr = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Reads the edit field: a whole number 1..65535. Anything else (also 0,
    // which callers take for "cancelled") is an input error.
    static bool ParseYear(const QString& text, std::uint16_t& jahr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void InitJahr();
    // Takes the typed year; false (after "Eingabefehler!") when it is unreadable.
    bool EditJahrExit();
    void EditJahrKey();
    void NeuExit();
    void NeuAbbruch();

    bool FPruefe = true;  // false while the field is being refocused after an error
};

}  // namespace nimbar
