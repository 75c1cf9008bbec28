#include "brisko/HwData.h"

#include "platform/IoError.h"
#include "platform/PosixFile.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr double FirstStamp = double(wetsub::DayNumber(1980, 1, 1));
constexpr double EndStamp = double(wetsub::DayNumber(2108, 1, 1));
constexpr std::size_t BufSize = std::size_t(1) << 20;  // the day directory's default budget
// The read buffer: pieces of 1 MiB copy fastest (smaller ones were slower).
constexpr std::size_t ReadBufSize = std::size_t(1) << 20;

// What makes the remembered directory still true of the file.
struct TKey {
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = 0;
    qint64 MTime = 0, CTime = 0;
    bool operator==(const TKey&) const = default;
};

TKey keyOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// Consecutive records of the file stamped on the same day.
struct TRun {
    std::int64_t Day;     // floor of the time stamps
    std::uint64_t First;  // index of the first record
    std::uint64_t Count;
    double MaxDT;         // the latest stamp of the run and its record
    std::uint64_t MaxIndex;
};

using TFd = platform::TFileHandle;

double stampOf(const std::uint8_t* p)
{
    double dt;
    std::memcpy(&dt, p, sizeof dt);
    return dt;
}

// The month window: LastData from P, the month from S, up to E.
struct TWindow {
    double P = 0, S = 0, E = 0;
    bool Valid = false;
};

TWindow windowOf(int month, int year)
{
    TWindow w;
    if (!wetsub::ValidDate(year, month, 1))
        return w;
    w.S = wetsub::EncodeDate(year, month, 1);
    w.E = double(month == 12 ? wetsub::DayNumber(year + 1, 1, 1) : wetsub::DayNumber(year, month + 1, 1));
    w.P = w.S - 1;
    w.Valid = true;
    return w;
}

// What a look at the kept records while they were read found: all of them
// in the window, the first one out of order (0: none) and how many are.
struct TScan {
    bool Done = false;
    std::size_t From = 0;
    std::size_t Descents = 0;
};

// Records of [P, E) and the latest one before P, as a pass collects them.
struct TCollect {
    std::vector<THwDataRecord> Kept;
    THwDataRecord Best;
    bool HaveBest = false;
    std::uint64_t Valid = 0, Invalid = 0;
    TScan Scan;
    void Reset()
    {
        Kept.clear();  // keeps its capacity for the next month
        HaveBest = false;
        Valid = Invalid = 0;
        Scan = {};
    }
};

// Sorts records [first, last) by time, records of equal time in file order.
// The records of a log are nearly always in order already, with a few written
// out of place: those are moved into place one by one; many of them make it a
// merge sort. `from` is the first record out of order (none before it);
// `known`: how many records are out of order, when counted already.
template <class T, class Time>
void sortByTime(T* first, T* last, T* from, Time time, const std::size_t* known = nullptr)
{
    const auto byTime = [&](const T& a, const T& b) { return time(a) < time(b); };
    std::size_t descents = known ? *known : 0;
    for (T* it = from; !known && it != last && descents <= 32; ++it)
        descents += time(*it) < time(*(it - 1));
    if (descents == 0)
        return;
    if (descents > 32) {
        std::stable_sort(first, last, byTime);
        return;
    }
    // A record written late goes forward past the records earlier than it,
    // in one move; one written early is placed a few records back: gallop
    // back, then search.
    for (T* it = from; it != last; ++it)
        if (time(*it) < time(*(it - 1))) {
            T* const late = it - 1;
            if (late == first || !(time(*it) < time(*(late - 1)))) {
                T* q = it + 1;
                while (q != last && time(*q) < time(*late) && !(time(*q) < time(*(q - 1))))
                    ++q;
                std::rotate(late, it, q);
                it = q - 1;
                continue;
            }
            T* lo = it - 1;
            std::ptrdiff_t step = 1;
            while (lo != first && time(*it) < time(*lo)) {
                const std::ptrdiff_t back = std::min<std::ptrdiff_t>(step, lo - first);
                lo -= back;
                step *= 2;
            }
            std::rotate(std::upper_bound(lo, it, *it, byTime), it, it + 1);
        }
}

