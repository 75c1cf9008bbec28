// The year file's reader and writer next to plain stdio on the same bytes, in
// the same run: reading one year (from its file, through a device, in place),
// reading the 100 years that a minima/maxima scan goes through, and writing
// one year (formatting alone against fwrite of its bytes, and the whole
// atomic save against the same bytes made durable the plain way: a
// temporary file written, fsync'd, renamed, the folder fsync'd).
#include "wetsub/WetSub.h"

#include <QBuffer>
#include <QByteArray>
#include <QTemporaryDir>
#include "BenchFiles.h"
#include "BenchYears.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int FirstYear = 1925;
constexpr int LastYear = 2024;

struct TArchive {
    QTemporaryDir Dir;
    QString Path;
    std::vector<QString> Names;
    std::vector<std::string> Files;
    std::unique_ptr<wetsub::TDatBufTyp> Year = std::make_unique<wetsub::TDatBufTyp>();
    QByteArray YearText;

    TArchive()
    {
        Path = Dir.path() + QLatin1Char('/');
        unsigned seed = 4711;
        auto buf = std::make_unique<wetsub::TDatBufTyp>();
        for (int y = FirstYear; y <= LastYear; ++y) {
            bench::FillYear(y, *buf, seed, true);
            const QString name = Path + wetsub::YearFileName(std::uint16_t(y));
            wetsub::WriteYearFile(name, std::uint16_t(y), *buf);
            Names.push_back(name);
            Files.push_back(name.toStdString());
        }
        *Year = *buf;  // LastYear
        YearText = wetsub::YearFileText(LastYear, *Year);
    }
};

TArchive& archive()
{
    static TArchive a;
    return a;
}

using bench::FreadFile;

// ---------------------------------------------------------------- reading

void BM_FreadYear(benchmark::State& state)
{
    const TArchive& a = archive();
    std::vector<char> buf(1 << 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(FreadFile(a.Files.back(), buf));
    state.SetBytesProcessed(state.iterations() * a.YearText.size());
}
BENCHMARK(BM_FreadYear)->Unit(benchmark::kMicrosecond);

void BM_ReadYearFile(benchmark::State& state)
{
    const TArchive& a = archive();
    auto buf = std::make_unique<wetsub::TDatBufTyp>();
    for (auto _ : state)
        benchmark::DoNotOptimize(wetsub::ReadYearFile(a.Names.back(), LastYear, *buf));
    state.SetBytesProcessed(state.iterations() * a.YearText.size());
}
BENCHMARK(BM_ReadYearFile)->Unit(benchmark::kMicrosecond);

// The parsing alone, from memory.
void BM_ReadYearFromMemory(benchmark::State& state)
{
    const TArchive& a = archive();
    auto buf = std::make_unique<wetsub::TDatBufTyp>();
    QByteArray text = a.YearText;
    for (auto _ : state) {
        QBuffer dev(&text);
        dev.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(wetsub::ReadYearDevice(dev, LastYear, *buf));
    }
    state.SetBytesProcessed(state.iterations() * a.YearText.size());
}
BENCHMARK(BM_ReadYearFromMemory)->Unit(benchmark::kMicrosecond);

// The same bytes read in place, without a device.
void BM_ReadYearText(benchmark::State& state)
{
    const TArchive& a = archive();
    auto buf = std::make_unique<wetsub::TDatBufTyp>();
    for (auto _ : state)
        benchmark::DoNotOptimize(wetsub::ReadYearText(a.YearText, LastYear, *buf));
    state.SetBytesProcessed(state.iterations() * a.YearText.size());
}
BENCHMARK(BM_ReadYearText)->Unit(benchmark::kMicrosecond);

void BM_Fread100Years(benchmark::State& state)
{
    const TArchive& a = archive();
    std::vector<char> buf(1 << 16);
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& f : a.Files)
            total += FreadFile(f, buf);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_Fread100Years)->Unit(benchmark::kMicrosecond);

void BM_Read100YearFiles(benchmark::State& state)
{
    const TArchive& a = archive();
    auto buf = std::make_unique<wetsub::TDatBufTyp>();
    for (auto _ : state)
        for (int y = FirstYear; y <= LastYear; ++y)
            benchmark::DoNotOptimize(wetsub::ReadYearFile(a.Names[std::size_t(y - FirstYear)], std::uint16_t(y), *buf));
}
BENCHMARK(BM_Read100YearFiles)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- writing

void BM_FwriteYear(benchmark::State& state)
{
    const TArchive& a = archive();
    const std::string name = (a.Path + QStringLiteral("fwrite.WDT")).toStdString();
    for (auto _ : state) {
        std::FILE* fp = std::fopen(name.c_str(), "wb");
        std::fwrite(a.YearText.constData(), 1, std::size_t(a.YearText.size()), fp);
        std::fclose(fp);
    }
}
BENCHMARK(BM_FwriteYear)->Unit(benchmark::kMicrosecond);

void BM_YearFileText(benchmark::State& state)
{
    const TArchive& a = archive();
    for (auto _ : state)
        benchmark::DoNotOptimize(wetsub::YearFileText(LastYear, *a.Year));
}
BENCHMARK(BM_YearFileText)->Unit(benchmark::kMicrosecond);

// The reference for the whole save: the same bytes made durable as the save
// makes them.
void BM_DurableWriteYear(benchmark::State& state)
{
    const TArchive& a = archive();
    const std::string dir = a.Path.toStdString();
    const std::string tmp = dir + ".fsync.tmp", target = dir + "fsync.WDT";
    for (auto _ : state)
        if (!bench::DurableWrite(dir, tmp, target, a.YearText.constData(), std::size_t(a.YearText.size()))) {
            state.SkipWithError("reference write failed");
            return;
        }
}
BENCHMARK(BM_DurableWriteYear)->Unit(benchmark::kMicrosecond);

void BM_WriteYearFile(benchmark::State& state)
{
    const TArchive& a = archive();
    const QString name = a.Path + QStringLiteral("W9999.WDT");
    for (auto _ : state)
        wetsub::WriteYearFile(name, LastYear, *a.Year);
}
BENCHMARK(BM_WriteYearFile)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    bench::Initialize(&argc, argv);
    archive();
    bench::RunWithRatios({
        {"BM_ReadYearFile", "BM_FreadYear"},
        {"BM_ReadYearText", "BM_FreadYear"},
        {"BM_Read100YearFiles", "BM_Fread100Years"},
        {"BM_YearFileText", "BM_FwriteYear"},
        {"BM_WriteYearFile", "BM_DurableWriteYear"},
    });
    benchmark::Shutdown();
    return 0;
}
