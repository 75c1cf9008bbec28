#include "stavio/Wsausw.h"

#include "common/ButtonRow.h"
#include "common/MsgDialogs.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/Modal.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace stavio {

namespace {

QGroupBox* Group(const QString& caption, QWidget* parent)
{
    auto* g = new QGroupBox(caption, parent);
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(6, 2, 6, 4);
    l->setSpacing(0);
    return g;
}

}  // namespace

TWsAuswahlDlg::TWsAuswahlDlg(QWidget* parent) : QDialog(parent, common::DialogFlags())
{
    setObjectName(QStringLiteral("WsAuswahlDlg"));
    setWindowTitle(QStringLiteral("Auswahl der Messwerte"));
    QGroupBox* temp = Group(QStringLiteral("Temperatur"), this);
    QGroupBox* hum = Group(QStringLiteral("Feuchtigkeit"), this);
    QGroupBox* other = Group(QStringLiteral("andere"), this);
    for (int n = diTempI; n <= diDir; ++n) {
        QString caption;
        QGroupBox* g = other;
        if (n == diTempI || n == diHumI)
            caption = QStringLiteral("Innen");
        else if (n <= diTemp15)
            caption = QStringLiteral("Sensor %1").arg(n - diTempI);
        else if (n <= diHum15)
            caption = QStringLiteral("Sensor %1").arg(n - diHumI);
        if (n <= diTemp15)
            g = temp;
        else if (n <= diHum15)
            g = hum;
        switch (n) {
        case diPrs: caption = QStringLiteral("Luftdruck"); break;
        case diRain: caption = QStringLiteral("Regenmenge"); break;
        case diSpeed: caption = QStringLiteral("Windgeschw."); break;
        case diDir: caption = QStringLiteral("Windrichtung"); break;
        default: break;
        }
        auto* box = new QCheckBox(caption, g);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(n));
        g->layout()->addWidget(box);
        CheckBox[std::size_t(n)] = box;
        connect(box, &QCheckBox::clicked, this, platform::Guarded([this, n](bool on) { CheckBoxClick(n, on); }));
    }

    auto buttons = [this](const QString& caption, QPushButton*& on, QPushButton*& off) {
        auto* g = new QGroupBox(caption, this);
        auto* l = new QHBoxLayout(g);
        l->setContentsMargins(6, 2, 6, 4);
        on = new QPushButton(QStringLiteral("alle an"), g);
        off = new QPushButton(QStringLiteral("alle aus"), g);
        for (QPushButton* b : {on, off}) {
            b->setAutoDefault(false);
            l->addWidget(b);
        }
        return g;
    };
    QGroupBox* tempButtons = buttons(QStringLiteral("Temperatur:"), Button1, Button2);
    QGroupBox* humButtons = buttons(QStringLiteral("Feuchtigkeit:"), Button3, Button4);
    connect(Button1, &QPushButton::clicked, this, platform::Guarded([this] { SetRange(diTempI, diTemp15, true); }));
    connect(Button2, &QPushButton::clicked, this, platform::Guarded([this] { SetRange(diTempI, diTemp15, false); }));
    connect(Button3, &QPushButton::clicked, this, platform::Guarded([this] { SetRange(diHumI, diHum15, true); }));
    connect(Button4, &QPushButton::clicked, this, platform::Guarded([this] { SetRange(diHumI, diHum15, false); }));

    common::TOkAbbruchRow row = common::OkAbbruchRow(this, QStringLiteral("OK"), common::TOkRole::okDefault);
    OKBtn = row.OK;
    CancelBtn = row.Abbruch;
    CancelBtn->setText(QStringLiteral("Abbrechen"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(other);
    right->addWidget(tempButtons);
    right->addWidget(humButtons);
    right->addStretch(1);
    right->addLayout(row.Layout);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addWidget(temp);
    main->addWidget(hum);
    main->addLayout(right, 1);
    // A fixed border: the usual size, larger where the font needs it.
    setFixedSize(sizeHint().expandedTo(QSize(342, 354)));
}

bool TWsAuswahlDlg::Execute(TAuswahl& Auswahl)
{
    // Also discards what a cancelled earlier call left in na.
    na = Auswahl;
    ShowAll();
    OKBtn->setFocus(Qt::OtherFocusReason);
    common::PlaceDialog(this, common::CentredPos, false);
    if (platform::ExecDialog(*this) != QDialog::Accepted)
        return false;
    Auswahl = na;
    return true;
}

void TWsAuswahlDlg::ShowAll()
{
    for (int n = diTempI; n <= diDir; ++n)
        CheckBox[std::size_t(n)]->setChecked(na.test(std::size_t(n)));
}

void TWsAuswahlDlg::CheckBoxClick(int n, bool checked) { na.set(std::size_t(n), checked); }

// Both ends belong to the range, and bits outside it keep their state. The bits are set before
// ShowAll, which reads them to set the boxes.
void TWsAuswahlDlg::SetRange(int from, int to, bool on)
{
    for (int n = from; n <= to; ++n)
        na.set(std::size_t(n), on);
    ShowAll();
}

}  // namespace stavio
