#pragma once
// The station month files "WS_mm_yy.dat" in their two formats: records,
// measurements and their properties, and moving a month between file and
// memory. No windows here: LoadMonth and SaveMonth report what happened in a
// result that the main window turns into its messages and labels.
#include "common/VarProp.h"
#include "wetsub/BinRecords.h"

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

// The raw fields of a format-4 record that the export reads: "Temp. 1", the
// pressure and the rain, side by side for the month's records, so that the
// export walks a tenth of the month's bytes.
struct TExportFields {
    std::uint16_t Temp1 = 0, Prs = 0, Rain = 0, Unused = 0;
};

// The main window's month. A loaded month stays in the file's own record
// bytes (with the time stamps and, for the old format, the rain in
// millimetres beside them): a third of the memory of its records, and
// loading costs little more than reading the file. The records as
// TDataRecord are made from them once something asks for the list itself
// (to change records, say); reading single values and records never does.
// Both give every value exactly as the conversion of the record gives it.
class TMonthData {
public:
    TMonthData() = default;
    TMonthData(const TDataArray& records) : FWide(records) {}
    TMonthData& operator=(const TDataArray& records);

    std::size_t size() const { return FKind == kWide ? FWide.size() : FCount; }
    bool empty() const { return size() == 0; }

    // Record i's time stamp and measurement m, and the whole record.
    double DateTime(std::size_t i) const;
    double Val(std::size_t i, TDataIndex m) const;
    TDataRecord Record(std::size_t i) const;

    // The records as a list, made once and then kept (until the next load).
    TDataArray& Records();
    const TDataArray& Records() const;
    operator TDataArray&() { return Records(); }
    operator const TDataArray&() const { return Records(); }
    TDataRecord& operator[](std::size_t i) { return Records()[i]; }
    const TDataRecord& operator[](std::size_t i) const { return Records()[i]; }
    TDataArray::iterator begin() { return Records().begin(); }
    TDataArray::iterator end() { return Records().end(); }
    TDataRecord* data() { return Records().data(); }
    void emplace_back() { Records().emplace_back(); }
    void push_back(const TDataRecord& r) { Records().push_back(r); }
    void swap(TMonthData& o) noexcept
    {
        std::swap(FKind, o.FKind);
        FWide.swap(o.FWide);
        FRaw.swap(o.FRaw);
        std::swap(FCarry, o.FCarry);
        FStamps.swap(o.FStamps);
        FRain.swap(o.FRain);
        FFields.swap(o.FFields);
        std::swap(FCount, o.FCount);
    }
    void resize(std::size_t n) { Records().resize(n); }
    friend bool operator==(const TMonthData& a, const TDataArray& b) { return a.Records() == b; }
    friend bool operator==(const TMonthData& a, const TMonthData& b) { return a.Records() == b.Records(); }

    // Whether the records are held as the file's bytes (nothing asked for the list since the load).
    bool InFileForm() const { return FKind != kWide; }
    // For walks over many records: the bytes as held, record 0 in Carry,
    // record i > 0 at Recs + (i - 1) * RecSize; false when held as a list.
    struct TFileView {
        bool Old = false;
        const std::uint8_t* Carry = nullptr;
        const std::uint8_t* Recs = nullptr;
        std::size_t RecSize = 0;
        const double* Stamps = nullptr;
        const double* Rain = nullptr;  // old format
        const TExportFields* Fields = nullptr;  // format 4: record i's at Fields[i]
    };
    bool FileView(TFileView& v) const;

private:
    friend struct TMonthLoader;
    enum TKind { kWide, kRaw4, kRawOld };
    // Record i's bytes: record 0 (the carry-over record) in FCarry, record i
    // at HeaderSize + (i - 1) * record size in FRaw.
    const std::uint8_t* RawRecord(std::size_t i) const;

