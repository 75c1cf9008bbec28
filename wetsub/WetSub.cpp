#include "wetsub/WetSub.h"

#include "platform/IoError.h"
#include "platform/PosixFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QTemporaryFile>

#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>


namespace wetsub {

namespace {

TWetMessageProc& messageProc()
{
    static TWetMessageProc p;
    return p;
}

// Windows-1252 0x80..0x9F. The five unassigned bytes map to the C1 control of
// the same number, as Windows itself decodes them, so that no byte is lost.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encodeChar(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == c)
            return char(0x80 + i);
    return '?';
}

// The value fields of a day line, in their order: where they go, their
// missing value and how they are written. Reader and writer both go by it.
struct TValueRule {
    double TDatRecTyp::*Member;
    double Missing;
    int Decimals;
    int Width;
    bool Snow;  // the snow mark stands in front of the value
};
constexpr int DayWidth = 2;  // the day number in front of them
constexpr TValueRule DayValues[] = {
    {&TDatRecTyp::TMin, MissingTemp, 1, 5, false},   {&TDatRecTyp::T, MissingTemp, 1, 5, false},
    {&TDatRecTyp::TMax, MissingTemp, 1, 5, false},   {&TDatRecTyp::Regen, MissingRegen, 1, 5, true},
    {&TDatRecTyp::Druck, MissingDruck, 0, 4, false},
};

// ---------------------------------------------------------------- writing

// Writes s right-aligned in width characters at out; returns the length.
int putPadded(char* out, const char* s, int len, int width)
{
    int n = 0;
    while (n + len < width)
        out[n++] = ' ';
    std::memcpy(out + n, s, len);
    return n + len;
}

void appendPadded(QByteArray& out, const char* s, int len, int width)
{
    char buf[440];
    out.append(buf, putPadded(buf, s, len, width));
}

// sign, the digits of n with a decimal point before the last `decimals` of them.
int writeScaled(char* out, bool neg, std::uint64_t n, int decimals)
{
    char digits[24];
    const int count = int(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    int len = 0;
    if (neg)
        out[len++] = '-';
    const int intDigits = count - decimals;
    if (intDigits <= 0) {
        out[len++] = '0';
        out[len++] = '.';
        for (int i = intDigits; i < 0; ++i)
            out[len++] = '0';
        std::memcpy(out + len, digits, count);
        return len + count;
    }
    std::memcpy(out + len, digits, intDigits);
    len += intDigits;
    if (decimals > 0) {
        out[len++] = '.';
        std::memcpy(out + len, digits + intDigits, decimals);
        len += decimals;
    }
    return len;
}

// Writes the fixed-point text of v into out (at least 400 bytes), returns its
// length: the shortest decimal that reads back as v, rounded at the last
// written decimal with halves away from zero.
int formatFixed(char* out, double v, int decimals)
{
    const bool neg = std::signbit(v);
    const double a = std::fabs(v);
    // Quick way. The shortest decimal lies within an ulp of the value, and it
    // can only round otherwise than the value itself when it is exactly a
    // half: unless the scaled value lies that close to a half, rounding it
    // directly gives the same digits.
    static constexpr double Scale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (a < MaxFieldValue && decimals <= 6) {
        const double x = a * Scale[decimals];
        const double r = std::floor(x);
        const double frac = x - r;
        if (std::fabs(frac - 0.5) > 1e-13 * (x + 1))
            return writeScaled(out, neg, std::uint64_t(r) + (frac > 0.5 ? 1 : 0), decimals);
    }
    // d[.ddd]e±XX: the shortest form, up to 17 significant digits.
    char sci[40];
    const auto res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific);
    const char* ep = static_cast<const char*>(std::memchr(sci, 'e', size_t(res.ptr - sci)));
    int exp10 = 0;
    std::from_chars(ep[1] == '+' ? ep + 2 : ep + 1, res.ptr, exp10);
    char mant[20];
    int mantLen = 0;
    for (const char* c = sci; c < ep; ++c)
        if (*c != '.')
            mant[mantLen++] = *c;

    // Digits of round(a * 10^decimals), most significant first.
    char digits[400];
    int n = 0;
    const int keep = exp10 + 1 + decimals;  // mantissa digits left of the rounding point
    if (keep < 0) {
        digits[n++] = '0';
    } else if (keep == 0) {
        digits[n++] = mant[0] >= '5' ? '1' : '0';
    } else {
        const int k = std::min(keep, mantLen);
        digits[n++] = '0';  // room for a carry
        std::memcpy(digits + n, mant, size_t(k));
        n += k;
        if (k < mantLen && mant[k] >= '5') {
            int i = n - 1;
            while (digits[i] == '9')
                digits[i--] = '0';
            ++digits[i];
        }
        for (int i = k; i < keep; ++i)
            digits[n++] = '0';
    }
    // Drop leading zeros but keep one digit before the decimal point.
    int first = 0;
    while (first < n - 1 - decimals && digits[first] == '0')
        ++first;
    int len = 0;
    if (neg)
        out[len++] = '-';
    for (int i = first; i < n - decimals; ++i)
        out[len++] = digits[i];
    if (n - decimals <= first)  // fewer digits than decimals + 1
        out[len++] = '0';
    if (decimals > 0) {
        out[len++] = '.';
        for (int i = n - decimals; i < n; ++i)
            out[len++] = i >= first ? digits[i] : '0';
    }
    return len;
}

// A value that is not finite, or whose text would reach MaxFieldValue, is
// written as missing: the reader would refuse it.
int putValue(char* out, double v, const TValueRule& f)
{
    // The usual value the quick way of formatFixed, its digits written from
    // the last one backwards straight into the field.
    static constexpr double Scale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    static constexpr std::int64_t Pow10[] = {1,         10,         100,         1000,         10000,
                                             100000,    1000000,    10000000,    100000000,    1000000000,
                                             10000000000, 100000000000, 1000000000000, 10000000000000,
                                             100000000000000, 1000000000000000};
    const double a = std::fabs(v);
    if (a < MaxFieldValue && f.Decimals <= 6) {
        const double x = a * Scale[f.Decimals];
        const auto whole = std::int64_t(x);  // below 10^15: floor
        const double frac = x - double(whole);
        if (std::fabs(frac - 0.5) > 1e-13 * (x + 1)) {
            std::int64_t n = whole + (frac > 0.5 ? 1 : 0);
            // Digits, at least one before the decimal point ("0.5").
            int count = f.Decimals + 1;
            while (count < 16 && n >= Pow10[count])
                ++count;
            // Rounded up to ten integer digits: the general way writes it as missing.
            if (count - f.Decimals <= 9) {
                const bool neg = std::signbit(v);
                const int len = neg + count + (f.Decimals > 0);
                const int pad = std::max(0, f.Width - len);
                for (int i = 0; i < pad; ++i)
                    out[i] = ' ';
                char* p = out + pad + len;
                auto u = std::uint64_t(n);
                for (int k = 1; k <= count; ++k) {
                    *--p = char('0' + u % 10);
                    u /= 10;
                    if (k == f.Decimals)
                        *--p = '.';
                }
                if (neg)
                    *--p = '-';
                return pad + len;
            }
        }
    }
    char buf[420];
    int len = std::isfinite(v) ? formatFixed(buf, v, f.Decimals) : 0;
    const int intDigits = len - (buf[0] == '-') - (f.Decimals > 0 ? f.Decimals + 1 : 0);
    static_assert(MaxFieldValue == 1e9);
    if (len == 0 || intDigits > 9)
        len = formatFixed(buf, f.Missing, f.Decimals);
    return putPadded(out, buf, len, f.Width);
}

// The longest day line: the day, five values of at most nine integer digits,
// a sign, a decimal point, a decimal and a snow mark each, the separators and
// the comment.
constexpr int MaxDayLine = 16 + 5 * 32 + TKomm::MaxLen;

// Writes the day line into line (MaxDayLine bytes), returns its length.
int writeDayLine(char* line, int day, const TDatRecTyp& r)
{
    char num[16];
    const auto res = std::to_chars(num, num + sizeof num, day);
    int n = putPadded(line, num, int(res.ptr - num), DayWidth);
    for (const TValueRule& f : DayValues) {
        line[n++] = ',';
        if (f.Snow)
            line[n++] = r.Schnee ? 'S' : ' ';
        n += putValue(line + n, r.*f.Member, f);
    }
    line[n++] = ',';
    const int len = std::min<int>(r.Komm.Len, TKomm::MaxLen);
    for (int i = 0; i < len; ++i) {
        const char c = r.Komm.Chars[i];
        line[n++] = c == '\r' || c == '\n' ? ' ' : c;
    }
    return n;
}

void appendDayLine(QByteArray& out, int day, const TDatRecTyp& r)
{
    char line[MaxDayLine];
    out.append(line, writeDayLine(line, day, r));
}

// ---------------------------------------------------------------- reading

// One line of the file without its line end, at most the line limit long.
struct TLine {
    const char* p = nullptr;
    qsizetype n = 0;
    bool truncated = false;  // longer than the limit: only its first bytes
};

// Splits text in memory into lines. A line ends with LF (a CR before it is
// dropped) or at the end of the text; a line longer than the limit is handed
// out by its first `limit` bytes.
class TLineSource {
public:
    TLineSource(const char* data, qsizetype size, qsizetype limit)
        : FP(data), FEnd(data + size), FLimit(std::max<qsizetype>(limit, 64))  // fields and a whole comment fit
    {
    }
    bool Next(TLine& line)
    {
        if (FP == FEnd)
            return false;
        const auto* lf = static_cast<const char*>(std::memchr(FP, '\n', size_t(FEnd - FP)));
        const char* end = lf ? lf : FEnd;
        qsizetype n = end - FP;
        if (n > 0 && FP[n - 1] == '\r')
            --n;
        line = {FP, std::min(n, FLimit), n > FLimit};
        FP = lf ? lf + 1 : FEnd;
        return true;
    }

private:
    const char* FP;
    const char* const FEnd;
    const qsizetype FLimit;
};

// Field parsing consumes the rest of the line [p, e) from the left. Only
// blanks are trimmed.

inline void skipBlanks(const char*& p, const char* e)
{
    while (p < e && *p == ' ')
        ++p;
}

// The end of the field starting at p: the next comma or the line's end.
inline const char* fieldEnd(const char* p, const char* e)
{
    while (p < e && *p != ',')
        ++p;
    return p;
}

// Removes the field ending at fe and its comma.
inline void consume(const char*& p, const char* e, const char* fe) { p = fe < e ? fe + 1 : e; }

// Day and month numbers: [+-]digits up to the comma. An empty rest is 0
// without an error.
inline int readIntField(const char*& p, const char* e, bool& err)
{
    skipBlanks(p, e);
    if (p == e)
        return 0;
    const char* fe = fieldEnd(p, e);
    const char* q = p;
    consume(p, e, fe);
    bool neg = false;
    if (q < fe && (*q == '+' || *q == '-'))
        neg = *q++ == '-';
    if (q == fe) {
        err = true;
        return 0;
    }
    long long v = 0;
    for (; q < fe; ++q) {
        if (unsigned(*q - '0') > 9 || v > INT_MAX / 10) {
            err = true;
            return 0;
        }
        v = v * 10 + (*q - '0');
    }
    if (v > INT_MAX) {
        err = true;
        return 0;
    }
    return neg ? -int(v) : int(v);
}

constexpr double Pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool isDigit(char c) { return unsigned(c - '0') <= 9; }

// The digits of a number in [b, e) (no sign) that a double cannot take
// exactly, or with a large exponent; kept out of the way of the usual ones.
[[gnu::noinline]] bool readLongNumber(const char* b, const char* e, double& v)
{
    const auto res = std::from_chars(b, e, v, std::chars_format::general);
    return res.ec == std::errc() && res.ptr == e;
}

// Reads a number from q on, as far as it goes: [+-] (digits [. digits] |
// . digits) [(e|E) [+-] digits], point as decimal separator whatever the
// locale, to the nearest double; finite and below MaxFieldValue. q ends
// behind what was read (at most at the next comma, which no number holds);
// false for no number there, or one out of range.
inline bool scanNumber(const char*& q, const char* e, double& out)
{
    const char* const b = q;
    bool neg = false;
    if (q < e && (*q == '+' || *q == '-'))
        neg = *q++ == '-';
    std::uint64_t mant = 0;
    const char* const intStart = q;
    while (q < e && isDigit(*q))
        mant = mant * 10 + std::uint64_t(*q++ - '0');
    int digits = int(q - intStart), fracDigits = 0;
    if (q < e && *q == '.') {
        const char* const fracStart = ++q;
        while (q < e && isDigit(*q))
            mant = mant * 10 + std::uint64_t(*q++ - '0');
        fracDigits = int(q - fracStart);
        digits += fracDigits;
    }
    if (digits == 0)
        return false;
    int exp = 0;
    if (q < e && (*q == 'e' || *q == 'E')) {
        ++q;
        bool expNeg = false;
        if (q < e && (*q == '+' || *q == '-'))
            expNeg = *q++ == '-';
        const char* const expStart = q;
        while (q < e && isDigit(*q)) {
            if (exp < 100000)
                exp = exp * 10 + (*q - '0');
            ++q;
        }
        if (q == expStart)
            return false;
        if (expNeg)
            exp = -exp;
    }

    double v;
    const int exp10 = exp - fracDigits;
    // Up to 19 digits the mantissa is exact; with it and an exact power of ten
    // one operation rounds correctly. Anything else is rare: from_chars.
    if (digits <= 19 && mant <= (std::uint64_t(1) << 53) && exp10 >= -22 && exp10 <= 22)
        v = exp10 < 0 ? double(mant) / Pow10[-exp10] : double(mant) * Pow10[exp10];
    else if (!readLongNumber(neg || *b == '+' ? b + 1 : b, q, v))
        return false;
    if (!(std::fabs(v) < MaxFieldValue))  // NaN too
        return false;
    out = neg ? -v : v;
    return true;
}

// The end of a field whose number was read up to q: blanks, then the comma
// or the line's end. Anything else there makes the field faulty.
inline bool fieldDone(const char*& q, const char* e)
{
    skipBlanks(q, e);
    return q == e || *q == ',';
}

// TMin, T, TMax, Druck: an empty field is missing without an error. The
// number is read in place; the field must hold nothing else but blanks.
double readValueField(const char*& p, const char* e, double missing, bool& err)
{
    skipBlanks(p, e);
    double v = missing;
    if (p < e && *p != ',' && !(scanNumber(p, e, v) && fieldDone(p, e))) {
        err = true;
        v = missing;
    }
    consume(p, e, fieldEnd(p, e));
    return v;
}

// Snow mark and amount. An empty field or one of blanks only is no
// observation and no error; a lone "S" is snow without an amount, an error.
double readRegenField(const char*& p, const char* e, bool& schnee, bool& err)
{
    skipBlanks(p, e);
    schnee = p < e && *p == 'S';
    double v = MissingRegen;
    if (schnee) {
        ++p;
        skipBlanks(p, e);
    }
    if ((schnee || (p < e && *p != ',')) && !(scanNumber(p, e, v) && fieldDone(p, e))) {
        err = true;
        v = MissingRegen;
    }
    consume(p, e, fieldEnd(p, e));
    return v;
}

// A day line by the rules.
void readDayLine(const TLine& line, TDatRecTyp* month, bool& err)
{
    const char* p = line.p;
    const char* e = line.p + line.n;
    bool lineErr = false;
    const int day = readIntField(p, e, lineErr);
    if (day < 1 || day > 31) {
        err = err || lineErr;
        return;
    }
    double values[std::size(DayValues)];
    bool schnee = false;
    for (std::size_t i = 0; i < std::size(DayValues); ++i) {
        const TValueRule& f = DayValues[i];
        values[i] = f.Snow ? readRegenField(p, e, schnee, lineErr) : readValueField(p, e, f.Missing, lineErr);
    }
    if (line.truncated && (p - line.p) + TKomm::MaxLen > line.n) {
        // The cut went through the fields, not only through the comment.
        err = true;
        return;
    }
    TDatRecTyp& cell = month[day - 1];
    for (std::size_t i = 0; i < std::size(DayValues); ++i)
        cell.*DayValues[i].Member = values[i];
    cell.Schnee = schnee;
    cell.Komm.SetBytes(p, e - p);
    err = err || lineErr;
}

bool isHeader(const TLine& l) { return l.n > 0 && l.p[0] == '#'; }

// The messages of one read: one each for the first flagged months, then one
// that collects the rest.
class TFaultReport {
public:
    explicit TFaultReport(std::uint16_t year) : FYear(year) {}
    static constexpr int Single = 3;  // months with a message of their own
    static constexpr int Listed = 5;  // months named in the last message before the count
    void Month(int month)
    {
        const TWetMessageProc& proc = messageProc();
        if (!proc)
            return;
        if (FCount++ < Single)
            proc(QStringLiteral("Fehler in Daten für %1!").arg(monthText(month)));
        else if (FRest.size() <= Listed)
            FRest << monthText(month);  // one more than listed: shown when it is the last one
    }
    // The collected months, once the read is over.
    void Finish()
    {
        const int rest = FCount - Single;
        if (rest <= 0 || !messageProc())
            return;
        QString text;
        if (rest <= Listed + 1)
            text = QStringLiteral("Fehler in Daten für %1!").arg(FRest.join(QStringLiteral(", ")));
        else
            text = QStringLiteral("Fehler in Daten für %1 und %2 weitere Monate!")
                       .arg(QStringList(FRest.mid(0, Listed)).join(QStringLiteral(", ")))
                       .arg(rest - Listed);
        FCount = 0;
        messageProc()(text);
    }

private:
    QString monthText(int month) const { return QStringLiteral("%1/%2").arg(month).arg(FYear); }
    const std::uint16_t FYear;
    int FCount = 0;
    QStringList FRest;
};

void readYear(TLineSource& src, std::uint16_t year, TDatBufTyp& buf)
{
    TLine line;
    bool header = false;
    while (!header && src.Next(line))
        header = isHeader(line);
    ClearYear(year, buf);
    TFaultReport report(year);
    while (header) {
        bool err = false;
        const char* p = line.p + 1;
        const int month = readIntField(p, line.p + line.n, err);
        const bool known = month >= 1 && month <= 12;
        header = false;
        while (src.Next(line)) {
            if (isHeader(line)) {
                header = true;
                break;
            }
            if (known && line.n > 0)
                readDayLine(line, &buf(month, 1), err);
        }
        if (err && month != 0)
            report.Month(month);
    }
    report.Finish();
}

// ---------------------------------------------------------------- saving

[[noreturn]] void throwWriteError(const QString& fileName, const QString& reason)
{
    throw platform::EInOutError(platform::IoErrorText(QStringLiteral("Schreiben"), fileName, reason));
}

}  // namespace

