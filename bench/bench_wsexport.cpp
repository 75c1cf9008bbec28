// Stavio's export of a one-minute month (44,640 records, the previous month
// complete) into the archive year file, next to a reference doing the same
// work plainly in the same run: fread of both month files and the durable
// write of a year file of the same size (a temporary file written, fsync'd,
// renamed over the year file, the folder fsync'd). Ceiling: 8.
// The data check walking the whole month without a jump is shown next to
// reading that month's file.
#include "stavio/WsCheck.h"
#include "stavio/WsData.h"
#include "stavio/WsExport.h"
#include "stavio/WsSettings.h"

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

std::uint32_t stampAt(int month, int i)
{
    const int day = i / 1440 + 1, minute = i % 1440;
    return std::uint32_t(2024 - 1980) << 25 | std::uint32_t(month) << 21 | std::uint32_t(day) << 16 |
           std::uint32_t(minute / 60) << 11 | std::uint32_t(minute % 60) << 5;
}

stavio::TDataRecord recordAt(int month, int i)
{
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
    return r;
}

std::vector<std::uint8_t> month4(int month, int days)
{
    std::vector<std::uint8_t> b(18 + std::size_t(days) * 1440 * 72);
    std::memcpy(b.data(), "WS4data file\x20\x1A\x20\x1E\0\0", 18);
    for (int i = 0; i < days * 1440; ++i)
        stavio::MakeRecord4(recordAt(month, i), b.data() + 18 + std::size_t(i) * 72);
    return b;
}

using bench::WriteFile;

struct TFolder {
    QTemporaryDir Dir;
    QString Path;
    stavio::TStationMonth Month;  // as loaded
    stavio::TDataArray List;      // the same records as a list, for the walks over lists
    TFolder()
    {
        Path = Dir.path() + QLatin1Char('/');
        WriteFile(Path + "WS_02_24.dat", month4(2, 29));
        WriteFile(Path + "WS_03_24.dat", month4(3, 31));
        stavio::LoadMonth(Month, Path, 3, 2024);
        stavio::TStationMonth other;
        stavio::LoadMonth(other, Path, 3, 2024);
        List = other.MonData;
    }
};

TFolder& folder()
{
    static TFolder f;
    return f;
}

using bench::FreadFile;

void BM_FreadBothMonths(benchmark::State& state)
{
    std::vector<char> buf(1 << 20);
    const std::string a = (folder().Path + "WS_02_24.dat").toStdString();
    const std::string b = (folder().Path + "WS_03_24.dat").toStdString();
    for (auto _ : state) {
        benchmark::DoNotOptimize(FreadFile(a, buf));
        benchmark::DoNotOptimize(FreadFile(b, buf));
    }
}
BENCHMARK(BM_FreadBothMonths)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_FreadMonth(benchmark::State& state)
{
    std::vector<char> buf(1 << 20);
    const std::string b = (folder().Path + "WS_03_24.dat").toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(FreadFile(b, buf));
}
BENCHMARK(BM_FreadMonth)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Both months read and a year file's bytes made durable the plain way: what
// the export must at least do.
void BM_FreadAndDurableWrite(benchmark::State& state)
{
    std::vector<char> buf(1 << 20);
    const std::string a = (folder().Path + "WS_02_24.dat").toStdString();
    const std::string b = (folder().Path + "WS_03_24.dat").toStdString();
    const std::string dir = folder().Path.toStdString();
    const std::string tmp = dir + "reference.tmp", target = dir + "reference.WDT";
    wetsub::TDatBufTyp year;
    wetsub::ClearYear(2024, year);
    const QByteArray text = wetsub::YearFileText(2024, year);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FreadFile(a, buf));
        benchmark::DoNotOptimize(FreadFile(b, buf));
        if (!bench::DurableWrite(dir, tmp, target, text.constData(), std::size_t(text.size()))) {
            state.SkipWithError("reference write failed");
            return;
        }
    }
}
BENCHMARK(BM_FreadAndDurableWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The window's export: the previous month read, the year file read, the walk,
// the year written through the atomic save.
void BM_ExportMonth(benchmark::State& state)
{
    TFolder& f = folder();
    if (f.Month.MonCount != 31 * 1440) {
        state.SkipWithError("month not loaded");
        return;
    }
    stavio::TExportSettings s;
    s.DatPath = f.Path;
    s.ExpPath = f.Path;
    s.POfs = 100;
    for (auto _ : state) {
        const stavio::TExportResult r = stavio::ExportMonth(f.Month.MonData, f.Month.MonCount, 3, 2024, s);
        if (r.Status != stavio::TExportStatus::Written || r.Days != 31)
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_ExportMonth)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The walk alone, for the record.
void BM_ExportWalk(benchmark::State& state)
{
    TFolder& f = folder();
    wetsub::TDatBufTyp buf;
    wetsub::ClearYear(2024, buf);
    stavio::TDataArray prev;
    stavio::ReadPreviousList(f.Path + "WS_02_24.dat", 3, 2024, stavio::SplitSeconds(stavio::DefaultSplitTime), prev);
    for (auto _ : state)
        benchmark::DoNotOptimize(stavio::ExportWalk(prev.data(), prev.size(), f.List.data(),
                                                    f.Month.MonCount, 3, 2024, 25200, 100, buf));
}
BENCHMARK(BM_ExportWalk)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_ReadPrevious(benchmark::State& state)
{
    stavio::TDataArray prev;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            stavio::ReadPreviousList(folder().Path + "WS_02_24.dat", 3, 2024, 25200, prev));
}
BENCHMARK(BM_ReadPrevious)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The check of the default columns over the whole month: nothing to clamp,
// no jump, so it walks to the end.
void BM_CheckData(benchmark::State& state)
{
    TFolder& f = folder();
    stavio::TDataArray data = f.List;
    data[0] = data[1];  // the carry-over record from another run of the generator
    const stavio::TColumns cols = stavio::ColumnsOf(stavio::DefaultAuswahl());
    for (auto _ : state) {
        const stavio::TCheckResult r = stavio::CheckData(data, f.Month.MonCount, cols, 1, 0);
        if (r.JumpFound)
            state.SkipWithError("unexpected jump");
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(BM_CheckData)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    bench::Initialize(&argc, argv);
    folder();
    bench::RunWithRatios({
        {"BM_ExportMonth", "BM_FreadAndDurableWrite"},
        {"BM_ExportWalk", "BM_FreadBothMonths"},
        {"BM_ReadPrevious", "BM_FreadBothMonths"},
        {"BM_CheckData", "BM_FreadMonth"},
    });
    benchmark::Shutdown();
    return 0;
}
