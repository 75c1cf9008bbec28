#pragma once
// A message box with any number of labelled buttons, an icon of the message
// kind and an optional check box. Execute returns the index of the pressed
// button (+ 256 when the check box is checked), or -1 for the cancel button,
// Esc or closing the window. The dialog can be reused for any number of calls.
#include "platform/Modal.h"

#include <QDialog>
#include <QFlags>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace common {

enum class TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

class TSelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDialog(QWidget* parent = nullptr);

    // APos: screen position of the top-left corner (a negative coordinate
    // centres); ACaption: message, lines separated by CR LF; AButtons: button
    // captions in index order; AOption: caption of the check box (empty: none);
    // ButtonWidth: pixels at 96 dpi (0: 105); PreSelection: low byte = button
    // focused at opening (the number of captions or more, or negative: the
    // cancel button), bit 8 = check box starts checked; DefaultButton: caption
    // of the cancel button (empty: "Abbrechen").
    int Execute(const QPoint& APos, const QString& ATitle, const QString& ACaption, platform::TMsgDlgType DlgType,
                TFontStyles ACaptionFormat, const QStringList& AButtons, const QString& AOption = QString(),
                int ButtonWidth = 0, int PreSelection = 0, const QString& DefaultButton = QString());

    QLabel* lbCaption;
    QLabel* imgIcon;
    QCheckBox* cbOption;
    QList<QIcon> ilIcons;  // warning, error, information, confirmation
    // The buttons of the running call (captions in order, then the cancel button).
    std::vector<QPushButton*> Buttons;
    int Selection = -1;

private:
    void clearButtons();
};

// Creates a choice dialog, runs it centred on the screen and frees it.
int SelectDialog(const QString& ATitle, const QString& ACaption, platform::TMsgDlgType DlgType,
                 TFontStyles ACaptionFormat, const QStringList& AButtons, const QString& AOption = QString(),
                 int ButtonWidth = 0, int PreSelection = 0, const QString& DefaultButton = QString());

}  // namespace common
