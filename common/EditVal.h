#pragma once
// The dialog in which the user corrects one interval value while seeing the
// values of the records before and after it.
#include "common/NumberEd.h"
#include "common/VarProp.h"

#include <QDialog>
#include <QPoint>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;

namespace common {

// A neighbour value at or below this does not exist (deleted or absent record).
inline constexpr double kNoNeighbour = -1000000.0;

class TEditValDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEditValDialog(QWidget* parent = nullptr);

    // Pos: screen point; the dialog's left edge goes 20 pixels right of it, its
    // top edge to it. Last/Next at or below kNoNeighbour: no such neighbour.
    // True when the user pressed OK; AVal then holds the new value, which also
    // joins the list of earlier values. Cancel leaves AVal as it was.
    bool Execute(const QPoint& Pos, const TVarProp& VarProp, double Last, double Next, double& AVal);

    QLabel* lblName;
    TFloatEdit* edtLast;
    QToolButton* btnCopyLast;
    TFloatComboBox* edtVal;
    QToolButton* btnCopyBoth;
    TFloatEdit* edtNext;
    QToolButton* btnCopyNext;
    QPushButton* CancelBtn;
    QPushButton* OKBtn;

    void btnCopyLastClick();
    void btnCopyNextClick();
    void btnCopyBothClick();

public slots:
    // OK only with a readable value; otherwise the error and the focus stay.
    void accept() override;
};

}  // namespace common
