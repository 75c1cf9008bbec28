#pragma once
// Ready-made layouts for the common sources of daily values: the whole
// layout at once, and the recognition of a file by its first line.
#include "tabulo/CsvImport.h"

#include <QString>

#include <vector>

namespace tabulo {

struct TProfile {
    QString Name;   // "dwd-kl", as on the command line and in the settings
    QString Title;  // what the window's choice shows
    TCsvLayout Layout;
};

// dwd-kl, noaa-daily, meteostat-daily, cumulus-dayfile.
const std::vector<TProfile>& Profiles();
// The profile of that name (case-insensitive); nullptr for none.
const TProfile* FindProfile(const QString& name);

// The profile's layout fitted to a file: for the station program's day file
// the delimiter, the decimal separator and the date's separator come from
// its first line (they follow the writer's locale). Other profiles as they are.
TCsvLayout ProfileLayout(const TProfile& profile, const TTextLines& lines);

// The profile a file's first line belongs to (its header line, or for the
// day file its form); nullptr when none fits.
const TProfile* MatchProfile(const TTextLines& lines);

}  // namespace tabulo