// ConvertHistoryRecord over many records. A month switch converts tens of
// thousands of them, so the fields are widened two at a time; the results are
// the same to the bit (widening is exact, the products are the same ones).
void convertRecords(const THwDataRecord* src, std::size_t n, TDataRecord* dst)
{
#if defined(__SSE2__)
    static_assert(offsetof(THwDataRecord, TIn) == 36 && offsetof(THwDataRecord, PrsRel) == 12 &&
                  offsetof(THwDataRecord, Wind) == 16 && offsetof(THwDataRecord, WMax) == 24);
    static_assert(offsetof(TDataRecord, TempI) == 8 && offsetof(TDataRecord, Prs) == 40 &&
                  offsetof(TDataRecord, WSpeed) == 56 && offsetof(TDataRecord, Chill) == 80 &&
                  sizeof(TDataRecord) == 88);
    const __m128d kmh = _mm_set1_pd(3.6);
    for (std::size_t i = 0; i < n; ++i) {
        const auto* s = reinterpret_cast<const std::uint8_t*>(src + i);
        auto* d = reinterpret_cast<std::uint8_t*>(dst + i);
        // TIn, TOut, HumIn, HumOut lie in the same order as TempI .. HumA.
        const __m128 climate = _mm_loadu_ps(reinterpret_cast<const float*>(s + 36));
        // PrsAbs, PrsRel, Wind, WDir at 8 .. 20; WMax at 24, RAbs at 32.
        const __m128 mid = _mm_loadu_ps(reinterpret_cast<const float*>(s + 8));
        const __m128 wmax = _mm_load_ss(reinterpret_cast<const float*>(s + 24));
        const __m128 rain = _mm_load_ss(reinterpret_cast<const float*>(s + 32));
        std::uint32_t dir;
        std::memcpy(&dir, s + 20, sizeof dir);
        std::memcpy(d, s, sizeof(double));  // DT
        _mm_storeu_pd(reinterpret_cast<double*>(d + 8), _mm_cvtps_pd(climate));
        _mm_storeu_pd(reinterpret_cast<double*>(d + 24), _mm_cvtps_pd(_mm_movehl_ps(climate, climate)));
        // [PrsRel, RAbs] -> Prs, Rain
        const __m128 prsRain = _mm_unpacklo_ps(_mm_shuffle_ps(mid, mid, _MM_SHUFFLE(1, 1, 1, 1)), rain);
        _mm_storeu_pd(reinterpret_cast<double*>(d + 40), _mm_cvtps_pd(prsRain));
        // [Wind, WMax] * 3.6 -> WSpeed, WGust
        const __m128 wind = _mm_unpacklo_ps(_mm_shuffle_ps(mid, mid, _MM_SHUFFLE(2, 2, 2, 2)), wmax);
        const __m128d speeds = _mm_mul_pd(_mm_cvtps_pd(wind), kmh);
        _mm_storel_pd(reinterpret_cast<double*>(d + 56), speeds);
        _mm_storeh_pd(reinterpret_cast<double*>(d + 72), speeds);
        const double deg = double(dir) * 22.5;
        std::memcpy(d + 64, &deg, sizeof deg);
        const double zero = 0;
        std::memcpy(d + 80, &zero, sizeof zero);
    }
#else
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = ConvertHistoryRecord(src[i]);
#endif
}

// Leaves in `kept` only the records of the window [P, E) with a date, in
// time order (records of equal time in file order), and returns the index of
// the month's first one. `ordered`: they are so already (kept from before);
// `scan`: what reading them found out already.
std::size_t orderKept(std::vector<THwDataRecord>& kept, const TWindow& w, bool ordered, const TScan& scan)
{
    const auto monthStart = [&] {
        return std::size_t(std::lower_bound(kept.begin(), kept.end(), w.S,
                                            [](const THwDataRecord& x, double t) { return x.DT < t; }) -
                           kept.begin());
    };
    if (ordered)
        return monthStart();
    if (scan.Done) {
        if (scan.Descents > 0)
            sortByTime(kept.data(), kept.data() + kept.size(), kept.data() + scan.From,
                       [](const THwDataRecord& x) { return x.DT; }, &scan.Descents);
        return monthStart();
    }
    const double p = std::max(w.P, FirstStamp), e = std::min(w.E, EndStamp);
    const auto outside = [&](const THwDataRecord& x) { return !(x.DT >= p && x.DT < e); };
    std::size_t from = 0;  // the first record out of order
    bool others = false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const double dt = kept[i].DT;
        others |= !(dt >= p && dt < e);
        if (from == 0 && i > 0 && dt < kept[i - 1].DT)
            from = i;
    }
    if (others) {
        kept.erase(std::remove_if(kept.begin(), kept.end(), outside), kept.end());
        from = 1;
        while (from < kept.size() && kept[from].DT >= kept[from - 1].DT)
            ++from;
    } else if (from == 0) {
        from = kept.size();
    }
    if (from < kept.size())
        sortByTime(kept.data(), kept.data() + kept.size(), kept.data() + from,
                   [](const THwDataRecord& x) { return x.DT; });
    return monthStart();
}

