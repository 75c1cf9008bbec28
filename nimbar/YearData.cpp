#include "YearData.h"

#include "common/Numbers.h"

#include <memory>

namespace nimbar {

bool ReadJahresDaten(const QString& folder, int year, TJahresDaten& d)
{
    if (year < 0 || year > 65535)
        return false;
    const QString name = folder + wetsub::YearFileName(quint16(year));
    // Read into a scratch buffer: a failed read must leave the slot as it was.
    auto buf = std::make_unique<wetsub::TDatBufTyp>();
    wetsub::TYearStamp stamp;
    if (!wetsub::ReadYearFileStamped(name, quint16(year), *buf, stamp))
        return false;
    d.DatenBuffer = *buf;
    d.Base = *buf;
    wetsub::ReadLastPreviousDay(folder, quint16(year), d.LastPreviousDay);
    wetsub::ReadFirstNextDay(folder, quint16(year), d.FirstNextDay);
    d.Loaded = true;
    d.DatName = name;
    d.DatJahr = year;
    d.Stamp = stamp;
    d.EditedDays.reset();
    return true;
}

QString MonthName(int month)
{
    static const char* const names[12] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                          "Juli", "August", "September", "Oktober", "November", "Dezember"};
    if (month < 1 || month > 12)
        return QString();
    // "März" needs the UTF-8 decoding; month 3 takes names[2].
    return QString::fromUtf8(names[month - 1]);
}

QString ValueText(double v, bool (*present)(double), int decimals)
{
    return present(v) ? common::FormatNumber(v, decimals) : QString();
}

}  // namespace nimbar
