#include "brisko/HwData.h"

#include "platform/PosixFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <sys/stat.h>

namespace brisko {

static_assert(std::endian::native == std::endian::little, "the file's records are read in place");
static_assert(offsetof(THwDataRecord, PrsAbs) == 8 && offsetof(THwDataRecord, WDir) == 20 &&
              offsetof(THwDataRecord, RAbs) == 32 && offsetof(THwDataRecord, HumOut) == 48 &&
              offsetof(THwDataRecord, Dummy) == 52);

double TDataRecord::*TDataRecord::Member(TDataIndex i)
{
    static constexpr double TDataRecord::*members[DataIndexCount] = {
        &TDataRecord::TempI,  // diNone has no value; callers never pass it
        &TDataRecord::TempI, &TDataRecord::TempA, &TDataRecord::HumI,  &TDataRecord::HumA,  &TDataRecord::Prs,
        &TDataRecord::Rain,  &TDataRecord::WSpeed, &TDataRecord::WDir, &TDataRecord::WGust, &TDataRecord::Chill};
    Q_ASSERT(i >= diTempI && i <= diChill);
    return members[std::clamp(int(i), int(diTempI), int(diChill))];
}

const common::TVarProp& TVarProps::operator[](TDataIndex i) const
{
    static const common::TVarProp props[DataIndexCount] = {
        {},
        {QStringLiteral("Temp. I"), QStringLiteral("°C"), 5, 1, -40, 60, 5},
        {QStringLiteral("Temp. A"), QStringLiteral("°C"), 5, 1, -40, 60, 7},
        {QStringLiteral("Feuchte I"), QStringLiteral("%"), 3, 0, 0, 100, 20},
        {QStringLiteral("Feuchte A"), QStringLiteral("%"), 3, 0, 0, 100, 30},
        {QStringLiteral("Luftdruck"), QStringLiteral("hPa"), 5, 0, 850, 1150, 20},
        {QStringLiteral("Regen"), QStringLiteral("l/m²"), 5, 2, 0, 100, 30},
        {QStringLiteral("Wind"), QStringLiteral("km/h"), 5, 1, 0, 150, 40},
        {QStringLiteral("Richtung"), QStringLiteral("°"), 5, 0, 0, 359, 360},
        {QStringLiteral("Böen"), QStringLiteral("km/h"), 5, 1, 0, 150, 40},
        {QStringLiteral("gef. Temp."), QStringLiteral("°C"), 5, 1, -40, 60, 5},
    };
    Q_ASSERT(i >= diTempI && i <= diChill);
    return props[std::clamp(int(i), int(diTempI), int(diChill))];
}

namespace {

// Records per read: about 1 MiB.
constexpr std::size_t PieceRecords = (std::size_t(1) << 20) / HwRecordSize;
// Runs the directory may hold (about 2.5 MiB); a file more scattered than that
// is read whole for every month.
constexpr std::size_t MaxRuns = std::size_t(1) << 16;

double stampAt(const char* record)
{
    double dt;
    std::memcpy(&dt, record, sizeof dt);
    return dt;
}

}  // namespace

void THistoryMonthCollector::Start(int month, int year, std::size_t expected)
{
    FKept.clear();
    FKept.reserve(expected);
    FInOrder = true;
    FHaveBefore = false;
    FValid = wetsub::ValidDate(year, month, 1);
    if (!FValid)
        return;
    FS = wetsub::EncodeDate(year, month, 1);
    FE = month == 12 ? wetsub::EncodeDate(year + 1, 1, 1) : wetsub::EncodeDate(year, month + 1, 1);
    FP = FS - 1;
}

void THistoryMonthCollector::Add(QByteArrayView records)
{
    if (!FValid)
        return;
    const std::size_t n = std::size_t(records.size()) / HwRecordSize;
    const char* const bytes = records.data();
    // The latest record before P of these, copied once at the end.
    const char* before = nullptr;
    double beforeDT = FHaveBefore ? FBefore.DT : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char* const r = bytes + i * HwRecordSize;
        const double dt = stampAt(r);
        if (!PlausibleStamp(dt) || dt >= FE)
            continue;
        if (dt < FP) {
            if (dt >= beforeDT) {
                before = r;
                beforeDT = dt;
            }
            continue;
        }
        if (!FKept.empty() && dt < FKept.back().DT)
            FInOrder = false;
        FKept.push_back(DecodeHwRecord(reinterpret_cast<const std::uint8_t*>(r)));
    }
    if (before) {
        FBefore = DecodeHwRecord(reinterpret_cast<const std::uint8_t*>(before));
        FHaveBefore = true;
    }
}

