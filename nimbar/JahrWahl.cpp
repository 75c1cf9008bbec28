#include "JahrWahl.h"

#include "Icons.h"
#include "common/ButtonRow.h"
#include "common/MsgDialogs.h"
#include "common/Numbers.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/Modal.h"

#include <QDate>
#include <limits>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace nimbar {

namespace {
constexpr int kMinJahr = 1900;
constexpr int kMaxJahr = 2100;

}  // namespace

TYearSpin::TYearSpin(QWidget* parent) : QSpinBox(parent)
{
    setRange(kMinJahr, kMaxJahr);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

// Judges the text while it is edited. A number outside the range is only Intermediate, so that it
// can still be completed or reach fixup: 19 may grow into 1985, and 2500 stays until fixup makes
// it 2100. Signs and letters are refused at once.
QValidator::State TYearSpin::validate(QString& input, int& /*pos*/) const
{
    const QString t = input.trimmed();
    if (t.isEmpty())
        return QValidator::Intermediate;
    for (QChar c : t)
        if (!c.isDigit())
            return QValidator::Invalid;
    // At most five digits, so toInt below cannot overflow.
    if (t.size() > 5)
        return QValidator::Invalid;
    const int v = t.toInt();
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void TYearSpin::fixup(QString& input) const
{
    int v = 0;
    // The limits are those of int, not of the field, so that 2500 is parsed as a number and then
    // clamped to 2100.
    const bool ok = common::ParseInteger(input, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
    input = QString::number(ok ? std::clamp(v, minimum(), maximum()) : minimum());
}

TJahrWahlDialog::TJahrWahlDialog(QWidget* parent) : QDialog(parent, common::DialogFlags())
{
    FormCreate();
}

void TJahrWahlDialog::FormCreate()
{
    setObjectName(QStringLiteral("JahrWahlDialog"));
    setWindowTitle(QStringLiteral("Ausdrucken"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    auto* label = new QLabel(QStringLiteral("Ausgewähltes Jahr:"), this);
    seJahr = new TYearSpin(this);
    seJahr->setObjectName(QStringLiteral("seJahr"));
    seJahr->setMinimumWidth(70);
    label->setBuddy(seJahr);
    sbAktJahr = new QToolButton(this);
    sbAktJahr->setObjectName(QStringLiteral("sbAktJahr"));
    sbAktJahr->setToolTip(QStringLiteral("aktuelles Jahr"));
    sbAktJahr->setAutoRaise(true);
    sbAktJahr->setFocusPolicy(Qt::NoFocus);
    sbAktJahr->setIcon(ToolIcon(TToolIcon::tiHeute));
    sbAktJahr->setIconSize(QSize(16, 16));

    const common::TOkAbbruchRow buttons = common::OkAbbruchRow(this, QStringLiteral("OK"), common::TOkRole::okDefault);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Abbruch;

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(14);
    grid->addWidget(label, 0, 0);
    grid->addWidget(seJahr, 0, 1);
    grid->addWidget(sbAktJahr, 0, 2);
    grid->addLayout(buttons.Layout, 1, 0, 1, 3);
    setFixedSize(sizeHint());
    common::KeepCaptionReadable(*this);

    connect(sbAktJahr, &QToolButton::clicked, this, platform::Guarded(this, &TJahrWahlDialog::sbAktJahrClick));
    connect(OKBtn, &QPushButton::clicked, this, platform::Guarded(this, &TJahrWahlDialog::accept));
    connect(CancelBtn, &QPushButton::clicked, this, platform::Guarded(this, &TJahrWahlDialog::reject));
}

void TJahrWahlDialog::sbAktJahrClick() { seJahr->setValue(QDate::currentDate().year()); }

void TJahrWahlDialog::accept()
{
    // A year still being typed counts as entered.
    seJahr->interpretText();
    QDialog::accept();
}

bool TJahrWahlDialog::Execute(std::uint16_t& Jahr)
{
    // The field clamps what it is given: 1850 is shown as 1900, and OK then returns 1900.
    seJahr->setValue(Jahr);
    seJahr->setFocus(Qt::OtherFocusReason);
    seJahr->selectAll();
    common::PlaceDialog(this, QPoint(-1, -1), false);  // screen-centred
    if (platform::ExecDialog(*this) != QDialog::Accepted)
        return false;
    // Loses nothing: the field's range ends at 2100.
    Jahr = static_cast<std::uint16_t>(seJahr->value());
    return true;
}

}  // namespace nimbar
