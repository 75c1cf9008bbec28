#include "MonateWahl.h"

#include "YearData.h"
#include "common/ButtonRow.h"
#include "common/MsgDialogs.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/Modal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace nimbar {

TMonateWahl::TMonateWahl(QWidget* parent) : QDialog(parent, common::DialogFlags())
{
    setObjectName(QStringLiteral("MonateWahl"));
    setWindowTitle(QStringLiteral("Ausdrucken"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    gbJahr = new QGroupBox(this);
    gbJahr->setObjectName(QStringLiteral("gbJahr"));
    auto monthList = [this](const char* name) {
        auto* c = new QComboBox(gbJahr);
        c->setObjectName(QString::fromLatin1(name));
        c->setToolTip(QStringLiteral("Monat auswählen"));
        for (int m = 1; m <= 12; ++m)
            c->addItem(MonthName(m));
        c->setMaxVisibleItems(12);
        c->setMinimumWidth(110);
        return c;
    };
    Monat1Wahl = monthList("Monat1Wahl");
    Monat2Wahl = monthList("Monat2Wahl");
    auto* l1 = new QLabel(QStringLiteral("ab Monat:"), gbJahr);
    auto* l2 = new QLabel(QStringLiteral("bis Monat:"), gbJahr);
    l1->setBuddy(Monat1Wahl);
    l2->setBuddy(Monat2Wahl);
    auto* g = new QGridLayout(gbJahr);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(8);
    g->addWidget(l1, 0, 0);
    g->addWidget(Monat1Wahl, 0, 1);
    g->addWidget(l2, 1, 0);
    g->addWidget(Monat2Wahl, 1, 1);

    const common::TOkAbbruchRow buttons = common::OkAbbruchRow(this, QStringLiteral("OK"), common::TOkRole::okDefault);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Abbruch;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(12);
    v->addWidget(gbJahr);
    v->addLayout(buttons.Layout);
    setFixedSize(sizeHint());
    common::KeepCaptionReadable(*this);

    connect(OKBtn, &QPushButton::clicked, this, platform::Guarded(this, &TMonateWahl::accept));
    connect(CancelBtn, &QPushButton::clicked, this, platform::Guarded(this, &TMonateWahl::reject));
}

bool TMonateWahl::GetMonate(int Jahr, std::uint16_t& Mon1, std::uint16_t& Mon2)
{
    gbJahr->setTitle(QString::number(Jahr));
    // Values outside 1..12 are pulled to the nearest month: 0 selects January, 13 December.
    Monat1Wahl->setCurrentIndex(std::clamp<int>(Mon1, 1, 12) - 1);
    Monat2Wahl->setCurrentIndex(std::clamp<int>(Mon2, 1, 12) - 1);
    OKBtn->setFocus(Qt::OtherFocusReason);
    common::PlaceDialog(this, QPoint(-1, -1), false);  // screen-centred
    if (platform::ExecDialog(*this) != QDialog::Accepted)
        return false;
    Mon1 = static_cast<std::uint16_t>(Monat1Wahl->currentIndex() + 1);
    // Mon1 already holds the new choice here, so May to March comes back as 5 and 5, a single
    // month.
    Mon2 = static_cast<std::uint16_t>(std::max(Monat2Wahl->currentIndex() + 1, int(Mon1)));
    return true;
}

}  // namespace nimbar
