// The year export of a large HeavyWeather history file into a fresh archive
// folder, next to a reference doing the same reading and writing plainly in
// the same run: read() of the history file into a reused 1 MiB buffer, then
// the year file's bytes written durably (a temporary file, flushed, renamed
// over the year file, the folder flushed). The export starts with a reader
// that remembers nothing, as after starting the program.
#include "brisko/HwData.h"
#include "brisko/HwExport.h"

#include "BenchFiles.h"
#include "BenchRatio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::THistoryFile;
THistoryFile& file() { return bench::HistoryFile(); }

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

// The bytes of the year file the export writes.
QByteArray yearFileBytes()
{
    QTemporaryDir archive;
    const QString yearFile = QDir(archive.path()).filePath(wetsub::YearFileName(2023));
    brisko::THistoryReader reader;
    brisko::ExportYear(reader, file().QName, yearFile, 2023, false, {}, {});
    QFile f(yearFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The same reading and writing, plainly.
void BM_ReadAndSaveYear(benchmark::State& state)
{
    const THistoryFile& f = file();
    const QByteArray year = yearFileBytes();
    QTemporaryDir archive;
    const std::string folder = archive.path().toStdString();
    const std::string target = folder + "/W2023.WDT", temp = target + ".tmp";
    std::vector<char> buf(1 << 20);
    bool ok = !year.isEmpty();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::ReadPlain(f.Name, buf));
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ok &= fd >= 0 && ::write(fd, year.constData(), std::size_t(year.size())) == ssize_t(year.size());
        ok &= fd >= 0 && ::fsync(fd) == 0 && ::close(fd) == 0;
        ok &= ::rename(temp.c_str(), target.c_str()) == 0;
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok &= dir >= 0 && ::fsync(dir) == 0 && ::close(dir) == 0;
    }
    if (!ok)
        state.SkipWithError("the year file could not be written");
}
BENCHMARK(BM_ReadAndSaveYear)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    bench::Initialize(&argc, argv);
    file();
    bench::RunWithRatios({{"BM_ExportYear", "BM_ReadAndSaveYear"}});
    benchmark::Shutdown();
    return 0;
}