// ---------------------------------------------------------------- TKomm

TKomm& TKomm::operator=(const QString& s)
{
    const QByteArray b = StringToAnsi(s);
    SetBytes(b.constData(), b.size());
    return *this;
}

void TKomm::SetBytes(const char* data, qsizetype len)
{
    // The clearing in one fixed-size block, then the characters over it.
    Len = std::uint8_t(std::clamp<qsizetype>(len, 0, MaxLen));
    std::memset(Chars, 0, MaxLen);
    if (Len)
        std::memcpy(Chars, data, Len);
}

QString TKomm::ToString() const { return AnsiToString(Bytes()); }

bool operator==(const TKomm& a, const TKomm& b)
{
    return a.Len == b.Len && std::memcmp(a.Chars, b.Chars, std::min<int>(a.Len, TKomm::MaxLen)) == 0;
}

// ---------------------------------------------------------------- calendar

int DaysOfMonth(int month, int year)
{
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && year % 4 == 0)
        return 29;
    return Days[month - 1];
}

void ClearDay(TDatRecTyp& day) { day = TDatRecTyp(); }

void ClearYear(int year, TDatBufTyp& buf)
{
    // A month of missing days copied as one block: every read starts so.
    static const TDatBufTyp Missing;
    static_assert(std::is_trivially_copyable_v<TDatRecTyp>);
    for (int m = 1; m <= 12; ++m)
        std::memcpy(static_cast<void*>(&buf(m, 1)), &Missing(m, 1), size_t(DaysOfMonth(m, year)) * sizeof(TDatRecTyp));
}

