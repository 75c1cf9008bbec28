#include "wetsub/WetSub.h"

#include "platform/IoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Writes the fixed-point text of v into out (at least 400 bytes), returns its length.
int formatFixed(char* out, double v, int decimals)
{
    const bool neg = std::signbit(v);
    const double a = std::fabs(v);
    // Quick way: unless the scaled value lies within the error of a 15-digit
    // decimal from a half, rounding it directly gives the same digits.
    static constexpr double Scale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (a < MaxFieldValue && decimals <= 6) {
        const double x = a * Scale[decimals];
        const double r = std::floor(x);
        const double frac = x - r;
        if (std::fabs(frac - 0.5) > 1e-13 * (x + 1))
            return writeScaled(out, neg, std::uint64_t(r) + (frac > 0.5 ? 1 : 0), decimals);
    }
    // d.dddddddddddddde±XX: 15 significant digits.
    char sci[40];
    const auto res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 14);
    const char* ep = static_cast<const char*>(std::memchr(sci, 'e', res.ptr - sci));
    int exp10 = 0;
    std::from_chars(ep[1] == '+' ? ep + 2 : ep + 1, res.ptr, exp10);
    char mant[15];
    mant[0] = sci[0];
    std::memcpy(mant + 1, sci + 2, 14);

    // Digits of round(a * 10^decimals), most significant first.
    char digits[400];
    int n = 0;
    const int keep = exp10 + 1 + decimals;  // mantissa digits left of the rounding point
    if (keep < 0) {
        digits[n++] = '0';
    } else if (keep == 0) {
        digits[n++] = mant[0] >= '5' ? '1' : '0';
    } else {
        const int k = std::min(keep, 15);
        digits[n++] = '0';  // room for a carry
        std::memcpy(digits + n, mant, k);
        n += k;
        if (k < 15 && mant[k] >= '5') {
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

int putValue(char* out, double v, double missing, int decimals, int width)
{
    if (!std::isfinite(v))
        v = missing;
    char buf[420];
    return putPadded(out, buf, formatFixed(buf, v, decimals), width);
}

void appendDayLine(QByteArray& out, int day, const TDatRecTyp& r)
{
    char line[2400];  // five values written in full and the comment
    char num[16];
    const auto res = std::to_chars(num, num + sizeof num, day);
    int n = putPadded(line, num, int(res.ptr - num), 2);
    line[n++] = ',';
    n += putValue(line + n, r.TMin, MissingTemp, 1, 5);
    line[n++] = ',';
    n += putValue(line + n, r.T, MissingTemp, 1, 5);
    line[n++] = ',';
    n += putValue(line + n, r.TMax, MissingTemp, 1, 5);
    line[n++] = ',';
    line[n++] = r.Schnee ? 'S' : ' ';
    n += putValue(line + n, r.Regen, MissingRegen, 1, 5);
    line[n++] = ',';
    n += putValue(line + n, r.Druck, MissingDruck, 0, 4);
    line[n++] = ',';
    const int len = std::min<int>(r.Komm.Len, TKomm::MaxLen);
    for (int i = 0; i < len; ++i) {
        const char c = r.Komm.Chars[i];
        line[n++] = c == '\r' || c == '\n' ? ' ' : c;
    }
    out.append(line, n);
}

// ---------------------------------------------------------------- reading

struct TLine {
    const char* p = nullptr;
    qsizetype n = 0;
    bool truncated = false;     // longer than the limit: only the first bytes
    bool unterminated = false;  // the file's last line, without a line end
};

// Where the bytes of a year come from: fills out with up to max bytes, 0 at
// the end, -1 on a failure.
struct TByteSource {
    qint64 (*Read)(void* ctx, char* out, qint64 max);
    void* Ctx;
};

qint64 readDevice(void* ctx, char* out, qint64 max) { return static_cast<QIODevice*>(ctx)->read(out, max); }

// A regular file read by descriptor. A short read that brings the bytes up
// to the size the file had when opened is its end: the read that would only
// say so is saved.
struct TFileSource {
    int Fd;
    qint64 Size;
    qint64 Done = 0;
    bool AtEnd = false;
};

qint64 readFile(void* ctx, char* out, qint64 max)
{
    auto& f = *static_cast<TFileSource*>(ctx);
    if (f.AtEnd)
        return 0;
    for (;;) {
        const ssize_t n = ::read(f.Fd, out, size_t(max));
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0) {
            f.Done += n;
            f.AtEnd = n < max && f.Done >= f.Size;
        }
        return n;
    }
}

// The line buffer of the previous read, kept for the next one: a minima and
// maxima scan reads a hundred files in a row. A read that starts while another
// one holds it (a message box's event loop can start one) takes its own.
class TBufferLease {
public:
    explicit TBufferLease(qsizetype size)
    {
        TCache& c = cache();
        if (!c.InUse && size <= MaxCached) {
            if (c.Size < size) {
                c.Buf.reset(new char[size]);
                c.Size = size;
            }
            c.InUse = true;
            FCached = true;
            FBuf = c.Buf.get();
        } else {
            FOwn.reset(new char[size]);
            FBuf = FOwn.get();
        }
    }
    ~TBufferLease()
    {
        if (FCached)
            cache().InUse = false;
    }
    TBufferLease(const TBufferLease&) = delete;
    TBufferLease& operator=(const TBufferLease&) = delete;
    char* Get() const { return FBuf; }

private:
    static constexpr qsizetype MaxCached = 256 * 1024;
    struct TCache {
        std::unique_ptr<char[]> Buf;
        qsizetype Size = 0;
        bool InUse = false;
    };
    static TCache& cache()
    {
        thread_local TCache c;
        return c;
    }
    std::unique_ptr<char[]> FOwn;
    char* FBuf = nullptr;
    bool FCached = false;
};

// Splits a byte source into lines (LF or CR LF) with a fixed buffer; a line
// longer than the limit is handed out by its first `limit` bytes.
class TLineSource {
public:
    TLineSource(TByteSource src, qsizetype limit)
        : FSrc(src), FLimit(std::max<qsizetype>(limit, 64)), FSize(FLimit + 16384), FLease(FSize),
          FBuf(FLease.Get())
    {
    }
    bool Next(TLine& line);
    bool Failed() const { return FFailed; }
    // The bytes not yet handed out, for a look ahead; false inside the
    // unread rest of an over-long line.
    bool Peek(const char*& b, qsizetype& avail) const
    {
        b = FBuf + FBegin;
        avail = FEnd - FBegin;
        return !FSkip;
    }
    // Hands out n of them (a whole line with its line end) without Next.
    void Skip(qsizetype n) { FBegin += n; }

private:
    bool fill();
    const TByteSource FSrc;
    const qsizetype FLimit;
    const qsizetype FSize;
    TBufferLease FLease;
    char* const FBuf;
    qsizetype FBegin = 0;
    qsizetype FEnd = 0;
    bool FEof = false;
    bool FFailed = false;
    bool FSkip = false;  // inside the unread rest of an over-long line
};

bool TLineSource::fill()
{
    if (FBegin > 0) {
        std::memmove(FBuf, FBuf + FBegin, FEnd - FBegin);
        FEnd -= FBegin;
        FBegin = 0;
    }
    const qint64 r = FSrc.Read(FSrc.Ctx, FBuf + FEnd, FSize - FEnd);
    if (r < 0) {
        FFailed = true;
        return false;
    }
    if (r == 0)
        FEof = true;
    FEnd += r;
    return true;
}

// memchr for the short lines of a year file, without the call.
inline const char* findLineFeed(const char* b, qsizetype n)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf)));
        if (m)
            return b + i + __builtin_ctz(m);
    }
    for (; i < n; ++i)
        if (b[i] == '\n')
            return b + i;
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(b, '\n', size_t(n)));
#endif
}