// MonData and LastData from the window's records as the file gave them and
// the latest record before P (or null). False, with the arrays half made,
// when `stop` is set (looked at every few thousand records): the worker's
// month is no longer wanted.
bool fillMonth(std::vector<THwDataRecord>& kept, const TWindow& w, const THwDataRecord* best, bool ordered,
               const TScan& scan, TDataArray& monData, TDataArray& lastData, THistoryResult& res,
               const std::atomic<bool>* stop = nullptr)
{
    res.Ok = true;
    const std::size_t m = w.Valid ? orderKept(kept, w, ordered, scan) : kept.size();
    const std::size_t n = kept.size() - m;
    if (n == 0) {
        monData.clear();
        lastData.clear();
        return true;
    }
    monData.resize(n + 1);
    constexpr std::size_t Piece = 4096;
    for (std::size_t done = 0; done < n; done += Piece) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        convertRecords(kept.data() + m + done, std::min(Piece, n - done), monData.data() + 1 + done);
    }
    monData[0] = m > 0 ? ConvertHistoryRecord(kept[m - 1]) : best ? ConvertHistoryRecord(*best) : monData[1];
    lastData.resize(m + 1);
    lastData[0] = TDataRecord();
    convertRecords(kept.data(), m, lastData.data() + 1);
    res.Count = int(n);
    res.SetCount = true;
    res.CountText = QString::number(res.Count) + QStringLiteral(" Sätze");
    return true;
}

// Reads only the records the directory `runs` places in [P, E) and the latest
// one before P into `c`; `valid`/`invalid`: the directory's counts. False when
// the file no longer matches the directory, or when `stop` is set (looked at
// per piece read). Works on what it is given only, so that the preparation in
// the background can run it on buffers of its own.
bool directoryPass(int fd, const TWindow& w, const std::vector<TRun>& runs, std::uint64_t valid,
                   std::uint64_t invalid, TCollect& c, std::uint64_t& bytesRead,
                   const std::atomic<bool>* stop = nullptr)
{
    c.Valid = valid;
    c.Invalid = invalid;
    // The month's runs are read straight into the kept records, which
    // still have the size of the last month: only the difference is
    // made anew.
    const TRun* best = nullptr;
    std::uint64_t total = 0;
    for (const TRun& r : runs) {
        if (r.Day < std::int64_t(w.P)) {
            if (!best || r.MaxDT >= best->MaxDT)
                best = &r;
        } else if (r.Day < std::int64_t(w.E)) {
            total += r.Count;
        }
    }
    c.Kept.resize(std::size_t(total));
    auto* const into = reinterpret_cast<std::uint8_t*>(c.Kept.data());
    std::uint64_t at = 0;  // records read so far
    // Each piece is looked at while it is still in the cache: whether
    // all records are in the window, and which are out of order.
    const double p = std::max(w.P, FirstStamp), e = std::min(w.E, EndStamp);
    bool inside = true;
    double prev = -1;  // below every plausible stamp
    const auto look = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const double dt = c.Kept[i].DT;
            inside &= dt >= p && dt < e;
            if (dt < prev && c.Scan.Descents++ == 0)
                c.Scan.From = i;
            prev = dt;
        }
    };
    const auto readFull = [&](std::uint8_t* to, std::size_t want, std::uint64_t first) {
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = ::pread(fd, to + got, want - got, off_t(first * HwRecordSize + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += std::size_t(n);
        }
        bytesRead += want;
        return true;
    };
    constexpr std::uint64_t Piece = 4096;  // records: 224 KiB, within the cache
    const auto readRange = [&](std::uint64_t first, std::uint64_t count) {
        while (count > 0) {
            if (stop && stop->load(std::memory_order_relaxed))
                return false;
            const std::uint64_t chunk = std::min(count, Piece);
            if (!readFull(into + at * HwRecordSize, std::size_t(chunk * HwRecordSize), first))
                return false;
            look(std::size_t(at), std::size_t(at + chunk));
            at += chunk;
            first += chunk;
            count -= chunk;
        }
        return true;
    };
    std::uint64_t first = 0, count = 0;  // the range being gathered
    for (const TRun& r : runs) {
        if (r.Day < std::int64_t(w.P) || r.Day >= std::int64_t(w.E))
            continue;
        if (count > 0 && first + count == r.First) {
            count += r.Count;
            continue;
        }
        if (count > 0 && !readRange(first, count))
            return false;
        first = r.First;
        count = r.Count;
    }
    if (count > 0 && !readRange(first, count))
        return false;
    c.Scan.Done = inside;
    // Records without a date among them are left out when the month is made.
    if (best) {
        std::uint8_t rec[HwRecordSize];
        if (!readFull(rec, HwRecordSize, best->MaxIndex))
            return false;
        c.Best = DecodeHwRecord(rec);
        if (c.Best.DT != best->MaxDT)
            return false;
        c.HaveBest = true;
    }
    return true;
}

