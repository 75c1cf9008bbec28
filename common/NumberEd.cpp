#include "common/NumberEd.h"

#include "platform/Application.h"
#include "platform/Modal.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <limits>

namespace common {

namespace {

// Focus changes that leave the control for another one of its window (not the
// window losing activation, not a popup menu).
bool leavesForOtherControl(const QFocusEvent* e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

// Overflow needs two operands of the same sign, so the sign of b alone tells which end to stop at:
// the largest qint64 plus 1 stays the largest.
qint64 addSaturated(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

bool isDecimalSeparator(QChar c)
{
    const QString dec = QLocale().decimalPoint();
    return dec.size() == 1 && c == dec.at(0);
}

bool isFloatChar(QChar c)
{
    const ushort u = c.unicode();
    return c == QLatin1Char('+') || c == QLatin1Char('-') || (u >= '0' && u <= '9') || c == QLatin1Char('E') ||
           c == QLatin1Char('e') || isDecimalSeparator(c);
}

// Marks the edit modified when its value changed; a new text alone does not.
void showText(QLineEdit* edit, const QString& text, bool changed)
{
    // setText resets the modified flag, so it is saved first and combined with the change of
    // value.
    const bool was = edit->isModified();
    edit->setText(text);
    edit->end(false);
    edit->setModified(was || changed);
}

}  // namespace

bool CheckOnExit(QWidget* control, const std::function<void()>& check)
{
    try {
        check();
        return true;
    } catch (...) {
        QApplication::beep();
        // Not from inside the focus change: the focus goes back and the box
        // appears after it.
        QPointer<QWidget> self(control);
        std::exception_ptr error = std::current_exception();
        QTimer::singleShot(0, control, platform::Guarded([self, error]() {
            if (!self)
                return;
            self->setFocus(Qt::OtherFocusReason);
            platform::RunGuarded([&] {
                try {
                    std::rethrow_exception(error);
                } catch (const ENumEditError& e) {
                    platform::ReportError(e.Message());  // the German text as it is, in any locale
                }
            });
            if (self)
                self->setFocus(Qt::OtherFocusReason);
        }));
        return false;
    }
}

// ---- TCustomNumEdit --------------------------------------------------------

TCustomNumEdit::TCustomNumEdit(QWidget* parent) : QLineEdit(parent) {}

bool TCustomNumEdit::IsValidChar(QChar) { return true; }

void TCustomNumEdit::IncrementValue(int) {}

// Runs before QLineEdit changes anything, so IsValidChar still sees the old text and selection.
// Pasted text does not pass this filter; DoExit has to cope with whatever it contains.
void TCustomNumEdit::keyPressEvent(QKeyEvent* e)
{
    if (isReadOnly() && (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste))) {
        e->accept();
        return;
    }
    const QString t = e->text();
    if (!t.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        // One unacceptable character drops the whole key event, even if it carries several.
        for (QChar c : t)
            if (!IsValidChar(c)) {
                QApplication::beep();
                e->accept();
                return;
            }
    }
    QLineEdit::keyPressEvent(e);
}

void TCustomNumEdit::keyReleaseEvent(QKeyEvent* e)
{
    QLineEdit::keyReleaseEvent(e);
    // A held key also sends releases while it repeats; the value is taken once, at the real
    // release.
    if (!e->isAutoRepeat())
        KeyReleased();
}

void TCustomNumEdit::focusOutEvent(QFocusEvent* e)
{
    // The base class goes first so that the line edit has finished its own focus handling before
    // DoExit rewrites the text. DoExit may throw, and CheckOnExit keeps that from escaping into
    // Qt's event delivery.
    QLineEdit::focusOutEvent(e);
    if (leavesForOtherControl(e))
        CheckOnExit(this, [this] { DoExit(); });
}

// ---- TNumberEdit -------------------------------------------------------------

TNumberEdit::TNumberEdit(QWidget* parent) : TCustomNumEdit(parent) { setText(QStringLiteral("0")); }

// FInpNumMd is left out: a number typed in another mode is still shown in FNumMode once the text
// is rewritten.
TIntFormat TNumberEdit::Format() const
{
    TIntFormat f;
    f.NumMode = FNumMode;
    f.Bits = FBits;
    f.Digits = FDigits;
    f.GroupDigits = FGroupDigits;
    f.Prefix = FPrefix;
    f.Bytes = FBytes;
    return f;
}

// Virtual, and used by stepping and leaving alike, so the clamping in TRangeEdit covers both.
void TNumberEdit::SetValue(qint64 v)
{
    const bool changed = v != FValue;
    FValue = v;
    showText(this, FormatNumber(v, Format()), changed);
}

// Returns the value without storing it; DoExit does that. Without FPrefix the typing mode stays as
// it was.
qint64 TNumberEdit::GetValue()
{
    const TNumberRead r = ParseNumber(text(), FPrefix, FNumMode);
    FConvertError = r.ConvertError;
    if (FPrefix)
        FInpNumMd = r.Mode;
    if (r.ConvertError)
        QApplication::beep();
    return r.Value;
}

// Builds the text from FValue alone and keeps the modified flag, since a new format is no edit by
// the user.
void TNumberEdit::Reformat()
{
    const bool was = isModified();
    setText(FormatNumber(FValue, Format()));
    end(false);
    setModified(was);
}

// Changes how the value is shown; FValue itself is not cut to the new width here.
void TNumberEdit::SetBits(int v)
{
    FBits = v;
    Reformat();
}

void TNumberEdit::SetDigits(int v)
{
    FDigits = v;
    Reformat();
}

void TNumberEdit::SetGroupDigits(int v)
{
    FGroupDigits = v;
    Reformat();
}

void TNumberEdit::SetPrefix(bool v)
{
    FPrefix = v;
    Reformat();
}

void TNumberEdit::SetBytes(bool v)
{
    FBytes = v;
    Reformat();
}

void TNumberEdit::SetNumMode(TNumMode v)
{
    FNumMode = v;
    // The typing mode starts over with the new display mode; otherwise InputMode would still
    // report that of the earlier text.
    FInpNumMd = v;
    Reformat();
}

// Not a pure test: it also updates FInpNumMd, on which the answer depends. When the whole text is
// selected the key will replace it, so TypingMode is told that as well.
bool TNumberEdit::IsValidChar(QChar c)
{
    const bool whole = hasSelectedText() && selectedText() == text();
    FInpNumMd = TypingMode(text(), whole, c, FPrefix, FNumMode);
    return IsNumModeChar(c, FInpNumMd);
}

// Steps from FValue, which KeyReleased keeps in line with typing. In a TRangeEdit with limits
// 0..100, 98 plus 5 ends at 100.
void TNumberEdit::IncrementValue(int delta) { SetValue(addSaturated(FValue, delta)); }

// Stores the value unclamped: with limits 0..100, typing 150 makes FValue 150 until the control is
// left or stepped. The text is not touched, so the cursor stays where the user is typing.
void TNumberEdit::KeyReleased()
{
    // While typing, an unfinished group is no reason to beep; leaving will.
    const TNumberRead r = ParseNumber(text(), FPrefix, FNumMode);
    FConvertError = r.ConvertError;
    FValue = r.Value;
}

// A text that does not convert is no exception here: GetValue beeps, and the value it returns
// replaces the text.
void TNumberEdit::DoExit() { SetValue(GetValue()); }

// ---- TRangeEdit --------------------------------------------------------------

TRangeEdit::TRangeEdit(QWidget* parent) : TNumberEdit(parent) {}

void TRangeEdit::SetValue(qint64 v)
{
    // Equal limits mean "no limits", so a range of exactly one number cannot be expressed.
    if (FMinValue != FMaxValue) {
        if (v < FMinValue)
            v = FMinValue;
        else if (v > FMaxValue)
            v = FMaxValue;
    }
    TNumberEdit::SetValue(v);
}

// Pulls the current value into the new range at once, so set both limits before the value:
// SetValue(250) under the default 0..100 gives 100, and raising the maximum afterwards does not
// bring 250 back.
void TRangeEdit::SetMinValue(qint64 v)
{
    FMinValue = v;
    SetValue(FValue);
}

void TRangeEdit::SetMaxValue(qint64 v)
{
    FMaxValue = v;
    SetValue(FValue);
}

bool TRangeEdit::InRange(qint64 v) const { return FMinValue == FMaxValue || (FMinValue <= v && v <= FMaxValue); }

void TRangeEdit::DoExit()
{
    const qint64 v = GetValue();
    // Stored before the check, so after a range error Value() agrees with the text that stays in
    // the control.
    FValue = v;
    FRangeError = !InRange(v);
    if (FRangeCheck && FRangeError)
        throw EUserRangeError(FMinValue, FMaxValue, FNumMode);
    // Reached out of range only when FRangeCheck is off: with limits 0..100, 150 becomes 100 while
    // FRangeError stays true.
    SetValue(v);
}

// ---- TFloatEdit --------------------------------------------------------------

TFloatEdit::TFloatEdit(QWidget* parent) : TCustomNumEdit(parent) { setText(ValueText(0)); }

QString TFloatEdit::ValueText(double x) const
{
    const QString s = FormatFloat(x, FFloatFormat, FDigits, FDecimal);
    return FThSep.isNull() ? s : InsertThousands(s, FThSep, QLocale().decimalPoint());
}

void TFloatEdit::SetValue(double x)
{
    const bool changed = x != FValue;
    FValue = x;
    showText(this, ValueText(x), changed);
}

// An unfinished text stands for the last value: with 2.5 shown, selecting everything, deleting it
// and leaving brings 2.5 back. The separator is handed to ParseFloat because ValueText may have
// put it into the text.
std::optional<double> TFloatEdit::GetValue() const
{
    const QString t = text();
    if (t.isEmpty() || (t.size() == 1 && (t == QLatin1String(" ") || t == QLatin1String("+") ||
                                          t == QLatin1String("-"))))
        return FValue;
    return ParseFloat(t, FFloatFormat, QLocale(), FThSep);
}

// FValue keeps its full precision here; only the text follows the new format.
void TFloatEdit::Reformat()
{
    const bool was = isModified();
    setText(ValueText(FValue));
    end(false);
    setModified(was);
}

void TFloatEdit::SetDigits(int v)
{
    FDigits = v;
    Reformat();
}

void TFloatEdit::SetDecimal(int v)
{
    FDecimal = v;
    Reformat();
}

void TFloatEdit::SetFloatFormat(TNumFloatFormat v)
{
    FFloatFormat = v;
    Reformat();
}

void TFloatEdit::SetThSeparator(QChar v)
{
    FThSep = v;
    Reformat();
}

bool TFloatEdit::IsValidChar(QChar c) { return IsControlChar(c) || isFloatChar(c); }

// The step is scaled by FMult: a stepper increment of 1 with a multiplier of 0.1 moves the value
// by 0.1.
void TFloatEdit::IncrementValue(int delta) { SetValue(FValue + delta * FMult); }

// A text that does not read as a number leaves the last readable value in place, without a beep.
void TFloatEdit::KeyReleased()
{
    if (const auto v = GetValue())
        FValue = *v;
}

double TFloatEdit::ReadValue() const
{
    const auto v = GetValue();
    if (!v)
        throw EConvertError(text());
    return *v;
}

// ReadValue throws before SetValue runs, so an unreadable text stays for correction. Otherwise the
// value becomes what the text says, and digits the format did not show are lost.
void TFloatEdit::DoExit() { SetValue(ReadValue()); }

// ---- TCustomFloatComboBox ------------------------------------------------------

TCustomFloatComboBox::TCustomFloatComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setEditText(ValToStr(0));
    connect(this, qOverload<int>(&QComboBox::activated), this,
            platform::Guarded(this, &TCustomFloatComboBox::EntryChosen));
}

// An empty s gives FValue; itemText also returns an empty string for an index outside the list, so
// Values(i) yields the current value there.
std::optional<double> TCustomFloatComboBox::StrToVal(const QString& s) const
{
    if (s.isEmpty())
        return FValue;
    if (s.size() == 1 && (s == QLatin1String(" ") || s == QLatin1String("+") || s == QLatin1String("-")))
        return FValue;
    return ParseFloat(s, FFloatFormat);
}

QString TCustomFloatComboBox::ValToStr(double x) const { return FormatFloat(x, FFloatFormat, FDigits, FDecimal); }

void TCustomFloatComboBox::SetValue(double x)
{
    FValue = x;
    setEditText(ValToStr(x));
}

// Touches the edit text only; list entries keep the format they were added with.
void TCustomFloatComboBox::Reformat() { setEditText(ValToStr(FValue)); }

void TCustomFloatComboBox::SetDigits(int v)
{
    FDigits = v;
    Reformat();
}

void TCustomFloatComboBox::SetDecimal(int v)
{
    FDecimal = v;
    Reformat();
}

void TCustomFloatComboBox::SetFloatFormat(TNumFloatFormat v)
{
    FFloatFormat = v;
    Reformat();
}

bool TCustomFloatComboBox::IsValidChar(QChar c)
{
    if (IsControlChar(c))
        return true;
    const ushort u = c.unicode();
    if (c == QLatin1Char('+') || c == QLatin1Char('-') || (u >= '0' && u <= '9') || isDecimalSeparator(c))
        return true;
    // With ffPrefix the letter E gets no special treatment; IsPrefixLetter alone decides about
    // letters.
    if (FFloatFormat == ffPrefix)
        return IsPrefixLetter(c);
    return c == QLatin1Char('E') || c == QLatin1Char('e');
}

// Compares texts, not numbers: two values that format alike share one entry.
void TCustomFloatComboBox::AddValue(double x)
{
    const QString s = ValToStr(x);
    if (findText(s, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        addItem(s);
}

void TCustomFloatComboBox::EntryChosen(int index)
{
    if (index < 0)
        return;
    if (const auto v = StrToVal(itemText(index)))
        FValue = *v;
    // The combo box writes the entry's text itself after this signal; the
    // value's own text goes in afterwards.
    QPointer<TCustomFloatComboBox> self(this);
    QTimer::singleShot(0, this, platform::Guarded([self]() {
        if (!self)
            return;
        self->setEditText(self->ValToStr(self->FValue));
        if (self->lineEdit())
            self->lineEdit()->selectAll();
    }));
    emit selected();
}

void TCustomFloatComboBox::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    if (!t.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        for (QChar c : t)
            if (!IsValidChar(c)) {
                QApplication::beep();
                e->accept();
                return;
            }
    }
    QComboBox::keyPressEvent(e);
}

void TCustomFloatComboBox::keyReleaseEvent(QKeyEvent* e)
{
    QComboBox::keyReleaseEvent(e);
    if (e->isAutoRepeat())
        return;
    if (const auto v = StrToVal(currentText()))
        FValue = *v;
}

void TCustomFloatComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (!leavesForOtherControl(e))
        return;
    // The exception is thrown inside the check, so SetValue is skipped and the typed text stays as
    // it is.
    CheckOnExit(this, [this] {
        const QString t = currentText();
        const auto v = StrToVal(t);
        if (!v)
            throw EConvertError(t);
        SetValue(*v);
    });
}

// ---- TNumUpDown ----------------------------------------------------------------

TNumUpDown::TNumUpDown(QWidget* parent) : QWidget(parent)
{
    resize(16, 21);
    // A click steps the edit without taking the focus from it.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover, true);
}

// Null also while the edit is being destroyed: once its TCustomNumEdit part is gone, the cast
// fails although the pointer may still be set.
TCustomNumEdit* TNumUpDown::Associate() const { return qobject_cast<TCustomNumEdit*>(FAssociate.data()); }

// The same parent is required because Place uses the edit's geometry directly as its own
// coordinates.
void TNumUpDown::SetAssociate(QWidget* edit)
{
    auto* numEdit = qobject_cast<TCustomNumEdit*>(edit);
    if (!numEdit || numEdit->parentWidget() != parentWidget()) {
        if (FAssociate)
            FAssociate->removeEventFilter(this);
        FAssociate = nullptr;
        return;
    }
    if (parentWidget()) {
        // Checked before anything is changed, so a throw leaves the previous association and its
        // event filter intact.
        const auto siblings = parentWidget()->findChildren<TNumUpDown*>(QString(), Qt::FindDirectChildrenOnly);
        for (TNumUpDown* other : siblings)
            if (other != this && other->Associate() == numEdit)
                throw EInvalidOperation(
                    QStringLiteral("%1 ist bereits mit %2 verknüpft").arg(numEdit->objectName(), other->objectName()));
    }
    if (FAssociate)
        FAssociate->removeEventFilter(this);
    FAssociate = numEdit;
    numEdit->installEventFilter(this);
    // The event filter reports only later moves and resizes, so the first placement is done here.
    Place();
}

void TNumUpDown::SetAlignButton(TUDAlignButton v)
{
    FAlignButton = v;
    Place();
}

// For an edit at x 40 with width 80, the stepper goes to x 120 on the right or x 24 on the left;
// the neighbouring 16 pixels have to be free in the layout.
void TNumUpDown::Place()
{
    if (!FAssociate)
        return;
    const QRect g = FAssociate->geometry();
    const int x = FAlignButton == udRight ? g.x() + g.width() : g.x() - 16;
    setGeometry(x, g.y(), 16, g.height());
}

// Only watches: the event still reaches the edit.
bool TNumUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FAssociate.data() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        Place();
    return QWidget::eventFilter(watched, event);
}

