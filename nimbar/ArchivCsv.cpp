#include "ArchivCsv.h"

#include "wetsub/BinRecords.h"
#include "wetsub/WetSub.h"

#include <memory>

namespace nimbar {

namespace {

void Zahl(QByteArray& out, double v, bool da, int stellen, char dezimal)
{
    out += ';';
    if (!da)
        return;
    const qsizetype at = out.size();
    out += wetsub::FormatFixed(v, stellen, 0);
    if (dezimal != '.')
        for (qsizetype i = at; i < out.size(); ++i)
            if (out[i] == '.')
                out[i] = dezimal;
}

void Zwei(QByteArray& out, int v)
{
    out += char('0' + v / 10 % 10);
    out += char('0' + v % 10);
}

void Kommentar(QByteArray& out, const wetsub::TKomm& k)
{
    out += ';';
    if (k.IsEmpty())
        return;
    const QByteArray ansi = k.Bytes();
    bool ascii = true;
    bool quote = false;
    for (char c : ansi) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        quote = quote || c == ';' || c == '"' || c == '\r' || c == '\n';
    }
    const QByteArray text = ascii ? ansi : wetsub::AnsiToString(ansi).toUtf8();
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

TArchivCsv ArchivCsv(const QString& dpath, const TPeriod& period, QChar dezimal)
{
    TArchivCsv r;
    const int months = PeriodMonths(period);
    if (months < 1)
        return r;
    const char dec = dezimal.toLatin1();
    r.Text.reserve(qsizetype(months) * 31 * 48 + 64);
    r.Text += "Datum;TMin;TMit;TMax;Regen;Schnee;Druck;Kommentar\r\n";
    auto buf = std::make_unique<wetsub::TDatBufTyp>();
    wetsub::TYearFileReader reader;
    for (int y = period.VonJahr; y <= period.BisJahr; ++y) {
        const bool ok = y >= 0 && y <= 0xFFFF &&
                        reader.Read(dpath + wetsub::YearFileName(std::uint16_t(y)), std::uint16_t(y), *buf);
        if (!ok) {
            r.FehlendeJahre << y;
            wetsub::ClearYear(y, *buf);
        }
        const int vonM = y == period.VonJahr ? period.VonMonat : 1;
        const int bisM = y == period.BisJahr ? period.BisMonat : 12;
        for (int m = vonM; m <= bisM; ++m)
            for (int d = 1; d <= wetsub::DaysOfMonth(m, y); ++d) {
                const wetsub::TDatRecTyp& t = (*buf)(m, d);
                QByteArray& out = r.Text;
                Zwei(out, d);
                out += '.';
                Zwei(out, m);
                out += '.';
                if (y < 1000)
                    out += QByteArray::number(y).rightJustified(4, '0');
                else
                    out += QByteArray::number(y);
                Zahl(out, t.TMin, wetsub::TempPresent(t.TMin), 1, dec);
                Zahl(out, t.T, wetsub::TempPresent(t.T), 1, dec);
                Zahl(out, t.TMax, wetsub::TempPresent(t.TMax), 1, dec);
                Zahl(out, t.Regen, wetsub::RegenPresent(t.Regen), 1, dec);
                out += t.Schnee ? ";S" : ";";
                Zahl(out, t.Druck, wetsub::DruckPresent(t.Druck), 0, dec);
                Kommentar(out, t.Komm);
                out += "\r\n";
                ++r.Tage;
            }
    }
    return r;
}

void SchreibeAusgabe(const QString& fileName, const QByteArray& bytes) { wetsub::WriteFileAtomic(fileName, bytes); }

}  // namespace nimbar
