#pragma once
// Edit controls for numbers: they drop keys that cannot belong to the number
// (with a beep), keep the numeric value next to the text, rewrite the text in
// its normal form when the focus leaves them and can be stepped by TNumUpDown.
//
//   TNumberEdit    64-bit integer: decimal, hexadecimal, octal, binary, zero-padded
//   TRangeEdit     integer with limits; leaving it out of range is an error
//   TFloatEdit     floating point in one of the TNumFloatFormat formats
//   TFloatComboBox floating point with a drop-down list of earlier values
//   TNumUpDown     two small buttons (and the keys "+"/"-") that step an edit
//
// The text conversions live in NumberText.h. Input errors found on leaving a
// control (range, unreadable float) are exceptions that the suite's guarded
// handler (platform::RunGuarded) shows in the error box; the focus stays in the
// control and the text is not rewritten.
#include "common/NumberText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <stdexcept>

namespace common {

// Errors of the numeric controls; the message is German, for the user.
class ENumEditError : public std::runtime_error {
public:
    explicit ENumEditError(const QString& message)
        : std::runtime_error(message.toLocal8Bit().toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// Leaving a TRangeEdit with a value out of range: "Fehler bei Bereichsprüfung (min .. max)".
class EUserRangeError : public ENumEditError {
public:
    EUserRangeError(qint64 minValue, qint64 maxValue, TNumMode mode)
        : ENumEditError(RangeErrorText(minValue, maxValue, mode)) {}
};

// A float text that cannot be read: "'text' ist kein gültiger Gleitkommawert".
class EConvertError : public ENumEditError {
public:
    explicit EConvertError(const QString& text) : ENumEditError(FloatErrorText(text)) {}
};

// A control used in a way it does not allow.
class EInvalidOperation : public ENumEditError {
public:
    using ENumEditError::ENumEditError;
};

// Runs a check of a control's text; when it throws, beeps and, once the focus
// change that caused it is over, takes the focus back to the control and shows
// the error through the suite's guarded handler. False when it threw.
bool CheckOnExit(QWidget* control, const std::function<void()>& check);

class TCustomNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCustomNumEdit(QWidget* parent = nullptr);

    // Whether a typed character is accepted (characters below 33 always are).
    virtual bool IsValidChar(QChar c);
    // One step of an up-down control; nothing here.
    virtual void IncrementValue(int delta);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

    // After a key was released: take the value from the text.
    virtual void KeyReleased() {}
    // The focus went to another control of the window: check and normalise;
    // throws an ENumEditError when the text is not acceptable.
    virtual void DoExit() {}
};

class TNumberEdit : public TCustomNumEdit {
    Q_OBJECT
public:
    explicit TNumberEdit(QWidget* parent = nullptr);

    qint64 Value() const { return FValue; }
    virtual void SetValue(qint64 v);
    // Reads the text; a group that cannot be converted counts as 0, sets
    // CheckError and beeps.
    qint64 GetValue();
    bool CheckError() const { return FConvertError; }

    int Bits() const { return FBits; }
    void SetBits(int v);
    int Digits() const { return FDigits; }
    void SetDigits(int v);
    int GroupDigits() const { return FGroupDigits; }
    void SetGroupDigits(int v);
    bool Prefix() const { return FPrefix; }
    void SetPrefix(bool v);
    bool Bytes() const { return FBytes; }
    void SetBytes(bool v);
    TNumMode NumMode() const { return FNumMode; }
    void SetNumMode(TNumMode v);
    // Mode of the text being typed.
    TNumMode InputMode() const { return FInpNumMd; }
    TIntFormat Format() const;

    bool IsValidChar(QChar c) override;
    void IncrementValue(int delta) override;

protected:
    void KeyReleased() override;
    void DoExit() override;
    // Rewrites the text from the value (after a format property changed).
    void Reformat();

    qint64 FValue = 0;
    int FBits = 32;
    int FDigits = 0;
    int FGroupDigits = 0;
    bool FConvertError = false;
    bool FPrefix = true;
    bool FBytes = false;
    TNumMode FInpNumMd = nmDecimal;
    TNumMode FNumMode = nmDecimal;
};

class TRangeEdit : public TNumberEdit {
    Q_OBJECT
public:
    explicit TRangeEdit(QWidget* parent = nullptr);

