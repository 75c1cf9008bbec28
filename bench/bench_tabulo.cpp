// Tabulo's analysis and import next to a plain C++ loop over the same file, in
// the same run: 200,000 lines of daily values in the German layout (";",
// decimal commas, a header line, six columns). The reference reads the lines
// with std::getline and converts the five value fields with strtod. The import
// is measured up to the filled year buffers: the analysis of the lines the
// preview holds, every year of the range read, the file read again and
// applied, as the window does after loading; a second measurement includes
// loading the lines from the file, as the command line does. The whole import
// the user waits for, year files written durably with their backups, is
// measured into an empty archive and into one that holds those years already,
// in wall time against writing the same year files with no sync at all: once
// the finished bytes only, once formatted from the imported days as the year
// writer does (the import's own work without its reading, locks and syncs).
// Loading the preview up to its first paint (the file read and shown, as the
// window does) is compared with QPlainTextEdit::setPlainText of the same text,
// and the analysis with a date form, missing marks and units with the analysis
// by the general rules.
#include "tabulo/CsvImport.h"
#include "tabulo/PreviewEdit.h"
#include "wetsub/WetSub.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTemporaryDir>

#include "BenchFiles.h"
#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int Lines = 200000;

struct TFile {
    QTemporaryDir Dir;
    QString Name;
    QString Archive;
    QString Text;

    TFile()
    {
        const QByteArray text =
            bench::GermanCsvText(QStringLiteral("Datum;TMin;TMit;TMax;Regen;Druck"), QDate(1900, 1, 1), Lines).toLatin1();
        Name = Dir.filePath(QStringLiteral("tage.csv"));
        QFile f(Name);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            std::abort();
        f.close();
        Archive = Dir.filePath(QStringLiteral("archiv"));
        QDir().mkpath(Archive);
        Text = tabulo::LoadText(Name).Text();
    }
};

TFile& File()
{
    static TFile f;
    return f;
}

const QDateTime Now(QDate(2024, 5, 17), QTime(12, 0));

void BM_GetlineStrtod(benchmark::State& state)
{
    const std::string name = File().Name.toStdString();
    for (auto _ : state) {
        std::ifstream in(name);
        std::string line;
        double sum = 0;
        long n = 0;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            // The date's three numbers and the five values, commas made points.
            for (char& c : line)
                if (c == ',')
                    c = '.';
            const char* p = line.c_str();
            char* end = nullptr;
            sum += double(std::strtol(p, &end, 10));
            sum += double(std::strtol(end + 1, &end, 10));
            sum += double(std::strtol(end + 1, &end, 10));
            for (int i = 0; i < 5 && *end == ';'; ++i)
                sum += std::strtod(end + 1, &end);
            ++n;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(n);
    }
}

tabulo::TCsvLayout GermanLayout()
{
    tabulo::TCsvLayout layout;
    layout.FirstLine = 2;
    layout.Settings.DecSeparator = QLatin1Char(',');
    return layout;
}

void AnalyseAndImport(const tabulo::TTextLines& lines)
{
    const tabulo::TCsvLayout layout = GermanLayout();
    const tabulo::TAnalysis a = tabulo::AnalyseLines(lines, layout, Now);
    if (!a.Ok)
        std::abort();
    tabulo::TCsvImport imp(File().Archive, layout, a.Cols, a.DMin, a.DMax);
    imp.ReadYears();
    benchmark::DoNotOptimize(imp.ApplyFile(File().Name, Now));
}

// The window: the lines are in the preview already.
void BM_AnalyseAndImport(benchmark::State& state)
{
    const tabulo::TTextLines lines = tabulo::LoadText(File().Name);
    for (auto _ : state)
        AnalyseAndImport(lines);
}

tabulo::TCsvImport ImportAndSave(const QString& archive)
{
    const tabulo::TCsvLayout layout = GermanLayout();
    const tabulo::TTextLines lines = tabulo::LoadText(File().Name, tabulo::MaxBatchBytes, tabulo::MaxBatchLines);
    const tabulo::TAnalysis a = tabulo::AnalyseLines(lines, layout, Now);
    if (!a.Ok)
        std::abort();
    tabulo::TCsvImport imp(archive, layout, a.Cols, a.DMin, a.DMax);
    imp.ReadYears();
    benchmark::DoNotOptimize(imp.ApplyFile(File().Name, Now, tabulo::MaxBatchBytes));
    imp.Save(nullptr);
    if (imp.Written() != imp.LastYear() - imp.FirstYear() + 1)
        std::abort();
    return imp;
}

void ClearFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

// The whole command-line import into an empty archive.
void BM_ImportIntoEmpty(benchmark::State& state)
{
    const QString archive = File().Dir.filePath(QStringLiteral("leer"));
    for (auto _ : state) {
        state.PauseTiming();
        ClearFolder(archive);
        ::sync();
        state.ResumeTiming();
        ImportAndSave(archive);
    }
}

// The same into an archive that holds every year (and its backup) already.
void BM_ImportIntoFull(benchmark::State& state)
{
    const QString archive = File().Dir.filePath(QStringLiteral("voll"));
    ClearFolder(archive);
    ImportAndSave(archive);
    ImportAndSave(archive);
    for (auto _ : state) {
        state.PauseTiming();
        ::sync();
        state.ResumeTiming();
        ImportAndSave(archive);
    }
}