QString YearFileName(std::uint16_t year)
{
    // Built by hand: a scan asks for a hundred names.
    char name[16] = {'W'};
    char* end = std::to_chars(name + 1, name + 6, year).ptr;
    std::memcpy(end, ".WDT", 4);
    return QString::fromLatin1(name, end + 4 - name);
}

void SetWetMessageProc(TWetMessageProc proc) { messageProc() = std::move(proc); }

// ---------------------------------------------------------------- text

QString AnsiToString(const QByteArray& bytes)
{
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        out[i] = (c >= 0x80 && c < 0xA0) ? QChar(Cp1252High[c - 0x80]) : QChar(char16_t(c));
    }
    return s;
}

QByteArray StringToAnsi(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4())
        out.append(encodeChar(c));
    return out;
}

// ---------------------------------------------------------------- year file

QByteArray FormatFixed(double value, int decimals, int width)
{
    decimals = std::clamp(decimals, 0, 15);
    QByteArray out;
    if (!std::isfinite(value))
        return out;
    char buf[420];
    appendPadded(out, buf, formatFixed(buf, value, decimals), width);
    return out;
}

QByteArray DayLineText(int day, const TDatRecTyp& rec)
{
    QByteArray out;
    appendDayLine(out, day, rec);
    return out;
}

