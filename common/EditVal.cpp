/*
 * Lets the user replace one number in a small modal dialog that shows the values before and after
 * it. Execute fills the widgets from its arguments, runs the dialog and writes the result back
 * only after the text has parsed. The accept override keeps the dialog open while the text is no
 * number. The copy buttons take their numbers from the two read-only edits, and whether such a
 * button is enabled records whether that neighbour exists.
 */
#include "common/EditVal.h"

#include "platform/Application.h"
#include "platform/Modal.h"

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

TFloatEdit* neighbourEdit(QWidget* parent, const char* name, int y)
{
    auto* e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(8, y, 124, 21);
    e->setReadOnly(true);
    // Out of the Tab chain, yet a click still gives the focus, so the text can be selected and
    // copied.
    e->setFocusPolicy(Qt::ClickFocus);
    // Grey: a value to look at, not to type into.
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    e->setPalette(pal);
    return e;
}

QToolButton* copyButton(QWidget* parent, const char* name, int y, const QString& glyph, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(138, y, 22, 21);
    b->setText(glyph);
    b->setToolTip(hint);
    // Reachable by Tab, but a mouse click leaves the focus where it was, normally in the value
    // being edited.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

TEditValDialog::TEditValDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Wert bearbeiten"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(168, 126);

    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setGeometry(8, 4, 152, 17);

    edtLast = neighbourEdit(this, "edtLast", 22);
    btnCopyLast = copyButton(this, "btnCopyLast", 22, QStringLiteral("\u2193"), QStringLiteral("Vorigen Wert übernehmen"));

    edtVal = new TFloatComboBox(this);
    edtVal->setObjectName(QStringLiteral("edtVal"));
    edtVal->setGeometry(8, 47, 124, 22);
    btnCopyBoth = copyButton(this, "btnCopyBoth", 47, QStringLiteral("\u2195"),
                             QStringLiteral("Mittelwert aus vorigem und nächstem Wert übernehmen"));

    edtNext = neighbourEdit(this, "edtNext", 73);
    btnCopyNext = copyButton(this, "btnCopyNext", 73, QStringLiteral("\u2191"), QStringLiteral("Nächsten Wert übernehmen"));

    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(8, 98, 74, 24);
    // Push buttons in a dialog are auto-default; without this, Enter would press Cancel while it
    // has the focus instead of going to OK.
    CancelBtn->setAutoDefault(false);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(86, 98, 74, 24);
    OKBtn->setDefault(true);

    connect(btnCopyLast, &QToolButton::clicked, this, platform::Guarded(this, &TEditValDialog::btnCopyLastClick));
    connect(btnCopyNext, &QToolButton::clicked, this, platform::Guarded(this, &TEditValDialog::btnCopyNextClick));
    connect(btnCopyBoth, &QToolButton::clicked, this, platform::Guarded(this, &TEditValDialog::btnCopyBothClick));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKBtn, &QPushButton::clicked, this, &TEditValDialog::accept);
    // By order of creation Tab would reach Cancel before OK; this chain leads from the value over
    // the averaging button to OK, then Cancel.
    setTabOrder(edtVal, btnCopyBoth);
    setTabOrder(btnCopyBoth, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
}

bool TEditValDialog::Execute(const QPoint& Pos, const TVarProp& VarProp, double Last, double Next, double& AVal)
{
    move(Pos.x() + 20, Pos.y());
    lblName->setText(VarProp.Name + QStringLiteral(" in ") + VarProp.VUnit);
    showNeighbour(edtLast, btnCopyLast, Last, VarProp);
    showNeighbour(edtNext, btnCopyNext, Next, VarProp);
    // Must follow both showNeighbour calls, since it reads the states they set.
    btnCopyBoth->setEnabled(btnCopyLast->isEnabled() && btnCopyNext->isEnabled());
    edtVal->SetDigits(VarProp.Digits);
    edtVal->SetDecimal(VarProp.Decimal);
    edtVal->SetValue(AVal);
    edtVal->setFocus(Qt::OtherFocusReason);
    // With everything selected, the first key typed replaces the old value.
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
    // The parsed number goes back into the field before AddCurrentValue, which takes its value
    // from there.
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
