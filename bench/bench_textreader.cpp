// The buffered text reader next to a plain std::getline loop over the same
// file, in the same run: 200,000 lines of daily values in the German layout
// (semicolons, decimal commas, a header line, CR LF), as 8-bit text, as UTF-8
// with signature and as UTF-16 LE. The reader hands out each line as text
// (UTF-16) with control characters dropped; the reference only cuts lines,
// a second one also makes each line a QString.
#include "tabulo/ExtStreams.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "BenchFiles.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int Lines = 200000;

struct TFiles {
    QTemporaryDir Dir;
    QString Ansi, Utf8, Utf16;
    qint64 Bytes = 0;

    static QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
        return name;
    }

    TFiles()
    {
        const QString text = bench::GermanCsvText(QStringLiteral("Datum;Tmin;Tmittel;Tmax;Niederschlag;Luftdruck"),
                                                  QDate(1500, 1, 1), Lines);
        const QByteArray ansi = text.toLatin1();
        Bytes = ansi.size();
        Ansi = write(Dir.filePath(QStringLiteral("ansi.csv")), ansi);
        Utf8 = write(Dir.filePath(QStringLiteral("utf8.csv")), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        QByteArray wide("\xFF\xFE");
        for (QChar c : text)
            wide.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        Utf16 = write(Dir.filePath(QStringLiteral("utf16.csv")), wide);
    }
};

TFiles& files()
{
    static TFiles f;
    return f;
}

void readAll(benchmark::State& state, const QString& name)
{
    for (auto _ : state) {
        tabulo::TReadTextFile f(name, tabulo::smExclusive);
        qint64 lines = 0, chars = 0;
        while (!f.Eof()) {
            const QString line = f.ReadString();
            chars += line.size();
            ++lines;
        }
        benchmark::DoNotOptimize(chars);
        if (lines != Lines + 1)  // the empty line after the final CR LF
            state.SkipWithError("wrong line count");
    }
    state.SetBytesProcessed(state.iterations() * files().Bytes);
}

void BM_TextReaderAnsi(benchmark::State& state) { readAll(state, files().Ansi); }
void BM_TextReaderUtf8(benchmark::State& state) { readAll(state, files().Utf8); }
void BM_TextReaderUtf16(benchmark::State& state) { readAll(state, files().Utf16); }

void BM_Getline(benchmark::State& state)
{
    const std::string name = files().Ansi.toStdString();
    for (auto _ : state) {
        std::ifstream in(name, std::ios::binary);
        std::string line;
        qint64 lines = 0, chars = 0;
        while (std::getline(in, line)) {
            chars += qint64(line.size());
            ++lines;
        }
        benchmark::DoNotOptimize(chars);
        if (lines != Lines)
            state.SkipWithError("wrong line count");
    }
    state.SetBytesProcessed(state.iterations() * files().Bytes);
}

// The same loop handing out each line as text, as a Qt program would take it.
void BM_GetlineQString(benchmark::State& state)
{
    const std::string name = files().Ansi.toStdString();
    for (auto _ : state) {
        std::ifstream in(name, std::ios::binary);
        std::string line;
        qint64 lines = 0, chars = 0;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const QString text = QString::fromLatin1(line.data(), qsizetype(line.size()));
            chars += text.size();
            ++lines;
        }
        benchmark::DoNotOptimize(chars);
        if (lines != Lines)
            state.SkipWithError("wrong line count");
    }
    state.SetBytesProcessed(state.iterations() * files().Bytes);
}

BENCHMARK(BM_TextReaderAnsi)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_TextReaderUtf8)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_TextReaderUtf16)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Getline)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_GetlineQString)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    bench::Initialize(&argc, argv);
    files();
    bench::RunWithRatios({
        {"BM_TextReaderAnsi", "BM_Getline"},
        {"BM_TextReaderUtf8", "BM_Getline"},
        {"BM_TextReaderUtf16", "BM_Getline"},
        {"BM_TextReaderAnsi", "BM_GetlineQString"},
    });
    return 0;
}
