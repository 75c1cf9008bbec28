// Taking one month out of a large HeavyWeather history file, next to plain
// read() of the same (page-cached) file into a reused 1 MiB buffer, in the
// same run: the first extraction (one pass over the file), a step to the
// neighbouring month (made ready in the background meanwhile), another month
// of the unchanged file (only its own records are read) next to the least
// that can cost, back and forth between two months, and the same month again
// (nothing is read).
//
// "bench_hwdata --peak" instead reports the peak memory of one extraction
// from a freshly written file, and of stepping through neighbouring months.
#include "brisko/HwData.h"

#include "BenchFiles.h"
#include "BenchRatio.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using bench::HistoryRecordCount;
using bench::THistoryFile;
THistoryFile& file() { return bench::HistoryFile(); }

void BM_ReadPlain(benchmark::State& state)
{
    const THistoryFile& f = file();
    std::vector<char> buf(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::ReadPlain(f.Name, buf));
    state.SetBytesProcessed(state.iterations() * std::int64_t(HistoryRecordCount) * 56);
}
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond)->Repetitions(5);

// read() and a look at every record's time stamp: what any pass over the
// file costs at least.
void BM_ReadScanStamps(benchmark::State& state)
{
    const THistoryFile& f = file();
    std::vector<char> buf(1 << 20);
    for (auto _ : state) {
        const int fd = ::open(f.Name.c_str(), O_RDONLY | O_CLOEXEC);
        double sum = 0;
        ssize_t n;
        std::size_t carry = 0;
        while ((n = ::read(fd, buf.data() + carry, buf.size() - carry)) > 0) {
            const std::size_t total = carry + std::size_t(n), whole = total / 56;
            for (std::size_t k = 0; k < whole; ++k) {
                double dt;
                std::memcpy(&dt, buf.data() + k * 56, 8);
                sum += dt;
            }
            carry = total - whole * 56;
            std::memmove(buf.data(), buf.data() + whole * 56, carry);
        }
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadScanStamps)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The first extraction of a month: one pass over the whole file.
void BM_ExtractMonth(benchmark::State& state)
{
    const THistoryFile& f = file();
    brisko::THistoryReader reader;
    brisko::TDataArray mon, last;
    for (auto _ : state) {
        reader.ClearCache();
        benchmark::DoNotOptimize(reader.ReadHistoryMonth(f.QName, 6, 2024, mon, last).Ok);
    }
    state.counters["records"] = double(mon.size());
}
BENCHMARK(BM_ExtractMonth)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The second extraction: another month of the unchanged file, right after
// the first extraction (which is not timed), so that only the day directory
// is there to help.
void BM_ExtractOtherMonth(benchmark::State& state)
{
    const THistoryFile& f = file();
    brisko::THistoryReader reader;
    brisko::TDataArray mon, last;
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reader.ClearCache();
        reader.ReadHistoryMonth(f.QName, 6, 2024, mon, last);
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.ReadHistoryMonth(f.QName, (k++ & 1) ? 3 : 4, 2024, mon, last).Ok);
    }
    state.counters["bytes_read"] = double(reader.LastBytesRead());
}
BENCHMARK(BM_ExtractOtherMonth)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The step to the month after or before, as with the window's up-down
// buttons: the reader made both ready after the first extraction (not timed,
// nor is the wait for the preparation to end).
void BM_ExtractNextMonth(benchmark::State& state)
{
    const THistoryFile& f = file();
    brisko::THistoryReader reader;
    brisko::TDataArray mon, last;
    int k = 0;
    bool read = false;
    for (auto _ : state) {
        state.PauseTiming();
        reader.ClearCache();
        reader.ReadHistoryMonth(f.QName, 6, 2024, mon, last);
        reader.WaitForPrepared();
        state.ResumeTiming();
        const brisko::THistoryResult res = reader.ReadHistoryMonth(f.QName, (k++ & 1) ? 5 : 7, 2024, mon, last);
        read |= res.FileRead;
        benchmark::DoNotOptimize(res.Ok);
    }
    if (read)
        state.SkipWithError("a neighbouring month was read from the file");
    state.counters["bytes_read"] = double(reader.LastBytesRead());
}
// A fixed count: the timed part is so short that the untimed first
// extraction would otherwise be repeated for minutes.
BENCHMARK(BM_ExtractNextMonth)->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(5);

// Going back and forth between two months of the unchanged file (after the
// first two, both are kept).
void BM_ExtractBackAndForth(benchmark::State& state)
{
    const THistoryFile& f = file();
    brisko::THistoryReader reader;
    brisko::TDataArray mon, last;
    reader.ReadHistoryMonth(f.QName, 6, 2024, mon, last);
    int k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.ReadHistoryMonth(f.QName, (k++ & 1) ? 3 : 4, 2024, mon, last).Ok);
    state.counters["bytes_read"] = double(reader.LastBytesRead());
}
BENCHMARK(BM_ExtractBackAndForth)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_ExtractSameMonth(benchmark::State& state)
{
    const THistoryFile& f = file();
    brisko::THistoryReader reader;
    brisko::TDataArray mon, last;
    reader.ReadHistoryMonth(f.QName, 6, 2024, mon, last);
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.ReadHistoryMonth(f.QName, 6, 2024, mon, last).Ok);
}
BENCHMARK(BM_ExtractSameMonth)->Unit(benchmark::kMillisecond)->Repetitions(5);

long maxRssKiB()
{
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

int peak()
{
    const THistoryFile& f = file();
    const long before = maxRssKiB();
    brisko::THistoryReader reader;
    brisko::TDataArray mon, last;
    const brisko::THistoryResult res = reader.ReadHistoryMonth(f.QName, 6, 2024, mon, last);
    const long after = maxRssKiB();
    for (int m : {3, 4, 3, 4, 5})
        reader.ReadHistoryMonth(f.QName, m, 2024, mon, last);
    const long switched = maxRssKiB();
    // Up and down with the buttons, each neighbour made ready meanwhile.
    for (int m : {6, 7, 8, 9, 8, 7, 6, 5, 4}) {
        reader.ReadHistoryMonth(f.QName, m, 2024, mon, last);
        reader.WaitForPrepared();
    }
    const long stepped = maxRssKiB();
    std::printf("file %d records = %.1f MiB; month %s, %zu records = %.1f MiB in memory\n", HistoryRecordCount,
                HistoryRecordCount * 56.0 / 1048576, res.CountText.toUtf8().constData(), mon.size(),
                (mon.size() + last.size()) * sizeof(brisko::TDataRecord) / 1048576.0);
    std::printf("peak RSS before the extraction %.1f MiB, after %.1f MiB: the extraction added %.1f MiB\n",
                before / 1024.0, after / 1024.0, (after - before) / 1024.0);
    std::printf("peak RSS after switching months (two kept) %.1f MiB\n", switched / 1024.0);
    std::printf("peak RSS after stepping through neighbouring months (prepared) %.1f MiB\n", stepped / 1024.0);
    return res.Ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--peak") == 0)
        return peak();
    bench::Initialize(&argc, argv);
    file();
    bench::RunWithRatios({
        {"BM_ExtractMonth", "BM_ReadPlain"},
        {"BM_ReadScanStamps", "BM_ReadPlain"},
        {"BM_ExtractNextMonth", "BM_ReadPlain"},
        {"BM_ExtractOtherMonth", "BM_ReadPlain"},
        {"BM_ExtractBackAndForth", "BM_ReadPlain"},
        {"BM_ExtractSameMonth", "BM_ReadPlain"},
    });
    benchmark::Shutdown();
    return 0;
}
