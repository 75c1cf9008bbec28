#pragma once
// The interval log "history.dat" of the HeavyWeather PC program: its 56-byte
// records, the record Brisko works on, the quantities' properties, and the
// extraction of one calendar month. No windows here: the routines report what
// happened in a result that the main window turns into its messages.
#include "common/VarProp.h"
#include "wetsub/BinRecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/types.h>

namespace brisko {

using wetsub::DeletedValue;

enum TDataIndex : int { diNone, diTempI, diTempO, diHumI, diHumO, diPrs, diRain, diSpeed, diDir, diGust, diChill };
inline constexpr int DataIndexCount = diChill + 1;
using TAuswahl = std::bitset<DataIndexCount>;

// One record of the file, little-endian, 56 bytes without gaps.
struct THwDataRecord {
    double DT = 0;           // days since 30 December 1899, local time
    float PrsAbs = 0;        // not used
    float PrsRel = 0;        // hPa
    float Wind = 0;          // m/s
    std::uint32_t WDir = 0;  // sector, n * 22.5 degrees
    float WMax = 0;          // gust, m/s
    float RRel = 0;          // not used
    float RAbs = 0;          // precipitation of the record, l/m²
    float TIn = 0;           // °C
    float TOut = 0;          // °C
    float HumIn = 0;         // %
    float HumOut = 0;        // %
    std::uint32_t Dummy = 0; // not used
};
inline constexpr std::size_t HwRecordSize = 56;
static_assert(sizeof(THwDataRecord) == HwRecordSize);

// The record from its 56 file bytes, and back (for writers of test files).
// (The file's byte order is the machine's: checked where they are defined.)
inline THwDataRecord DecodeHwRecord(const std::uint8_t* bytes)
{
    THwDataRecord r;
    std::memcpy(static_cast<void*>(&r), bytes, HwRecordSize);
    return r;
}
inline void EncodeHwRecord(const THwDataRecord& rec, std::uint8_t* bytes)
{
    std::memcpy(bytes, static_cast<const void*>(&rec), HwRecordSize);
}

// One record in memory. The ten values after DateTime are also addressed as
// Val(diTempI) .. Val(diChill).
struct TDataRecord {
    double DateTime = 0;
    double TempI = 0;   // °C
    double TempA = 0;   // °C
    double HumI = 0;    // %
    double HumA = 0;    // %
    double Prs = 0;     // hPa
    double Rain = 0;    // l/m²
    double WSpeed = 0;  // km/h
    double WDir = 0;    // degrees
    double WGust = 0;   // km/h
    double Chill = 0;   // °C