inline bool TLineSource::Next(TLine& line)
{
    for (;;) {
        const char* b = FBuf + FBegin;
        const qsizetype avail = FEnd - FBegin;
        const char* lf = findLineFeed(b, avail);
        if (FSkip) {
            if (lf) {
                FBegin += lf - b + 1;
                FSkip = false;
                continue;
            }
            FBegin = FEnd = 0;
            if (FEof || !fill())
                return false;
            continue;
        }
        if (lf) {
            qsizetype n = lf - b;
            FBegin += n + 1;
            if (n > 0 && b[n - 1] == '\r')
                --n;
            line = {b, n, false, false};
            return true;
        }
        if (avail >= FLimit) {
            line = {b, FLimit, true, false};
            FBegin += FLimit;
            FSkip = true;
            return true;
        }
        if (!FEof) {
            if (!fill())
                return false;
            continue;
        }
        if (avail == 0)
            return false;
        FBegin = FEnd;
        qsizetype n = avail;
        if (b[n - 1] == '\r')
            --n;
        line = {b, n, false, true};
        return true;
    }
}

// Field parsing consumes the rest of the line [p, e) from the left.

const char* fieldEnd(const char* p, const char* e)
{
    while (p < e && *p != ',')
        ++p;
    return p;
}

void consume(const char*& p, const char* e, const char* fe) { p = fe < e ? fe + 1 : e; }

