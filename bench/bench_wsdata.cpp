// Loading a station month of one-minute records (44,640 records) next to
// fread of the same (page-cached) file, in the same run, for both formats
// (ceiling: 10).
// The previous month's file lies beside it, as in a real data folder, so the
// carry-over record is looked up too.
#include "stavio/WsData.h"

#include "BenchFiles.h"
#include "BenchRatio.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int Records = 31 * 1440;

std::uint32_t stampAt(int month, int i)
{
    const int day = i / 1440 + 1, minute = i % 1440;
    return std::uint32_t(2023 - 1980) << 25 | std::uint32_t(month) << 21 | std::uint32_t(day) << 16 |
           std::uint32_t(minute / 60) << 11 | std::uint32_t(minute % 60) << 5;
}

std::vector<std::uint8_t> oldMonth(int month, int days)
{
    std::vector<std::uint8_t> b(18 + std::size_t(days) * 1440 * 220);
    std::memcpy(b.data(), "WS data file\x20\x1A\x20\x1E\0\0", 18);
    double counter = 100;
    for (int i = 0; i < days * 1440; ++i) {
        std::uint8_t* p = b.data() + 18 + std::size_t(i) * 220;
        wetsub::PutU32(p, stampAt(month, i));
        for (int k = 0; k < 36; ++k) {
            double v = k < 16 ? 5 + std::sin(i / 300.0 + k) * 8 : k < 32 ? 60 + k : 0;
            if (k == 32)
                v = 1013 + std::sin(i / 2000.0) * 8;
            if (k == 33)
                v = counter = std::fmod(counter + (i % 50 == 0 ? 1 : 0), 4096);
            if (k == 34)
                v = std::fabs(std::sin(i / 90.0)) * 20;
            if (k == 35)
                v = i % 360;
            wetsub::DoubleToReal48(v, p + 4 + 6 * k);
        }
    }
    return b;
}

std::vector<std::uint8_t> month4(int month, int days)
{
    std::vector<std::uint8_t> b(18 + std::size_t(days) * 1440 * 72);
    std::memcpy(b.data(), "WS4data file\x20\x1A\x20\x1E\0\0", 18);
    for (int i = 0; i < days * 1440; ++i) {
        stavio::TDataRecord r;
        r.DateTime = wetsub::DosToDateTime(stampAt(month, i));
        for (int k = 0; k < 16; ++k) {
            r.V[k] = 5 + std::sin(i / 300.0 + k) * 8;
            r.V[16 + k] = 60 + k;
        }
        r.Prs() = 1013 + std::sin(i / 2000.0) * 8;
        r.Rain() = i % 50 == 0 ? 0.36 : 0;
        r.WSpeed() = std::fabs(std::sin(i / 90.0)) * 20;
        r.WDir() = i % 360;
        stavio::MakeRecord4(r, b.data() + 18 + std::size_t(i) * 72);
    }
    return b;
}

using bench::WriteFile;

struct TFolder {
    QTemporaryDir Old, F4;  // one folder per format
    std::string OldName, Name4;
    TFolder()
    {
        WriteFile(Old.path() + "/WS_02_23.dat", oldMonth(2, 28));
        WriteFile(Old.path() + "/WS_03_23.dat", oldMonth(3, 31));
        WriteFile(F4.path() + "/WS_02_23.dat", month4(2, 28));
        WriteFile(F4.path() + "/WS_03_23.dat", month4(3, 31));
        OldName = (Old.path() + "/WS_03_23.dat").toStdString();
        Name4 = (F4.path() + "/WS_03_23.dat").toStdString();
    }
};

TFolder& folder()
{
    static TFolder f;
    return f;
}

using bench::FreadFile;

void BM_Fread4(benchmark::State& state)
{
    std::vector<char> buf(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(FreadFile(folder().Name4, buf));
}
BENCHMARK(BM_Fread4)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_FreadOld(benchmark::State& state)
{
    std::vector<char> buf(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(FreadFile(folder().OldName, buf));
}
BENCHMARK(BM_FreadOld)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The window's month stays between loads, as in the program; only the
// "already loaded" shortcut is taken away.
void loadLoop(benchmark::State& state, const QString& dir)
{
    stavio::TStationMonth m;
    for (auto _ : state) {
        m.DataLoaded = false;
        benchmark::DoNotOptimize(stavio::LoadMonth(m, dir, 3, 2023).Ok);
    }
    if (m.MonCount != Records)
        state.SkipWithError("wrong record count");
}

void BM_LoadMonth4(benchmark::State& state) { loadLoop(state, folder().F4.path()); }
BENCHMARK(BM_LoadMonth4)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_LoadMonthOld(benchmark::State& state) { loadLoop(state, folder().Old.path()); }
BENCHMARK(BM_LoadMonthOld)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    bench::Initialize(&argc, argv);
    folder();
    bench::RunWithRatios({
        {"BM_LoadMonth4", "BM_Fread4"},
        {"BM_LoadMonthOld", "BM_FreadOld"},
    });
    benchmark::Shutdown();
    return 0;
}
