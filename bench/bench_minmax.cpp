// Evaluating 100 years of the archive against merely reading the same files
// with fread: the ratio says how much the year-file parsing and the scan cost
// on top of the disk access. Ceiling: 5.
#include "nimbar/MinMaxScan.h"
#include "wetsub/WetSub.h"

#include <QDir>
#include <QTemporaryDir>
#include "BenchRatio.h"
#include "BenchYears.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both ends are inclusive, so the archive holds 2023 - 1924 + 1 = 100 files. The writer, the
// year-file reader and the scanned period all take their range from these two constants.
constexpr int FirstYear = 1924;
constexpr int LastYear = 2023;

struct TArchive {
    QTemporaryDir Dir;
    QString Path;
    std::vector<std::string> Files;

    TArchive()
    {
        Path = Dir.path() + QLatin1Char('/');
        auto buf = std::make_unique<wetsub::TDatBufTyp>();
        unsigned seed = 12345;
        for (int y = FirstYear; y <= LastYear; ++y) {
            bench::FillYear(y, *buf, seed);
            const QString name = Path + wetsub::YearFileName(y);
            wetsub::WriteYearFile(name, y, *buf);
            Files.push_back(QDir::toNativeSeparators(name).toStdString());
        }
    }
};

// The files are written on the first call and stay until the program exits.
TArchive& Archive()
{
    static TArchive a;
    return a;
}

void BM_FreadFiles(benchmark::State& state)
{
    const TArchive& a = Archive();
    std::vector<char> buf(1 << 16);
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& f : a.Files) {
            std::FILE* fp = std::fopen(f.c_str(), "rb");
            if (fp == nullptr) {
                state.SkipWithError("fopen failed");
                return;
            }
            std::size_t n;
            while ((n = std::fread(buf.data(), 1, buf.size(), fp)) > 0)
                total += n;
            std::fclose(fp);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FreadFiles)->Unit(benchmark::kMicrosecond);

// Only the reader, for telling parsing cost from the scan's own.
void BM_ReadYearFiles(benchmark::State& state)
{
    const TArchive& a = Archive();
    auto buf = std::make_unique<wetsub::TDatBufTyp>();
    for (auto _ : state) {
        for (int y = FirstYear; y <= LastYear; ++y)
            benchmark::DoNotOptimize(wetsub::ReadYearFile(a.Path + wetsub::YearFileName(y), y, *buf));
    }
}
BENCHMARK(BM_ReadYearFiles)->Unit(benchmark::kMicrosecond);

void BM_ScanPeriod100Years(benchmark::State& state)
{
    const TArchive& a = Archive();
    // The period ends in November: December would also read the missing 2024.
    const nimbar::TPeriod p{1, FirstYear, 11, LastYear};
    for (auto _ : state) {
        nimbar::TMinMaxResult r = nimbar::ScanPeriod(a.Path, p);
        // A scan with years missing would do less work and make the ratio look better than it is,
        // so it is reported as an error.
        if (!r.FehlerJahre.isEmpty()) {
            state.SkipWithError("year files missing");
            return;
        }
        benchmark::DoNotOptimize(r.Summe);
    }
}
BENCHMARK(BM_ScanPeriod100Years)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    bench::Initialize(&argc, argv);
    // Builds the archive before any benchmark starts, which keeps the writing out of the measured
    // times.
    Archive();
    // The names must match the registered functions exactly: PrintRatio silently leaves out a pair
    // when either has no recorded time.
    bench::RunWithRatios({
        {"BM_ScanPeriod100Years", "BM_FreadFiles"},
        {"BM_ReadYearFiles", "BM_FreadFiles"},
        {"BM_ScanPeriod100Years", "BM_ReadYearFiles"},
    });
    benchmark::Shutdown();
    return 0;
}