void trim(const char*& b, const char*& e)
{
    while (b < e && static_cast<unsigned char>(*b) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(e[-1]) <= ' ')
        --e;
}

int readIntField(const char*& p, const char* e, bool& err)
{
    while (p < e && *p == ' ')
        ++p;
    if (p == e)
        return 0;
    const char* fe = fieldEnd(p, e);
    const char* q = p;
    consume(p, e, fe);
    bool neg = false;
    if (q < fe && (*q == '+' || *q == '-')) {
        neg = *q == '-';
        ++q;
    }
    if (q == fe) {
        err = true;
        return 0;
    }
    long long v = 0;
    for (; q < fe; ++q) {
        if (*q < '0' || *q > '9' || v > INT_MAX / 10) {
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

// [+-] (digits [. digits] | . digits) [(e|E) [+-] digits], point as decimal
// separator whatever the locale; finite and below MaxFieldValue.
bool parseNumber(const char* b, const char* e, double& out)
{
    const char* q = b;
    bool neg = false;
    if (q < e && (*q == '+' || *q == '-'))
        neg = *q++ == '-';
    // Up to 19 significant digits are gathered for the quick conversion below.
    std::uint64_t mant = 0;
    int sigDigits = 0, fracDigits = 0, digits = 0;
    bool tooLong = false;
    auto digit = [&](char c, bool frac) {
        ++digits;
        if (mant == 0 && c == '0') {  // a leading zero
            fracDigits += frac;
            return;
        }
        if (sigDigits == 19) {
            tooLong = true;
            return;
        }
        ++sigDigits;
        mant = mant * 10 + std::uint64_t(c - '0');
        fracDigits += frac;
    };
    while (q < e && *q >= '0' && *q <= '9')
        digit(*q++, false);
    if (q < e && *q == '.') {
        ++q;
        while (q < e && *q >= '0' && *q <= '9')
            digit(*q++, true);
    }
    if (digits == 0)
        return false;
    int exp = 0;
    if (q < e && (*q == 'e' || *q == 'E')) {
        ++q;
        bool expNeg = false;
        if (q < e && (*q == '+' || *q == '-'))
            expNeg = *q++ == '-';
        const char* expStart = q;
        while (q < e && *q >= '0' && *q <= '9') {
            if (exp < 100000)
                exp = exp * 10 + (*q - '0');
            ++q;
        }
        if (q == expStart)
            return false;
        if (expNeg)
            exp = -exp;
    }
    if (q != e)
        return false;

    double v;
    const int exp10 = exp - fracDigits;
    if (!tooLong && mant <= (std::uint64_t(1) << 53) && exp10 >= -22 && exp10 <= 22) {
        // Exact mantissa and power of ten: one correctly rounded operation.
        v = exp10 < 0 ? double(mant) / Pow10[-exp10] : double(mant) * Pow10[exp10];
    } else {
        const char* num = *b == '+' ? b + 1 : b;  // from_chars takes no '+'
        const auto res = std::from_chars(num, e, v, std::chars_format::general);
        if (res.ec != std::errc() || res.ptr != e)
            return false;
        neg = false;
    }
    if (neg)
        v = -v;
    if (!std::isfinite(v) || std::fabs(v) >= MaxFieldValue)
        return false;
    out = v;
    return true;
}

// The writer's own form, [-]digits[.digits] with blanks up to the comma, read
// in one pass; anything else is left to the full rules. Same result.
bool quickValue(const char*& p, const char* e, double& v)
{
    const char* q = p;
    const bool neg = q < e && *q == '-';
    q += neg;
    std::uint64_t m = 0;
    int intDigits = 0, fracDigits = 0;
    while (q < e && unsigned(*q - '0') < 10) {
        m = m * 10 + unsigned(*q++ - '0');
        ++intDigits;
    }
    if (q < e && *q == '.') {
        ++q;
        while (q < e && unsigned(*q - '0') < 10) {
            m = m * 10 + unsigned(*q++ - '0');
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0 || intDigits > 9 || intDigits + fracDigits > 15)
        return false;
    while (q < e && *q == ' ')
        ++q;
    if (q < e && *q != ',')
        return false;
    // At most nine integer digits: below MaxFieldValue without looking.
    static_assert(MaxFieldValue >= 1e9);
    const double x = double(m) / Pow10[fracDigits];
    v = neg ? -x : x;
    p = q < e ? q + 1 : e;
    return true;
}

double readValueField(const char*& p, const char* e, double missing, bool& err)
{
    while (p < e && *p == ' ')
        ++p;
    double quick;
    if (quickValue(p, e, quick))
        return quick;
    const char* fe = fieldEnd(p, e);
    const char* b = p;
    consume(p, e, fe);
    trim(b, fe);
    if (b == fe)
        return missing;
    double v;
    if (!parseNumber(b, fe, v)) {
        err = true;
        return missing;
    }
    return v;
}

double readRegenField(const char*& p, const char* e, bool& schnee, bool& err)
{
    {
        const char* q = p;
        while (q < e && *q == ' ')
            ++q;
        const bool snow = q < e && *q == 'S';
        if (snow)
            for (++q; q < e && *q == ' ';)
                ++q;
        double quick;
        if (quickValue(q, e, quick)) {
            p = q;
            schnee = snow;
            return quick;
        }
    }
    const char* fe = fieldEnd(p, e);
    const char* b = p;
    consume(p, e, fe);
    schnee = false;
    trim(b, fe);
    if (b == fe)  // empty or only blanks: no observation, not an error
        return MissingRegen;
    if (*b == 'S') {
        schnee = true;
        ++b;
        trim(b, fe);
    }
    double v;
    if (b == fe || !parseNumber(b, fe, v)) {
        err = true;
        return MissingRegen;
    }
    return v;
}

// m / 10 for the four digits of a written value, so that a line needs no division.
struct TTenths {
    double Value[10000];
    constexpr TTenths() : Value()
    {
        for (int m = 0; m < 10000; ++m)
            Value[m] = m / 10.0;
    }
    double operator[](unsigned m) const { return Value[m]; }
    std::uint64_t Bits(unsigned m) const { return std::bit_cast<std::uint64_t>(Value[m]); }
};
constexpr TTenths Tenths;

bool QuickDayLines = true;

// The year being read. Days are set to missing values only where no line
// gave them, and only when the buffer is looked at (before a message, at the
// end, on a failure): most days come from a line, and clearing them first
// would write the whole year twice.
class TYearSink {
public:
    TYearSink(std::uint16_t year, TDatBufTyp& buf) : FYear(year), FBuf(buf) {}
    ~TYearSink() { FillMissing(); }
    TYearSink(const TYearSink&) = delete;
    TYearSink& operator=(const TYearSink&) = delete;

    TDatRecTyp& Day(int month, int day)
    {
        FGiven[month - 1] |= std::uint32_t(1) << (day - 1);
        return FBuf(month, day);
    }
    // What ClearYear followed by the lines read so far would have left.
    void FillMissing()
    {
        static const TDatRecTyp Missing;
        for (int m = 1; m <= 12; ++m) {
            const int n = DaysOfMonth(m, FYear);
            const std::uint32_t all = (std::uint32_t(1) << n) - 1;
            for (std::uint32_t open = all & ~FGiven[m - 1]; open != 0; open &= open - 1)
                FBuf(m, std::countr_zero(open) + 1) = Missing;
            FGiven[m - 1] |= all;
        }
    }

private:
    const std::uint16_t FYear;
    TDatBufTyp& FBuf;
    std::uint32_t FGiven[12] = {};
};

// The line exactly as the writer lays it out, values within their widths:
// " 5, -2.3,  1.5,  4.0,S  2.5,1013,Glatteis". Gives what the full rules
// give for such a line; false leaves the line to them.
#if defined(__SSE2__)

// TKomm::SetBytes for len >= 0, with the clearing of fixed size.
inline void setComment(TKomm& k, const char* data, qsizetype len)
{
    const auto n = std::uint8_t(std::min<qsizetype>(len, TKomm::MaxLen));
    k.Len = n;
    std::memset(k.Chars, 0, TKomm::MaxLen);
    if (n)
        std::memcpy(k.Chars, data, n);
}

// The layout of the line's first 32 bytes, one bit per byte.
constexpr std::uint32_t bitsAt(std::initializer_list<int> pos)
{
    std::uint32_t m = 0;
    for (int i : pos)
        m |= std::uint32_t(1) << i;
    return m;
}
// The integers right-aligned in their fields: day, the integer parts of the
// four values, pressure. Blanks, an optional minus, digits.
constexpr std::uint32_t RunBits = bitsAt({0, 1, 3, 4, 5, 9, 10, 11, 15, 16, 17, 22, 23, 24, 28, 29, 30, 31});
constexpr std::uint32_t RunStarts = bitsAt({0, 3, 9, 15, 22, 28});
// The last place of each integer and the decimals.
constexpr std::uint32_t DigitBits = bitsAt({1, 5, 11, 17, 24, 31, 7, 13, 19, 26});
constexpr std::uint32_t CommaBits = bitsAt({2, 8, 14, 20, 27});
constexpr std::uint32_t PointBits = bitsAt({6, 12, 18, 25});

// Checks all fields at once, sixteen bytes per comparison. The first 33
// bytes at l are read; length() is asked for the line's length (without its
// line end) only once they fit, and may answer -1: not a whole line.
template <class TLength>
inline bool quickFields(const char* l, int month, TYearSink& buf, TLength length)
{
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l + 16));
    const auto mask = [](__m128i a, __m128i b) {
        return std::uint32_t(_mm_movemask_epi8(a)) | std::uint32_t(_mm_movemask_epi8(b)) << 16;
    };
    const auto equal = [&](char c) {
        const __m128i v = _mm_set1_epi8(c);
        return mask(_mm_cmpeq_epi8(lo, v), _mm_cmpeq_epi8(hi, v));
    };
    const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
    const __m128i dlo = _mm_sub_epi8(lo, zero), dhi = _mm_sub_epi8(hi, zero);
    const __m128i isDigitLo = _mm_cmpeq_epi8(_mm_min_epu8(dlo, nine), dlo);
    const __m128i isDigitHi = _mm_cmpeq_epi8(_mm_min_epu8(dhi, nine), dhi);
    const std::uint32_t digit = mask(isDigitLo, isDigitHi);
    const std::uint32_t blank = equal(' ') & RunBits;
    const std::uint32_t minus = equal('-') & RunBits;
    // The commas and decimal points in one comparison against the layout.
    const std::uint32_t marks = mask(_mm_cmpeq_epi8(lo, _mm_setr_epi8(0, 0, ',', 0, 0, 0, '.', 0, ',', 0, 0, 0, '.', 0, ',', 0)),
                                     _mm_cmpeq_epi8(hi, _mm_setr_epi8(0, 0, '.', 0, ',', 0, 0, 0, 0, '.', 0, ',', 0, 0, 0, 0)));
    // Blanks lead each integer when adding its first bit carries through them;
    // the carry marks the first place after them, the only one for a minus.
    const std::uint32_t afterBlanks = blank + RunStarts;
    const bool ok = ((marks & (CommaBits | PointBits)) == (CommaBits | PointBits))
                    & ((digit & DigitBits) == DigitBits) & ((blank | minus | (digit & RunBits)) == RunBits)
                    & ((afterBlanks & blank) == 0) & ((minus & ~afterBlanks) == 0) & (l[32] == ',')
                    & ((l[21] == ' ') | (l[21] == 'S'));
    if (!ok)
        return false;
    const qsizetype n = length();
    if (n < 33)
        return false;
    // The digits' values, 0 for the blanks and minus signs in front of them,
    // times their places; neighbouring places are summed by the multiply.
    const __m128i z = _mm_setzero_si128();
    const __m128i vlo = _mm_and_si128(dlo, isDigitLo), vhi = _mm_and_si128(dhi, isDigitHi);
    const auto places = [](__m128i digits16, short a, short b, short c, short d, short e, short f, short g, short h) {
        return _mm_madd_epi16(digits16, _mm_setr_epi16(a, b, c, d, e, f, g, h));
    };
    // The sixteen pair sums P0..P15 of bytes (0,1), (2,3), ... as 16-bit lanes.
    const __m128i x = _mm_packs_epi32(places(_mm_unpacklo_epi8(vlo, z), 10, 1, 0, 1000, 100, 10, 0, 1),
                                      places(_mm_unpackhi_epi8(vlo, z), 0, 1000, 100, 10, 0, 1, 0, 1000));
    const __m128i y = _mm_packs_epi32(places(_mm_unpacklo_epi8(vhi, z), 100, 10, 0, 1, 0, 0, 1000, 100),
                                      places(_mm_unpackhi_epi8(vhi, z), 10, 0, 1, 0, 1000, 100, 10, 1));
    // Three neighbouring pairs make a value: lanes 1, 4, 7 of s the first three,
    // lane 3 of t the fourth; lane 6 of t (two pairs) the pressure.
    const __m128i s = _mm_add_epi16(_mm_add_epi16(x, _mm_or_si128(_mm_srli_si128(x, 2), _mm_slli_si128(y, 14))),
                                    _mm_or_si128(_mm_srli_si128(x, 4), _mm_slli_si128(y, 12)));
    const __m128i t = _mm_add_epi16(_mm_add_epi16(y, _mm_srli_si128(y, 2)), _mm_srli_si128(y, 4));
    const unsigned day = unsigned(_mm_extract_epi16(x, 0));
    if ((minus & 3) || day < 1 || day > 31)
        return true;  // ignored, as the full rules ignore it
    // The values go in as bit patterns, a minus sign flips the sign bit: no
    // branch, no trip through the floating-point registers.
    const auto put = [](double& field, std::uint64_t bits, unsigned minusBits) {
        bits ^= std::uint64_t(minusBits != 0) << 63;
        std::memcpy(&field, &bits, sizeof bits);
    };
    TDatRecTyp& r = buf.Day(month, int(day));
    put(r.TMin, Tenths.Bits(unsigned(_mm_extract_epi16(s, 1))), minus & (7u << 3));
    put(r.T, Tenths.Bits(unsigned(_mm_extract_epi16(s, 4))), minus & (7u << 9));
    put(r.TMax, Tenths.Bits(unsigned(_mm_extract_epi16(s, 7))), minus & (7u << 15));
    put(r.Regen, Tenths.Bits(unsigned(_mm_extract_epi16(t, 3))), minus & (7u << 22));
    r.Schnee = l[21] == 'S';
    put(r.Druck, std::bit_cast<std::uint64_t>(double(_mm_extract_epi16(t, 6))), minus >> 28);
    setComment(r.Komm, l + 33, n - 33);
    return true;
}

bool quickDayLine(const TLine& line, int month, TYearSink& buf)
{
    if (line.n < 33 || line.truncated)
        return false;
    return quickFields(line.p, month, buf, [&] { return line.n; });
}

// The next line straight from the source's buffer when its fields are in the
// written layout: no line feed can lie among them, so the search for it
// starts behind them. False leaves the line to TLineSource::Next.
bool quickNextLine(TLineSource& src, int month, TYearSink& buf)
{
    const char* b;
    qsizetype avail;
    if (!src.Peek(b, avail) || avail < 34)
        return false;
    qsizetype used = 0;
    const bool done = quickFields(b, month, buf, [&]() -> qsizetype {
        const char* lf = findLineFeed(b + 33, avail - 33);
        if (!lf)
            return -1;  // the rest is not in the buffer yet
        used = lf - b + 1;
        return lf[-1] == '\r' ? lf - b - 1 : lf - b;
    });
    if (done)
        src.Skip(used);
    return done;
}

#else

// Blanks, an optional minus, digits: the right-aligned integer the writer puts
// into a field of W characters. Branch-free, for the quick line below.
template <int W>
bool intRun(const char* f, unsigned& value, bool& minus)
{
    bool ok = true, lead = true, neg = false;
    unsigned v = 0;
    for (int i = 0; i < W; ++i) {
        const unsigned d = unsigned(f[i] - '0');
        const bool digit = d < 10, blank = f[i] == ' ', dash = f[i] == '-';
        ok &= digit | ((blank | dash) & lead);
        lead = blank;
        neg |= dash;
        v = digit ? v * 10 + d : v;
    }
    value = v;
    minus = neg;
    return ok & (unsigned(f[W - 1] - '0') < 10);
}

// A value field of five characters with one decimal, as written.
inline bool field5(const char* f, double& out)
{
    unsigned v;
    bool neg;
    const unsigned d4 = unsigned(f[4] - '0');
    if (!(intRun<3>(f, v, neg) & (f[3] == '.') & (d4 < 10)))
        return false;
    const double x = Tenths[v * 10 + d4];
    out = neg ? -x : x;
    return true;
}

bool quickDayLine(const TLine& line, int month, TYearSink& buf)
{
    const char* l = line.p;
    if (line.n < 33 || line.truncated || l[2] != ',' || l[8] != ',' || l[14] != ',' || l[20] != ','
        || l[27] != ',' || l[32] != ',' || (l[21] != ' ' && l[21] != 'S'))
        return false;
    unsigned day, druck;
    bool dayNeg, druckNeg;
    TDatRecTyp r;
    // Every field is converted, no short cut: & on int, not &&.
    if (!(int(intRun<2>(l, day, dayNeg)) & int(field5(l + 3, r.TMin)) & int(field5(l + 9, r.T))
          & int(field5(l + 15, r.TMax)) & int(field5(l + 22, r.Regen)) & int(intRun<4>(l + 28, druck, druckNeg))))
        return false;
    if (dayNeg || day < 1 || day > 31)
        return true;  // ignored, as the full rules ignore it
    r.Schnee = l[21] == 'S';
    r.Druck = druckNeg ? -double(druck) : double(druck);
    r.Komm.SetBytes(l + 33, line.n - 33);
    buf.Day(month, int(day)) = r;
    return true;
}

bool quickNextLine(TLineSource&, int, TYearSink&) { return false; }

#endif

void readDayLine(const TLine& line, int month, TYearSink& buf, bool& err)
{
    if (QuickDayLines && quickDayLine(line, month, buf))
        return;
    const char* p = line.p;
    const char* e = line.p + line.n;
    bool lineErr = false;
    const int day = readIntField(p, e, lineErr);
    if (day < 1 || day > 31) {
        err = err || lineErr;
        return;
    }
    TDatRecTyp r;
    r.TMin = readValueField(p, e, MissingTemp, lineErr);
    r.T = readValueField(p, e, MissingTemp, lineErr);
    r.TMax = readValueField(p, e, MissingTemp, lineErr);
    r.Regen = readRegenField(p, e, r.Schnee, lineErr);
    const bool closed = fieldEnd(p, e) != e;
    r.Druck = readValueField(p, e, MissingDruck, lineErr);
    if (line.truncated && (p - line.p) + TKomm::MaxLen > line.n) {
        // The cut went through the fields, not only through the comment.
        err = true;
        return;
    }
    if (line.unterminated && !closed) {
        // A file that ends inside the fields of its last line was cut off
        // (a write that failed half-way): "1." of "1.5" must not pass for 1.0.
        err = true;
        return;
    }
    r.Komm.SetBytes(p, e - p);
    buf.Day(month, day) = r;
    err = err || lineErr;
}

bool isHeader(const TLine& l) { return l.n > 0 && l.p[0] == '#'; }

// ---------------------------------------------------------------- saving

QString errnoText(int e)
{
    switch (e) {
    case ENOSPC: return QStringLiteral("Auf dem Datenträger ist nicht genug Speicherplatz frei");
    case EDQUOT: return QStringLiteral("Das Speicherkontingent auf dem Datenträger ist erschöpft");
    case EFBIG: return QStringLiteral("Die Datei überschreitet die zulässige Größe");
    case EACCES:
    case EPERM: return QStringLiteral("Zugriff verweigert");
    case EROFS: return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case EIO: return QStringLiteral("Ein-/Ausgabefehler des Geräts");
    case ENOENT: return QStringLiteral("Der Ordner wurde nicht gefunden");
    case ENOTDIR: return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case EISDIR: return QStringLiteral("Der Name bezeichnet einen Ordner");
    case ENAMETOOLONG: return QStringLiteral("Der Dateiname ist zu lang");
    case EMFILE:
    case ENFILE: return QStringLiteral("Zu viele geöffnete Dateien");
    default: return QStringLiteral("Systemfehler %1 (%2)").arg(e).arg(QString::fromLocal8Bit(std::strerror(e)));
    }
}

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
    Len = std::uint8_t(std::clamp<qsizetype>(len, 0, MaxLen));
    if (Len)
        std::memcpy(Chars, data, Len);
    std::memset(Chars + Len, 0, MaxLen - Len);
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
    static const TDatRecTyp Missing;
    for (int m = 1; m <= 12; ++m)
        for (int d = 1, n = DaysOfMonth(m, year); d <= n; ++d)
            buf(m, d) = Missing;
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
    QByteArray out;
    out.reserve(12 * 12 + 366 * 70);
    for (int m = 1; m <= 12; ++m) {
        out.append('#');
        out.append(QByteArray::number(m));
        out.append(',');
        out.append(QByteArray::number(year));
        out.append("\r\n");
        for (int d = 1, n = DaysOfMonth(m, year); d <= n; ++d) {
            appendDayLine(out, d, buf(m, d));
            out.append("\r\n");
        }
    }
    return out;
}

namespace {

bool readYear(TByteSource bytes, std::uint16_t year, TDatBufTyp& buf, qsizetype lineLimit)
{
    TLineSource src(bytes, lineLimit);
    TLine line;
    bool header = false;
    while (!header && src.Next(line))
        header = isHeader(line);
    if (src.Failed())
        return false;
    TYearSink sink(year, buf);
    while (header) {
        bool err = false;
        const char* p = line.p + 1;
        const int month = readIntField(p, line.p + line.n, err);
        const bool known = month >= 1 && month <= 12;
        header = false;
        for (;;) {
            if (known && QuickDayLines && quickNextLine(src, month, sink))
                continue;
            if (!src.Next(line))
                break;
            if (isHeader(line)) {
                header = true;
                break;
            }
            if (known && line.n > 0)
                readDayLine(line, month, sink, err);
        }
        if (src.Failed())
            return false;
        if (err && month != 0 && messageProc()) {
            sink.FillMissing();
            messageProc()(QStringLiteral("Fehler in Daten für %1/%2!").arg(month).arg(year));
        }
    }
    return true;
}

}  // namespace

bool ReadYearDevice(QIODevice& dev, std::uint16_t year, TDatBufTyp& buf, qsizetype lineLimit)
{
    return readYear({readDevice, &dev}, year, buf, lineLimit);
}

namespace {

// Closes the descriptor on every way out.
struct TFd {
    int Fd;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

}  // namespace

bool ReadYearFile(const QString& fileName, std::uint16_t year, TDatBufTyp& buf)
{
    if (fileName.isEmpty())
        return false;
    // Plain system calls: a scan opens a hundred files, and QFile's engine
    // costs more than reading one. O_NONBLOCK keeps a pipe without a writer
    // from blocking the open; it is refused right after.
    // Names of Qt resources (":/...") never gave a file with a handle, and a
    // NUL would cut the name short: neither is a year file.
    const QByteArray name = QFile::encodeName(fileName);
    if (fileName.startsWith(QLatin1Char(':')) || name.contains('\0'))
        return false;
    TFd fd{::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (fd.Fd < 0)
        return false;
    // A folder, a pipe or a device under the name is no year file.
    struct stat st;
    if (::fstat(fd.Fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    TFileSource file{fd.Fd, qint64(st.st_size)};
    return readYear({readFile, &file}, year, buf, 65536);
}

namespace detail {

void SetQuickDayLines(bool on) { QuickDayLines = on; }

void WriteAll(int fd, const QByteArray& data, const QString& fileName)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throwWriteError(fileName, errnoText(n < 0 ? errno : EIO));
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0 && errno != EINVAL)
        throwWriteError(fileName, errnoText(errno));
}

}  // namespace detail

void WriteYearFile(const QString& fileName, std::uint16_t year, const TDatBufTyp& buf)
{
    const QByteArray text = YearFileText(year, buf);

    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile())
        throwWriteError(fileName, target.isDir() ? errnoText(EISDIR)
                                                 : QStringLiteral("Der Name bezeichnet keine gewöhnliche Datei"));
    if (!target.absoluteDir().exists())
        throwWriteError(fileName, errnoText(ENOENT));
    if (target.exists() && !target.isWritable())
        throwWriteError(fileName, QStringLiteral("Die Datei ist schreibgeschützt"));

    // The new text goes into a temporary file next to the target, which replaces
    // the target only once every byte is on the disk: a failure on the way leaves
    // the previous file as it was.
    QSaveFile f(fileName);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly)) {
        const int e = errno;
        throwWriteError(fileName, e ? errnoText(e) : f.errorString());
    }
    try {
        detail::WriteAll(f.handle(), text, fileName);
    } catch (...) {
        f.cancelWriting();
        throw;
    }
    errno = 0;
    if (!f.commit()) {
        const int e = errno;
        throwWriteError(fileName, e ? errnoText(e) : f.errorString());
    }
    // Make the rename itself durable.
    const QFileInfo written(target.isSymLink() ? target.canonicalFilePath() : target.absoluteFilePath());
    const QByteArray dir = QFile::encodeName(written.absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        const int rc = ::fsync(dfd);
        const int e = errno;
        ::close(dfd);
        if (rc != 0 && e == EIO)
            throwWriteError(fileName, errnoText(e));
    }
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
