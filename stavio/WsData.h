#pragma once
// The station month files "WS_<month>_<year>.dat" in their two formats: records,
// measurements and their properties, and moving a month between file and
// memory. No windows here: LoadMonth and SaveMonth report what happened in a
// result that the main window turns into its messages and labels (WsMessages).
#include "common/VarProp.h"
#include "wetsub/BinRecords.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

namespace stavio {

using wetsub::DeletedValue;
using wetsub::NextMonthStart;  // 00:00 of the first day of the month after that of a date

// clang-format off
enum TDataIndex : int {
    diNone,
    diTempI,
    diTemp1, diTemp2, diTemp3, diTemp4, diTemp5, diTemp6, diTemp7, diTemp8,
    diTemp9, diTemp10, diTemp11, diTemp12, diTemp13, diTemp14, diTemp15,
    diHumI,
    diHum1, diHum2, diHum3, diHum4, diHum5, diHum6, diHum7, diHum8,
    diHum9, diHum10, diHum11, diHum12, diHum13, diHum14, diHum15,
    diPrs, diRain, diSpeed, diDir,
};
// clang-format on
static_assert(diTemp15 == 16 && diHumI == 17 && diHum15 == 32 && diPrs == 33 && diDir == 36);
inline constexpr int MeasurementCount = diDir;  // diTempI .. diDir
using TAuswahl = std::bitset<diDir + 1>;

// One interval record. The 36 measurements lie side by side and are
// addressed as Val(diTempI) .. Val(diDir), or by the named accessors.
struct TDataRecord {
    double DateTime = 0;
    double V[MeasurementCount] = {};

    double& Val(TDataIndex i) { return V[i - diTempI]; }
    double Val(TDataIndex i) const { return V[i - diTempI]; }
    double& TempI() { return V[0]; }
    double TempI() const { return V[0]; }
    double& Temp(int sensor) { return V[sensor]; }  // sensor 1..15
    double Temp(int sensor) const { return V[sensor]; }
    double& HumI() { return V[diHumI - 1]; }
    double HumI() const { return V[diHumI - 1]; }
    double& Hum(int sensor) { return V[diHumI - 1 + sensor]; }
    double Hum(int sensor) const { return V[diHumI - 1 + sensor]; }
    double& Prs() { return V[diPrs - 1]; }
    double Prs() const { return V[diPrs - 1]; }
    double& Rain() { return V[diRain - 1]; }
    double Rain() const { return V[diRain - 1]; }
    double& WSpeed() { return V[diSpeed - 1]; }
    double WSpeed() const { return V[diSpeed - 1]; }
    double& WDir() { return V[diDir - 1]; }
    double WDir() const { return V[diDir - 1]; }
    friend bool operator==(const TDataRecord&, const TDataRecord&) = default;
};
using TDataArray = std::vector<TDataRecord>;

// The properties of diTempI .. diDir.
struct TVarProps {
    const common::TVarProp& operator[](TDataIndex i) const;
};
inline constexpr TVarProps VarProps{};

enum TDataFormat { dfUnknown, dfWS0, dfWS4 };
inline constexpr int HeaderSize = 18;
inline constexpr int OldRecordSize = 220;
inline constexpr int Record4Size = 72;
using THeader = std::array<std::uint8_t, HeaderSize>;

// "WS_" + month as two digits + "_" + two-digit year, without folder and extension.
QString StationFileName(int month, int year);
// The signature in the first 12 bytes, compared exactly.
TDataFormat DetectFormat(const THeader& header);

// An old-format record (220 bytes): 6-byte reals; Rain gets the raw gauge
// counter. A time stamp that is no valid date and time gives DateTime 0.
TDataRecord ConvertOldRecord(const std::uint8_t* rec);
// A format-4 record (72 bytes): scaled integers.
TDataRecord ConvertRecord4(const std::uint8_t* rec);
// Writes a format-4 record: every value rounded half to even and stored as
// the nearest value its field can hold (a rain above 65.535 mm as 65.535, a
// deleted value as the field's lowest), the last 12 bytes zero.
void MakeRecord4(const TDataRecord& r, std::uint8_t* rec);

// The main window's month: what it keeps of the loaded file.
struct TStationMonth {
    QString DataName;        // full name of the loaded file
    THeader Header{};        // as read; bytes 12-17 are written back unchanged
    TDataFormat DataFmt = dfUnknown;
    TDataArray MonData;      // record 0 the carry-over record, 1..MonCount the month
    int MonCount = 0;
    bool DataLoaded = false;
    bool Changed = false;
    double RCal = 0.36;      // rain gauge: millimetres per counter step
};

// No station month can be larger: one record a second for 31 days in the
// old format's 220-byte records, and the header (31 * 86400 * 220 + 18 bytes,
// about 562 MiB; a real month of five-minute records is under 2 MB). A larger
// file under a month's name is refused before it is read.
inline constexpr qint64 MaxMonthFileSize = qint64(31) * 86400 * OldRecordSize + HeaderSize;

// The caption of Stavio's windows and message boxes.
inline const QString StationCaption = QStringLiteral("Wetterdaten prüfen");

enum class TLoadStatus { Ok, NotFound, CannotOpen, UnknownFormat, ReadError, TooLarge };

// What LoadMonth did. The window (through WsMessages) makes its texts.
struct TLoadResult {
    bool Ok = false;             // the month is in MonData
    TLoadStatus Status = TLoadStatus::Ok;
    bool AlreadyLoaded = false;  // the file is the loaded one: nothing was read
    QString FileName;            // the month's file
    bool HeaderRead = false;     // the header was read: Format and Count say what the file holds
    TDataFormat Format = dfUnknown;
    qint64 Count = 0;            // records in the file, before the clean-up
    int Error = 0;               // ReadError, CannotOpen: the system's errno (0: not known)
    qint64 Size = 0;             // TooLarge: the file's size
};

// Loads month/year from folder into m: the records in file order, the
// carry-over record from the previous month's file, the rain counter turned
// into millimetres (old format), records out of time order dropped. On a
// missing, unreadable or oversized file m is left as it was. The files are
// read whole (platform::ReadWholeFile) and handed to LoadMonthBytes.
TLoadResult LoadMonth(TStationMonth& m, const QString& folder, int month, int year);

// The same from bytes: `bytes` the month file named fileName, `previous` the
// previous month's file that gives the carry-over record (old format: the
// ".dat" file or its "alt" copy, whichever is in the old format; format 4: the
// ".dat" file), empty when there is none; prevMonth/prevYear its month.
TLoadResult LoadMonthBytes(TStationMonth& m, const QString& fileName, QByteArrayView bytes, QByteArrayView previous,
                           int prevMonth, int prevYear);

// The backup's name: the data file's with the extension "alt" (old format) or "bak".
QString BackupName(const QString& dataName, TDataFormat fmt);

struct TSaveResult {
    bool Saved = false;
    QString BackupReason;  // why the backup could not be made, when asked
    QString WriteError;    // the system's error report when the write failed
};

// Writes MonData[1..MonCount] to DataName in format 4. The old file is first
// kept as a complete copy under BackupName; when that fails,
// askSaveWithoutBackup(wetsub::NoBackupQuestion(backup, reason)) decides (false: nothing is
// written). The new file replaces the old one only once it is whole on the
// disk; a failed write leaves the month file as it was and Changed as it was.
// After a save the month counts as format 4, so a second save backs up to "bak".
TSaveResult SaveMonth(TStationMonth& m, const std::function<bool(const QString& question)>& askSaveWithoutBackup);

}  // namespace stavio
