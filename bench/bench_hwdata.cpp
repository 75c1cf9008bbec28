// Taking one month out of a large HeavyWeather history file, next to plain
// read() of the same (page-cached) file into a reused 1 MiB buffer, in the
// same run: the first extraction (one pass over the file), another month of
// the unchanged file (only its own records are read), back and forth between
// two months, and the same month again (nothing is read).
//
// "bench_hwdata --peak" instead reports the peak memory of one extraction
// from a freshly written file.
#include "brisko/HwData.h"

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

constexpr int RecordCount = 1000000;

// One-minute records from 1 January 2023 on (about 23 months), in time order
// except that every 5000th record changed place with one 300 records later,
// as when the station's clock was set back. Written in 1 MiB pieces so that
// the writer itself needs little memory.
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
            r.PrsAbs = r.PrsRel - 30;
            r.Wind = float(std::fabs(std::sin(i / 77.0)) * 6);
            r.WMax = r.Wind * 1.6f;
            r.WDir = std::uint32_t(i / 13 % 16);
            r.RAbs = i % 97 == 0 ? 0.3f : 0.0f;
            r.HumIn = 45;
            r.HumOut = float(70 + 20 * std::cos(2 * M_PI * day));
            recs.push_back(r);
        }
        for (std::size_t k = 0; k + 300 < recs.size(); k += 5000)
            std::swap(recs[k], recs[k + 300]);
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

std::size_t readPlain(const std::string& name, std::vector<char>& buf)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t total = 0;
    ssize_t n;
    while ((n = ::read(fd, buf.data(), buf.size())) > 0)
        total += std::size_t(n);
    ::close(fd);
    return total;
}

void BM_ReadPlain(benchmark::State& state)
{
    const TFile& f = file();
    std::vector<char> buf(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(readPlain(f.Name, buf));
    state.SetBytesProcessed(state.iterations() * std::int64_t(RecordCount) * 56);
}
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond)->Repetitions(5);

// read() and a look at every record's time stamp: what any pass over the
// file costs at least.
void BM_ReadScanStamps(benchmark::State& state)
{
    const TFile& f = file();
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
    const TFile& f = file();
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
    const TFile& f = file();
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

// Going back and forth between two months of the unchanged file (after the
// first two, both are kept).
void BM_ExtractBackAndForth(benchmark::State& state)
{
    const TFile& f = file();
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
    const TFile& f = file();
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
    const TFile& f = file();
    const long before = maxRssKiB();
    brisko::THistoryReader reader;
    brisko::TDataArray mon, last;
    const brisko::THistoryResult res = reader.ReadHistoryMonth(f.QName, 6, 2024, mon, last);
    const long after = maxRssKiB();
    for (int m : {3, 4, 3, 4, 5})
        reader.ReadHistoryMonth(f.QName, m, 2024, mon, last);
    const long switched = maxRssKiB();
    std::printf("file %d records = %.1f MiB; month %s, %zu records = %.1f MiB in memory\n", RecordCount,
                RecordCount * 56.0 / 1048576, res.CountText.toUtf8().constData(), mon.size(),
                (mon.size() + last.size()) * sizeof(brisko::TDataRecord) / 1048576.0);
    std::printf("peak RSS before the extraction %.1f MiB, after %.1f MiB: the extraction added %.1f MiB\n",
                before / 1024.0, after / 1024.0, (after - before) / 1024.0);
    std::printf("peak RSS after switching months (two kept) %.1f MiB\n", switched / 1024.0);
    return res.Ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--peak") == 0)
        return peak();
    benchmark::Initialize(&argc, argv);
    file();
    bench::RunWithRatios({
        {"BM_ExtractMonth", "BM_ReadPlain"},
        {"BM_ReadScanStamps", "BM_ReadPlain"},
        {"BM_ExtractOtherMonth", "BM_ReadPlain"},
        {"BM_ExtractBackAndForth", "BM_ReadPlain"},
        {"BM_ExtractSameMonth", "BM_ReadPlain"},
    });
    benchmark::Shutdown();
    return 0;
}
