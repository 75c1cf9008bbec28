// The year export of a large HeavyWeather history file into a fresh archive
// folder, next to one plain read() of the same (page-cached) file into a
// reused 1 MiB buffer, in the same run. The export starts with a reader that
// remembers nothing, as after starting the program: it passes over the file
// once and then takes each month from the remembered day directory.
#include "brisko/HwData.h"
#include "brisko/HwExport.h"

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

constexpr int RecordCount = 1000000;

// One-minute records from 1 January 2023 on (about 23 months) with a daily
// temperature cycle, drifting pressure and some rain.
bool writeHistory(const std::string& name)
{
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return false;
    const double start = wetsub::EncodeDate(2023, 1, 1);
    std::vector<brisko::THwDataRecord> recs;
    recs.reserve(20000);
    for (int base = 0; base < RecordCount; base += 20000) {
        recs.clear();
        for (int i = base; i < std::min(base + 20000, RecordCount); ++i) {
            brisko::THwDataRecord r;
            r.DT = start + i / 1440.0;
            const double day = std::fmod(i / 1440.0, 1.0);
            r.TOut = float(8 + 10 * std::sin(2 * M_PI * (i / 525600.0)) - 4 * std::cos(2 * M_PI * day));
            r.TIn = 21.0f;
            r.PrsRel = float(1013 + 10 * std::sin(i / 5000.0));
            r.RAbs = i % 97 == 0 ? 0.3f : 0.0f;
            r.HumIn = 45;
            r.HumOut = 80;
            recs.push_back(r);
        }
        if (std::fwrite(recs.data(), sizeof recs[0], recs.size(), f) != recs.size()) {
            std::fclose(f);
            return false;
        }
    }
    return std::fclose(f) == 0;
}

struct TFile {
    QTemporaryDir Dir;
    std::string Name;
    QString QName;
    TFile()
    {
        Name = (Dir.path() + QStringLiteral("/history.dat")).toStdString();
        QName = QString::fromStdString(Name);
        if (!writeHistory(Name))
            std::fprintf(stderr, "cannot write %s\n", Name.c_str());
    }
};

TFile& file()
{
    static TFile f;
    return f;
}

void BM_ReadPlain(benchmark::State& state)
{
    const TFile& f = file();
    std::vector<char> buf(1 << 20);
    for (auto _ : state) {
        const int fd = ::open(f.Name.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t total = 0;
        ssize_t n;
        while (fd >= 0 && (n = ::read(fd, buf.data(), buf.size())) > 0)
            total += std::size_t(n);
        if (fd >= 0)
            ::close(fd);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The whole of 2023 (twelve months of one-minute records) into a new folder.
void BM_ExportYear(benchmark::State& state)
{
    const TFile& f = file();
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
    const TFile& f = file();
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
    benchmark::Initialize(&argc, argv);
    file();
    bench::RunWithRatios({{"BM_ExportYear", "BM_ReadPlain"}, {"BM_ReadYearMonths", "BM_ReadPlain"}});
    benchmark::Shutdown();
    return 0;
}
