#pragma once
// The month navigation of the main window and the day editor: "auf Januar",
// "3 Monate zurück", "ein Monat zurück", the list of month names, "ein Monat
// vor", "3 Monate vor", "auf Dezember", in this order.
#include "Icons.h"

#include <QString>

class QComboBox;
class QHBoxLayout;
class QToolButton;
class QWidget;

namespace nimbar {

enum class TMonthBarKind {
    bkToolBar,  // tool bar: flat buttons that take the focus by Tab
    bkEditor,    // editor: small buttons that never take the focus, so the field being edited keeps it
};

// A flat navigation button with its icon and hint.
QToolButton* NavButton(QWidget* parent, const QString& name, TToolIcon icon, const QString& hint, TMonthBarKind art);

struct TMonthBar {
    QToolButton *Januar = nullptr, *QuartalZur = nullptr, *MonatZur = nullptr;
    QComboBox* MonatWahl = nullptr;  // drop-down list "Januar" .. "Dezember", hint "Monat auswählen"
    QToolButton *MonatVor = nullptr, *QuartalVor = nullptr, *Dezember = nullptr;
    QHBoxLayout* Layout = nullptr;   // the seven controls in order
};

// Creates the controls as children of `parent`; the caller adds Layout and connects them.
TMonthBar MonthBar(QWidget* parent, TMonthBarKind art);

}  // namespace nimbar
