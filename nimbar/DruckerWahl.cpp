#include "DruckerWahl.h"

#include "Drucker.h"
#include "common/ButtonRow.h"
#include "common/MsgDialogs.h"
#include "platform/Application.h"
#include "platform/Modal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace nimbar {

QList<QPageSize> DruckerPapiere()
{
    return {QPageSize(QPageSize::A4), QPageSize(QPageSize::A5), QPageSize(QPageSize::A3),
            QPageSize(QPageSize::Letter), QPageSize(QPageSize::Legal)};
}

QString PapierText(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    QString name;
    switch (size.id()) {
    case QPageSize::Letter: name = QStringLiteral("Letter"); break;
    case QPageSize::Legal: name = QStringLiteral("Legal"); break;
    default: name = size.key(); break;
    }
    return QStringLiteral("%1 (%2 × %3 mm)")
        .arg(name)
        .arg(std::lround(mm.width()))
        .arg(std::lround(mm.height()));
}

TDruckerWahl::TDruckerWahl(QWidget* parent) : QDialog(parent, common::DialogFlags())
{
    setObjectName(QStringLiteral("DruckerWahl"));
    setWindowTitle(QStringLiteral("Druckereinstellung"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    cbDrucker = new QComboBox(this);
    cbDrucker->setObjectName(QStringLiteral("cbDrucker"));
    cbDrucker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbPapier = new QComboBox(this);
    cbPapier->setObjectName(QStringLiteral("cbPapier"));
    cbPapier->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const QPageSize& p : DruckerPapiere())
        cbPapier->addItem(PapierText(p), p.key());
    laHinweis = new QLabel(this);
    laHinweis->setObjectName(QStringLiteral("laHinweis"));

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("&Drucker:"), cbDrucker);
    form->addRow(QStringLiteral("&Papier:"), cbPapier);
    form->addRow(QString(), laHinweis);

    const common::TOkAbbruchRow buttons = common::OkAbbruchRow(this, QStringLiteral("OK"), common::TOkRole::okDefault);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Abbruch;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(12);
    v->addLayout(form);
    v->addLayout(buttons.Layout);
    v->setSizeConstraint(QLayout::SetFixedSize);
    common::KeepCaptionReadable(*this);

    connect(OKBtn, &QPushButton::clicked, this, platform::Guarded(this, &QDialog::accept));
    connect(CancelBtn, &QPushButton::clicked, this, platform::Guarded(this, &QDialog::reject));
    connect(cbDrucker, &QComboBox::currentIndexChanged, this, platform::Guarded(this, &TDruckerWahl::cbDruckerChange));
}

void TDruckerWahl::cbDruckerChange()
{
    const bool pdf = cbDrucker->currentIndex() == FNames.size() - 1;
    laHinweis->setText(pdf ? QStringLiteral("Der Dateiname wird beim Drucken erfragt.") : QString());
    laHinweis->setVisible(pdf);
}

bool TDruckerWahl::Execute(const QStringList& names, int& index, QPageSize& page)
{
    FNames = names;
    {
        const QSignalBlocker block(cbDrucker);
        cbDrucker->clear();
        cbDrucker->addItems(names);
        cbDrucker->setCurrentIndex(std::max(0, std::min(index, int(names.size()) - 1)));
    }
    cbDruckerChange();
    const int paper = cbPapier->findData(page.key());
    cbPapier->setCurrentIndex(paper >= 0 ? paper : 0);
    if (platform::ExecDialog(*this) != QDialog::Accepted)
        return false;
    index = cbDrucker->currentIndex();
    page = DruckerPapiere().value(cbPapier->currentIndex(), QPageSize(QPageSize::A4));
    return true;
}

}  // namespace nimbar