    // Clamped to MinValue..MaxValue unless the two are equal.
    void SetValue(qint64 v) override;
    qint64 MinValue() const { return FMinValue; }
    void SetMinValue(qint64 v);
    qint64 MaxValue() const { return FMaxValue; }
    void SetMaxValue(qint64 v);
    bool RangeCheck() const { return FRangeCheck; }
    void SetRangeCheck(bool v) { FRangeCheck = v; }
    // The value the focus last left with was out of range.
    bool RangeError() const { return FRangeError; }
    bool InRange(qint64 v) const;

protected:
    void DoExit() override;

private:
    qint64 FMinValue = 0;
    qint64 FMaxValue = 100;
    bool FRangeError = false;
    bool FRangeCheck = true;
};

class TFloatEdit : public TCustomNumEdit {
    Q_OBJECT
public:
    explicit TFloatEdit(QWidget* parent = nullptr);

    // The value last read from the text or set.
    double Value() const { return FValue; }
    virtual void SetValue(double x);
    // Reads the text: empty or a lone blank or sign gives the previous value;
    // nothing when the text is not a number.
    virtual std::optional<double> GetValue() const;
    // The same; throws EConvertError when the text is not a number.
    double ReadValue() const;

    int Digits() const { return FDigits; }
    void SetDigits(int v);
    int Decimal() const { return FDecimal; }
    void SetDecimal(int v);
    TNumFloatFormat FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(TNumFloatFormat v);
    // Between groups of three digits; a null character for none.
    QChar ThSeparator() const { return FThSep; }
    void SetThSeparator(QChar v);
    double StepMultiplier() const { return FMult; }
    void SetStepMultiplier(double v) { FMult = v; }
    // The text the value is shown with.
    QString ValueText(double x) const;

    bool IsValidChar(QChar c) override;
    void IncrementValue(int delta) override;

protected:
    void KeyReleased() override;
    void DoExit() override;

private:
    void Reformat();

    int FDigits = 10;
    int FDecimal = 2;
    double FMult = 1.0;
    double FValue = 0;
    TNumFloatFormat FFloatFormat = ffFixed;
    QChar FThSep;
};

class TCustomFloatComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCustomFloatComboBox(QWidget* parent = nullptr);

    double Value() const { return FValue; }
    void SetValue(double x);
    int Digits() const { return FDigits; }
    void SetDigits(int v);
    int Decimal() const { return FDecimal; }
    void SetDecimal(int v);
    TNumFloatFormat FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(TNumFloatFormat v);

    // Empty text gives the current value; nothing when the text is not a number.
    virtual std::optional<double> StrToVal(const QString& s) const;
    virtual QString ValToStr(double x) const;
    virtual bool IsValidChar(QChar c);

    // Adds the text of x to the list unless exactly that text is listed.
    void AddValue(double x);
    void AddCurrentValue() { AddValue(FValue); }
    // The value of list entry i (nothing when it does not read as a number).
    std::optional<double> Values(int i) const { return StrToVal(itemText(i)); }

signals:
    // A list entry was chosen and became the value.
    void selected();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void EntryChosen(int index);
    void Reformat();

    int FDigits = 10;
    int FDecimal = 2;
    TNumFloatFormat FFloatFormat = ffFixed;
    double FValue = 0;
};

class TFloatComboBox : public TCustomFloatComboBox {
    Q_OBJECT
public:
    using TCustomFloatComboBox::TCustomFloatComboBox;
};

class TNumUpDown : public QWidget {
    Q_OBJECT
public:
    enum TUDAlignButton { udLeft, udRight };

    explicit TNumUpDown(QWidget* parent = nullptr);

    TCustomNumEdit* Associate() const;
    // Only a numeric edit of the same parent is taken; anything else (nullptr
    // too) leaves the stepper unassigned. Throws EInvalidOperation when another
    // stepper of the parent already drives the edit.
    void SetAssociate(QWidget* edit);
    int Increment() const { return FIncrement; }
    void SetIncrement(int v) { FIncrement = v; }
    TUDAlignButton AlignButton() const { return FAlignButton; }
    void SetAlignButton(TUDAlignButton v);

    QRect UpRect() const;
    QRect DownRect() const;
    bool UpPressed() const { return FUpState; }
    bool DownPressed() const { return FDownState; }
    bool MouseInControl() const { return FMouseInControl; }

    // Steps the edit by +/-Increment, then signals.
    void StepUp();
    void StepDown();

signals:
    void upClick();
    void downClick();
    void mouseEnter();
    void mouseLeave();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    // As a plain widget: it may be compared while it is being destroyed.
    QPointer<QWidget> FAssociate;
    int FIncrement = 1;
    bool FUpState = false;
    bool FDownState = false;
    bool FMouseInControl = false;
    TUDAlignButton FAlignButton = udRight;
};

}  // namespace common
