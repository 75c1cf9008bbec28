#include "common/EditVal.h"

#include "platform/Application.h"
#include "platform/Modal.h"

#include "common/MsgDialogs.h"
#include "common/WinUtils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace common {

namespace {

// The enabled state set here is what Execute later reads for the button that averages both values.
// The comparison is strict, so exactly -1000000.0 counts as missing, and so does a NaN.
void showNeighbour(TFloatEdit* edit, QToolButton* button, double v, const TVarProp& prop)
{
    if (v > kNoNeighbour) {
        edit->SetValue(v);
        edit->SetDigits(prop.Digits);
        edit->SetDecimal(prop.Decimal);
        button->setEnabled(true);
    } else {
        edit->clear();
        button->setEnabled(false);
    }
}

TFloatEdit* neighbourEdit(QWidget* parent, const char* name)
{
    auto* e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(124);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    // Grey: a value to look at, not to type into.
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    e->setPalette(pal);
    return e;
}

QToolButton* copyButton(QWidget* parent, const char* name, const QString& glyph, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(22, 21);
    b->setText(glyph);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

TEditValDialog::TEditValDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Wert bearbeiten"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));

    edtLast = neighbourEdit(this, "edtLast");
    btnCopyLast = copyButton(this, "btnCopyLast", QStringLiteral("\u2193"), QStringLiteral("Vorigen Wert übernehmen"));

    edtVal = new TFloatComboBox(this);
    edtVal->setObjectName(QStringLiteral("edtVal"));
    edtVal->setMinimumWidth(124);
    btnCopyBoth = copyButton(this, "btnCopyBoth", QStringLiteral("\u2195"),
                             QStringLiteral("Mittelwert aus vorigem und nächstem Wert übernehmen"));

    edtNext = neighbourEdit(this, "edtNext");
    btnCopyNext = copyButton(this, "btnCopyNext", QStringLiteral("\u2191"), QStringLiteral("Nächsten Wert übernehmen"));

    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    for (QPushButton* b : {CancelBtn, OKBtn})
        b->setMinimumSize(74, 24);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->addWidget(lblName, 0, 0, 1, 2);
    grid->addWidget(edtLast, 1, 0);
    grid->addWidget(btnCopyLast, 1, 1);
    grid->addWidget(edtVal, 2, 0);
    grid->addWidget(btnCopyBoth, 2, 1);
    grid->addWidget(edtNext, 3, 0);
    grid->addWidget(btnCopyNext, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(OKBtn);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    // The form's 168 x 126 is the least; a larger font makes it larger.
    setFixedSize(minimumSizeHint().expandedTo(QSize(168, 126)));
    // Widened for its caption when shown (the name and unit come only then).
    KeepCaptionReadable(*this, false);

    connect(btnCopyLast, &QToolButton::clicked, this, platform::Guarded(this, &TEditValDialog::btnCopyLastClick));
    connect(btnCopyNext, &QToolButton::clicked, this, platform::Guarded(this, &TEditValDialog::btnCopyNextClick));
    connect(btnCopyBoth, &QToolButton::clicked, this, platform::Guarded(this, &TEditValDialog::btnCopyBothClick));
    connect(CancelBtn, &QPushButton::clicked, this, platform::Guarded(this, &QDialog::reject));
    connect(OKBtn, &QPushButton::clicked, this, platform::Guarded(this, &TEditValDialog::accept));
    setTabOrder(edtVal, btnCopyBoth);
    setTabOrder(btnCopyBoth, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
}

bool TEditValDialog::Execute(const QPoint& Pos, const TVarProp& VarProp, double Last, double Next, double& AVal)
{
    lblName->setText(VarProp.Name + QStringLiteral(" in ") + VarProp.VUnit);
    // Its left edge 20 pixels right of the point, its top edge at it; a
    // point near the screen's edge moves it back onto the work area.
    if (layout())
        layout()->activate();
    setFixedSize(size().expandedTo(minimumSizeHint()));
    FitCaption(*this);
    int x = Pos.x() + 20;
    int y = Pos.y();
    FitToWorkArea(x, y, frameGeometry().height(), frameGeometry().width());
    move(x, y);
    showNeighbour(edtLast, btnCopyLast, Last, VarProp);
    showNeighbour(edtNext, btnCopyNext, Next, VarProp);
    btnCopyBoth->setEnabled(btnCopyLast->isEnabled() && btnCopyNext->isEnabled());
    edtVal->SetDigits(VarProp.Digits);
    edtVal->SetDecimal(VarProp.Decimal);
    edtVal->SetValue(AVal);
    edtVal->setFocus(Qt::OtherFocusReason);
    if (edtVal->lineEdit())
        edtVal->lineEdit()->selectAll();
    if (platform::ExecDialog(*this) != QDialog::Accepted)
        return false;
    // accept() has read the value; a dialog closed some other way with OK
    // (a test's hook) is read here.
    const auto v = edtVal->StrToVal(edtVal->currentText());
    if (!v) {
        platform::ReportError(FloatErrorText(edtVal->currentText()));
        return false;
    }
    AVal = *v;
    edtVal->SetValue(AVal);
    edtVal->AddCurrentValue();
    return true;
}

// Returning without calling QDialog::accept leaves the dialog running, with the typed text still
// there to correct.
void TEditValDialog::accept()
{
    const QString t = edtVal->currentText();
    if (!edtVal->StrToVal(t)) {
        edtVal->setFocus(Qt::OtherFocusReason);
        platform::ReportError(FloatErrorText(t));
        return;
    }
    QDialog::accept();
}

void TEditValDialog::btnCopyLastClick() { edtVal->SetValue(edtLast->Value()); }

void TEditValDialog::btnCopyNextClick() { edtVal->SetValue(edtNext->Value()); }

// Works on what the two edits hold, so 10 and 20 give 15. A cleared edit is kept out by the
// disabled button, not by a test here.
void TEditValDialog::btnCopyBothClick() { edtVal->SetValue((edtLast->Value() + edtNext->Value()) / 2); }

}  // namespace common