QByteArray YearFileText(std::uint16_t year, const TDatBufTyp& buf)
{
    // Written in place: the text grows by whole lines into room made ahead.
    constexpr qsizetype MaxLine = 16 + MaxDayLine;  // a month header fits too
    QByteArray out;
    out.resize(12 * 12 + 366 * 48);
    qsizetype used = 0;
    const auto room = [&]() -> char* {
        if (out.size() - used < MaxLine)
            out.resize(std::max(out.size() * 2, used + MaxLine));
        return out.data() + used;
    };
    for (int m = 1; m <= 12; ++m) {
        char* p = room();
        *p++ = '#';
        p = std::to_chars(p, p + 4, m).ptr;
        *p++ = ',';
        p = std::to_chars(p, p + 8, year).ptr;
        *p++ = '\r';
        *p++ = '\n';
        used = p - out.data();
        for (int d = 1, n = DaysOfMonth(m, year); d <= n; ++d) {
            p = room();
            p += writeDayLine(p, d, buf(m, d));
            *p++ = '\r';
            *p++ = '\n';
            used = p - out.data();
        }
    }
    out.resize(used);
    return out;
}

QString YearFileTooLargeReason(qint64 size)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    return QStringLiteral("Die Datei ist mit %1 Bytes größer als jede Jahresdatei (höchstens %2 Bytes)")
        .arg(de.toString(size), de.toString(MaxYearFileSize));
}