// A month made in the background as ReadHistoryMonth would return it, for the
// file whose directory had the key `Key`.
struct TPrepared {
    int Month = 0, Year = 0;
    bool Ready = false;
    TKey Key;
    TCollect C;  // its records, ordered as the kept records of a month read
    TDataArray MonData, LastData;
    THistoryResult Res;  // without the caption, which the answer adds
    void Release()
    {
        Ready = false;
        C.Kept = {};
        MonData = {};
        LastData = {};
    }
};

// What the worker gets: copies, and what the main thread leaves alone while
// the worker is busy (the directory, the slots, the flags).
struct TJob {
    std::string Name;  // the file's name as the system spells it
    TKey Key;
    const std::vector<TRun>* Runs = nullptr;
    std::uint64_t Valid = 0, Invalid = 0;
    TPrepared* Slots = nullptr;
    int Count = 0;
    const std::atomic<bool>* Stop = nullptr;
    const std::atomic<int>* Limit = nullptr;  // slots that may still be started
};

void prepareMonths(const TJob& job)
{
    for (int i = 0; i < job.Count; ++i) {
        if (job.Stop->load(std::memory_order_relaxed) || i >= job.Limit->load())
            return;
        TPrepared& p = job.Slots[i];
        p.Ready = false;
        const TWindow w = windowOf(p.Month, p.Year);
        if (!w.Valid)
            continue;
        // The same shared read-only open as the reader's own.
        TFd fd(::open(job.Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        struct stat st {};
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !(keyOf(st) == job.Key))
            return;  // changed: the next call reads it anyway
        try {
            // Not C.Reset(): the kept records keep their size, so that only
            // the difference to this month is made anew.
            p.C.HaveBest = false;
            p.C.Scan = {};
            std::uint64_t bytes = 0;
            if (!directoryPass(fd.get(), w, *job.Runs, job.Valid, job.Invalid, p.C, bytes, job.Stop) ||
                p.C.Invalid > p.C.Valid || job.Stop->load(std::memory_order_relaxed))
                continue;
            p.Res = THistoryResult();
            if (!fillMonth(p.C.Kept, w, p.C.HaveBest ? &p.C.Best : nullptr, false, p.C.Scan, p.MonData,
                           p.LastData, p.Res, job.Stop))
                return;
        } catch (...) {
            continue;  // out of memory: the month is read when it is asked for
        }
        struct stat after {};
        p.Key = job.Key;
        p.Ready = ::fstat(fd.get(), &after) == 0 && keyOf(after) == job.Key;
    }
}

}  // namespace

bool PlausibleStamp(double dt) { return dt >= FirstStamp && dt < EndStamp; }

