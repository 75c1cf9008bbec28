/*
 * Lets the user edit the station height, the rain factor and the export time in a modal dialog.
 * Execute fills the fields from the caller's variables, runs the dialog and writes back only after
 * OK. OK goes through accept, which closes the dialog only when ReadValues takes the entries;
 * Execute then calls ReadValues again, because accept keeps no values. The time is passed as a
 * fraction of a day and edited in whole minutes.
 */
#include "stavio/WsKal.h"

#include "common/ButtonRow.h"
#include "common/MsgDialogs.h"
#include "common/NumberEd.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/Modal.h"

#include <QFormLayout>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace stavio {

TWsKalDialog::TWsKalDialog(QWidget* parent) : QDialog(parent, common::DialogFlags())
{
    setObjectName(QStringLiteral("WsKalDialog"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    edtPrs = new common::TNumberEdit(this);
    edtPrs->setObjectName(QStringLiteral("edtPrs"));
    edtPrs->setMaxLength(8);
    edtRCal = new common::TFloatEdit(this);
    edtRCal->setObjectName(QStringLiteral("edtRCal"));
    edtRCal->SetFloatFormat(common::ffGeneral);
    edtRCal->SetDigits(10);
    edtRCal->SetDecimal(0);
    edtRCal->SetStepMultiplier(1);
    dtpTime = new QTimeEdit(this);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Höhe über NN in m:"), edtPrs);
    form->addRow(QStringLiteral("Regenkalibrierung:"), edtRCal);
    form->addRow(QStringLiteral("Export-Tageszeit:"), dtpTime);
    common::TOkAbbruchRow row = common::OkAbbruchRow(this, QStringLiteral("OK"), common::TOkRole::okDefault);
    OKBtn = row.OK;
    CancelBtn = row.Abbruch;
    CancelBtn->setText(QStringLiteral("Abbrechen"));
    // accept is virtual, so the click reaches the checking override below and not the plain
    // QDialog one.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addStretch(1);
    main->addLayout(row.Layout);
    setFixedSize(std::max(195, sizeHint().width()), std::max(156, sizeHint().height()));
}

bool TWsKalDialog::Execute(const QPoint& Pos, int& PHeight, double& RCal, double& ATime)
{
    edtPrs->SetValue(PHeight);
    edtRCal->SetValue(RCal);
    // Only the day fraction counts, rounded to the minute: 0.25 gives 360, shown as 06:00. The
    // last % 1440 turns a fraction that rounds up to 24:00 into 00:00, since QTime has no hour 24.
    const int minutes = int(std::lround((ATime - std::floor(ATime)) * 1440.0)) % 1440;
    dtpTime->setTime(QTime(minutes / 60, minutes % 60));
    common::CancelCentreOnShow(this);
    common::PlaceDialog(this, QPoint(Pos.x() + 20, Pos.y()), false);
    edtPrs->setFocus(Qt::OtherFocusReason);
    if (platform::ExecDialog(*this) != QDialog::Accepted)
        return false;
    int h = 0;
    double r = 0, t = 0;
    if (!ReadValues(h, r, t))
        return false;  // a hook's OK with unreadable values: the error was shown
    PHeight = h;
    RCal = r;
    ATime = t;
    return true;
}

// Checks the height, then the factor, and stops at the first error with a message and the focus on
// that field. The outputs are written only when both have passed.
bool TWsKalDialog::ReadValues(int& height, double& rcal, double& time)
{
    const qint64 v = edtPrs->GetValue();
    if (edtPrs->CheckError() || v < -1000 || v > 10000) {
        platform::ReportError(QStringLiteral("Die Höhe muss zwischen -1000 und 10000 m liegen!"));
        edtPrs->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const auto r = edtRCal->GetValue();
    // An empty r means the text is no number and gets its own message. The negated range test also
    // turns away NaN.
    if (!r || !(*r > 0 && *r < 1000)) {
        platform::ReportError(r ? QStringLiteral("Die Regenkalibrierung muss größer als 0 und kleiner als 1000 sein!")
                                : common::FloatErrorText(edtRCal->text()));
        edtRCal->setFocus(Qt::OtherFocusReason);
        return false;
    }
    height = int(v);
    rcal = *r;
    const QTime t = dtpTime->time();
    // 08:30 gives 510 / 1440; the latest time gives 1439 / 1440, so the result stays below 1.
    time = (t.hour() * 60 + t.minute()) / 1440.0;
    return true;
}

// After an error QDialog::accept is not called, so the dialog stays open with the entries as
// typed.
void TWsKalDialog::accept()
{
    int h = 0;
    double r = 0, t = 0;
    if (ReadValues(h, r, t))
        QDialog::accept();
}

}  // namespace stavio
