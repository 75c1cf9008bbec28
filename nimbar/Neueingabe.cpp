#include "Neueingabe.h"

#include "Wetedit.h"
#include "common/ButtonRow.h"
#include "common/MsgDialogs.h"
#include "common/Numbers.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/Modal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace nimbar {

TNeueingabe::TNeueingabe(QWidget* parent)
    : QDialog(parent, common::TitleOnlyFlags())
{
    setObjectName(QStringLiteral("Neueingabe"));
    setWindowTitle(QStringLiteral("Neueingabe"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    auto* label = new QLabel(QStringLiteral("Neues Jahr:"), this);
    auto* edit = new TFieldEdit(this);
    edit->setObjectName(QStringLiteral("EditJahr"));
    edit->setMaxLength(5);
    edit->setMinimumWidth(70);
    EditJahr = edit;
    label->setBuddy(EditJahr);

    // A click must not pull the focus out of the edit field: the buttons read
    // the field themselves, and "Abbruch" must not complain about its text.
    const common::TOkAbbruchRow buttons =
        common::OkAbbruchRow(this, QStringLiteral("OK"), common::TOkRole::okFieldsKeepEnter);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Abbruch;

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(14);
    grid->addWidget(label, 0, 0);
    grid->addWidget(EditJahr, 0, 1);
    grid->addLayout(buttons.Layout, 1, 0, 1, 2);
    setFixedSize(sizeHint());
    common::KeepCaptionReadable(*this);

    edit->OnKey = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            EditJahrKey();
            return true;
        }
        return false;
    };
    edit->OnExit = [this](Qt::FocusReason reason) {
        if (FPruefe && IsLeaveReason(reason))
            EditJahrExit();
    };
    connect(OKBtn, &QPushButton::clicked, this, platform::Guarded(this, &TNeueingabe::NeuExit));
    connect(CancelBtn, &QPushButton::clicked, this, platform::Guarded(this, &TNeueingabe::NeuAbbruch));
}

bool TNeueingabe::ParseYear(const QString& text, std::uint16_t& jahr)
{
    // 0 stands for "cancelled", so a new year is 1..65535.
    int y = 0;
    if (!common::ParseInteger(text, 1, 65535, y))
        return false;
    jahr = static_cast<std::uint16_t>(y);
    return true;
}

std::uint16_t TNeueingabe::GetJahr(std::uint16_t NJahr)
{
    Jahr = NJahr;
    common::PlaceDialog(this, QPoint(-1, -1), false);  // screen-centred
    return platform::ExecDialog(*this) == QDialog::Accepted ? Jahr : 0;
}

void TNeueingabe::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        InitJahr();
}

void TNeueingabe::InitJahr()
{
    EditJahr->setText(QString::number(Jahr));
    EditJahr->setFocus(Qt::OtherFocusReason);
    EditJahr->selectAll();
}

bool TNeueingabe::EditJahrExit()
{
    std::uint16_t y = 0;
    if (!ParseYear(EditJahr->text(), y)) {
        FPruefe = false;
        common::ErrorAt(EditJahr->mapToGlobal(QPoint(0, EditJahr->height())), QStringLiteral("Nimbar"),
                        QStringLiteral("Eingabefehler!"));
        EditJahr->setFocus(Qt::OtherFocusReason);
        EditJahr->selectAll();
        FPruefe = true;
        return false;
    }
    Jahr = y;
    FPruefe = false;
    OKBtn->setFocus(Qt::OtherFocusReason);
    FPruefe = true;
    return true;
}

void TNeueingabe::EditJahrKey() { EditJahrExit(); }

void TNeueingabe::NeuExit()
{
    // The field may still hold focus and an unchecked text (OK clicked with the
    // mouse): an unreadable year keeps the dialog open rather than returning a
    // year the user did not type.
    if (!EditJahrExit())
        return;
    done(QDialog::Accepted);
}

void TNeueingabe::NeuAbbruch() { done(QDialog::Rejected); }

}  // namespace nimbar
