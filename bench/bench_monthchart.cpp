// Painting the month chart (a full month over its comparison year) into a
// 1600 x 1000 image, next to a plain QPainter drawing of a comparable scene:
// about 200 line segments, 40 short labels and 10 longer texts. The chart is
// repainted on every resize and navigation, so the ratio is what the plot
// engine and the chart's logic cost on top of the drawing itself.
#include "nimbar/MonthChart.h"
#include "platform/CanvasQt.h"
#include "platform/CanvasRecorder.h"
#include "wetsub/WetSub.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int W = 1600;
constexpr int H = 1000;

nimbar::TJahresDaten MakeYear(int year, unsigned seed)
{
    nimbar::TJahresDaten s;
    s.Loaded = true;
    s.DatJahr = year;
    wetsub::ClearYear(year, s.DatenBuffer);
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 16) & 0x7FFF) / 32768.0;
    };
    auto fill = [&](wetsub::TDatRecTyp& r, int m) {
        const double season = 9 - 9 * std::cos((m - 1) / 12.0 * 2 * M_PI);
        r.T = season + rnd() * 8 - 4;
        r.TMin = r.T - 1 - rnd() * 5;
        r.TMax = r.T + 1 + rnd() * 6;
        r.Druck = 995 + rnd() * 35;
        r.Regen = rnd() < 0.45 ? 0.0 : rnd() * 15;
        r.Schnee = r.TMin < 0 && r.Regen > 0;
    };
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= wetsub::DaysOfMonth(m, year); ++d)
            fill(s.DatenBuffer(m, d), m);
    fill(s.LastPreviousDay, 12);
    fill(s.FirstNextDay, 1);
    return s;
}

struct TScene {
    nimbar::TJahresDaten Main = MakeYear(2024, 7);
    nimbar::TJahresDaten Comp = MakeYear(2023, 99);
    // A month with frost: snow symbols are part of the picture.
    int Monat = 1;
};

const TScene& Scene()
{
    static const TScene s;
    return s;
}

void SetUp(winplot::TPlot& plot)
{
    nimbar::SetPageHalf(plot, {1.0, 0, 0, 0}, {19.0, 27.7}, false);
}

void BM_DrawMonth(benchmark::State& state)
{
    const TScene& s = Scene();
    QImage img(W, H, QImage::Format_RGB32);
    platform::TQtCanvas canvas;
    winplot::TPlot plot(&canvas);
    SetUp(plot);
    for (auto _ : state) {
        canvas.Attach(&img);
        plot.SetScreenWindow(winplot::shNoMargin, {W, H});
        nimbar::DrawMonth(plot, s.Comp, false, true, s.Monat, 2024, false);
        nimbar::DrawMonth(plot, s.Main, true, false, s.Monat, 2024, false);
        canvas.Detach();
        benchmark::DoNotOptimize(img.constBits());
    }
    // What the chart draws, counted once on the recording canvas.
    platform::TRecordingCanvas rec;
    winplot::TPlot rplot(&rec);
    SetUp(rplot);
    nimbar::DrawMonth(rplot, s.Comp, false, true, s.Monat, 2024, false);
    nimbar::DrawMonth(rplot, s.Main, true, false, s.Monat, 2024, false);
    state.counters["lines"] = double(rec.OfKind(platform::ccLine).size());
    state.counters["texts"] = double(rec.OfKind(platform::ccText).size());
    state.counters["images"] = double(rec.OfKind(platform::ccStretchDraw).size());
}
BENCHMARK(BM_DrawMonth)->Unit(benchmark::kMicrosecond);

// The reference: the same kind of picture straight with QPainter.
void BM_PlainQPainter(benchmark::State& state)
{
    QImage img(W, H, QImage::Format_RGB32);
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(13);
    QFont large(QStringLiteral("Arial"));
    large.setPixelSize(16);
    unsigned seed = 42;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) & 0x7FFF);
    };
    QPoint pts[200];
    for (int i = 0; i < 200; ++i)
        pts[i] = QPoint(60 + (i % 50) * 30, 100 + (i / 50) * 200 + rnd() % 150);
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(img.rect(), Qt::white);
        const QColor colours[5] = {QColor(0, 0, 204), QColor(0, 178, 0), QColor(255, 0, 0), QColor(196, 0, 196),
                                   QColor(0, 128, 128)};
        for (int i = 0; i + 1 < 200; ++i) {
            QPen pen(colours[i / 40], 1, i % 2 ? Qt::SolidLine : Qt::DotLine);
            p.setPen(pen);
            p.drawLine(pts[i], pts[i + 1]);
        }
        p.setPen(Qt::black);
        p.setFont(small);
        for (int i = 0; i < 40; ++i)
            p.drawText(QPointF(60 + i * 38, 980), QString::number(i + 1));
        p.setFont(large);
        for (int i = 0; i < 10; ++i)
            p.drawText(QPointF(40 + (i % 2) * 800, 30 + i * 90), QStringLiteral("T(Mittel) = 12,3 °C, Summe"));
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_PlainQPainter)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    bench::Initialize(&argc, argv);
    bench::RunWithRatios({{"BM_DrawMonth", "BM_PlainQPainter"}});
    benchmark::Shutdown();
    return 0;
}
