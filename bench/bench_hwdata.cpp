// Taking one month out of a large HeavyWeather history file, next to plain
// read() calls of the same (page-cached) file into a reused 1 MiB buffer, in
// the same run: the first extraction (one pass over the file) and another
// month of the unchanged file (only its own records are read).
//
// "bench_hwdata --peak" instead reports the peak memory of a first extraction
// and of the year export, each from a file and from one four times larger.
#include "brisko/HwData.h"
#include "brisko/HwExport.h"

#include "BenchFiles.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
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

// The peak memory of one operation on a fresh history file of `count`
// records, measured in a process of its own so that no earlier peak hides it:
// the first extraction of April 2023 and the year export of 2023.
void peakOf(int count)
{
    const pid_t pid = ::fork();
    if (pid != 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return;
    }
    {
        THistoryFile f(count);
        brisko::TDataArray mon, last;
        const long before = maxRssKiB();
        brisko::THistoryReader().ReadHistoryMonth(f.QName, 4, 2023, mon, last);
        const long afterMonth = maxRssKiB();
        QTemporaryDir archive;
        brisko::THistoryReader reader;
        const int months = brisko::ExportYear(reader, f.QName, archive.filePath(QStringLiteral("W2023.WDT")), 2023,
                                              false, {}, {});
        const long afterYear = maxRssKiB();
        std::printf("file of %d records (%.0f MiB): peak RSS %.1f MiB before; first extraction (%zu records) "
                    "%.1f MiB; year export (%d months) %.1f MiB\n",
                    count, count * 56.0 / 1048576, before / 1024.0, mon.size(), afterMonth / 1024.0, months,
                    afterYear / 1024.0);
        std::fflush(stdout);
    }
    ::_exit(0);
}

int peak()
{
    // Both files hold the whole of 2023; the larger one four times the records.
    for (const int count : {HistoryRecordCount * 3 / 5, HistoryRecordCount * 12 / 5})
        peakOf(count);
    return 0;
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
