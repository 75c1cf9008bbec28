#pragma once
// The year slots of the archive program's main window.
#include "wetsub/WetSub.h"
#include "wetsub/YearSave.h"

#include <QString>
#include <array>
#include <cstdint>

namespace nimbar {

enum TDataSet { dsMain = 0, dsComp = 1, dsPrint = 2 };

struct TJahresDaten {
    bool Loaded = false;
    std::int32_t DatJahr = 0;
    QString DatName;                   // data folder + W<year>.WDT
    wetsub::TDatRecTyp LastPreviousDay; // 31 December of the year before
    wetsub::TDatRecTyp FirstNextDay;    // 1 January of the year after
    wetsub::TDatBufTyp DatenBuffer;
    wetsub::TYearStamp Stamp;          // the file as it was read or last written
    wetsub::TChangedDays EditedDays;   // days edited here and not yet saved
};

using TData = std::array<TJahresDaten, 3>;

// Every number shown to the user: fixed-point text in the user's locale with
// `decimals` places and at most 5 significant digits (places beyond them are
// zeros; halves away from zero); numbers of more than 5 integer digits in
// exponent form. No group separators.
QString ListenWert(double v, int decimals);

// "Januar" .. "Dezember"; month 1..12.
QString MonthName(int month);

}  // namespace nimbar