int THistoryMonthCollector::Finish(TDataArray& monData, TDataArray& lastData)
{
    std::vector<TPlace>& order = FOrder;
    order.clear();
    order.reserve(FKept.size());
    if (FInOrder) {
        for (std::size_t i = 0; i < FKept.size(); ++i)
            order.push_back({FKept[i].DT, i});
    } else {
        // A log is mostly in time order: the records that follow it are kept
        // apart from those out of place, only these few are sorted (stably),
        // then both are merged, ties in file order. The result is that of
        // sorting all records stably.
        FStrays.clear();
        double latest = FKept.front().DT;
        for (std::size_t i = 0; i < FKept.size(); ++i) {
            const double dt = FKept[i].DT;
            if (dt >= latest) {
                order.push_back({dt, i});
                latest = dt;
            } else {
                FStrays.push_back({dt, i});
            }
        }
        std::stable_sort(FStrays.begin(), FStrays.end(), [](const TPlace& a, const TPlace& b) { return a.DT < b.DT; });
        const auto inOrder = std::ptrdiff_t(order.size());
        order.insert(order.end(), FStrays.begin(), FStrays.end());
        std::inplace_merge(order.begin(), order.begin() + inOrder, order.end(), [](const TPlace& a, const TPlace& b) {
            return a.DT < b.DT || (a.DT == b.DT && a.Index < b.Index);
        });
    }
    const auto month =
        std::lower_bound(order.begin(), order.end(), FS, [](const TPlace& p, double t) { return p.DT < t; });
    const std::size_t m = std::size_t(month - order.begin()), n = order.size() - m;
    if (n == 0) {
        monData.clear();
        lastData.clear();
        return 0;
    }
    const auto converted = [&](std::size_t k) { return ConvertHistoryRecord(FKept[order[k].Index]); };
    // Every element is written: what the arrays held before need not be cleared.
    monData.resize(n + 1);
    for (std::size_t i = 0; i < n; ++i)
        monData[i + 1] = converted(m + i);
    monData[0] = m > 0 ? converted(m - 1) : FHaveBefore ? ConvertHistoryRecord(FBefore) : monData[1];
    lastData.resize(m + 1);
    lastData[0] = TDataRecord();
    for (std::size_t i = 0; i < m; ++i)
        lastData[i + 1] = converted(i);
    return int(n);
}

THistoryResult ExtractHistoryMonth(QByteArrayView fileBytes, int month, int year, TDataArray& monData,
                                   TDataArray& lastData)
{
    THistoryMonthCollector c(month, year);
    c.Add(fileBytes);
    THistoryResult res;
    res.Ok = true;
    res.Count = c.Finish(monData, lastData);
    return res;
}

void THistoryDirectory::Add(QByteArrayView records, std::uint64_t firstIndex)
{
    const std::size_t n = std::size_t(records.size()) / HwRecordSize;
    // The current run is followed in locals and stored when the day changes.
    TRun run;
    bool open = !FRuns.empty();
    if (open) {
        run = FRuns.back();
        FRuns.pop_back();
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double dt = stampAt(records.data() + i * HwRecordSize);
        if (!PlausibleStamp(dt))
            continue;
        const std::uint64_t index = firstIndex + i;
        const auto day = std::int64_t(dt);
        if (open && day == run.Day) {
            run.Count = index - run.First + 1;
            if (dt >= run.MaxDT) {
                run.MaxDT = dt;
                run.MaxIndex = index;
            }
            continue;
        }
        if (open) {
            if (FRuns.size() + 1 >= MaxRuns) {
                FUsable = false;
                FRuns.clear();
                FRuns.shrink_to_fit();
                return;
            }
            FRuns.push_back(run);
        }
        run = {day, index, 1, dt, index};
        open = true;
    }
    if (open)
        FRuns.push_back(run);
}

std::vector<THistoryDirectory::TRange> THistoryDirectory::MonthRanges(int month, int year) const
{
    std::vector<TRange> out;
    if (!wetsub::ValidDate(year, month, 1))
        return out;
    const auto s = std::int64_t(wetsub::DayNumber(year, month, 1));
    const auto e = std::int64_t(month == 12 ? wetsub::DayNumber(year + 1, 1, 1) : wetsub::DayNumber(year, month + 1, 1));
    const TRun* before = nullptr;  // holds the latest record before the day before the month
    for (const TRun& r : FRuns)
        if (r.Day < s - 1 && (!before || r.MaxDT >= before->MaxDT))
            before = &r;
    const auto add = [&](std::uint64_t first, std::uint64_t count) {
        if (!out.empty() && out.back().First + out.back().Count == first)
            out.back().Count += count;
        else
            out.push_back({first, count});
    };
    for (const TRun& r : FRuns) {
        if (&r == before)
            add(r.MaxIndex, 1);
        else if (r.Day >= s - 1 && r.Day < e)
            add(r.First, r.Count);
    }
    return out;
}

