#pragma once
// Turning the records of a month into archive days and writing them into the
// archive year file, the whole year month by month, and a month as a station
// data file for Stavio. No windows here: the main window and the command line
// both call these routines and show the outcome their own way.
#include "brisko/HwData.h"
#include "wetsub/WetSub.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace brisko {

// Fixed day boundaries as fractions of a day: temperature and pressure days
// run from 00:50 to 00:50, precipitation days from 06:50 of the previous day
// to 06:50.
inline constexpr double TempDayStart = 50.0 / 1440.0;
inline constexpr double RainDayStart = 410.0 / 1440.0;

// "Januar" .. "Dezember".
QString MonthName(int month);

// Aggregates the month's records into the days of `buf` (the archive year
// `year`): TMin, T, TMax and Druck of the days the temperature pass reaches,
// Regen of the days the precipitation pass reaches unless noRain (the
// missing -1 for a day whose window holds no valid value). Schnee and Komm
// stay. False
// (and the temperatures of buf untouched) when the records hold no complete
// temperature day start; the precipitation pass may still have run then.
bool AggregateMonth(const TDataArray& monData, const TDataArray& lastData, int month, int year, bool noRain,
                    wetsub::TDatBufTyp& buf);

// The month export into the year file `yearFile`: reads the year (a year file
// that is not there starts as a year of missing days), aggregates the month
// and writes the whole year back atomically. True when the year file was
// written; false when there were too few records, and the file is then not
// touched. A year file that is there but cannot be read is not replaced by a
// year of missing days: that, and every failed write, throws
// platform::EInOutError with a German text naming the file.
bool ExportMonth(const QString& yearFile, int month, int year, const TDataArray& monData,
                 const TDataArray& lastData, bool noRain);

// The year export: reads every month of `year` from the history file with
// `reader` (after the first month only each month's own records are read),
// aggregates each month with enough records into the year as ExportMonth
// does, and writes the year file once at the end, when at least one month was
// exported. After each exported month `exported(month)` is called; a month
// whose history read fails calls `readFailed` with the reader's result and is
// skipped. Returns the number of months exported. Read and write failures of
// the year file throw as in ExportMonth.
int ExportYear(THistoryReader& reader, const QString& datFile, const QString& yearFile, int year, bool noRain,
               const std::function<void(int month)>& exported,
               const std::function<void(const THistoryResult&)>& readFailed);

// The station file's name for a month: "WS_03_24.dat" for March 2024.
QString StationFileName(int month, int year);
// Its backup: the name with its extension replaced by "bak".
QString StationBackupName(const QString& fileName);

inline constexpr int StationHeaderSize = 18;
inline constexpr int StationRecordSize = 72;

// One 72-byte record of a station file: the packed DOS time stamp, the two
// temperatures in 0.1 °C (signed), the two humidities in % (one byte), the
// pressure in hPa, the rain in 0.001 mm, the wind in 0.1 km/h and the
// direction in degrees (+0.1, so that 112.5° gives 113), each rounded half to
// even and stored as the nearest value its field holds.
void MakeStationRecord(const TDataRecord& rec, std::uint8_t* bytes);
// The whole file: the header "WS4data file" + " \x1A \x1E\0\0" and records
// 1..n of monData (element 0, the record before the month, is not written).
QByteArray StationFileBytes(const TDataArray& monData);

// Writes the station file: first the old file (if any) is copied to its
// backup; when that copy fails, askWithoutBackup(StationNoBackupQuestion()
// of HwMessages)
// decides whether to save all the same (false: nothing is written, result
// false). The file itself is written atomically; a failure throws
// platform::EInOutError and leaves the old file whole.
bool SaveStationFile(const QString& fileName, const TDataArray& monData,
                     const std::function<bool(const QString& question)>& askWithoutBackup);

}  // namespace brisko