// Overlaps DownRect by one row so that the two frames share a line. At height 21, up covers rows 0
// to 10 and down rows 10 to 20; a press on row 10 counts as up, which is tested first.
QRect TNumUpDown::UpRect() const { return QRect(0, 0, width(), height() / 2 + 1); }

QRect TNumUpDown::DownRect() const { return QRect(0, height() / 2, width(), height() - height() / 2); }

// The signal follows the step, so a slot sees the new value; it is also emitted when no edit is
// associated.
void TNumUpDown::StepUp()
{
    if (TCustomNumEdit* edit = Associate())
        edit->IncrementValue(FIncrement);
    emit upClick();
}

void TNumUpDown::StepDown()
{
    if (TCustomNumEdit* edit = Associate())
        edit->IncrementValue(-FIncrement);
    emit downClick();
}

void TNumUpDown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor frame = isEnabled() ? palette().color(QPalette::Dark) : palette().color(QPalette::Midlight);
    const auto drawButton = [&](const QRect& r, bool pressed, QStyle::PrimitiveElement arrow) {
        QStyleOption opt;
        opt.initFrom(this);
        opt.rect = r;
        // initFrom copies the state of the whole widget; hover and focus would otherwise show on
        // both buttons.
        opt.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        if (pressed)
            opt.state |= QStyle::State_Sunken;
        else
            opt.state |= QStyle::State_Raised;
        p.fillRect(r, palette().color(pressed ? QPalette::Mid : QPalette::Button));
        QStyleOption arrowOpt = opt;
        arrowOpt.rect = r.adjusted(3, 2, -3, -2);
        if (pressed)
            arrowOpt.rect.translate(1, 1);
        style()->drawPrimitive(arrow, &arrowOpt, &p, this);
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges just outside the given size, hence one
        // pixel less.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    drawButton(UpRect(), FUpState, QStyle::PE_IndicatorArrowUp);
    drawButton(DownRect(), FDownState, QStyle::PE_IndicatorArrowDown);
    if (hasFocus()) {
        QStyleOptionFocusRect fr;
        fr.initFrom(this);
        fr.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, this);
    }
}

