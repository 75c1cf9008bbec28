#include "ArchivCsv.h"

#include "wetsub/BinRecords.h"
#include "wetsub/WetSub.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace nimbar {

namespace {

// The longest line but its comment: the date, eight separators, five values
// of at most 16 characters (the year file writes any value up to 1e9), "S",
// CR LF.
constexpr qsizetype MaxLineWithoutComment = 10 + 8 + 5 * 16 + 1 + 2;
// A comment: 29 characters of up to 3 bytes in UTF-8, each doubled when it is
// a quote, and the two quotes around it.
constexpr qsizetype MaxComment = 29 * 3 * 2 + 2;

// A value the year file holds is a whole number of tenths (of hPa for the
// pressure): its text is that integer with the decimal separator put in,
// which is what wetsub::FormatFixed writes for it. Anything else (a value
// typed with more decimals, a negative zero, a huge one) goes through
// FormatFixed. Returns the end of what was written, nullptr when it did not.
char* GanzeZehntel(char* p, double v, int stellen, char dezimal)
{
    const double scaled = stellen == 1 ? v * 10.0 : v;
    if (!(std::fabs(scaled) < 1e9))
        return nullptr;
    const double r = scaled < 0 ? scaled - 0.5 : scaled + 0.5;
    const int t = int(r);  // rounded half away from zero
    if (std::fabs(scaled - double(t)) > 1e-6 || (t == 0 && std::signbit(v)))
        return nullptr;
    char buf[16];
    int n = 0;
    unsigned a = t < 0 ? 0u - unsigned(t) : unsigned(t);
    if (stellen == 1) {
        buf[n++] = char('0' + a % 10);
        buf[n++] = dezimal;
        a /= 10;
    }
    do {
        buf[n++] = char('0' + a % 10);
        a /= 10;
    } while (a != 0);
    if (t < 0)
        buf[n++] = '-';
    while (n > 0)
        *p++ = buf[--n];
    return p;
}

char* Zahl(char* p, double v, bool da, int stellen, char dezimal)
{
    *p++ = ';';
    if (!da)
        return p;
    if (char* e = GanzeZehntel(p, v, stellen, dezimal))
        return e;
    const QByteArray text = wetsub::FormatFixed(v, stellen, 0);
    // A value read from a year file is below wetsub::MaxFieldValue: its text
    // fits the room of a line.
    if (text.size() > 15)
        return p;
    for (char c : text)
        *p++ = c == '.' ? dezimal : c;
    return p;
}

inline char* Zwei(char* p, int v)
{
    *p++ = char('0' + v / 10 % 10);
    *p++ = char('0' + v % 10);
    return p;
}

char* Kommentar(char* p, const wetsub::TKomm& k)
{
    *p++ = ';';
    if (k.IsEmpty())
        return p;
    bool ascii = true;
    bool quote = false;
    for (int i = 0; i < k.Len; ++i) {
        const char c = k.Chars[i];
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        quote = quote || c == ';' || c == '"' || c == '\r' || c == '\n';
    }
    const QByteArray text = ascii ? QByteArray(k.Chars, k.Len) : wetsub::AnsiToString(k.Bytes()).toUtf8();
    if (quote)
        *p++ = '"';
    for (char c : text) {
        if (c == '"')
            *p++ = '"';
        *p++ = c;
    }
    if (quote)
        *p++ = '"';
    return p;
}

}  // namespace

TArchivCsv ArchivCsv(const QString& dpath, const TPeriod& period, QChar dezimal)
{
    TArchivCsv r;
    const int months = PeriodMonths(period);
    if (months < 1)
        return r;
    const char dec = dezimal.toLatin1();
    QByteArray& out = r.Text;
    out = "Datum;TMin;TMit;TMax;Regen;Schnee;Druck;Kommentar\r\n";
    qsizetype used = out.size();
    out.resize(used + qsizetype(months) * 31 * 48);
    auto buf = std::make_unique<wetsub::TDatBufTyp>();
    wetsub::TYearFileReader reader;
    for (int y = period.VonJahr; y <= period.BisJahr; ++y) {
        const bool ok = y >= 0 && y <= 0xFFFF &&
                        reader.Read(dpath + wetsub::YearFileName(std::uint16_t(y)), std::uint16_t(y), *buf);
        if (!ok) {
            r.FehlendeJahre << y;
            wetsub::ClearYear(y, *buf);
        }
        const QByteArray jahrText = QByteArray::number(y).rightJustified(4, '0');
        const int vonM = y == period.VonJahr ? period.VonMonat : 1;
        const int bisM = y == period.BisJahr ? period.BisMonat : 12;
        for (int m = vonM; m <= bisM; ++m)
            for (int d = 1; d <= wetsub::DaysOfMonth(m, y); ++d) {
                const wetsub::TDatRecTyp& t = (*buf)(m, d);
                const qsizetype room = MaxLineWithoutComment + jahrText.size() + (t.Komm.IsEmpty() ? 0 : MaxComment);
                if (used + room > out.size())
                    out.resize(std::max(out.size() * 2, used + room));
                char* const begin = out.data() + used;
                char* p = Zwei(begin, d);
                *p++ = '.';
                p = Zwei(p, m);
                *p++ = '.';
                for (char c : jahrText)
                    *p++ = c;
                p = Zahl(p, t.TMin, wetsub::TempPresent(t.TMin), 1, dec);
                p = Zahl(p, t.T, wetsub::TempPresent(t.T), 1, dec);
                p = Zahl(p, t.TMax, wetsub::TempPresent(t.TMax), 1, dec);
                p = Zahl(p, t.Regen, wetsub::RegenPresent(t.Regen), 1, dec);
                *p++ = ';';
                if (t.Schnee)
                    *p++ = 'S';
                p = Zahl(p, t.Druck, wetsub::DruckPresent(t.Druck), 0, dec);
                p = Kommentar(p, t.Komm);
                *p++ = '\r';
                *p++ = '\n';
                used += p - begin;
                ++r.Tage;
            }
    }
    out.resize(used);
    return r;
}

void SchreibeAusgabe(const QString& fileName, const QByteArray& bytes) { wetsub::WriteFileAtomic(fileName, bytes); }

}  // namespace nimbar
