#pragma once
// Minima, maxima and precipitation sums over a period of months, read from the
// archive's year files. No window involved: the "Auswertungen" window shows
// what ScanPeriod finds.
#include "wetsub/WetSub.h"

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

// The values of one year shown beside the chart. A day's temperature is T, or
// (TMin + TMax) / 2 when T is missing and both others are present; a day with
// neither counts for nothing. The precipitation is what fell in the year: the
// amounts recorded from 2 January up to 1 January of the next year
// (firstNextDay), missing amounts left out.
struct TYearValues {
    double Mittel = 0.0;  // mean of the days' temperatures; 0 when TempTage is 0
    int TempTage = 0;     // days with a temperature
    double Regen = 0.0;   // precipitation total
};
TYearValues YearValues(const wetsub::TDatBufTyp& buf, int jahr, const wetsub::TDatRecTyp& firstNextDay);

// "31.12.2022", "3.2023" (monthly), "2022" (yearly), "" when not found.
QString MValueDateText(const TMValue& v);
// The values are shown with common::FormatFixedNumber: -100,0  1500.
// The note about unreadable years: "Fehler beim Laden der Daten für:" and, in a
// second line, the years joined by ","; empty when every year was read.
QString FailedYearsNote(const QList<int>& years);

}  // namespace nimbar