THistoryResult THistoryReader::ReadHistoryMonth(const QString& fileName, int month, int year, TDataArray& monData,
                                                TDataArray& lastData)
{
    THistoryResult res;
    // HeavyWeather may hold the file open for writing: a shared read-only
    // open. A pipe in its place must not block.
    struct stat st {};
    const platform::TFileHandle fd(platform::OpenRegularForRead(fileName, st));
    if (!fd.valid()) {
        const int e = errno;
        const bool missing = e == ENOENT || e == ENOTDIR || (e == 0 && S_ISDIR(st.st_mode));
        res.Status = missing ? THistoryStatus::NotFound : THistoryStatus::CannotOpen;
        return res;
    }
    const TKey key{st.st_dev, st.st_ino, st.st_size,
                   std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    const std::uint64_t records = std::uint64_t(st.st_size) / HwRecordSize;
    FBuffer.resize(qsizetype(PieceRecords * HwRecordSize));
    char* const buf = FBuffer.data();

    // The records [first, first + count) into the collector, piece by piece;
    // false when the file ends before them.
    const auto readRange = [&](THistoryMonthCollector& c, std::uint64_t first, std::uint64_t count) {
        for (std::uint64_t done = 0; done < count;) {
            const auto want = qsizetype(std::min<std::uint64_t>(PieceRecords, count - done) * HwRecordSize);
            const qsizetype got = platform::ReadFullAt(fd.get(), buf, want, qint64((first + done) * HwRecordSize));
            if (got != want)
                return false;
            c.Add(QByteArrayView(buf, got));
            done += std::uint64_t(got) / HwRecordSize;
        }
        return true;
    };

    // The directory of days: one pass over the file's records as they were
    // when it was opened, unless the reader has it for the file as it is. A
    // file too scattered for a directory is known as such and not looked
    // through again.
    if (!(FHaveDirectory && FFileName == fileName && FKey == key)) {
        FHaveDirectory = false;
        THistoryDirectory dir;
        std::uint64_t at = 0;
        while (at < records && dir.Usable()) {
            const auto want = qsizetype(std::min<std::uint64_t>(PieceRecords, records - at) * HwRecordSize);
            const qsizetype got = platform::ReadFull(fd.get(), buf, want);
            if (got < 0) {
                res.Status = THistoryStatus::ReadError;
                res.Error = errno;
                return res;
            }
            const QByteArrayView piece(buf, got / qsizetype(HwRecordSize) * qsizetype(HwRecordSize));
            dir.Add(piece, at);
            at += std::uint64_t(piece.size()) / HwRecordSize;
            if (got < want)
                break;  // shortened meanwhile: no directory
        }
        if (at == records || !dir.Usable()) {
            FDirectory = std::move(dir);
            FFileName = fileName;
            FKey = key;
            FHaveDirectory = true;
        }
    }

    // The month from its own records; their number is known, so the room
    // for them is taken at once.
    THistoryMonthCollector& c = FCollector;
    if (FHaveDirectory && FDirectory.Usable()) {
        const std::vector<THistoryDirectory::TRange> ranges = FDirectory.MonthRanges(month, year);
        std::uint64_t total = 0;
        for (const THistoryDirectory::TRange& r : ranges)
            total += r.Count;
        c.Start(month, year, std::size_t(total));
        bool whole = true;
        for (const THistoryDirectory::TRange& r : ranges)
            if (!(whole = readRange(c, r.First, r.Count)))
                break;
        if (whole) {
            res.Ok = true;
            res.Count = c.Finish(monData, lastData);
            return res;
        }
    }

    // Without a directory (or when the file was shortened meanwhile): one
    // pass over all records, up to where the file now ends.
    c.Start(month, year);
    for (std::uint64_t at = 0; at < records;) {
        const auto want = qsizetype(std::min<std::uint64_t>(PieceRecords, records - at) * HwRecordSize);
        const qsizetype got = platform::ReadFullAt(fd.get(), buf, want, qint64(at * HwRecordSize));
        if (got < 0) {
            res.Status = THistoryStatus::ReadError;
            res.Error = errno;
            return res;
        }
        const QByteArrayView piece(buf, got / qsizetype(HwRecordSize) * qsizetype(HwRecordSize));
        c.Add(piece);
        at += std::uint64_t(piece.size()) / HwRecordSize;
        if (got < want)
            break;
    }
    res.Ok = true;
    res.Count = c.Finish(monData, lastData);
    return res;
}

}  // namespace brisko
