#pragma once
// Which months a station folder holds: the month files it contains
// ("WS_" month "_" two-digit year ".dat"), by their names.
#include <QString>

namespace stavio {

struct TStationMonthName {
    int Month = 0;  // 1..12; 0: none
    int Year = 0;
};

// The year a two-digit year of a file name stands for among the years the
// window can show (1990..2030); 0 when it stands for none of them.
int StationFileYear(int twoDigits);

// Whether the folder holds the file of month/year.
bool HoldsStationMonth(const QString& folder, int month, int year);

// The newest month (by the file names) whose file the folder holds; Month 0
// when it holds none.
TStationMonthName NewestStationMonth(const QString& folder);

// The month a folder opens on: month/year when the folder holds it,
// otherwise the newest month it holds, otherwise month/year all the same
// (whose file the load then reports as missing).
TStationMonthName MonthToOpen(const QString& folder, int month, int year);

}  // namespace stavio
