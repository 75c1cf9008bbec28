#pragma once
// The non-modal progress window of multi-month printing, with an abort button.
#include <QDialog>

class QLabel;
class QPushButton;

namespace nimbar {

class TWetHinweis : public QDialog {
public:
    explicit TWetHinweis(QWidget* parent = nullptr);

    // The user asked to stop. Cleared whenever the window is shown.
    bool Abbruch = false;

    void SetHinweis1(const QString& text);  // two rows
    void SetHinweis2(const QString& text);  // one row

    // Clears Abbruch and the second line (runs by itself when the window is shown).
    void HinweisShow();
    void Activate() { HinweisShow(); }

    QLabel* Hinweis1 = nullptr;
    QLabel* Hinweis2 = nullptr;
    QPushButton* AbbrBtn = nullptr;

    void reject() override;  // Escape presses "Abbruch"; the window stays

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void AbbrBtnClick();
    void Anpassen();  // fits the window to its lines
};

}  // namespace nimbar
