#pragma once
// The list of records of another station file from which the user picks
// those to merge into the loaded month.
#include "stavio/WsImport.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace stavio {

class TSelectDaysDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDaysDialog(QWidget* parent = nullptr);
    // AData: the entries' texts; entry i stands for index i of ImpData. After
    // OK ASelData holds the selected indices in list order and Overwrite the
    // check box; after cancel ASelData is empty and Overwrite untouched.
    bool Execute(const QString& AMonth, const QStringList& AData, TSelArray& ASelData, bool& Overwrite);

    QLabel* laMonth;
    QListWidget* lbData;
    QCheckBox* cbOverwrite;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    int EntryWidth() const;  // a whole "dd - hh:nn" entry
    int FColumnWidth = 0;
};

}  // namespace stavio
