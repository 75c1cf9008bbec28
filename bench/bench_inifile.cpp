// The settings file next to plain stdio on the same bytes, in the same run:
// opening a settings file of 10,000 keys, changing one entry and writing it
// back (read, index, atomic save with its syncs) against reading and writing
// the same bytes with fread/fwrite, with and without fsync, and saved the same
// atomic way without any index.
#include "platform/IniFile.h"

#include "BenchRatio.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Keys = 10000;

struct TSettings {
    QTemporaryDir Dir;
    QString Name;
    QByteArray Text;
};

// A settings file as a program that has run for years leaves it: the main
// window's sections and long histories of folders and years.
const TSettings& settings()
{
    static TSettings* s = [] {
        auto* t = new TSettings;
        QByteArray text = "[Drucker]\nPrtIndex=0\n\n[Form]\nLeft=120\nTop=80\nWidth=819\nHeight=468\nState=0\n\n"
                          "[Daten]\nJahr=2024\nMonat=3\nVergleichsJahr=2023\nDatenPfad=/home/nutzer/Dokumente/Wetter/\n";
        int n = 9;
        for (int sec = 0; n < Keys; ++sec) {
            text += "\n[Verlauf" + QByteArray::number(sec) + "]\n";
            for (int i = 0; i < 500 && n < Keys; ++i, ++n)
                text += "History" + QByteArray::number(i) + "=/home/nutzer/Dokumente/Wetter/Station " +
                        QByteArray::number(sec) + "/Jahr " + QByteArray::number(1900 + i % 200) + "/\n";
        }
        t->Text = text;
        t->Name = t->Dir.path() + QStringLiteral("/Nimbar.ini");
        std::FILE* fp = std::fopen(t->Name.toLocal8Bit().constData(), "wb");
        std::fwrite(text.constData(), 1, std::size_t(text.size()), fp);
        std::fclose(fp);
        return t;
    }();
    return *s;
}

void plainReadWrite(benchmark::State& state, bool sync)
{
    const TSettings& s = settings();
    const std::string in = s.Name.toStdString();
    const std::string out = (s.Dir.path() + QStringLiteral("/plain.ini")).toStdString();
    std::vector<char> buf(std::size_t(s.Text.size()) + 1);
    for (auto _ : state) {
        std::FILE* fp = std::fopen(in.c_str(), "rb");
        const std::size_t n = std::fread(buf.data(), 1, buf.size(), fp);
        std::fclose(fp);
        fp = std::fopen(out.c_str(), "wb");
        std::fwrite(buf.data(), 1, n, fp);
        if (sync) {
            std::fflush(fp);
            ::fsync(fileno(fp));
        }
        std::fclose(fp);
    }
    state.SetBytesProcessed(state.iterations() * s.Text.size());
}

void BM_PlainReadWrite(benchmark::State& state)
{
    plainReadWrite(state, false);
}
BENCHMARK(BM_PlainReadWrite)->Unit(benchmark::kMicrosecond)->Repetitions(8);

// The reference for the whole write back: the same bytes, synced as the save syncs.
void BM_PlainReadWriteFsync(benchmark::State& state)
{
    plainReadWrite(state, true);
}
BENCHMARK(BM_PlainReadWriteFsync)->Unit(benchmark::kMicrosecond)->Repetitions(8);

// The same bytes saved the way every save of the suite goes: a temporary file
// next to the target, synced, renamed over it, the folder synced.
void BM_PlainReadWriteAtomic(benchmark::State& state)
{
    const TSettings& s = settings();
    const std::string in = s.Name.toStdString();
    const std::string out = (s.Dir.path() + QStringLiteral("/atomic.ini")).toStdString();
    const std::string dir = s.Dir.path().toStdString();
    std::vector<char> buf(std::size_t(s.Text.size()) + 1);
    for (auto _ : state) {
        std::FILE* fp = std::fopen(in.c_str(), "rb");
        const std::size_t n = std::fread(buf.data(), 1, buf.size(), fp);
        std::fclose(fp);
        std::string tmp = out + ".XXXXXX";
        const int fd = ::mkstemp(tmp.data());
        if (::write(fd, buf.data(), n) != ssize_t(n))
            state.SkipWithError("write");
        ::fsync(fd);
        ::close(fd);
        std::rename(tmp.c_str(), out.c_str());
        const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(dfd);
        ::close(dfd);
    }
    state.SetBytesProcessed(state.iterations() * s.Text.size());
}
BENCHMARK(BM_PlainReadWriteAtomic)->Unit(benchmark::kMicrosecond)->Repetitions(8);

// Parsing into the index and writing the text out again, on memory.
void BM_IniTextRoundTrip(benchmark::State& state)
{
    const TSettings& s = settings();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::NormalizedIniText(s.Text));
    state.SetBytesProcessed(state.iterations() * s.Text.size());
}
BENCHMARK(BM_IniTextRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(8);

// What a program does with its settings: open the file, read an entry, change
// one (so that the file is really written) and store it.
void BM_IniReadWriteBack(benchmark::State& state)
{
    const TSettings& s = settings();
    int month = 1;
    for (auto _ : state) {
        platform::TIniFile ini(s.Name);
        benchmark::DoNotOptimize(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("Jahr"), 0));
        month = month % 12 + 1;
        ini.WriteInteger(QStringLiteral("Daten"), QStringLiteral("Monat"), month);
        ini.UpdateFile();
    }
    state.SetBytesProcessed(state.iterations() * s.Text.size());
}
BENCHMARK(BM_IniReadWriteBack)->Unit(benchmark::kMicrosecond)->Repetitions(8);

}  // namespace

int main(int argc, char** argv)
{
    bench::Initialize(&argc, argv);
    settings();
    bench::RunWithRatios({
        {"BM_IniReadWriteBack", "BM_PlainReadWriteFsync"},
        {"BM_IniReadWriteBack", "BM_PlainReadWrite"},
        {"BM_IniReadWriteBack", "BM_PlainReadWriteAtomic"},
        {"BM_IniTextRoundTrip", "BM_PlainReadWrite"},
    });
    benchmark::Shutdown();
    return 0;
}
