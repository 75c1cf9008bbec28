#include "MinMaxScan.h"

#include "wetsub/WetSub.h"

#include <QLocale>
#include <QStringList>
#include <memory>
#include <utility>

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

bool ReadYear(const QString& dpath, int jahr, wetsub::TDatBufTyp& buf)
{
    if (jahr < 0 || jahr > 0xFFFF)
        return false;
    const auto y = static_cast<std::uint16_t>(jahr);
    return wetsub::ReadYearFile(dpath + wetsub::YearFileName(y), y, buf);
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
    using wetsub::ValueDiffers;
    TMinMaxResult r = ResetResult();
    if (PeriodMonths(period) < 1)
        return r;

    // Two year buffers: the year being evaluated and the following one, whose
    // 1 January closes December. Each file is read once, so a faulty file is
    // reported once and the scan stays fast over long periods.
    auto cur = std::make_unique<wetsub::TDatBufTyp>();
    auto next = std::make_unique<wetsub::TDatBufTyp>();
    bool curOk = ReadYear(dpath, period.VonJahr, *cur);

    // The running values live in locals, not in the result, so that they can
    // stay in registers while the days go by.
    TMValue dmint = r.dmint, dmaxt = r.dmaxt, dminp = r.dminp, dmaxp = r.dmaxp;
    TMValue dmaxn = r.dmaxn, mmaxn = r.mmaxn, ymaxn = r.ymaxn;
    double summe = r.Summe;

    for (int y = period.VonJahr; y <= period.BisJahr; ++y) {
        const int vonM = (y == period.VonJahr) ? period.VonMonat : 1;
        const int bisM = (y == period.BisJahr) ? period.BisMonat : 12;

        // The following year's file is needed for the next round anyway, and
        // for this year's December when it is the last month of the period.
        // It is read once this year is evaluated up to its last day, while
        // this year's days are still in the cache.
        const bool needNext = y < period.BisJahr || (bisM == 12 && curOk);
        bool nextRead = false;
        bool nextOk = false;
        const auto readNext = [&] {
            nextRead = true;
            if (needNext)
                nextOk = ReadYear(dpath, y + 1, *next);
        };

        if (!curOk) {
            r.FehlerJahre.append(y);
        } else {
            double jahrSumme = 0.0;
            for (int m = vonM; m <= bisM; ++m) {
                double monSumme = 0.0;
                const int tage = wetsub::DaysOfMonth(m, y);
                auto addRegen = [&](double regen, int tag) {
                    if (!ValueDiffers(wetsub::MissingRegen, regen))
                        return;
                    if (regen > dmaxn.Wert)
                        Set(dmaxn, regen, tag, m, y);
                    monSumme += regen;
                    jahrSumme += regen;
                    summe += regen;
                };
                const wetsub::TDatRecTyp* const days = &(*cur)(m, 1);
                for (int d = 1; d <= tage; ++d) {
                    const wetsub::TDatRecTyp& t = days[d - 1];
                    // A new extreme is rare: that comparison comes first.
                    if (t.TMin < dmint.Wert && ValueDiffers(wetsub::MissingTemp, t.TMin))
                        Set(dmint, t.TMin, d, m, y);
                    if (t.TMax > dmaxt.Wert && ValueDiffers(wetsub::MissingTemp, t.TMax))
                        Set(dmaxt, t.TMax, d, m, y);
                    if (t.Druck < dminp.Wert && ValueDiffers(wetsub::MissingDruck, t.Druck))
                        Set(dminp, t.Druck, d, m, y);
                    if (t.Druck > dmaxp.Wert && ValueDiffers(wetsub::MissingDruck, t.Druck))
                        Set(dmaxp, t.Druck, d, m, y);
                    // The first day's amount fell on the previous month's
                    // last day: counted there, or before the period.
                    if (d > 1)
                        addRegen(t.Regen, d - 1);
                }
                // The first day after the month closes its last day.
                if (m < 12) {
                    addRegen((*cur)(m + 1, 1).Regen, tage);
                } else {
                    readNext();
                    if (nextOk)
                        addRegen((*next)(1, 1).Regen, tage);
                }
                if (monSumme > mmaxn.Wert)
                    Set(mmaxn, monSumme, 0, m, y);
            }
            if (jahrSumme > ymaxn.Wert)
                Set(ymaxn, jahrSumme, 0, 0, y);
        }
        if (!nextRead)
            readNext();
        std::swap(cur, next);
        curOk = nextOk;
    }
    r.dmint = dmint;
    r.dmaxt = dmaxt;
    r.dminp = dminp;
    r.dmaxp = dmaxp;
    r.dmaxn = dmaxn;
    r.mmaxn = mmaxn;
    r.ymaxn = ymaxn;
    r.Summe = summe;
    return r;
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

QString FormatValue(double v, int decimals)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(v, 'f', decimals);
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
