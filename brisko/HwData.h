#pragma once
// The interval log "history.dat" of the HeavyWeather PC program: its 56-byte
// records, the record Brisko works on, the quantities' properties, and the
// extraction of one calendar month. No windows here: the routines report what
// happened in a result that the main window turns into its messages.
#include "common/VarProp.h"
#include "wetsub/BinRecords.h"

#include <QString>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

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
// file that is no history file) belong to no month.
bool PlausibleStamp(double dt);

enum class THistoryStatus {
    Ok,
    NotFound,       // no such file (a folder is no file either)
    CannotOpen,     // not readable, or no regular file (a pipe, a device)
    NoHistoryData,  // records whose time stamps are mostly no dates: not a history file
    ReadError,      // the system failed while reading
};

struct THistoryResult {
    bool Ok = false;  // the month is in MonData/LastData (possibly empty)
    THistoryStatus Status = THistoryStatus::Ok;
    QString Message;  // the error box's text when not Ok
    QString Caption;  // its caption
    // A month with records sets the count label to CountText ("1488 Sätze");
    // otherwise the label keeps its text.
    bool SetCount = false;
    QString CountText;
    int Count = 0;
    bool FileRead = false;  // false when the answer came without reading the file
};

inline const QString HistoryCaption = QStringLiteral("Wetterdaten importieren");

// A month's records as the file holds them, in time order and laid out like
// MonData and LastData (element 0 the record before the month, or the
// all-zero record), without converting them: what the year export needs.
// Valid until the reader is called again.
struct THwMonthView {
    const THwDataRecord* First = nullptr;  // elements 1..Count
    std::size_t Count = 0;
    const THwDataRecord* Zero = nullptr;  // element 0; null for a month without records
    std::size_t size() const { return Zero ? Count + 1 : 0; }
    const THwDataRecord& operator[](std::size_t i) const { return i == 0 ? *Zero : First[i - 1]; }
};

// Reads months of one history file. MonData: element 0 the latest record
// before the month (or a copy of element 1), then the month's records in time
// order; LastData: an all-zero element 0, then the records of the 24 hours
// before the month. Both empty when the month has no records; both unchanged
// when the result is not Ok.
//
// The file is read in one pass through a 1 MiB buffer that keeps only the
// month, the day before it and the latest earlier record, so memory follows
// the month and not the file. The pass also notes where each day's records
// lie in the file; while the file keeps its identity, size and times, the same
// month again is answered without reading the file and another month reads
// only its own records; going back to the month before reads nothing either.
// Kept are the records of the last month read and of the one before. After a
// month is read, a worker thread makes the month after and the month before
// ready, converted, in the background (one kept already is not made again),
// so that a step to a neighbour only hands over arrays; a file changed since
// is read again instead. Every call first waits for the worker (when it makes
// the month asked for) or stops it.
// A file that is being appended to is read up to its last whole record at the
// time of reading.
class THistoryReader {
public:
    THistoryReader();
    ~THistoryReader();
    THistoryReader(const THistoryReader&) = delete;
    THistoryReader& operator=(const THistoryReader&) = delete;

    THistoryResult ReadHistoryMonth(const QString& fileName, int month, int year, TDataArray& monData,
                                    TDataArray& lastData);
    // Every month of `year` in turn, as ReadHistoryMonth would read it (the
    // same results and messages), handed to `each` as the records of the file
    // rather than converted ones. The file is passed over once.
    using TMonthSink = std::function<void(int month, const THistoryResult& res, const THwMonthView& monData,
                                          const THwMonthView& lastData)>;
    void ReadHistoryYear(const QString& fileName, int year, const TMonthSink& each);

    // Forgets the remembered file.
    void ClearCache();
    // For tests and benchmarks: returns when the months being prepared are ready.
    void WaitForPrepared();

    // For tests: the byte budget of the day directory (default 1 MiB), and how
    // many bytes the last call read from the file.
    void SetDirectoryLimit(std::size_t bytes);
    std::uint64_t LastBytesRead() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> D;
    // The month's records into its window's kept records, then finish(kept,
    // window, record before or null, whether kept is in order already,
    // result) makes the month of them. keepPrev: the last month read stays
    // kept as the one before.
    // take(result): answers from a prepared month when it can.
    template <class Take, class Finish>
    THistoryResult Extract(const QString& fileName, int month, int year, bool keepPrev, Take&& take,
                           Finish&& finish);
};

}  // namespace brisko