    double& Val(TDataIndex i) { return this->*Member(i); }
    double Val(TDataIndex i) const { return this->*Member(i); }
    friend bool operator==(const TDataRecord&, const TDataRecord&) = default;

private:
    static double TDataRecord::*Member(TDataIndex i);
};
using TDataArray = std::vector<TDataRecord>;

// The properties of diTempI .. diChill.
struct TVarProps {
    const common::TVarProp& operator[](TDataIndex i) const;
};
inline constexpr TVarProps VarProps{};

// Field mapping and units: speeds m/s -> km/h, the sector to degrees, the
// single values widened without rounding, Chill 0.
inline TDataRecord ConvertHistoryRecord(const THwDataRecord& r)
{
    TDataRecord d;
    d.DateTime = r.DT;
    d.TempI = r.TIn;
    d.TempA = r.TOut;
    d.HumI = r.HumIn;
    d.HumA = r.HumOut;
    d.Prs = r.PrsRel;
    d.Rain = r.RAbs;
    d.WSpeed = double(r.Wind) * 3.6;
    d.WDir = double(r.WDir) * 22.5;
    d.WGust = double(r.WMax) * 3.6;
    d.Chill = 0;
    return d;
}

// A time stamp the extraction takes: 1 January 1980 .. 31 December 2107,
// the span of the suite's station files. Others (NaN, zero, garbage of a
// file that is no history file) belong to no month and are left out.
inline bool PlausibleStamp(double dt)
{
    return dt >= double(wetsub::DayNumber(1980, 1, 1)) && dt < double(wetsub::DayNumber(2108, 1, 1));
}

enum class THistoryStatus {
    Ok,
    NotFound,    // no such file (a folder is no file either)
    CannotOpen,  // not readable, or no regular file (a pipe, a device)
    ReadError,   // the system failed while reading; Error tells why
};

// What a month's extraction found. The texts (the error box, the count label)
// are made from it by HwMessages.
struct THistoryResult {
    bool Ok = false;  // the month is in MonData/LastData (possibly empty)
    THistoryStatus Status = THistoryStatus::Ok;
    int Error = 0;  // errno of a read failure
    int Count = 0;  // the month's records; 0: MonData and LastData are empty
};

// Collects one month from the records of a history file handed over in file
// order, in pieces of whole records (the file need not be in memory at once),
// and makes MonData and LastData of them: element 0 of MonData the latest
// record before the month (or a copy of element 1), then the month's records
// in time order (records of equal time in file order); LastData an all-zero
// element 0, then the records of the 24 hours before the month. Both empty
// when the month has no records. Records without a plausible time stamp are
// left out.
class THistoryMonthCollector {
public:
    THistoryMonthCollector() = default;
    THistoryMonthCollector(int month, int year) { Start(month, year); }
    // Begins the month anew, keeping the room of the records collected
    // before. expected: how many records of the window are coming, when known.
    void Start(int month, int year, std::size_t expected = 0);
    // Whole records; bytes beyond the last whole one are ignored.
    void Add(QByteArrayView records);
    // The month's record count.
    int Finish(TDataArray& monData, TDataArray& lastData);

private:
    bool FValid = false;
    double FP = 0, FS = 0, FE = 0;      // LastData from P, the month from S, up to E
    std::vector<THwDataRecord> FKept;  // [P, E), in file order
    bool FInOrder = true;
    THwDataRecord FBefore;  // the latest record before P (of equal ones the last)
    bool FHaveBefore = false;
    // The kept records' stamps and places, put in order instead of the
    // records themselves (16 bytes a record moved instead of 56).
    struct TPlace {
        double DT;
        std::size_t Index;
    };
    std::vector<TPlace> FOrder, FStrays;
};

// The month of a whole history file's bytes.
THistoryResult ExtractHistoryMonth(QByteArrayView fileBytes, int month, int year, TDataArray& monData,
                                   TDataArray& lastData);

// Where each day's records lie in a history file: runs of consecutive records
// stamped on the same day (records without a date inside a run belong to it).
// With it another month of an unchanged file is made of its own records only.
class THistoryDirectory {
public:
    // Records [first, first + count) of the file.
    struct TRange {
        std::uint64_t First = 0;
        std::uint64_t Count = 0;
    };
    // The next records of the file, whole ones, in file order from record
    // `firstIndex` on.
    void Add(QByteArrayView records, std::uint64_t firstIndex);
    // False when the file is so scattered that the directory would grow with
    // it: it is then given up.
    bool Usable() const { return FUsable; }
    // The ranges, in file order, that hold every record of the month and of
    // the day before it and the latest record before those: handed to a
    // collector in this order they give the month as the whole file does.
    std::vector<TRange> MonthRanges(int month, int year) const;

private:
    struct TRun {
        std::int64_t Day = 0;
        std::uint64_t First = 0, Count = 0;
        double MaxDT = 0;  // the run's latest stamp and the last record that has it
        std::uint64_t MaxIndex = 0;
    };
    std::vector<TRun> FRuns;
    bool FUsable = true;
};

// Reads months of one history file by name. A file is read in pieces of a few
// MiB, so memory follows the month and not the file. While the file keeps its
// device, inode, size and times, the reader keeps its directory of days and
// reads only the records of the month asked for. A file that is being
// appended to is read up to its last whole record at the time of opening.
class THistoryReader {
public:
    // Fills monData and lastData for the month; both unchanged when the
    // result is not Ok.
    THistoryResult ReadHistoryMonth(const QString& fileName, int month, int year, TDataArray& monData,
                                    TDataArray& lastData);

private:
    struct TKey {
        dev_t Dev = 0;
        ino_t Ino = 0;
        off_t Size = 0;
        std::int64_t MTime = 0, CTime = 0;
        bool operator==(const TKey&) const = default;
    };
    QString FFileName;
    TKey FKey;
    THistoryDirectory FDirectory;  // of the whole file FKey names; may be unusable
    bool FHaveDirectory = false;
    QByteArray FBuffer;
    THistoryMonthCollector FCollector;  // its room is used again month after month
};

}  // namespace brisko