struct THistoryReader::TImpl {
    // The read buffer, as records: a piece read in place is appended to the
    // kept records as a whole.
    std::vector<THwDataRecord> Buf;
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(Buf.data()); }
    std::vector<THwDataRecord> KeptSpare;  // the kept records' room, reused
    std::size_t DirLimit = BufSize;
    std::uint64_t BytesRead = 0;

    // The remembered file: its directory of days and the last extraction.
    bool HaveDir = false;
    QString FileName;
    TKey Key;
    std::vector<TRun> Runs;
    std::uint64_t Valid = 0, Invalid = 0;
    // A month the kept records hold, in order: the last one read and the one
    // before it, so that going back and forth between two months reads nothing.
    struct TMonthKept {
        bool Have = false;
        int Month = 0, Year = 0;
        bool HaveBest = false;
        THwDataRecord Best;
    };
    TMonthKept Last, Prev;
    std::vector<THwDataRecord> KeptPrev;  // the records of Prev
    THwDataRecord ViewBefore, ViewZero;  // elements 0 of the year's month views

    // The neighbours of the last month read, made by a worker thread while
    // the user looks at that month. The worker reads Runs, Valid and Invalid
    // and writes Prep; the main thread touches neither before settle(). The
    // thread sleeps between jobs rather than being started for each: starting
    // and joining a thread took longer than the whole step to a neighbour may.
    std::thread Worker;
    std::mutex M;
    std::condition_variable Wake, Done;
    bool Posted = false, Quit = false;  // under M
    TJob Job;                           // under M
    std::atomic<bool> Busy{false};      // a job posted or being done
    std::atomic<bool> Stop{false};
    std::atomic<int> Limit{0};
    TPrepared Prep[2];
    int PrepCount = 0;
    QString PrepFile;

    ~TImpl()
    {
        settle();
        if (!Worker.joinable())
            return;
        {
            std::lock_guard lock(M);
            Quit = true;
        }
        Wake.notify_one();
        Worker.join();
    }

    void run()
    {
        std::unique_lock lock(M);
        for (;;) {
            Wake.wait(lock, [&] { return Posted || Quit; });
            if (Quit)
                return;
            Posted = false;
            const TJob job = Job;
            lock.unlock();
            prepareMonths(job);
            lock.lock();
            Busy.store(false, std::memory_order_release);
            Done.notify_all();
        }
    }

    // Until the worker is idle. It is awake and stops within a piece read or
    // converted: a short spin spares being woken late.
    void awaitIdle()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        while (Busy.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        if (!Busy.load(std::memory_order_acquire))
            return;
        std::unique_lock lock(M);
        Done.wait(lock, [&] { return !Busy.load(std::memory_order_acquire); });
    }

    // Waits for the worker when it prepares `month` of `fileName` (but lets it
    // start no further month), otherwise stops it; a job it has not taken up
    // yet is withdrawn.
    void settle(const QString* fileName = nullptr, int month = 0, int year = 0)
    {
        if (!Busy.load(std::memory_order_acquire))
            return;
        int wanted = -1;
        if (fileName && *fileName == PrepFile)
            for (int i = 0; i < PrepCount; ++i)
                if (Prep[i].Month == month && Prep[i].Year == year)
                    wanted = i;
        if (wanted < 0) {
            std::lock_guard lock(M);
            if (Posted) {
                Posted = false;
                Busy.store(false, std::memory_order_relaxed);
                return;
            }
        }
        if (wanted >= 0)
            Limit.store(wanted + 1);
        else
            Stop.store(true);
        awaitIdle();
    }

    void dropPrepared()
    {
        for (TPrepared& p : Prep)
            p.Ready = false;
        PrepCount = 0;
    }

    // The month after and the month before the last one read, the one in
    // the direction of the last step first. A month the reader keeps already
    // (the one before) is not made again.
    void startPreparing(const QString& fileName, int direction)
    {
        if (!HaveDir || !Last.Have || FileName != fileName || Invalid > Valid)
            return;
        const int m = Last.Month, y = Last.Year;
        int months[2][2] = {{m == 12 ? 1 : m + 1, m == 12 ? y + 1 : y}, {m == 1 ? 12 : m - 1, m == 1 ? y - 1 : y}};
        if (direction < 0)
            std::swap(months[0], months[1]);
        PrepCount = 0;
        for (const auto& [pm, py] : months)
            if (!(Prev.Have && Prev.Month == pm && Prev.Year == py) && windowOf(pm, py).Valid) {
                Prep[PrepCount].Month = pm;
                Prep[PrepCount].Year = py;
                Prep[PrepCount].Ready = false;
                ++PrepCount;
            }
        for (int i = PrepCount; i < 2; ++i)
            Prep[i].Release();  // memory follows what is prepared
        if (PrepCount == 0)
            return;
        TJob job;
        job.Name = QFile::encodeName(fileName).toStdString();
        job.Key = Key;
        job.Runs = &Runs;
        job.Valid = Valid;
        job.Invalid = Invalid;
        job.Slots = Prep;
        job.Count = PrepCount;
        job.Stop = &Stop;
        job.Limit = &Limit;
        if (!Worker.joinable()) {
            try {
                Worker = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                PrepCount = 0;  // no thread to be had: months are read when asked for
                return;
            }
        }
        Stop.store(false);
        Limit.store(PrepCount);
        PrepFile = fileName;
        {
            std::lock_guard lock(M);
            Job = std::move(job);
            Posted = true;
            Busy.store(true, std::memory_order_relaxed);
        }
        Wake.notify_one();
    }

    // The prepared `month` into the caller's arrays; its records become the
    // last month kept, the last one the one before.
    bool takePrepared(int month, int year, TDataArray& monData, TDataArray& lastData, THistoryResult& res)
    {
        TPrepared* p = nullptr;
        for (int i = 0; i < PrepCount; ++i)
            if (Prep[i].Ready && Prep[i].Month == month && Prep[i].Year == year && Prep[i].Key == Key)
                p = &Prep[i];
        if (!p)
            return false;
        if (Last.Have) {
            Prev = Last;
            KeptSpare.swap(KeptPrev);
        }
        KeptSpare.swap(p->C.Kept);  // the worker reads into the old room next time
        Last = {true, month, year, p->C.HaveBest, p->C.Best};
        monData.swap(p->MonData);
        lastData.swap(p->LastData);
        res.Ok = p->Res.Ok;
        res.SetCount = p->Res.SetCount;
        res.Count = p->Res.Count;
        res.CountText = p->Res.CountText;
        p->Ready = false;
        return true;
    }

    // The read buffer: 1 MiB, or less for a smaller file (at least a few records).
    void ensureBuf(int fd)
    {
        struct stat st {};
        std::size_t want = ReadBufSize;
        if (::fstat(fd, &st) == 0 && st.st_size >= 0 && std::uint64_t(st.st_size) < ReadBufSize)
            want = std::max<std::size_t>(std::size_t(st.st_size) + 1, 16 * HwRecordSize);
        want = want / HwRecordSize + 1;
        if (Buf.size() < want)
            Buf.resize(want);
    }

    // Room for the window's records at once, estimated from the stamps of the
    // first and the last record (a log is mostly in time order): growing the
    // kept records piece by piece would copy them over and over.
    void reserveKept(int fd, const TWindow& w, TCollect& c)
    {
        struct stat st {};
        if (!w.Valid || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t(2 * HwRecordSize))
            return;
        const std::uint64_t n = std::uint64_t(st.st_size) / HwRecordSize;
        double first = 0, last = 0;
        if (::pread(fd, &first, sizeof first, 0) != ssize_t(sizeof first) ||
            ::pread(fd, &last, sizeof last, off_t((n - 1) * HwRecordSize)) != ssize_t(sizeof last))
            return;
        if (!PlausibleStamp(first) || !PlausibleStamp(last) || !(last > first))
            return;
        const double share = std::min(1.0, (w.E - w.P) / (last - first));
        const auto want = std::size_t(std::min<double>(double(n), double(n) * share * 1.1 + 256));
        if (c.Kept.capacity() < want)
            c.Kept.reserve(want);
    }

    void forget()
    {
        HaveDir = Last.Have = Prev.Have = false;
        Runs.clear();
        Runs.shrink_to_fit();
    }

    // One pass over the whole file. False with errno on a read failure.
    //
    // The window [P, E) and the plausible span are whole days, so a day's run
    // lies either wholly in the window, before it or after it. The inner loop
    // therefore only follows the records of one day and notes its latest;
    // what a record means beyond that is decided once per run and piece.
    bool fullPass(int fd, const TWindow& w, TCollect& c, std::vector<TRun>& runs, bool& dirOk)
    {
        ensureBuf(fd);
        reserveKept(fd, w, c);
        // Whole records per read, so that a regular file leaves no carry.
        const std::size_t bufSize = Buf.size() * HwRecordSize;
        dirOk = true;
        runs.clear();
        const std::size_t maxRuns = DirLimit / sizeof(TRun);
        const auto p0 = std::int64_t(w.P), e0 = std::int64_t(w.E);
        std::uint64_t invalid = 0, index = 0;  // index: of the piece's first record
        double bestDT = -1;                    // below every plausible stamp
        TRun cur{};
        std::uint64_t curLast = 0;  // the run's last dated record
        bool haveCur = false, dir = true;
        double lo = 1, hi = 0;  // the current run's day; empty before the first
        bool inWindow = false, before = false;
        const auto closeRun = [&] {
            if (!haveCur)
                return;
            cur.Count = curLast - cur.First + 1;
            if (!dir)
                return;
            if (runs.size() < maxRuns)
                runs.push_back(cur);
            else
                dir = false;  // too scattered to be worth remembering
        };
        std::size_t carry = 0;
        for (;;) {
            const ssize_t n = ::read(fd, bytes() + carry, bufSize - carry);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            BytesRead += std::uint64_t(n);
            const std::size_t total = carry + std::size_t(n);
            const std::size_t whole = total / HwRecordSize;
            const std::uint8_t* const base = bytes();
            std::size_t k = 0;
            while (k < whole) {
                // The records of the current day from k on, and their latest.
                const std::size_t segStart = k;
                double mx = -1;
                std::size_t mk = 0;
                for (; k < whole; ++k) {
                    const double dt = stampOf(base + k * HwRecordSize);
                    if (!(dt >= lo && dt < hi))
                        break;
                    if (dt >= mx) {
                        mx = dt;
                        mk = k;
                    }
                }
                if (k > segStart) {
                    curLast = index + k - 1;
                    if (mx >= cur.MaxDT) {
                        cur.MaxDT = mx;
                        cur.MaxIndex = index + mk;
                    }
                    if (inWindow) {
                        const auto* from = Buf.data() + segStart;
                        c.Kept.insert(c.Kept.end(), from, from + (k - segStart));
                    } else if (before && mx >= bestDT) {
                        std::memcpy(static_cast<void*>(&c.Best), base + mk * HwRecordSize, HwRecordSize);
                        c.HaveBest = true;
                        bestDT = mx;
                    }
                }
                if (k == whole)
                    break;
                // A record of another day, or without a date.
                const double dt = stampOf(base + k * HwRecordSize);
                if (!(dt >= FirstStamp && dt < EndStamp)) {
                    ++invalid;  // a run may take it in: it is skipped on reading
                    ++k;
                    continue;
                }
                closeRun();
                const auto day = std::int64_t(dt);  // a plausible stamp is positive
                cur = {day, index + k, 1, -1, index + k};
                haveCur = true;
                lo = double(day);
                hi = double(day + 1);
                inWindow = day >= p0 && day < e0;
                before = day < p0;
            }
            index += whole;
            carry = total - whole * HwRecordSize;
            std::memmove(bytes(), bytes() + whole * HwRecordSize, carry);
        }
        closeRun();
        if (!dir)
            runs.clear();
        dirOk = dir;
        c.Valid += index - invalid;
        c.Invalid += invalid;
        return true;
    }

};