// Only marks the button as pressed; the step follows on release.
void TNumUpDown::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    if (UpRect().contains(pos))
        FUpState = true;
    else if (DownRect().contains(pos))
        FDownState = true;
    update();
}

void TNumUpDown::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    const bool up = FUpState && UpRect().contains(e->position().toPoint());
    const bool down = !up && FDownState;
    // Cleared before stepping, so slots of upClick and downClick find neither button pressed.
    FUpState = FDownState = false;
    update();
    if (up)
        StepUp();
    else if (down)
        StepDown();
}

// Auto-repeat is not filtered out, so holding "+" or "-" keeps stepping. Other keys go to the base
// class.
void TNumUpDown::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Plus) {
        StepUp();
        e->accept();
    } else if (e->key() == Qt::Key_Minus) {
        StepDown();
        e->accept();
    } else {
        QWidget::keyPressEvent(e);
    }
}

// The focus rectangle is drawn in paintEvent, so gaining or losing the focus needs a repaint.
void TNumUpDown::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    update();
}

void TNumUpDown::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}

void TNumUpDown::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    // Set before the signal, so a slot of mouseEnter already reads MouseInControl as true.
    FMouseInControl = true;
    emit mouseEnter();
}

void TNumUpDown::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    FMouseInControl = false;
    emit mouseLeave();
}

}  // namespace common
