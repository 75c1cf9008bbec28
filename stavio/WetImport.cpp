#include "stavio/WetImport.h"

#include "common/ButtonRow.h"
#include "common/ControlSizes.h"
#include "common/MsgDialogs.h"
#include "common/WinUtils.h"
#include "platform/Modal.h"

#include <QCheckBox>
#include <QEvent>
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
    // Three columns of whole time stamps at the least.
    lbData->setMinimumWidth(3 * EntryWidth() + 2 * lbData->frameWidth() +
                            lbData->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lbData));
    lbData->viewport()->installEventFilter(this);
    // A fixed border: the usual size, larger where the font needs it.
    setFixedSize(sizeHint().expandedTo(QSize(415, 331)));
}

int TSelectDaysDialog::EntryWidth() const
{
    return common::CellWidthFor(lbData, QStringLiteral("00 - 00:00")) + 2 * lbData->spacing();
}

bool TSelectDaysDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbData->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QDialog::eventFilter(watched, event);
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
    FitColumns();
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

void TSelectDaysDialog::FitColumns()
{
    // The list's width in three columns, none narrower than its entries.
    const int w = (lbData->viewport()->width() - 2) / 3;
    lbData->setGridSize(QSize(std::max(w, EntryWidth()), lbData->fontMetrics().height() + 2));
}

}  // namespace stavio
