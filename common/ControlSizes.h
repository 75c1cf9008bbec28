#pragma once
// Sizes of controls taken from their font and style, for the windows that
// place small fields, steppers and grid columns side by side: what a text
// needs at any font size and device pixel ratio.
#include <QSize>
#include <QString>

class QAbstractButton;
class QAbstractItemView;
class QHeaderView;
class QLineEdit;
class QWidget;

namespace common {

// The width of a line edit that shows `sample` whole, frame and margins included.
int EditWidthFor(const QLineEdit* edit, const QString& sample);
// Gives a line edit that width for good.
void FixEditWidthFor(QLineEdit* edit, const QString& sample);

// A push button as wide as its caption needs, without the style's usual
// least width (compact rows of several buttons).
void FitButtonToText(QAbstractButton* button);

// A stepper beside `edit`: as tall as the edit, as wide as the style's arrows.
void SizeStepperBeside(QWidget* stepper, const QWidget* edit);

// The size a header section needs to show `text` whole.
QSize HeaderSectionSize(const QHeaderView* header, const QString& text);
int HeaderSectionWidth(const QHeaderView* header, const QString& text);
// The width a cell of `view` needs for `text`: the text in the view's font,
// the margins the delegates leave and the grid line.
int CellWidthFor(const QAbstractItemView* view, const QString& text);
// The row height that shows a line of the view's font whole (at least
// `least`), and of a table's row header.
int RowHeightFor(const QAbstractItemView* view, int least);

}  // namespace common