    mutable TKind FKind = kWide;
    mutable TDataArray FWide;
    std::vector<std::uint8_t> FRaw;
    std::array<std::uint8_t, 220> FCarry{};
    std::vector<double> FStamps, FRain;
    std::vector<TExportFields> FFields;
    std::size_t FCount = 0;
};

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
// ConvertRecord4 of n records side by side, appended to list; the date of a
// day's records is worked out once.
void AppendRecords4(const std::uint8_t* recs, std::size_t n, TDataArray& list);
// Every signed 16-bit field's value / 10 and every unsigned one's / 1000,
// exactly as the division gives them: a division per value costs more than
// the rest of a walk over a month's records.
const double* TenthsTable();
const double* ThousandthsTable();
// Writes a format-4 record: every value rounded half to even and stored as
// the nearest value its field can hold (a rain above 65.535 mm as 65.535, a
// deleted value as the field's lowest), the last 12 bytes zero.
void MakeRecord4(const TDataRecord& r, std::uint8_t* rec);

// The main window's month: what it keeps of the loaded file.
struct TStationMonth {
    QString DataName;        // full name of the loaded file
    THeader Header{};        // as read; bytes 12-17 are written back unchanged
    TDataFormat DataFmt = dfUnknown;
    TMonthData MonData;      // record 0 the carry-over record, 1..MonCount the month
    int MonCount = 0;
    bool DataLoaded = false;
    bool Changed = false;
    double RCal = 0.36;      // rain gauge: millimetres per counter step

    // Room for reading, kept from load to load (not part of the month): the
    // file's bytes, a piece of them, the records' time stamps, rain and
    // export fields.
    std::vector<std::uint8_t> Buf, Piece;
    std::vector<double> StampRoom, RainRoom;
    std::vector<TExportFields> FieldRoom;
};

enum class TLoadStatus { Ok, NotFound, CannotOpen, UnknownFormat, ReadError };

inline const QString StationCaption = QStringLiteral("Wetterdaten prüfen");

struct TLoadResult {
    bool Ok = false;             // the month is in MonData
    TLoadStatus Status = TLoadStatus::Ok;
    bool AlreadyLoaded = false;  // the file is the loaded one: nothing was read
    QString Message;             // error box text when not Ok, with Caption
    QString Caption;
    bool SetFormat = false;      // the format field gets FormatText (" WS (alt)", " WS 4", or empty)
    QString FormatText;
    bool SetCount = false;       // the count label gets CountText ("44640 Datensätze")
    QString CountText;
};

// The format field's text of a loaded month: " WS (alt)", " WS 4", or empty.
QString FormatText(TDataFormat fmt);

// Loads month/year from folder into m: the records in file order, the
// carry-over record from the previous month's file, the rain counter turned
// into millimetres (old format), records out of time order dropped. On a
// missing or unreadable file m is left as it was.
TLoadResult LoadMonth(TStationMonth& m, const QString& folder, int month, int year);

// The backup's name: the data file's with the extension "alt" (old format) or "bak".
QString BackupName(const QString& dataName, TDataFormat fmt);

struct TSaveResult {
    bool Saved = false;
    QString BackupReason;  // why the backup could not be made, when asked
    QString Message;       // error box text when the write failed, with Caption
    QString Caption;
};

inline const QString NoBackupQuestionText = QStringLiteral(
    "Die Sicherheitskopie kann nicht angelegt werden!\r\nSollen die Daten trotzdem gespeichert werden?");

// Writes MonData[1..MonCount] to DataName in format 4. The old file is first
// kept as a complete copy under BackupName; when that fails,
// askSaveWithoutBackup(NoBackupQuestionText) decides (false: nothing is
// written). The new file replaces the old one only once it is whole on the
// disk; a failed write leaves the month file as it was and Changed as it was.
// After a save the month counts as format 4, so a second save backs up to "bak".
TSaveResult SaveMonth(TStationMonth& m, const std::function<bool(const QString& question)>& askSaveWithoutBackup);

}  // namespace stavio
