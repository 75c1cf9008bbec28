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
    wetsub::TDatBufTyp DatenBuffer;    // the year with this window's changes
    wetsub::TDatBufTyp Base;           // the year as the file held it (read or last written)
    wetsub::TYearStamp Stamp;          // the file as it was read or last written
    wetsub::TChangedDays EditedDays;   // days edited here and not yet saved
};

using TData = std::array<TJahresDaten, 3>;

// Reads the year file of `year` in `folder` (a folder name ending with the
// delimiter) with 31 December of the year before and 1 January of the year
// after into `d`: Loaded, with its name, year and stamp, nothing edited.
// When the file cannot be read, false, and `d` stays as it was.
bool ReadJahresDaten(const QString& folder, int year, TJahresDaten& d);

// "Januar" .. "Dezember"; month 1..12.
QString MonthName(int month);

// The text every window shows for a stored value: empty when `present`
// (wetsub::TempPresent, RegenPresent or DruckPresent) finds it missing.
QString ValueText(double v, bool (*present)(double), int decimals);

}  // namespace nimbar
