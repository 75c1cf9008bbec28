// The climate table against the minima and maxima scan over the same years,
// and the archive's CSV export against reading the same year files:
//   the table of a year           / ScanPeriod over that year      target <= 2
//   the normals over 100 years    / ScanPeriod over the 100 years  target <= 2
//   the CSV of 100 years          / reading the 100 year files     target <= 3
#include "nimbar/ArchivCsv.h"
#include "nimbar/KlimaTabelle.h"
#include "nimbar/MinMaxScan.h"
#include "wetsub/WetSub.h"

#include "BenchRatio.h"
#include "BenchYears.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

constexpr int FirstYear = 1924;
constexpr int LastYear = 2023;

struct TArchive {
    QTemporaryDir Dir;
    QString Path;

    TArchive()
    {
        Path = Dir.path() + QLatin1Char('/');
        auto buf = std::make_unique<wetsub::TDatBufTyp>();
        unsigned seed = 4711;
        // The year after the last one too, so that every year has its 1 January after it.
        for (int y = FirstYear; y <= LastYear + 1; ++y) {
            bench::FillYear(y, *buf, seed);
            wetsub::WriteYearFile(Path + wetsub::YearFileName(std::uint16_t(y)), std::uint16_t(y), *buf);
        }
    }
};

TArchive& Archive()
{
    static TArchive a;
    return a;
}

void BM_ScanPeriodJahr(benchmark::State& state)
{
    const TArchive& a = Archive();
    for (auto _ : state) {
        const nimbar::TMinMaxResult r = nimbar::ScanPeriod(a.Path, nimbar::TPeriod{1, LastYear, 12, LastYear});
        benchmark::DoNotOptimize(r.Summe);
    }
}
BENCHMARK(BM_ScanPeriodJahr)->Unit(benchmark::kMicrosecond);

// The table of a year: its file and the next year's 1 January, the rows.
void BM_KlimaTabelleJahr(benchmark::State& state)
{
    const TArchive& a = Archive();
    for (auto _ : state) {
        const QList<nimbar::TKlimaJahr> j = nimbar::ScanKlima(a.Path, {LastYear});
        const QList<nimbar::TKlimaZeile> rows = nimbar::KlimaZeilen(j.first(), nimbar::TKlimaNormale());
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_KlimaTabelleJahr)->Unit(benchmark::kMicrosecond);

void BM_ScanPeriod100Jahre(benchmark::State& state)
{
    const TArchive& a = Archive();
    for (auto _ : state) {
        const nimbar::TMinMaxResult r = nimbar::ScanPeriod(a.Path, nimbar::TPeriod{1, FirstYear, 12, LastYear});
        benchmark::DoNotOptimize(r.Summe);
    }
}
BENCHMARK(BM_ScanPeriod100Jahre)->Unit(benchmark::kMicrosecond);

// The normals over the 100 years with the table of the last one, as the
// window computes them.
void BM_Normale100Jahre(benchmark::State& state)
{
    const TArchive& a = Archive();
    for (auto _ : state) {
        const nimbar::TKlimaErgebnis e = nimbar::BerechneKlima(a.Path, LastYear, FirstYear, LastYear);
        benchmark::DoNotOptimize(e.Normale.Jahre);
    }
}
BENCHMARK(BM_Normale100Jahre)->Unit(benchmark::kMicrosecond);

void BM_ReadYearFiles100(benchmark::State& state)
{
    const TArchive& a = Archive();
    auto buf = std::make_unique<wetsub::TDatBufTyp>();
    wetsub::TYearFileReader reader;
    for (auto _ : state)
        for (int y = FirstYear; y <= LastYear; ++y)
            benchmark::DoNotOptimize(reader.Read(a.Path + wetsub::YearFileName(std::uint16_t(y)), std::uint16_t(y), *buf));
}
BENCHMARK(BM_ReadYearFiles100)->Unit(benchmark::kMicrosecond);

void BM_ArchivCsv100Jahre(benchmark::State& state)
{
    const TArchive& a = Archive();
    for (auto _ : state) {
        const nimbar::TArchivCsv csv =
            nimbar::ArchivCsv(a.Path, nimbar::TPeriod{1, FirstYear, 12, LastYear}, QLatin1Char(','));
        benchmark::DoNotOptimize(csv.Text.size());
    }
}
BENCHMARK(BM_ArchivCsv100Jahre)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    bench::Initialize(&argc, argv);
    Archive();
    bench::RunWithRatios({
        {"BM_KlimaTabelleJahr", "BM_ScanPeriodJahr"},
        {"BM_Normale100Jahre", "BM_ScanPeriod100Jahre"},
        {"BM_ArchivCsv100Jahre", "BM_ReadYearFiles100"},
    });
    benchmark::Shutdown();
    return 0;
}
