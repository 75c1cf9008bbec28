#pragma once
// The closing buttons of a dialog: one row, right-aligned, the confirming
// button and "Abbruch" (Escape presses "Abbruch" through QDialog::reject).
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace common {

enum class TOkRole {
    // The confirming button is the default button: Enter anywhere presses it.
    okDefault,
    // No default button (a button takes Enter only while it has the focus),
    // and a click leaves the focus where it is: for dialogs whose fields take
    // Enter themselves and are checked by the buttons.
    okFieldsKeepEnter,
};

struct TOkAbbruchRow {
    QHBoxLayout* Layout = nullptr;  // stretch, confirming button, "Abbruch"
    QPushButton* OK = nullptr;      // object name "OKBtn"
    QPushButton* Abbruch = nullptr; // object name "CancelBtn"
};

// Creates the buttons as children of `dialog`; the caller adds Layout to its layout.
TOkAbbruchRow OkAbbruchRow(QWidget* dialog, const QString& okCaption, TOkRole role);

}  // namespace common
