#pragma once
// The month steps of the main window's navigation, window-free. A step that
// leaves the year names the neighbouring year; the window then loads it, and
// when that load fails the month changes all the same, within the year shown.
namespace nimbar {

struct TMonthStep {
    int Monat = 1;
    int Jahre = 0;  // -1 the previous year, +1 the next one, 0 the year stays
    friend bool operator==(const TMonthStep&, const TMonthStep&) = default;
};

// Month 1..12 in, the month to show and the year step out.
TMonthStep MonthOn(int monat);      // MonIncr: December goes to January of the next year
TMonthStep MonthBack(int monat);    // MonDecr: January goes to December of the previous year
TMonthStep QuarterOn(int monat);    // Mon3Vor: 3 on, stopping at December; from December to January of the next year
TMonthStep QuarterBack(int monat);  // Mon3Zur: 3 back, stopping at January; from January to December of the previous year
TMonthStep ToJanuary(int monat);    // JanuarClick: in January to December of the previous year
TMonthStep ToDecember(int monat);   // DezemberClick: in December to January of the next year

// The year shown after a year step to jahr + schritt: that year when its load
// succeeded, else the year as it was.
int YearAfterStep(int jahr, int schritt, bool loaded);

}  // namespace nimbar
