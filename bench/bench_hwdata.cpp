// Taking one month out of a large HeavyWeather history file, next to plain
// read() calls of the same (page-cached) file into a reused 1 MiB buffer, in
// the same run: the first extraction (one pass over the file) and another
// month of the unchanged file (only its own records are read).
//
// "bench_hwdata --peak" instead reports the peak memory of a first extraction
// from a small and then from a four times larger file.
#include "brisko/HwData.h"

#include "BenchFiles.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/resource.h>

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

// The first extraction of a month: one pass over the whole file.
void BM_ExtractMonth(benchmark::State& state)
{
    const THistoryFile& f = file();
    brisko::TDataArray mon, last;
    int count = 0;
    for (auto _ : state) {
        brisko::THistoryReader reader;
        count = reader.ReadHistoryMonth(f.QName, 6, 2024, mon, last).Count;
    }
    state.counters["records"] = count;
}
BENCHMARK(BM_ExtractMonth)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Another month of the unchanged file, after a first extraction (not timed):
// March and April in turn, each made of its own records.
void BM_ExtractOtherMonth(benchmark::State& state)
{
    const THistoryFile& f = file();
    brisko::THistoryReader reader;
    brisko::TDataArray mon, last;
    reader.ReadHistoryMonth(f.QName, 6, 2024, mon, last);
    int k = 0, count = 0;
    for (auto _ : state)
        count = reader.ReadHistoryMonth(f.QName, (k++ & 1) ? 3 : 4, 2024, mon, last).Count;
    state.counters["records"] = count;
}
BENCHMARK(BM_ExtractOtherMonth)->Unit(benchmark::kMillisecond)->Repetitions(5);

long maxRssKiB()
{
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// April 2023 from a file of a quarter of the records, then from the whole
// file: what the second adds to the peak is what memory grows with the file.
int peak()
{
    const int small = HistoryRecordCount / 4;
    THistoryFile quarter(small);
    brisko::TDataArray mon, last;
    const long before = maxRssKiB();
    int count = brisko::THistoryReader().ReadHistoryMonth(quarter.QName, 4, 2023, mon, last).Count;
    const long afterSmall = maxRssKiB();
    mon.clear();
    mon.shrink_to_fit();
    last.clear();
    last.shrink_to_fit();
    const THistoryFile& f = file();
    const long beforeLarge = maxRssKiB();
    count += brisko::THistoryReader().ReadHistoryMonth(f.QName, 4, 2023, mon, last).Count;
    const long afterLarge = maxRssKiB();
    std::printf("month April 2023: %zu records = %.1f MiB in memory\n", mon.size(),
                (mon.size() + last.size()) * sizeof(brisko::TDataRecord) / 1048576.0);
    std::printf("file of %d records (%.1f MiB): peak RSS %.1f -> %.1f MiB, the extraction added %.1f MiB\n", small,
                small * 56.0 / 1048576, before / 1024.0, afterSmall / 1024.0, (afterSmall - before) / 1024.0);
    std::printf("file of %d records (%.1f MiB): peak RSS %.1f -> %.1f MiB, the extraction added %.1f MiB\n",
                HistoryRecordCount, HistoryRecordCount * 56.0 / 1048576, beforeLarge / 1024.0, afterLarge / 1024.0,
                (afterLarge - beforeLarge) / 1024.0);
    return count > 0 ? 0 : 1;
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
        {"BM_ExtractOtherMonth", "BM_ReadPlain"},
    });
    benchmark::Shutdown();
    return 0;
}
