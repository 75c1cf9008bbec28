#include "stavio/WetImport.h"

#include "common/ButtonRow.h"
#include "common/ControlSizes.h"
#include "common/MsgDialogs.h"
#include "common/WinUtils.h"
#include "platform/Modal.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace stavio {

TSelectDaysDialog::TSelectDaysDialog(QWidget* parent) : QDialog(parent, common::DialogFlags())
{
    setObjectName(QStringLiteral("SelectDaysDialog"));
    setWindowTitle(QStringLiteral("Zu importierende Daten auswählen"));
    laMonth = new QLabel(this);
    laMonth->setObjectName(QStringLiteral("laMonth"));
    lbData = new QListWidget(this);
    lbData->setObjectName(QStringLiteral("lbData"));
    // Three columns that fill from top to bottom, scrolled sideways.
    lbData->setFlow(QListView::TopToBottom);
    lbData->setWrapping(true);
    lbData->setResizeMode(QListView::Adjust);
    lbData->setUniformItemSizes(true);
    lbData->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cbOverwrite = new QCheckBox(QStringLiteral("vorhandene Datensaätze ersetzen"), this);
    cbOverwrite->setObjectName(QStringLiteral("cbOverwrite"));
    common::TOkAbbruchRow row = common::OkAbbruchRow(this, QStringLiteral("OK"), common::TOkRole::okDefault);
    OKBtn = row.OK;
    CancelBtn = row.Abbruch;
    CancelBtn->setText(QStringLiteral("Abbrechen"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(laMonth);
    l->addWidget(lbData, 1);
    l->addWidget(cbOverwrite);
    l->addLayout(row.Layout);
    // Three columns of whole time stamps, as wide as the dialog's usual size
    // allows, and exactly three: the list scrolls sideways by columns.
    const int margins = l->contentsMargins().left() + l->contentsMargins().right();
    FColumnWidth = std::max(EntryWidth(), (415 - margins - 2 * lbData->frameWidth()) / 3);
    lbData->setFixedWidth(3 * FColumnWidth + 2 * lbData->frameWidth());
    lbData->setGridSize(QSize(FColumnWidth, lbData->fontMetrics().height() + 2));
    // A fixed border: the usual size, larger where the font needs it.
    setFixedSize(sizeHint().expandedTo(QSize(415, 331)));
}

int TSelectDaysDialog::EntryWidth() const
{
    return common::CellWidthFor(lbData, QStringLiteral("00 - 00:00")) + 2 * lbData->spacing();
}

bool TSelectDaysDialog::Execute(const QString& AMonth, const QStringList& AData, TSelArray& ASelData,
                                bool& Overwrite)
{
    laMonth->setText(AMonth);
    lbData->clear();
    for (int i = 0; i < AData.size(); ++i) {
        auto* item = new QListWidgetItem(AData[i], lbData);
        item->setData(Qt::UserRole, i);
    }
    cbOverwrite->setChecked(false);
    common::PlaceDialog(this, common::CentredPos, false);
    ASelData.clear();
    if (platform::ExecDialog(*this) != QDialog::Accepted)
        return false;
    for (int i = 0; i < lbData->count(); ++i)
        if (lbData->item(i)->isSelected())
            ASelData.push_back(lbData->item(i)->data(Qt::UserRole).toInt());
    Overwrite = cbOverwrite->isChecked();
    return true;
}

}  // namespace stavio