QString YearFileTooLargeText(const QString& fileName, qint64 size)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    return QStringLiteral("Die Datei %1 ist mit %2 Bytes größer als jede Jahresdatei (höchstens %3 Bytes) "
                          "und wird nicht gelesen!")
        .arg(QDir::toNativeSeparators(fileName), de.toString(size), de.toString(MaxYearFileSize));
}

void ReportYearFileTooLarge(const QString& fileName, qint64 size)
{
    if (const TWetMessageProc& proc = messageProc())
        proc(YearFileTooLargeText(fileName, size));
}

bool ReadYearDevice(QIODevice& dev, std::uint16_t year, TDatBufTyp& buf, qsizetype lineLimit)
{
    QByteArray text;
    char chunk[16384];
    for (;;) {
        const qint64 n = dev.read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (text.size() + n > MaxYearFileSize)
            return false;
        text.append(chunk, qsizetype(n));
    }
    return ReadYearText(text, year, buf, lineLimit);
}

bool ReadYearText(QByteArrayView text, std::uint16_t year, TDatBufTyp& buf, qsizetype lineLimit)
{
    TLineSource src(text.data(), text.size(), lineLimit);
    readYear(src, year, buf);
    return true;
}

bool TYearFileReader::Read(const QString& fileName, std::uint16_t year, TDatBufTyp& buf)
{
    // Names of Qt resources (":/...") never gave a file with a handle.
    if (fileName.startsWith(QLatin1Char(':')))
        return false;
    // A folder, device or pipe under the name is no year file (a pipe is refused without blocking).
    const platform::TWholeRead r = platform::ReadWholeFile(fileName, FBytes, MaxYearFileSize);
    if (r.Outcome == platform::TWholeRead::TooLarge)
        ReportYearFileTooLarge(fileName, qint64(r.Stat.st_size));
    if (r.Outcome != platform::TWholeRead::Read)
        return false;
    return ReadYearText(FBytes, year, buf);
}

