#include "MinMaxScan.h"

#include "wetsub/WetSub.h"

#include <QLocale>
#include <QStringList>
#include <memory>

namespace nimbar {

namespace {

// Month counts are taken from January of year 0; floor division keeps them
// right for any sign.
int MonthIndex(int monat, int jahr) { return jahr * 12 + (monat - 1); }

int FloorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

void Set(TMValue& v, double wert, int tag, int monat, int jahr)
{
    v.Wert = wert;
    v.Tag = static_cast<std::uint16_t>(tag);
    v.Monat = static_cast<std::uint16_t>(monat);
    v.Jahr = static_cast<std::uint16_t>(jahr);
}

// The running precipitation values.
struct TRegen {
    double Monat = 0.0;    // this month's total
    double Jahr = 0.0;     // this year's total
    double Periode = 0.0;  // the period's total
    TMValue Max;           // largest daily amount
};

// A day's amount, dated to the day it fell.
inline void AddRegen(TRegen& s, double regen, int tag, int monat, int jahr)
{
    if (!wetsub::RegenPresent(regen))
        return;
    if (regen > s.Max.Wert)
        Set(s.Max, regen, tag, monat, jahr);
    s.Monat += regen;
    s.Jahr += regen;
    s.Periode += regen;
}

// The amounts recorded on days 2..tage of a month, which fell on the day
// before. A function of its own, kept out of line, so that the sums stay in
// registers: in the scan's loop the compiler keeps them in memory, since they
// live across the file reads, and then every addition waits for the one
// before it to be stored.
[[gnu::noinline]] TRegen AddMonthRegen(TRegen s, const wetsub::TDatRecTyp* days, int tage, int monat, int jahr)
{
    for (int d = 2; d <= tage; ++d)
        AddRegen(s, days[d - 1].Regen, d - 1, monat, jahr);
    return s;
}

bool ReadYear(wetsub::TYearFileReader& reader, const QString& dpath, int jahr, wetsub::TDatBufTyp& buf)
{
    if (jahr < 0 || jahr > 0xFFFF)
        return false;
    const auto y = static_cast<std::uint16_t>(jahr);
    return reader.Read(dpath + wetsub::YearFileName(y), y, buf);
}

}  // namespace

int PeriodMonths(const TPeriod& p)
{
    return MonthIndex(p.BisMonat, p.BisJahr) - MonthIndex(p.VonMonat, p.VonJahr) + 1;
}

TPeriod PeriodEndingAt(int monat, int jahr, int months)
{
    const int a = MonthIndex(monat, jahr) - months + 1;
    TPeriod p;
    p.VonMonat = a - FloorDiv(a, 12) * 12 + 1;
    p.VonJahr = FloorDiv(a, 12);
    p.BisMonat = monat;
    p.BisJahr = jahr;
    return p;
}

TMinMaxResult ResetResult()
{
    TMinMaxResult r;
    r.dmint.Wert = 100.0;
    r.dmaxt.Wert = -100.0;
    r.dminp.Wert = 1500.0;
    r.dmaxp.Wert = 500.0;
    return r;
}

TMinMaxResult ScanPeriod(const QString& dpath, const TPeriod& period)
{
    using wetsub::DruckPresent;
    using wetsub::TempPresent;
    TMinMaxResult r = ResetResult();
    if (PeriodMonths(period) < 1)
        return r;

    // One year buffer. Each file is read once, so a faulty file is reported
    // once and the scan stays fast over long periods: the following year is
    // read into the same buffer once this year is evaluated up to its last
    // day, and its 1 January closes this year's December.
    auto year = std::make_unique<wetsub::TDatBufTyp>();
    wetsub::TDatBufTyp& buf = *year;
    wetsub::TYearFileReader reader;
    bool curOk = ReadYear(reader, dpath, period.VonJahr, buf);

    // The running values live in locals, not in the result, so that they can
    // stay in registers while the days go by.
    TMValue dmint = r.dmint, dmaxt = r.dmaxt, dminp = r.dminp, dmaxp = r.dmaxp;
    TMValue mmaxn = r.mmaxn, ymaxn = r.ymaxn;
    TRegen regen;
    regen.Max = r.dmaxn;
    regen.Periode = r.Summe;

    for (int y = period.VonJahr; y <= period.BisJahr; ++y) {
        const int vonM = (y == period.VonJahr) ? period.VonMonat : 1;
        const int bisM = (y == period.BisJahr) ? period.BisMonat : 12;

        // The following year's file is needed for the next round anyway, and
        // for this year's December when it is the last month of the period.
        const bool needNext = y < period.BisJahr || (bisM == 12 && curOk);
        bool nextRead = false;
        bool nextOk = false;
        const auto readNext = [&] {
            nextRead = true;
            if (needNext)
                nextOk = ReadYear(reader, dpath, y + 1, buf);
        };

        if (!curOk) {
            r.FehlerJahre.append(y);
        } else {
            regen.Jahr = 0.0;
            for (int m = vonM; m <= bisM; ++m) {
                regen.Monat = 0.0;
                const int tage = wetsub::DaysOfMonth(m, y);
                const wetsub::TDatRecTyp* const days = &buf(m, 1);
                for (int d = 1; d <= tage; ++d) {
                    const wetsub::TDatRecTyp& t = days[d - 1];
                    // A new extreme is rare: that comparison comes first.
                    if (t.TMin < dmint.Wert && TempPresent(t.TMin))
                        Set(dmint, t.TMin, d, m, y);
                    if (t.TMax > dmaxt.Wert && TempPresent(t.TMax))
                        Set(dmaxt, t.TMax, d, m, y);
                    if (t.Druck < dminp.Wert && DruckPresent(t.Druck))
                        Set(dminp, t.Druck, d, m, y);
                    if (t.Druck > dmaxp.Wert && DruckPresent(t.Druck))
                        Set(dmaxp, t.Druck, d, m, y);
                }
                // The sums share nothing with the extremes above. The first
                // day's amount fell on the previous month's last day: counted
                // there, or before the period.
                regen = AddMonthRegen(regen, days, tage, m, y);
                // The first day after the month closes its last day.
                if (m < 12) {
                    AddRegen(regen, buf(m + 1, 1).Regen, tage, m, y);
                } else {
                    readNext();  // this year is done with
                    if (nextOk)
                        AddRegen(regen, buf(1, 1).Regen, tage, m, y);
                }
                if (regen.Monat > mmaxn.Wert)
                    Set(mmaxn, regen.Monat, 0, m, y);
            }
            if (regen.Jahr > ymaxn.Wert)
                Set(ymaxn, regen.Jahr, 0, 0, y);
        }
        if (!nextRead)
            readNext();
        curOk = nextOk;
    }
    r.dmint = dmint;
    r.dmaxt = dmaxt;
    r.dminp = dminp;
    r.dmaxp = dmaxp;
    r.dmaxn = regen.Max;
    r.mmaxn = mmaxn;
    r.ymaxn = ymaxn;
    r.Summe = regen.Periode;
    return r;
}

TYearValues YearValues(const wetsub::TDatBufTyp& buf, int jahr, const wetsub::TDatRecTyp& firstNextDay)
{
    double tsum = 0;
    TYearValues v;
    for (int m = 1; m <= 12; ++m)
        for (int t = 1; t <= wetsub::DaysOfMonth(m, jahr); ++t) {
            const wetsub::TDatRecTyp& r = buf(m, t);
            if (wetsub::TempPresent(r.T)) {
                tsum += r.T;
                ++v.TempTage;
            } else if (wetsub::TempPresent(r.TMin) && wetsub::TempPresent(r.TMax)) {
                tsum += (r.TMin + r.TMax) / 2;
                ++v.TempTage;
            }
            // 1 January's amount fell in the year before.
            if (!(m == 1 && t == 1) && wetsub::RegenPresent(r.Regen))
                v.Regen += r.Regen;
        }
    if (wetsub::RegenPresent(firstNextDay.Regen))
        v.Regen += firstNextDay.Regen;
    if (v.TempTage > 0)
        v.Mittel = tsum / v.TempTage;
    return v;
}

QString MValueDateText(const TMValue& v)
{
    if (v.Jahr == 0)
        return QString();
    QString s;
    if (v.Tag > 0)
        s += QString::number(v.Tag) + QLatin1Char('.');
    if (v.Monat > 0)
        s += QString::number(v.Monat) + QLatin1Char('.');
    return s + QString::number(v.Jahr);
}

QString FailedYearsNote(const QList<int>& years)
{
    if (years.isEmpty())
        return QString();
    QStringList list;
    for (int y : years)
        list << QString::number(y);
    return QStringLiteral("Fehler beim Laden der Daten für:\n") + list.join(QLatin1Char(','));
}

}  // namespace nimbar
