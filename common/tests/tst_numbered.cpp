/*
 * Checks the conversion between numbers and text, first through free functions and then through
 * the edit, combo box and up-down controls built on them. The text tests are driven by tables: a
 * data slot lists rows, and the slot of the same name fetches a row, calls a function and compares
 * the result. Many of the control tests put a control on a real window, send key or mouse events
 * and move the focus away, because typed text is read on key release and rewritten on leaving.
 * Tests that expect or rule out an error box create a message recorder before the form, so the
 * recorder outlives the controls that may report to it.
 */
#include "common/NumberEd.h"
#include "common/NumberText.h"
#include "platform/Modal.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace common;
using platform::TMessageRecorder;

// Table columns carry values through Qt's meta-type system, so both enums are made known to it
// before addColumn and QFETCH use them. The macro specialises a template of the global namespace
// and therefore has to stand outside the unnamed one below.
Q_DECLARE_METATYPE(common::TNumMode)
Q_DECLARE_METATYPE(common::TNumFloatFormat)

namespace {

// A window with the control under test and a plain edit to leave it for.
struct TForm {
    // Parent of the widgets under test. Tests create controls with a bare new and hand them this
    // widget, which deletes them when the form goes out of scope.
    QWidget w;
    QLineEdit* other = nullptr;
    TForm()
    {
        w.resize(300, 200);
        other = new QLineEdit(&w);
        other->setObjectName(QStringLiteral("other"));
        other->setGeometry(10, 150, 100, 21);
    }
    // Key focus and focus events need an active window, so callers check the result before they
    // send keys. It is false when the window has not become active within Qt's default timeout.
    bool show()
    {
        w.show();
        QApplication::setActiveWindow(&w);
        return QTest::qWaitForWindowActive(&w);
    }
};

// Builds a format in one expression for the table-driven test. A group of 0 means that digits are
// not grouped.
TIntFormat fmt(TNumMode mode, int bits, int digits, bool prefix, bool bytes, int group = 0)
{
    TIntFormat f;
    f.NumMode = mode;
    f.Bits = bits;
    f.Digits = digits;
    f.Prefix = prefix;
    f.Bytes = bytes;
    f.GroupDigits = group;
    return f;
}

}  // namespace

// Qt Test runs the private slots and pairs each test with the slot named like it plus _data.
// Renaming one of a pair without the other cuts the test off from its rows, and each QFETCH must
// match a column in both name and type.
class TestNumberEd : public QObject {
    Q_OBJECT

private slots:
    // ---- texts without widgets -------------------------------------------

