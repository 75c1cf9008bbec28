#pragma once
// The export of a station month into the archive year file: interval records
// become archive days of sensor 1's temperature, the rain sum and the mean
// pressure reduced to sea level. No windows here: the main window and the
// command line both run it and show its messages their own way.
#include "stavio/WsData.h"
#include "wetsub/WetSub.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>

namespace stavio {

// The export time of day as the settings keep it: 07:00.
inline constexpr double DefaultSplitTime = 7.0 / 24.0;
// "Temp. 1" outside this range makes a record count for nothing at all.
inline constexpr double ExportTempMin = -40.0;
inline constexpr double ExportTempMax = 50.0;

// A time of day (fraction of a day) in whole seconds, 0 .. 86399; a value
// outside 0..1 or no number gives 07:00.
int SplitSeconds(double splitTime);

// "Januar" .. "Dezember"; empty for a month out of range.
QString MonthName(int month);

// The start test: is there a record, after skipping those later than the
// boundary and then those earlier, among MonData[1..MonCount]?
bool HasExportStart(const TDataArray& monData, int monCount, int splitSeconds);

enum class TPreviousStatus {
    Ok,            // format 4: list holds the records after the day boundary of the last day
    NotConverted,  // not format 4: the list is empty
    NotFound,      // no such file
    CannotOpen,
    TooLarge,      // larger than any month file (MaxMonthFileSize): not read
};
// The previous month's records that belong to day 1 of (month, year): those
// after the first record of the previous month's last day whose time of day
// is later than the boundary, in file order. `bytes` is the previous month's
// file; ReadPreviousList reads it by name (platform::ReadWholeFile).
TPreviousStatus PreviousList(QByteArrayView bytes, int month, int year, int splitSeconds, TDataArray& list);
TPreviousStatus ReadPreviousList(const QString& fileName, int month, int year, int splitSeconds, TDataArray& list);

// The walk over prev[0..prevCount) followed by mon[1..monCount], day by day:
// day d collects the records from day d - 1 at the boundary up to (not
// including) day d at the boundary; a record whose "Temp. 1" lies outside
// -40..50 counts for nothing; the month's last record is never counted and
// ends the walk after its day. Writes TMin, T, TMax, Regen, Druck of the days
// reached into buf and returns how many days that were (0 when monCount is 0).
int ExportWalk(const TDataRecord* prev, std::size_t prevCount, const TDataRecord* mon, int monCount, int month,
               int year, int splitSeconds, int pOfs, wetsub::TDatBufTyp& buf);

struct TExportSettings {
    QString DatPath;  // station folder, with a trailing delimiter
    QString ExpPath;  // archive folder, with a trailing delimiter
    int POfs = 0;     // station height in m
    double SplitTime = DefaultSplitTime;
};

enum class TExportStatus {
    Written,      // the year file was written
    NoData,       // no usable record, nothing written
    NoPrevious,   // the previous month's file could not be read, nothing written
};

// What the export did; the window and the command line make the texts
// (WsMessages: ExportErrors, ExportInfo).
struct TExportResult {
    TExportStatus Status = TExportStatus::NoData;
    int Month = 0, Year = 0;      // the month exported
    QString YearFile;
    QString PreviousFile;         // the previous month's station file
    TPreviousStatus Previous = TPreviousStatus::Ok;  // what it gave (when looked at)
    int Days = 0;                 // days written
};

// The whole export of month/year held in monData[1..monCount]: reads the year
// file (a missing one starts as a year of missing days), walks the records
// and writes the year through the atomic save. A year file that is there but
// cannot be read throws platform::EInOutError and is left alone (its other
// months would be lost), as does every failed write.
TExportResult ExportMonth(const TDataArray& monData, int monCount, int month, int year, const TExportSettings& s);

}  // namespace stavio