THistoryReader::THistoryReader() : D(std::make_unique<TImpl>()) {}
THistoryReader::~THistoryReader() = default;  // TImpl's destructor stops the worker
void THistoryReader::ClearCache()
{
    D->settle();
    D->dropPrepared();
    D->forget();
}
void THistoryReader::SetDirectoryLimit(std::size_t bytes)
{
    D->settle();
    D->dropPrepared();
    D->DirLimit = bytes;
    D->forget();
}
void THistoryReader::WaitForPrepared() { D->awaitIdle(); }
std::uint64_t THistoryReader::LastBytesRead() const { return D->BytesRead; }

template <class Take, class Finish>
THistoryResult THistoryReader::Extract(const QString& fileName, int month, int year, bool keepPrev, Take&& take,
                                       Finish&& finish)
{
    THistoryResult res;
    res.Caption = HistoryCaption;
    D->BytesRead = 0;
    const auto fail = [&](THistoryStatus status, const QString& text) {
        res.Ok = false;
        res.Status = status;
        res.Message = QStringLiteral("Datei: ") + fileName + QStringLiteral("\r\n") + text;
        return res;
    };
    const QString notFound = QStringLiteral("nicht gefunden!");
    const QString cannotOpen = QStringLiteral("kann nicht geöffnet werden!");

    const QByteArray name = QFile::encodeName(fileName);
    struct stat st {};
    if (name.isEmpty() || name.contains('\0') || ::stat(name.constData(), &st) != 0) {
        if (name.isEmpty() || name.contains('\0') || errno == ENOENT || errno == ENOTDIR)
            return fail(THistoryStatus::NotFound, notFound);
        return fail(THistoryStatus::CannotOpen, cannotOpen);
    }
    if (S_ISDIR(st.st_mode))
        return fail(THistoryStatus::NotFound, notFound);

    const TWindow w = windowOf(month, year);
    const bool known = D->HaveDir && D->FileName == fileName && D->Key == keyOf(st) && S_ISREG(st.st_mode);
    if (known && take(res))
        return res;
    const auto holds = [&](const TImpl::TMonthKept& k) { return k.Have && k.Month == month && k.Year == year; };
    if (known && holds(D->Prev)) {
        std::swap(D->Last, D->Prev);
        D->KeptSpare.swap(D->KeptPrev);
    }
    if (known && holds(D->Last)) {
        finish(D->KeptSpare, w, D->Last.HaveBest ? &D->Last.Best : nullptr, true, TScan{}, res);
        return res;
    }
    // The last month becomes the one before; the room of that one is read
    // into. (Not when going through a year: it would only cost memory.)
    if (keepPrev && known && D->Last.Have) {
        D->Prev = D->Last;
        D->KeptSpare.swap(D->KeptPrev);
    }
    D->Last.Have = false;

    // HeavyWeather may hold the file open for writing: a shared read-only
    // open. A pipe in its place must not block.
    TFd fd(platform::OpenRegularForRead(fileName, st));
    if (!fd.valid())
        return errno == 0 && S_ISDIR(st.st_mode) ? fail(THistoryStatus::NotFound, notFound)
                                                  : fail(THistoryStatus::CannotOpen, cannotOpen);
    res.FileRead = true;

    TCollect c;
    c.Kept.swap(D->KeptSpare);  // its size too: another month reads into it
    struct TGiveBack {
        TCollect& C;
        std::vector<THwDataRecord>& Spare;
        ~TGiveBack() { C.Kept.swap(Spare); }
    } giveBack{c, D->KeptSpare};
    bool done = false;
    if (D->HaveDir && D->FileName == fileName && D->Key == keyOf(st) && w.Valid) {
        struct stat after {};
        done = directoryPass(fd.get(), w, D->Runs, D->Valid, D->Invalid, c, D->BytesRead) &&
               ::fstat(fd.get(), &after) == 0 && keyOf(after) == D->Key;
        if (!done)
            c.Reset();
    }
    if (!done) {
        c.Reset();
        D->forget();
        const TKey before = keyOf(st);
        std::vector<TRun> runs;
        bool dirOk = false;
        if (!D->fullPass(fd.get(), w, c, runs, dirOk)) {
            const int e = errno;
            res.Ok = false;
            res.Status = THistoryStatus::ReadError;
            res.Message = platform::IoErrorText(QStringLiteral("Lesen"), fileName, platform::ErrnoText(e));
            return res;
        }
        struct stat after {};
        if (dirOk && ::fstat(fd.get(), &after) == 0 && keyOf(after) == before &&
            D->BytesRead == std::uint64_t(before.Size)) {
            D->HaveDir = true;
            D->FileName = fileName;
            D->Key = before;
            D->Runs = std::move(runs);
            D->Valid = c.Valid;
            D->Invalid = c.Invalid;
        }
    }
    if (c.Invalid > c.Valid) {
        D->forget();
        return fail(THistoryStatus::NoHistoryData, QStringLiteral("enthält keine gültigen Datensätze!"));
    }

    // Time order; records of equal time keep their order in the file.
    finish(c.Kept, w, c.HaveBest ? &c.Best : nullptr, false, c.Scan, res);
    // The same month again is made from these records without the file.
    if (D->HaveDir) {
        D->Last = {true, month, year, c.HaveBest, c.Best};
    }
    return res;
}