    void formatNumber_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<TNumMode>("mode");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("digits");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<bool>("bytes");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("text");
        // With digits 0 the width follows from the bits: 16 bits at 4 bits per hex digit give 4
        // digits.
        QTest::newRow("hex 16 bits") << qint64(255) << nmHex << 16 << 0 << true << false << 0 << "$00FF";
        // In byte mode each byte is written as a number of its own with its own prefix, high byte
        // first, and the parts are joined by an underscore.
        QTest::newRow("hex 16 bits bytes") << qint64(255) << nmHex << 16 << 0 << true << true << 0 << "$00_$FF";
        QTest::newRow("hex without prefix") << qint64(255) << nmHex << 16 << 0 << false << false << 0 << "00FF";
        QTest::newRow("hex 32 bits: 8 digits") << qint64(0xABC) << nmHex << 32 << 0 << true << false << 0
                                               << "$00000ABC";
        // An octal digit holds 3 bits, so 32 bits need 32 / 3 rounded up, which is 11 digits.
        QTest::newRow("octal 32 bits: 11 digits") << qint64(8) << nmOctal << 32 << 0 << true << false << 0
                                                  << "%00000000010";
        QTest::newRow("binary 8 bits") << qint64(5) << nmBin << 8 << 0 << true << false << 0 << "!00000101";
        // 12 bits are rounded up to two whole bytes: 0x105 splits into 1 and 5, each written with
        // 8 binary digits.
        QTest::newRow("binary 12 bits bytes") << qint64(0x105) << nmBin << 12 << 0 << true << true << 0
                                              << "!00000001_!00000101";
        // The width is that of the largest 32-bit number, 4294967295, which has 10 digits.
        QTest::newRow("zero decimal 32 bits: 10 digits") << qint64(42) << nmZeroDec << 32 << 0 << true << false << 0
                                                         << "0000000042";
        // An explicit digit count takes precedence over the width derived from the bits, and the
        // sign is not counted: 42 is padded to 4 digits and the minus put in front.
        QTest::newRow("zero decimal negative") << qint64(-42) << nmZeroDec << 32 << 4 << true << false << 0
                                               << "-0042";
        // Plain decimal pads with blanks instead of zeros. As the wider value 12345 below shows,
        // the digit count is a minimum and cuts nothing off.
        QTest::newRow("decimal digits 2") << qint64(5) << nmDecimal << 32 << 2 << true << false << 0 << " 5";
        QTest::newRow("decimal digits 0") << qint64(-123) << nmDecimal << 32 << 0 << true << false << 0 << "-123";
        QTest::newRow("decimal wider than digits") << qint64(12345) << nmDecimal << 32 << 2 << true << false << 0
                                                   << "12345";
        // Groups are counted from the right, so the leftmost one may be shorter.
        QTest::newRow("decimal groups of 3") << qint64(1234567) << nmDecimal << 32 << 0 << true << false << 3
                                             << "1 234 567";
        QTest::newRow("hex groups of 4") << qint64(0x12345678) << nmHex << 32 << 0 << true << false << 4
                                         << "$1234 5678";
        // 0x1FF is the bytes 1 and 255. Decimal bytes are padded with blanks to the 3 places that
        // 255 needs.
        QTest::newRow("decimal bytes") << qint64(0x1FF) << nmDecimal << 16 << 0 << true << true << 0 << "  1_255";
        // Byte mode writes only the bytes that the bits cover. With 0 bits that is still one byte,
        // so the upper part of 0x1FF is lost.
        QTest::newRow("bits 0: one byte") << qint64(0x1FF) << nmHex << 0 << 0 << true << true << 0 << "$FF";
        // Outside byte mode the bits set a minimum width and do not mask the value: -1 keeps all
        // 64 bits and shows 16 digits although 16 bits were asked for.
        QTest::newRow("hex negative: two's complement") << qint64(-1) << nmHex << 16 << 0 << true << false << 0
                                                        << "$FFFFFFFFFFFFFFFF";
        // 63 bits at 4 bits per digit round up to the 16 digits expected here.
        QTest::newRow("bits capped at 63") << qint64(1) << nmHex << 99 << 0 << true << false << 0
                                           << "$0000000000000001";
    }
    void formatNumber()
    {
        QFETCH(qint64, value);
        QFETCH(TNumMode, mode);
        QFETCH(int, bits);
        QFETCH(int, digits);
        QFETCH(bool, prefix);
        QFETCH(bool, bytes);
        QFETCH(int, group);
        QFETCH(QString, text);
        const TIntFormat f = fmt(mode, bits, digits, prefix, bytes, group);
        QCOMPARE(FormatNumber(value, f), text);
        // What is written reads back to the same value.
        const TNumberRead r = ParseNumber(text, prefix, mode);
        QVERIFY(!r.ConvertError);
        // Byte mode drops the bits above its last byte, so the value read back is compared with
        // the masked original. For 12 bits, (12 - 1) / 8 + 1 gives 2 bytes and the mask is 0xFFFF.
        // Rows in byte mode must stay at 56 bits or fewer, since 8 bytes would shift a 64-bit
        // number by 64, which C++ leaves undefined.
        if (!bytes)
            QCOMPARE(r.Value, value);
        else
            QCOMPARE(r.Value, qint64(quint64(value) & ((bits == 0 ? 0xFFu : (1ull << (((bits - 1) / 8 + 1) * 8)) - 1))));
    }

    void parseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<TNumMode>("mode");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("error");
        QTest::addColumn<TNumMode>("readMode");
        QTest::newRow("bytes hex") << "$00_$FF" << true << nmDecimal << qint64(255) << false << nmHex;
        // Each underscore multiplies what was read so far by 256, so this is 1 * 256 + 0. It is
        // the inverse of the byte format.
        QTest::newRow("groups combine by 256") << "1_0" << true << nmDecimal << qint64(256) << false << nmDecimal;
        // Empty text and a lone sign or prefix count as 0 without an error, because they are
        // normal stages while a number is being typed.
        QTest::newRow("empty") << "" << true << nmDecimal << qint64(0) << false << nmDecimal;
        QTest::newRow("lone minus") << " - " << true << nmDecimal << qint64(0) << false << nmDecimal;
        // With prefixes on, the mode passed in has no say: text without a prefix reads as decimal
        // even though hex is given here.
        QTest::newRow("lone plus") << "+" << true << nmHex << qint64(0) << false << nmDecimal;
        QTest::newRow("lone dollar") << "$" << true << nmDecimal << qint64(0) << false << nmHex;
        QTest::newRow("blanks in decimal") << " 1 234" << true << nmDecimal << qint64(1234) << false << nmDecimal;
        QTest::newRow("negative decimal") << "-17" << true << nmDecimal << qint64(-17) << false << nmDecimal;
        QTest::newRow("octal") << "%17" << true << nmDecimal << qint64(15) << false << nmOctal;
        QTest::newRow("binary") << "!101" << true << nmDecimal << qint64(5) << false << nmBin;
        // With prefixes off the text says nothing about its base, so the mode passed in decides.
        QTest::newRow("prefix off: typing mode") << "FF" << false << nmHex << qint64(255) << false << nmHex;
        QTest::newRow("prefix off ignores a leading $") << "$FF" << false << nmHex << qint64(255) << false << nmHex;
        // A bad group sets the error but still takes its place as 0, which leaves 12 * 256 + 0 =
        // 3072.
        QTest::newRow("bad group counts 0") << "12_x" << true << nmDecimal << qint64(12 * 256) << true << nmDecimal;
        QTest::newRow("hex digits without $ are not decimal") << "FF" << true << nmHex << qint64(0) << true
                                                              << nmDecimal;
        // Wholly empty text is fine, but an empty group after an underscore is an error. The 5 has
        // already moved up by one byte to 1280.
        QTest::newRow("empty group") << "5_" << true << nmDecimal << qint64(5 * 256) << true << nmDecimal;
        // A sign is accepted in front of decimal digits but not behind a hex prefix.
        QTest::newRow("sign in hex") << "$-5" << true << nmDecimal << qint64(0) << true << nmHex;
        // Twenty nines do not fit into 64 bits. The result is 0 with the error set, not a wrapped
        // or clamped number.
        QTest::newRow("decimal overflow") << "99999999999999999999" << true << nmDecimal << qint64(0) << true
                                          << nmDecimal;
        // All 64 bits may be given in hex. They are taken as a bit pattern, so sixteen F digits
        // read as -1 without an overflow error.
        QTest::newRow("full 64 bit hex") << "$FFFFFFFFFFFFFFFF" << true << nmDecimal << qint64(-1) << false << nmHex;
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, prefix);
        QFETCH(TNumMode, mode);
        QFETCH(qint64, value);
        QFETCH(bool, error);
        QFETCH(TNumMode, readMode);
        const TNumberRead r = ParseNumber(text, prefix, mode);
        // The value is compared in the error rows too, since callers get a defined number along
        // with the error flag.
        QCOMPARE(r.Value, value);
        QCOMPARE(r.ConvertError, error);
        QCOMPARE(r.Mode, readMode);
    }

    void rangeErrorText_data()
    {
        QTest::addColumn<qint64>("lo");
        QTest::addColumn<qint64>("hi");
        QTest::addColumn<TNumMode>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("year") << qint64(1990) << qint64(2030) << nmDecimal
                              << QStringLiteral("Fehler bei Bereichsprüfung (1990 .. 2030)");
        // The limits are written in the base of the control with its prefix but without padding:
        // 16 becomes $10.
        QTest::newRow("hex") << qint64(16) << qint64(255) << nmHex
                             << QStringLiteral("Fehler bei Bereichsprüfung ($10 .. $FF)");
        QTest::newRow("octal") << qint64(0) << qint64(8) << nmOctal
                               << QStringLiteral("Fehler bei Bereichsprüfung (%0 .. %10)");
        QTest::newRow("binary") << qint64(1) << qint64(4) << nmBin
                                << QStringLiteral("Fehler bei Bereichsprüfung (!1 .. !100)");
        // Zero-padded decimal also shows its limits unpadded, just like plain decimal.
        QTest::newRow("negative decimal") << qint64(-40) << qint64(-1) << nmZeroDec
                                          << QStringLiteral("Fehler bei Bereichsprüfung (-40 .. -1)");
    }
    void rangeErrorText()
    {
        QFETCH(qint64, lo);
        QFETCH(qint64, hi);
        QFETCH(TNumMode, mode);
        QFETCH(QString, text);
        QCOMPARE(RangeErrorText(lo, hi, mode), text);
    }

    // The text is what stands in the edit before the key, and whole tells whether all of it is
    // selected and so about to be replaced. The expected flag is whether the typed character then
    // passes.
    void typingMode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<TNumMode>("numMode");
        QTest::addColumn<bool>("accepted");
        // The typed character itself can choose the base: a prefix going into an empty edit
        // switches to hex and is therefore accepted.
        QTest::newRow("$ into empty decimal") << "" << false << "$" << true << nmDecimal << true;
        QTest::newRow("F after $") << "$" << false << "F" << true << nmDecimal << true;
        QTest::newRow("F into decimal") << "12" << false << "F" << true << nmDecimal << false;
        // The F would replace the whole text and its prefix with it. What remains would have no
        // prefix and so be decimal, where F is refused, even though the edit's own mode is hex.
        QTest::newRow("F into selected hex text") << "$00FF" << true << "F" << true << nmHex << false;
        QTest::newRow("$ replaces selected text") << "123" << true << "$" << true << nmDecimal << true;
        QTest::newRow("prefix off: hex digits") << "00" << false << "a" << false << nmHex << true;
        // With prefixes off the mode stays hex whatever is typed, and the binary prefix is no hex
        // character.
        QTest::newRow("prefix off: no $ switch") << "" << false << "!" << false << nmHex << false;
        QTest::newRow("8 in octal") << "%1" << false << "8" << true << nmDecimal << false;
        QTest::newRow("2 in binary") << "!1" << false << "2" << true << nmDecimal << false;
        QTest::newRow("blank always") << "!1" << false << " " << true << nmDecimal << true;
        // The Delete key can arrive with this control character as its text. A filter that refused
        // it would also swallow the key.
        QTest::newRow("delete key's character always") << "!1" << false << "\x7f" << true << nmDecimal << true;
        QTest::newRow("minus in decimal") << "" << false << "-" << true << nmDecimal << true;
        QTest::newRow("letter in decimal") << "" << false << "x" << true << nmDecimal << false;
    }
    void typingMode()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(QString, typed);
        QFETCH(bool, prefix);
        QFETCH(TNumMode, numMode);
        QFETCH(bool, accepted);
        const TNumMode m = TypingMode(text, whole, typed.at(0), prefix, numMode);
        // A row needs at least one typed character, because the first one is read without a check.
        QCOMPARE(IsNumModeChar(typed.at(0), m), accepted);
    }

    void formatFloat_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<TNumFloatFormat>("format");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("decimal");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed 0.36") << 0.36 << ffFixed << 10 << 2 << "0,36";
        QTest::newRow("fixed rounds") << 2.345678 << ffFixed << 10 << 3 << "2,346";
        QTest::newRow("fixed pads") << 5.0 << ffFixed << 10 << 1 << "5,0";
        // -0.001 rounds to zero at two decimals, and the sign must go with it.
        QTest::newRow("fixed no negative zero") << -0.001 << ffFixed << 10 << 2 << "0,00";
        // The value is first rounded to 3 significant digits, 1.23, and then padded to 5 decimals,
        // so the last places are zeros and not the digits 456.
        QTest::newRow("fixed precision first") << 1.23456 << ffFixed << 3 << 5 << "1,23000";
        // Six integer digits do not fit into a precision of 3, so the fixed format falls back to
        // scientific notation with those 3 digits.
        QTest::newRow("fixed too many integer digits") << 123456.0 << ffFixed << 3 << 2 << "1,23E5";
        QTest::newRow("number groups") << 1234567.891 << ffNumber << 15 << 2 << "1.234.567,89";
        QTest::newRow("number negative") << -1234.5 << ffNumber << 10 << 1 << "-1.234,5";
        QTest::newRow("general plain") << 0.5 << ffGeneral << 10 << 0 << "0,5";
        QTest::newRow("general integer") << 1013.0 << ffGeneral << 10 << 0 << "1013";
        QTest::newRow("general small goes scientific") << 0.000001 << ffGeneral << 10 << 0 << "1E-6";
        QTest::newRow("general large goes scientific") << 1.5e12 << ffGeneral << 4 << 2 << "1,5E12";
        // Here digits counts the digits of the mantissa and decimal is the least number of
        // exponent digits: 4 give 1,235 and 2 give 03. With decimal 0, as in the next row, the
        // exponent is not padded.
        QTest::newRow("exponent") << 1234.5 << ffExponent << 4 << 2 << "1,235E+03";
        QTest::newRow("exponent negative") << -0.00012 << ffExponent << 3 << 0 << "-1,20E-4";
        // The expected text is taken from the default locale and not spelled out, so the row
        // follows that locale's currency symbol and its placement.
        QTest::newRow("currency") << 1234.5 << ffCurrency << 10 << 2
                                  << QLocale().toCurrencyString(1234.5, QLocale().currencySymbol(), 2);
        // The normalised format cuts digits off where the exponent format rounds: 1.2345 at 4
        // digits gives 1,234 here and 1,235 above.
        QTest::newRow("normalized kilo") << 1234.5 << ffNormalized << 4 << 0 << "1,234E3";
        QTest::newRow("normalized truncates") << 0.0012349 << ffNormalized << 4 << 0 << "1,234E-3";
        QTest::newRow("normalized digits 0 strips zeros") << 1500.0 << ffNormalized << 0 << 0 << "1,5E3";
        // Values from 1 up to 1000 need no power of ten. The 4 digits are shared between integer
        // part and decimals, hence 12,50.
        QTest::newRow("normalized no scale") << 12.5 << ffNormalized << 4 << 0 << "12,50";
        // The single zero before the comma is not counted as a digit, so 3 digits give three
        // decimals.
        QTest::newRow("normalized zero") << 0.0 << ffNormalized << 3 << 0 << "0,000";
        // One digit is a special case: the value is neither scaled nor rounded, and only its
        // integer part remains.
        QTest::newRow("normalized digits 1: integer part") << 1234.9 << ffNormalized << 1 << 0 << "1234";
        QTest::newRow("prefix kilo") << 1234.5 << ffPrefix << 4 << 0 << "1,234 k";
        // The scale is chosen so that the integer part lies between 1 and 999, which makes this
        // 500 µ and not 0,5 m.
        QTest::newRow("prefix micro") << 0.0005 << ffPrefix << 3 << 0 << QStringLiteral("500 µ");
        QTest::newRow("prefix mega negative") << -2.5e6 << ffPrefix << 3 << 0 << "-2,50 M";
        QTest::newRow("prefix femto") << 3e-15 << ffPrefix << 2 << 0 << "3,0 f";
        QTest::newRow("prefix tera") << 7.25e14 << ffPrefix << 3 << 0 << "725 T";
        // The double nearest to 0.36 lies slightly below it, so plain truncation after scaling
        // could land on the next lower number. The result has to be 360.
        QTest::newRow("prefix 0.36 not 0.35") << 0.36 << ffPrefix << 2 << 0 << "360 m";
        // Twelve digits are asked for and eight are shown, three before the comma and five after
        // it.
        QTest::newRow("prefix digits capped at 8") << 1.0 / 3.0 << ffPrefix << 12 << 0 << "333,33333 m";
        QTest::newRow("prefix beyond 1e15 unscaled") << 2e15 << ffPrefix << 3 << 0 << "2000000000000000";
    }
    void formatFloat()
    {
        QFETCH(double, x);
        QFETCH(TNumFloatFormat, format);
        QFETCH(int, digits);
        QFETCH(int, decimal);
        QFETCH(QString, text);
        QCOMPARE(FormatFloat(x, format, digits, decimal), text);
    }

    void parseFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TNumFloatFormat>("format");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "0,36" << ffFixed << true << 0.36;
        QTest::newRow("blanks removed") << " 1 234,5 " << ffFixed << true << 1234.5;
        QTest::newRow("exponent") << "-1,5E3" << ffFixed << true << -1500.0;
        // A separator without decimals is readable here, while the same ending is refused in the
        // prefix format further down.
        QTest::newRow("trailing separator") << "12," << ffFixed << true << 12.0;
        QTest::newRow("point is not German") << "1.5" << ffFixed << false << 0.0;
        QTest::newRow("unfinished exponent") << "1e" << ffFixed << false << 0.0;
        QTest::newRow("two signs") << "+-1" << ffFixed << false << 0.0;
        QTest::newRow("letters") << "abc" << ffFixed << false << 0.0;
        QTest::newRow("number format groups") << "1.234.567,89" << ffNumber << true << 1234567.89;
        QTest::newRow("currency") << QLocale().toCurrencyString(12.5, QLocale().currencySymbol(), 2) << ffCurrency
                                  << true << 12.5;
        QTest::newRow("prefix kilo") << "1,5 k" << ffPrefix << true << 1500.0;
        QTest::newRow("prefix micro, no blank") << QStringLiteral("2µ") << ffPrefix << true << 2e-6;
        QTest::newRow("prefix none") << "42" << ffPrefix << true << 42.0;
        // Case matters for prefix letters: M is a million, m a thousandth.
        QTest::newRow("prefix milli and mega differ") << "3 M" << ffPrefix << true << 3e6;
        QTest::newRow("prefix unknown letter") << "3 x" << ffPrefix << false << 0.0;
        QTest::newRow("prefix trailing separator") << "3," << ffPrefix << false << 0.0;
        // The text is well formed, but a double ends near 1.8E308. The result is no value instead
        // of infinity.
        QTest::newRow("overflow") << "1E999" << ffFixed << false << 0.0;
    }
    void parseFloat()
    {
        QFETCH(QString, text);
        QFETCH(TNumFloatFormat, format);
        QFETCH(bool, valid);
        QFETCH(double, value);
        // An unreadable text gives an empty optional. The 0.0 in those rows only fills the column
        // and is not compared.
        const auto v = ParseFloat(text, format);
        QCOMPARE(v.has_value(), valid);
        if (valid)
            QCOMPARE(*v, value);
    }

    void engineeringRoundTrip_data()
    {
        QTest::addColumn<double>("x");
        for (double x : {1e-14, 4.7e-9, 2.2e-6, 0.015, 0.999, 1.0, 47.0, 1013.25, 3.3e6, 9.9e11})
            QTest::newRow(qPrintable(QString::number(x))) << x;
    }
    void engineeringRoundTrip()
    {
        QFETCH(double, x);
        const QString t = FormatFloat(x, ffPrefix, 8, 0);
        const auto v = ParseFloat(t, ffPrefix);
        QVERIFY2(v.has_value(), qPrintable(t));
        // The prefix format cuts off after 8 digits, so an exact match cannot be asked for. With a
        // leading 1 the eighth digit is worth 1e-7 of the value, which is the largest relative
        // loss.
        QVERIFY2(std::abs(*v - x) <= std::abs(x) * 1e-7, qPrintable(t));
    }

    void thousands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Groups are counted away from the comma in both directions, so 1234567 becomes 1 234 567
        // and the decimals 1234 become 123 4. The minus stays attached to the first group.
        QTest::newRow("both sides") << "-1234567,1234" << "-1 234 567,123 4";
        QTest::newRow("short") << "123,45" << "123,45";
        // The exponent is left out of the grouping, and only the digits before it count as
        // decimals.
        QTest::newRow("exponent kept") << "12345,5E+03" << "12 345,5E+03";
    }
    void thousands()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(InsertThousands(text, QLatin1Char(' '), QStringLiteral(",")), expected);
    }

    void floatErrorText() { QCOMPARE(FloatErrorText("1e"), QStringLiteral("'1e' ist kein gültiger Gleitkommawert")); }

    // ---- the controls ------------------------------------------------------

    void numberEditStartsAtZero()
    {
        TNumberEdit e;
        QCOMPARE(e.text(), QStringLiteral("0"));
        QCOMPARE(e.Value(), qint64(0));
    }

    void numberEditHexProperties()
    {
        TNumberEdit e;
        e.SetNumMode(nmHex);
        e.SetBits(16);
        e.SetValue(255);
        QCOMPARE(e.text(), QStringLiteral("$00FF"));
        // A setter rewrites the text at once from the stored value, with no need to set the value
        // again.
        e.SetBytes(true);
        QCOMPARE(e.text(), QStringLiteral("$00_$FF"));
        QCOMPARE(e.GetValue(), qint64(255));
        QVERIFY(!e.CheckError());
        // Prefix and mode also govern reading: without the dollar signs the groups 00 and FF are
        // still read as hex because the edit's mode is hex.
        e.SetPrefix(false);
        QCOMPARE(e.text(), QStringLiteral("00_FF"));
        QCOMPARE(e.GetValue(), qint64(255));
    }

    void numberEditDigits()
    {
        TNumberEdit e;
        e.SetDigits(2);
        e.SetValue(5);
        QCOMPARE(e.text(), QStringLiteral(" 5"));
    }

    void numberEditTyping_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("normalised");
        // Read in the typed mode, written back in the edit's own (decimal) mode.
        QTest::newRow("$ switches to hex") << "$ff" << "$ff" << qint64(255) << "255";
        // Characters that do not suit the current base are dropped one by one while the rest goes
        // on: of 1f2 only 12 arrives.
        QTest::newRow("hex letters dropped in decimal") << "1f2" << "12" << qint64(12) << "12";
        // The 2 is no binary digit, which leaves !10, and that is 2.
        QTest::newRow("binary") << "!102" << "!10" << qint64(2) << "2";
        QTest::newRow("octal") << "%78" << "%7" << qint64(7) << "7";
        QTest::newRow("lone minus") << "-" << "-" << qint64(0) << "0";
        QTest::newRow("negative") << "-42" << "-42" << qint64(-42) << "-42";
    }
    void numberEditTyping()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(qint64, value);
        QFETCH(QString, normalised);
        TForm f;
        auto* e = new TNumberEdit(&f.w);
        e->setGeometry(10, 10, 200, 21);
        QVERIFY(f.show());
        e->setFocus(Qt::TabFocusReason);  // whole text selected: the first key replaces it
        QVERIFY(e->hasSelectedText());
        QTest::keyClicks(e, keys);
        QCOMPARE(e->text(), shown);
        QCOMPARE(e->Value(), value);  // taken on key release
        f.other->setFocus(Qt::TabFocusReason);
        // Leaving the edit formats the value anew in its own mode, so a typed base lasts only
        // until the focus moves on.
        QCOMPARE(e->text(), normalised);
        QCOMPARE(e->Value(), value);
    }

    void editingKeysPass()
    {
        TForm f;
        auto* e = new TNumberEdit(&f.w);
        auto* x = new TFloatEdit(&f.w);
        e->SetValue(1234);
        x->SetValue(56.78);
        QVERIFY(f.show());
        // Both edits filter typed characters, and the editing keys have to get through that
        // filter. End with Backspace removes the last character and Home with Delete the first:
        // 1234 becomes 23, and 56,78 becomes 6,7.
        for (QLineEdit* edit : {static_cast<QLineEdit*>(e), static_cast<QLineEdit*>(x)}) {
            const QString before = edit->text();
            edit->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClick(edit, Qt::Key_Home);
            QTest::keyClick(edit, Qt::Key_Delete);
            QCOMPARE(edit->text(), before.mid(1, before.size() - 2));
        }
        QCOMPARE(e->Value(), qint64(23));
        QCOMPARE(x->Value(), 6.7);
    }

    void numberEditConvertErrorOnLeaving()
    {
        TForm f;
        auto* e = new TNumberEdit(&f.w);
        QVERIFY(f.show());
        e->setFocus(Qt::TabFocusReason);
        // Setting the text bypasses the key filter, so a character that could not be typed gets in
        // and only the reading can catch it.
        e->setText(QStringLiteral("7_x"));  // pasted, not typed
        f.other->setFocus(Qt::TabFocusReason);
        QVERIFY(e->CheckError());
        QCOMPARE(e->Value(), qint64(7 * 256));
        // Leaving replaces the faulty text by the value that was read, 7 * 256 + 0, while the
        // error flag stays set.
        QCOMPARE(e->text(), QStringLiteral("1792"));
    }

    void rangeEditClampsProgramValues_data()
    {
        QTest::addColumn<qint64>("lo");
        QTest::addColumn<qint64>("hi");
        QTest::addColumn<qint64>("set");
        QTest::addColumn<QString>("text");
        QTest::newRow("above") << qint64(1990) << qint64(2030) << qint64(2040) << "2030";
        QTest::newRow("below") << qint64(1990) << qint64(2030) << qint64(12) << "1990";
        QTest::newRow("inside") << qint64(1990) << qint64(2030) << qint64(2001) << "2001";
        // Equal limits stand for no limits, so the value passes unchanged.
        QTest::newRow("min = max: no clamping") << qint64(5) << qint64(5) << qint64(2040) << "2040";
    }
    void rangeEditClampsProgramValues()
    {
        QFETCH(qint64, lo);
        QFETCH(qint64, hi);
        QFETCH(qint64, set);
        QFETCH(QString, text);
        TRangeEdit e;
        // The default upper limit is 100, as the clamped 500 in a later test shows. Setting the
        // lower limit of 1990 first would put it above the upper one for a moment.
        e.SetMaxValue(hi);
        e.SetMinValue(lo);
        e.SetValue(set);
        QCOMPARE(e.text(), text);
        QCOMPARE(e.Value(), text.toLongLong());
    }

    void rangeEditLimitsReapplyValue()
    {
        TRangeEdit e;
        e.SetValue(80);
        // Changing a limit applies it to the value already held: 80 drops to the new maximum of 50
        // in both value and text.
        e.SetMaxValue(50);
        QCOMPARE(e.Value(), qint64(50));
        QCOMPARE(e.text(), QStringLiteral("50"));
    }

    void rangeEditTypedOutOfRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("after");
        // A typed value outside the limits is not clamped while the range check is on. The text
        // stays as entered for the user to correct.
        QTest::newRow("1980 below") << "1980" << true << "1980";
        QTest::newRow("2031 above") << "2031" << true << "2031";
        QTest::newRow("2030 at the limit") << "2030" << false << "2030";
        QTest::newRow("1990 at the limit") << "1990" << false << "1990";
    }
    void rangeEditTypedOutOfRange()
    {
        QFETCH(QString, typed);
        QFETCH(bool, error);
        QFETCH(QString, after);
        TMessageRecorder rec;
        TForm f;
        auto* e = new TRangeEdit(&f.w);
        e->setObjectName(QStringLiteral("edtJahr"));
        e->SetMaxValue(2030);
        e->SetMinValue(1990);
        e->SetValue(2005);
        QVERIFY(f.show());
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(e, typed);
        QTest::keyClick(e, Qt::Key_Tab);  // leave by keyboard
        QCoreApplication::processEvents();
        QCOMPARE(e->RangeError(), error);
        QCOMPARE(e->text(), after);
        if (error) {
            // The box and the return of the focus may come only after the focus change has been
            // handled, so both are waited for and not checked at once.
            QTRY_COMPARE(int(rec.boxes().size()), 1);
            QCOMPARE(rec.boxes()[0].text, QStringLiteral("Fehler bei Bereichsprüfung (1990 .. 2030)"));
            QCOMPARE(rec.boxes()[0].type, platform::TMsgDlgType::mtError);
            QTRY_VERIFY(e->hasFocus());
        } else {
            // A late message would slip past an immediate check, so the event loop runs for a
            // short while before the test concludes that none came.
            QTest::qWait(20);
            QVERIFY(rec.boxes().empty());
            QVERIFY(f.other->hasFocus());
        }
    }

    void rangeEditMinEqualsMaxNoError()
    {
        TMessageRecorder rec;
        TForm f;
        auto* e = new TRangeEdit(&f.w);
        // Equal limits switch off the check for typed values as well, so 12345 is kept without a
        // box.
        e->SetMinValue(7);
        e->SetMaxValue(7);
        QVERIFY(f.show());
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(e, "12345");
        f.other->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        QVERIFY(rec.boxes().empty());
        QVERIFY(!e->RangeError());
        QCOMPARE(e->Value(), qint64(12345));
        QVERIFY(f.other->hasFocus());
    }

    void rangeEditWithoutRangeCheckClamps()
    {
        TMessageRecorder rec;
        TForm f;
        auto* e = new TRangeEdit(&f.w);
        // With the check off, leaving clamps the typed 500 to the default maximum of 100 instead
        // of reporting it. RangeError still tells that the entry was out of range.
        e->SetRangeCheck(false);
        QVERIFY(f.show());
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(e, "500");
        f.other->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        QVERIFY(rec.boxes().empty());
        QVERIFY(e->RangeError());
        QCOMPARE(e->text(), QStringLiteral("100"));
    }

    void keyboardEntrySelectsAllMouseDoesNot()
    {
        TForm f;
        auto* e = new TNumberEdit(&f.w);
        e->setGeometry(10, 10, 120, 21);
        e->SetValue(1234);
        QVERIFY(f.show());
        f.other->setFocus(Qt::OtherFocusReason);
        // The form holds just two widgets that take the focus, so Tab and Backtab from the plain
        // edit both lead to the number edit.
        QTest::keyClick(f.other, Qt::Key_Tab);
        QVERIFY(e->hasFocus());
        QCOMPARE(e->selectedText(), QStringLiteral("1234"));
        f.other->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(f.other, Qt::Key_Backtab);
        QVERIFY(e->hasFocus());
        QCOMPARE(e->selectedText(), QStringLiteral("1234"));
        f.other->setFocus(Qt::OtherFocusReason);
        // A click places the cursor where the user pointed, so the whole text must not be selected
        // as it is after entry by keyboard.
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(e->hasFocus());
        QVERIFY(!e->hasSelectedText());
    }

    void readOnlyRefusesCutAndPaste()
    {
        TForm f;
        auto* e = new TFloatEdit(&f.w);
        e->SetValue(1.5);
        e->setReadOnly(true);
        QVERIFY(f.show());
        e->setFocus(Qt::TabFocusReason);
        // The clipboard is filled and read back first, so that the checks below rest on a
        // clipboard known to work.
        QApplication::clipboard()->setText(QStringLiteral("9"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("9"));
        e->selectAll();
        QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("9"));  // not even copied
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("1,50"));
        // Writable, the same keys work.
        e->setReadOnly(false);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("9"));
        e->selectAll();
        QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(e->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("9"));
    }

    void floatEditStepMultiplier()
    {
        TFloatEdit e;
        e.SetDecimal(2);
        e.SetValue(0.36);
        QCOMPARE(e.text(), QStringLiteral("0,36"));
        e.SetStepMultiplier(0.5);
        // The step count is multiplied by the step size: 0.36 + 1 * 0.5 = 0.86. The change marks
        // the edit as modified, as typing would.
        e.IncrementValue(1);
        QCOMPARE(e.Value(), 0.86);
        QCOMPARE(e.text(), QStringLiteral("0,86"));
        QVERIFY(e.isModified());
    }

    void floatEditThSeparator()
    {
        TFloatEdit e;
        e.SetThSeparator(QLatin1Char(' '));
        e.SetDecimal(4);
        // Fifteen digits leave room for the seven before the comma and the four after it, so the
        // value is not shortened before it is grouped.
        e.SetDigits(15);
        e.SetValue(-1234567.125);
        QCOMPARE(e.text(), QStringLiteral("-1 234 567,125 0"));
        // The group separators have to be taken out again before the text is read. An unreadable
        // text would show up here as 0.
        QCOMPARE(e.GetValue().value_or(0), -1234567.125);
    }

    void floatEditReading_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("error");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("after");
        // A lone sign or empty text is no new number and no error either: the old value stays and
        // is written back on leaving.
        QTest::newRow("lone minus keeps the value") << "-" << false << 0.36 << "0,36";
        QTest::newRow("empty keeps the value") << "" << false << 0.36 << "0,36";
        QTest::newRow("new value") << "12,5" << false << 12.5 << "12,50";
        QTest::newRow("exponent") << "1e2" << false << 100.0 << "100,00";
        // The last readable text ("1", "1,2") was taken on its key release.
        QTest::newRow("unfinished exponent") << "1e" << true << 1.0 << "1e";
        QTest::newRow("two separators") << "1,2,3" << true << 1.2 << "1,2,3";
        // The point is refused by the key filter, so the digits close up to 25.
        QTest::newRow("point dropped while typing") << "2.5" << false << 25.0 << "25,00";
    }
    void floatEditReading()
    {
        QFETCH(QString, typed);
        QFETCH(bool, error);
        QFETCH(double, value);
        QFETCH(QString, after);
        TMessageRecorder rec;
        TForm f;
        auto* e = new TFloatEdit(&f.w);
        e->SetValue(0.36);
        QVERIFY(f.show());
        e->setFocus(Qt::TabFocusReason);
        // Typing an empty string sends no key at all, so the Delete key clears the text that is
        // selected on entry.
        if (typed.isEmpty()) {
            QTest::keyClick(e, Qt::Key_Delete);
            QCOMPARE(e->text(), QString());
        } else
            QTest::keyClicks(e, typed);
        f.other->setFocus(Qt::TabFocusReason);
        // Unreadable text is left as typed for correction, while readable text is rewritten with
        // two decimals.
        QCOMPARE(e->text(), after);
        QCOMPARE(e->Value(), value);
        if (error) {
            QTRY_COMPARE(int(rec.boxes().size()), 1);
            QCOMPARE(rec.boxes()[0].text, FloatErrorText(typed));
            QTRY_VERIFY(e->hasFocus());
        } else {
            QTest::qWait(20);
            QVERIFY(rec.boxes().empty());
        }
    }

    void floatEditPrefixFormat()
    {
        TFloatEdit e;
        e.SetFloatFormat(ffPrefix);
        e.SetDigits(3);
        e.SetValue(0.0047);
        QCOMPARE(e.text(), QStringLiteral("4,70 m"));
        // The prefix counts when reading too: 2,2 k gives 2.2 * 1000.
        e.setText(QStringLiteral("2,2 k"));
        QCOMPARE(e.GetValue().value_or(0), 2200.0);
    }

    void floatEditRejectsLetters()
    {
        TForm f;
        auto* e = new TFloatEdit(&f.w);
        QVERIFY(f.show());
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(e, "1x,5a");
        QCOMPARE(e->text(), QStringLiteral("1,5"));
        QCOMPARE(e->Value(), 1.5);
    }

    void comboKeys_data()
    {
        QTest::addColumn<TNumFloatFormat>("format");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        // In the prefix format the letter k passes, but the exponent letter E is refused along
        // with x.
        QTest::newRow("prefix letters") << ffPrefix << "4,7kEx" << "4,7k";
        // The filter looks at the kind of character and not at the text as a whole, so a second
        // prefix letter still gets in.
        QTest::newRow("micro and mega") << ffPrefix << QStringLiteral("2µM") << QStringLiteral("2µM");
        QTest::newRow("exponent, no prefix letters") << ffFixed << "1e3kM" << "1e3";
        QTest::newRow("blank always") << ffFixed << "1 2" << "1 2";
    }
    void comboKeys()
    {
        QFETCH(TNumFloatFormat, format);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TFloatComboBox c;
        c.SetFloatFormat(format);
        c.lineEdit()->clear();
        QTest::keyClicks(&c, keys);
        QCOMPARE(c.currentText(), shown);
    }

    void comboAddValue()
    {
        TFloatComboBox c;
        c.SetDecimal(1);
        c.AddValue(5.0);
        c.AddValue(7.25);
        // Entries are compared by their formatted text, so at one decimal 5.04 is a duplicate of
        // 5.0 and is not added.
        c.AddValue(5.04);  // the same text "5,0"
        QCOMPARE(c.count(), 2);
        QCOMPARE(c.itemText(0), QStringLiteral("5,0"));
        QCOMPARE(c.itemText(1), QStringLiteral("7,3"));
        // The list holds only texts, so reading an entry gives the rounded 7.3 and not the 7.25
        // that was added.
        QCOMPARE(c.Values(1).value_or(0), 7.3);
        c.SetValue(9.0);
        c.AddCurrentValue();
        QCOMPARE(c.count(), 3);
    }

    void comboChoosingEntry()
    {
        TForm f;
        auto* c = new TFloatComboBox(&f.w);
        c->SetDecimal(2);
        // Added as raw text, not as a value, so the entry is not in the box's own format yet. The
        // first item added to an empty combo box becomes the current one, which is where the Down
        // key starts.
        c->addItem(QStringLiteral("3,5"));
        c->addItem(QStringLiteral("12"));
        QSignalSpy spy(c, &TFloatComboBox::selected);
        QVERIFY(f.show());
        c->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c, Qt::Key_Down);  // chooses the next entry
        // Choosing an entry reads its text and writes it back with two decimals, so 12 turns into
        // 12,00, all selected.
        QTRY_COMPARE(c->currentText(), QStringLiteral("12,00"));
        QCOMPARE(c->Value(), 12.0);
        QVERIFY(spy.count() >= 1);
        QCOMPARE(c->lineEdit()->selectedText(), QStringLiteral("12,00"));
    }

    void comboTypingAndLeaving()
    {
        TMessageRecorder rec;
        TForm f;
        auto* c = new TFloatComboBox(&f.w);
        c->SetDecimal(1);
        c->SetValue(1.0);
        QVERIFY(f.show());
        c->setFocus(Qt::TabFocusReason);
        c->lineEdit()->selectAll();
        QTest::keyClicks(c, "4x,25");
        QCOMPARE(c->currentText(), QStringLiteral("4,25"));
        QCOMPARE(c->Value(), 4.25);
        f.other->setFocus(Qt::TabFocusReason);
        // Leaving rounds the shown text to the one decimal that is set: 4,25 becomes 4,3.
        QCOMPARE(c->currentText(), QStringLiteral("4,3"));
        // An unreadable text: message, focus back, value kept.
        c->setFocus(Qt::TabFocusReason);
        c->lineEdit()->selectAll();
        QTest::keyClicks(c, "4e");
        f.other->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(int(rec.boxes().size()), 1);
        QCOMPARE(rec.boxes()[0].text, QStringLiteral("'4e' ist kein gültiger Gleitkommawert"));
        QTRY_VERIFY(c->hasFocus());
        QCOMPARE(c->currentText(), QStringLiteral("4e"));
        QCOMPARE(c->Value(), 4.0);  // "4" was readable on its key release
    }

    void upDownAssociation()
    {
        QWidget w;
        w.resize(200, 100);
        auto* e = new TRangeEdit(&w);
        e->setObjectName(QStringLiteral("edtJahr"));
        e->setGeometry(20, 30, 60, 23);
        auto* ud = new TNumUpDown(&w);
        ud->setObjectName(QStringLiteral("udJahr"));
        QCOMPARE(ud->size(), QSize(16, 21));
        QCOMPARE(ud->Increment(), 1);
        ud->SetAssociate(e);
        QCOMPARE(ud->Associate(), e);
        // The buttons sit flush against the right side of the edit, at 20 + 60 = 80, take over its
        // height of 23 and keep their own width of 16.
        QCOMPARE(ud->geometry(), QRect(80, 30, 16, 23));
        ud->SetAlignButton(TNumUpDown::udLeft);
        // On the left the position is the edit's left side minus the button width: 20 - 16 = 4.
        QCOMPARE(ud->geometry(), QRect(4, 30, 16, 23));
        // Qt holds back the move event of a hidden widget until it is shown, so the window is made
        // visible before the edit is moved.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        e->move(50, 40);
        QCOMPARE(ud->geometry(), QRect(34, 40, 16, 23));

        auto* ud2 = new TNumUpDown(&w);
        ud2->setObjectName(QStringLiteral("udZwei"));
        QString message;
        try {
            // An edit can serve one up-down control at a time. The second claim throws and leaves
            // this control unassociated, and the message uses the object names of the edit and its
            // present partner.
            ud2->SetAssociate(e);
        } catch (const EInvalidOperation& ex) {
            message = ex.Message();
        }
        QCOMPARE(message, QStringLiteral("edtJahr ist bereits mit udJahr verknüpft"));
        QCOMPARE(ud2->Associate(), nullptr);

        // Not a numeric edit, or another parent: unassigned.
        auto* plain = new QLineEdit(&w);
        // An unsuitable target is not an error. It clears the association, which also releases the
        // edit for the second control below.
        ud->SetAssociate(plain);
        QCOMPARE(ud->Associate(), nullptr);
        QWidget elsewhere;
        auto* foreign = new TNumberEdit(&elsewhere);
        ud2->SetAssociate(foreign);
        QCOMPARE(ud2->Associate(), nullptr);
        ud2->SetAssociate(e);  // free again
        QCOMPARE(ud2->Associate(), e);
    }

    void upDownSteps_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("ups");
        QTest::addColumn<int>("downs");
        QTest::newRow("click upper half") << "upper" << 0.86 << 1 << 0;
        QTest::newRow("click lower half") << "lower" << -0.14 << 0 << 1;
        QTest::newRow("plus key") << "+" << 0.86 << 1 << 0;
        QTest::newRow("minus key") << "-" << -0.14 << 0 << 1;
        QTest::newRow("keypad plus") << "kp+" << 0.86 << 1 << 0;
        // A step needs press and release on the same half. Letting go elsewhere cancels it, so
        // neither the value nor a signal count changes.
        QTest::newRow("press upper, release lower") << "drag" << 0.36 << 0 << 0;
    }
    void upDownSteps()
    {
        QFETCH(QString, action);
        QFETCH(double, value);
        QFETCH(int, ups);
        QFETCH(int, downs);
        TForm f;
        auto* e = new TFloatEdit(&f.w);
        e->setGeometry(10, 10, 80, 22);
        e->SetValue(0.36);
        e->SetStepMultiplier(0.5);
        auto* ud = new TNumUpDown(&f.w);
        ud->SetAssociate(e);
        QSignalSpy up(ud, &TNumUpDown::upClick);
        QSignalSpy down(ud, &TNumUpDown::downClick);
        QVERIFY(f.show());
        if (action == "upper") {
            // The buttons take over the edit's height of 22, so y = 3 lies in the upper half and y
            // = 19 in the lower one.
            QTest::mouseClick(ud, Qt::LeftButton, {}, QPoint(8, 3));
        } else if (action == "lower") {
            QTest::mouseClick(ud, Qt::LeftButton, {}, QPoint(8, 19));
        } else if (action == "drag") {
            QTest::mousePress(ud, Qt::LeftButton, {}, QPoint(8, 3));
            // Pressing only marks the half as pressed, and the step waits for the release.
            QVERIFY(ud->UpPressed());
            QTest::mouseRelease(ud, Qt::LeftButton, {}, QPoint(8, 19));
        } else {
            ud->setFocus(Qt::TabFocusReason);
            if (action == "kp+")
                QTest::keyClick(ud, Qt::Key_Plus, Qt::KeypadModifier);
            else
                QTest::keyClick(ud, action == "+" ? Qt::Key_Plus : Qt::Key_Minus);
        }
        QVERIFY(!ud->UpPressed());
        QVERIFY(!ud->DownPressed());
        QVERIFY(std::abs(e->Value() - value) < 1e-12);
        QCOMPARE(int(up.count()), ups);
        QCOMPARE(int(down.count()), downs);
    }

    void upDownIncrementOnRangeEdit()
    {
        QWidget w;
        auto* e = new TRangeEdit(&w);
        e->SetMaxValue(2030);
        e->SetMinValue(1990);
        e->SetValue(2028);
        auto* ud = new TNumUpDown(&w);
        ud->SetIncrement(5);
        ud->SetAssociate(e);
        // The step of 5 would lead from 2028 to 2033 and is clamped to the limit of 2030. The next
        // step down starts from the clamped value and gives 2025.
        ud->StepUp();
        QCOMPARE(e->text(), QStringLiteral("2030"));
        ud->StepDown();
        QCOMPARE(e->Value(), qint64(2025));
    }
};

// The test class is defined in a source file and not in a header, so the code that moc generates
// for it is included below, after the full class definition.
QW_TEST_MAIN(TestNumberEd)
#include "tst_numbered.moc"
