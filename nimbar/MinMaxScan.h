#pragma once
// Minima, maxima and precipitation sums over a period of months, read from the
// archive's year files. No window involved: the "Auswertungen" window shows
// what ScanPeriod finds.
#include <QList>
#include <QString>
#include <cstdint>

namespace nimbar {

// A value with the day it belongs to. Tag and Monat are 0 for monthly and
// yearly values; Jahr 0 means that nothing was found.
struct TMValue {
    double Wert = 0.0;
    std::uint16_t Tag = 0;
    std::uint16_t Monat = 0;
    std::uint16_t Jahr = 0;
};

// A period of whole months, first and last month included; months 1..12.
struct TPeriod {
    int VonMonat = 1;
    int VonJahr = 0;
    int BisMonat = 12;
    int BisJahr = 0;
    friend bool operator==(const TPeriod&, const TPeriod&) = default;
};

// Number of months of a period; 0 or less when the start lies after the end.
int PeriodMonths(const TPeriod& p);
// The period of `months` months whose last month is monat/jahr.
TPeriod PeriodEndingAt(int monat, int jahr, int months);

struct TMinMaxResult {
    TMValue dmint;  // lowest daily minimum temperature
    TMValue dmaxt;  // highest daily maximum temperature
    TMValue dminp;  // lowest daily pressure
    TMValue dmaxp;  // highest daily pressure
    TMValue dmaxn;  // largest daily precipitation, dated to the day it fell
    TMValue mmaxn;  // largest monthly precipitation (Tag 0)
    TMValue ymaxn;  // largest yearly precipitation (Tag, Monat 0)
    double Summe = 0.0;       // precipitation total of the period
    QList<int> FehlerJahre;   // years whose file could not be read, ascending
};

// The values a result starts from; they are also what is shown when a kind of
// value does not occur in the period.
TMinMaxResult ResetResult();

// Evaluates the period over the year files in dpath (ending with the path
// delimiter). A day's precipitation was measured in the morning and belongs to
// the day before: the amounts recorded from the second day of the first month
// up to the first day after the last month make up the period. Equal values
// keep the earliest date. A year file that cannot be read is listed in
// FehlerJahre and skipped; messages about faulty data in a file go to wetsub's
// message procedure, once per file.
TMinMaxResult ScanPeriod(const QString& dpath, const TPeriod& period);

// "31.12.2022", "3.2023" (monthly), "2022" (yearly), "" when not found.
QString MValueDateText(const TMValue& v);
// The values are shown with common::FormatFixedNumber: -100,0  1500.
// The note about unreadable years: "Fehler beim Laden der Daten für:" and, in a
// second line, the years joined by ","; empty when every year was read.
QString FailedYearsNote(const QList<int>& years);

}  // namespace nimbar