// The reference: the same year files written with no sync at all.
void BM_WriteYearsNoSync(benchmark::State& state)
{
    static const std::vector<QByteArray> texts = [] {
        const QString archive = File().Dir.filePath(QStringLiteral("texte"));
        ClearFolder(archive);
        const tabulo::TCsvImport imp = ImportAndSave(archive);
        std::vector<QByteArray> t;
        for (int y = imp.FirstYear(); y <= imp.LastYear(); ++y)
            t.push_back(wetsub::YearFileText(std::uint16_t(y), imp.Year(y)));
        return t;
    }();
    const QString archive = File().Dir.filePath(QStringLiteral("roh"));
    for (auto _ : state) {
        state.PauseTiming();
        ClearFolder(archive);
        ::sync();
        state.ResumeTiming();
        int y = 1900;
        for (const QByteArray& t : texts) {
            const QByteArray name = QFile::encodeName(archive + QStringLiteral("/W%1.WDT").arg(y++));
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, t.constData(), size_t(t.size())) != t.size() || ::close(fd) != 0)
                std::abort();
        }
    }
}

// The same year files formatted from the imported days, as the year writer
// makes them, and written with no sync at all.
void BM_FormatAndWriteYearsNoSync(benchmark::State& state)
{
    static const tabulo::TCsvImport imp = [] {
        const QString archive = File().Dir.filePath(QStringLiteral("tage"));
        ClearFolder(archive);
        return ImportAndSave(archive);
    }();
    const QString archive = File().Dir.filePath(QStringLiteral("formatiert"));
    for (auto _ : state) {
        state.PauseTiming();
        ClearFolder(archive);
        ::sync();
        state.ResumeTiming();
        for (int y = imp.FirstYear(); y <= imp.LastYear(); ++y) {
            const QByteArray t = wetsub::YearFileText(std::uint16_t(y), imp.Year(y));
            const QByteArray name = QFile::encodeName(archive + QStringLiteral("/W%1.WDT").arg(y));
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, t.constData(), size_t(t.size())) != t.size() || ::close(fd) != 0)
                std::abort();
        }
    }
}

// The command line: the lines loaded first.
void BM_LoadAnalyseAndImport(benchmark::State& state)
{
    for (auto _ : state)
        AnalyseAndImport(tabulo::LoadText(File().Name, tabulo::MaxBatchBytes, tabulo::MaxBatchLines));
}

// The preview up to its first paint: the lines loaded from the file, handed
// over and the view painted, against a text control given the same text and
// painted.
void BM_PreviewLoad(benchmark::State& state)
{
    tabulo::TPreviewEdit e;
    e.resize(600, 400);
    e.show();
    for (auto _ : state) {
        e.SetText(tabulo::LoadText(File().Name, tabulo::MaxBatchBytes, tabulo::MaxBatchLines));
        e.viewport()->repaint();
        benchmark::DoNotOptimize(e.LineCount());
    }
}

void BM_SetPlainText(benchmark::State& state)
{
    QPlainTextEdit e;
    e.resize(600, 400);
    e.show();
    for (auto _ : state) {
        e.setPlainText(File().Text);
        e.viewport()->repaint();
        benchmark::DoNotOptimize(e.blockCount());
    }
}

// The analysis with a date form, missing marks and units set, against the
// analysis with the general rules: the same lines.
void BM_AnalyseDefaults(benchmark::State& state)
{
    const tabulo::TTextLines lines = tabulo::LoadText(File().Name);
    const tabulo::TCsvLayout layout = GermanLayout();
    for (auto _ : state)
        benchmark::DoNotOptimize(tabulo::AnalyseLines(lines, layout, Now).DMax);
}

void BM_AnalyseForms(benchmark::State& state)
{
    const tabulo::TTextLines lines = tabulo::LoadText(File().Name);
    tabulo::TCsvLayout layout = GermanLayout();
    layout.Ext.Date.Form = tabulo::dfDmyDot;
    layout.Ext.Missing = {QStringLiteral("-999"), QStringLiteral("NA"), QString()};
    tabulo::ParseUnits(QStringLiteral("F,in,inHg"), layout.Ext.Units);
    for (auto _ : state) {
        const tabulo::TAnalysis a = tabulo::AnalyseLines(lines, layout, Now);
        if (!a.Ok)
            std::abort();
        benchmark::DoNotOptimize(a.DMax);
    }
}

BENCHMARK(BM_GetlineStrtod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseAndImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAnalyseAndImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportIntoEmpty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportIntoFull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WriteYearsNoSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FormatAndWriteYearsNoSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PreviewLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseForms)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    File();
    bench::RunWithRatios({{"BM_AnalyseAndImport", "BM_GetlineStrtod"},
                          {"BM_LoadAnalyseAndImport", "BM_GetlineStrtod"},
                          {"BM_PreviewLoad", "BM_SetPlainText"},
                          {"BM_AnalyseForms", "BM_AnalyseDefaults"},
                          {"BM_ImportIntoEmpty", "BM_WriteYearsNoSync"},
                          {"BM_ImportIntoEmpty", "BM_FormatAndWriteYearsNoSync"},
                          {"BM_ImportIntoFull", "BM_ImportIntoEmpty"}});
    return 0;
}
