// The year export of a large HeavyWeather history file into a fresh archive
// folder, next to one plain read() of the same (page-cached) file into a
// reused 1 MiB buffer, in the same run. The export starts with a reader that
// remembers nothing, as after starting the program: it passes over the file
// once and then takes each month from the remembered day directory.
#include "brisko/HwData.h"
#include "brisko/HwExport.h"

#include "BenchFiles.h"
#include "BenchRatio.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::THistoryFile;
THistoryFile& file() { return bench::HistoryFile(); }

void BM_ReadPlain(benchmark::State& state)
{
    const THistoryFile& f = file();
    std::vector<char> buf(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::ReadPlain(f.Name, buf));
}
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The whole of 2023 (twelve months of one-minute records) into a new folder.
void BM_ExportYear(benchmark::State& state)
{
    const THistoryFile& f = file();
    int months = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir archive;
        const QString yearFile = QDir(archive.path()).filePath(wetsub::YearFileName(2023));
        brisko::THistoryReader reader;
        state.ResumeTiming();
        months = brisko::ExportYear(reader, f.QName, yearFile, 2023, false, {}, {});
        state.PauseTiming();
        archive.remove();
        state.ResumeTiming();
    }
    state.counters["months"] = months;
    if (months != 12)
        state.SkipWithError("the year export did not export twelve months");
}
BENCHMARK(BM_ExportYear)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The export's reading alone: the twelve months of 2023 taken from the file
// by the year extraction of a reader that remembers nothing at the start.
void BM_ReadYearMonths(benchmark::State& state)
{
    const THistoryFile& f = file();
    std::size_t records = 0;
    for (auto _ : state) {
        brisko::THistoryReader reader;
        records = 0;
        reader.ReadHistoryYear(f.QName, 2023,
                               [&](int, const brisko::THistoryResult&, const brisko::THwMonthView& mon,
                                   const brisko::THwMonthView&) { records += mon.size() - 1; });
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = double(records);
}
BENCHMARK(BM_ReadYearMonths)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    bench::Initialize(&argc, argv);
    file();
    bench::RunWithRatios({{"BM_ExportYear", "BM_ReadPlain"}, {"BM_ReadYearMonths", "BM_ReadPlain"}});
    benchmark::Shutdown();
    return 0;
}