bool ReadYearFile(const QString& fileName, std::uint16_t year, TDatBufTyp& buf)
{
    TYearFileReader reader;
    return reader.Read(fileName, year, buf);
}

namespace detail {

void WriteAll(int fd, const QByteArray& data, const QString& fileName)
{
    if (!platform::WriteFull(fd, data.constData(), data.size()))
        throwWriteError(fileName, platform::ErrnoText(errno));
    if (const int e = platform::SyncFile(fd))
        throwWriteError(fileName, platform::ErrnoText(e));
}

QString YearWriteTarget(const QString& fileName)
{
    // A link is followed: the file it names is replaced, the link stays.
    const QString finalName = platform::WriteTarget(fileName);
    const QFileInfo target(finalName);
    const bool exists = target.exists();
    if (exists && !target.isFile())
        throwWriteError(fileName, target.isDir() ? platform::ErrnoText(EISDIR) : platform::NotRegularFileText());
    if (!target.absoluteDir().exists())
        throwWriteError(fileName, platform::ErrnoText(ENOENT));
    // Read-only means read-only for everybody: root could write it, but the
    // owner took the write permission away on purpose.
    if (exists && (!(target.permissions() & QFileDevice::WriteOwner) || !target.isWritable()))
        throwWriteError(fileName, QStringLiteral("Die Datei ist schreibgeschützt"));
    return finalName;
}

}  // namespace detail

void WriteYearFile(const QString& fileName, std::uint16_t year, const TDatBufTyp& buf)
{
    const QByteArray text = YearFileText(year, buf);
    const QString finalName = detail::YearWriteTarget(fileName);

    // The new text replaces the file only once every byte is on the disk: a
    // failure on the way leaves the previous file as it was.
    if (const int e = platform::WriteAtomically(finalName, text))
        throwWriteError(fileName, platform::ErrnoText(e));
}

void ReadLastPreviousDay(const QString& folder, std::uint16_t year, TDatRecTyp& day)
{
    auto scratch = std::make_unique<TDatBufTyp>();
    if (year > 0 && ReadYearFile(folder + YearFileName(year - 1), year - 1, *scratch))
        day = (*scratch)(12, 31);
    else
        ClearDay(day);
}

void ReadFirstNextDay(const QString& folder, std::uint16_t year, TDatRecTyp& day)
{
    auto scratch = std::make_unique<TDatBufTyp>();
    if (year < UINT16_MAX && ReadYearFile(folder + YearFileName(year + 1), year + 1, *scratch))
        day = (*scratch)(1, 1);
    else
        ClearDay(day);
}

}  // namespace wetsub