THistoryResult THistoryReader::ReadHistoryMonth(const QString& fileName, int month, int year, TDataArray& monData,
                                                TDataArray& lastData)
{
    D->settle(&fileName, month, year);
    const int before = D->Last.Have ? D->Last.Year * 12 + D->Last.Month : 0;
    const THistoryResult res = Extract(
        fileName, month, year, true,
        [&](THistoryResult& r) { return D->takePrepared(month, year, monData, lastData, r); },
        [&](std::vector<THwDataRecord>& kept, const TWindow& w, const THwDataRecord* best, bool ordered,
            const TScan& scan, THistoryResult& r) { fillMonth(kept, w, best, ordered, scan, monData, lastData, r); });
    D->dropPrepared();
    if (res.Ok)
        D->startPreparing(fileName, year * 12 + month < before ? -1 : 1);
    return res;
}

void THistoryReader::ReadHistoryYear(const QString& fileName, int year, const TMonthSink& each)
{
    D->settle();
    D->dropPrepared();
    for (int month = 1; month <= 12; ++month) {
        THwMonthView mon, last;
        const THistoryResult res = Extract(
            fileName, month, year, false, [](THistoryResult&) { return false; },
            [&](std::vector<THwDataRecord>& kept, const TWindow& w, const THwDataRecord* best, bool ordered,
                const TScan& scan, THistoryResult& r) {
                r.Ok = true;
                if (!w.Valid)
                    return;
                const auto split = kept.begin() + std::ptrdiff_t(orderKept(kept, w, ordered, scan));
                if (split == kept.end())
                    return;
                const std::size_t n = std::size_t(kept.end() - split), m = std::size_t(split - kept.begin());
                D->ViewBefore = m > 0 ? kept[m - 1] : best ? *best : *split;
                D->ViewZero = THwDataRecord();
                mon = {&*split, n, &D->ViewBefore};
                last = {kept.data(), m, &D->ViewZero};
                r.Count = int(n);
                r.SetCount = true;
                r.CountText = QString::number(r.Count) + QStringLiteral(" Sätze");
            });
        each(month, res, mon, last);
    }
}

}  // namespace brisko
