// A month-chart-sized scene (about 200 line segments, 40 axis labels, 10 texts)
// through TPlot into a 1600 x 1000 image, against the same primitives drawn
// directly with QPainter. Prints the engine's time as a ratio of the direct one.
#include "platform/CanvasQt.h"
#include "winplot/Winplot.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

using namespace winplot;

namespace {

constexpr int W = 1600, H = 1000;

void Scene(TPlot& p)
{
    p.SetScreenWindow(shNoMargin, {W, H});
    p.StartPlot(true, 15);
    const TFRect pf = p.PlotField;
    const double cx = (pf.Left + pf.Right) / 2, cy = (pf.Top + pf.Bottom) / 2;
    const double hw = (pf.Right - pf.Left) / 2 - 0.5, hh = (pf.Top - pf.Bottom) / 2 - 0.5;
    p.SetColor(0);
    p.CPlot(cx, cy, -3);
    p.CPlot(-hw, -hh, 3);
    p.CPlot(hw, -hh, 2);
    p.CPlot(hw, hh, 2);
    p.CPlot(-hw, hh, 2);
    p.CPlot(-hw, -hh, 2);
    p.DefUserField(1, 1 - hw, hw - 0.7, 0.5 - hh + 1.5, hh - 0.5);
    p.SetTextHeight(0.4);
    p.PlotStr(0, hh - 0.1, QStringLiteral("März 2024"), true, 6, 0);
    p.PlotStr(-hw, hh - 0.3, QStringLiteral("T"), true, 3, 0);
    p.SetTextHeight(0.3);
    p.PlotStr(-hw, 0.7 - hh, QStringLiteral("Mittelwerte: "), true, 3, 0);
    p.DefUserScale(1, {stLin, stHor}, 0, 31);
    p.DefUserScale(5, {stLin, stVert}, -15, 35);
    p.SetAxisProp(0, 0.3, 0.02, 0.2, 0.15, 0.07);
    p.SetXMaxLabel(31);
    p.Axis(1, p.UserScale(5, -15), 1, 1, {asCenterText, asFixed, asBottom, asNoZero}, 0);
    p.Axis(5, p.UserScale(1, 0), 10, 10, {asFixed, asLeft}, 0);
    p.SetTextHeight(0.25);
    p.PlotStr(p.UserScale(1, 0) - 0.3, p.UserScale(5, -15), QStringLiteral("°C"), true, 7, 0);
    p.SetLineStyle(1);
    for (int d = 2; d <= 31; d += 7) {
        p.CPlot(p.UserScale(1, d - 1), p.UserScale(5, -15), 3);
        p.CPlot(p.UserScale(1, d - 1), p.UserScale(5, 35), 2);
    }
    p.SetLineStyle(0);
    const TColor colours[3] = {platform::RGB(0, 0, 204), platform::RGB(0, 178, 0), platform::RGB(255, 0, 0)};
    double w = p.GetTextWidth(QStringLiteral("Mittelwerte: "));
    for (int c = 0; c < 3; ++c) {
        p.SetPenColor(colours[c]);
        for (int d = 1; d <= 31; ++d)
            p.CPlot(p.UserScale(1, d - 0.5), p.UserScale(5, 5 * c + 8 * std::sin(d / 3.0 + c)), d == 1 ? 3 : 2);
        p.SetTextHeight(0.3);
        const QString s = QStringLiteral("  T = ") + winplot::ANumb(5.0 * c + 0.25, 1) + QStringLiteral(" °C,");
        p.PlotStr(-hw + w, 0.7 - hh, s, true, 3, Word(c + 1));
        w += p.GetTextWidth(s);
    }
    p.PlotStr(-hw, 0.2 - hh, QStringLiteral("Summe des Niederschlags = "), true, 3, 0);
    p.PlotStr(hw, 0.2 - hh, QStringLiteral("N = 12,5 mm"), true, 9, 3);
    p.SetTextHeight(0.4);
    p.PlotStr(hw, 0, QStringLiteral("10^3_ hPa"), true, 7, 0);
}

// The scene's primitives, captured once in device coordinates.
struct TOp {
    bool text = false;
    QLine line;
    QPointF at;
    QString s;
    QColor colour;
    int width = 1;
    Qt::PenStyle style = Qt::SolidLine;
    int fontPx = 0;
    bool opaque = false;
    QColor back;
};

class TTap : public platform::TQtCanvas {
public:
    std::vector<TOp> Ops;
    void Line(platform::TPoint a, platform::TPoint b) override
    {
        TOp op;
        op.line = QLine(int(std::lround(DevX(a.X))), int(std::lround(DevY(a.Y))), int(std::lround(DevX(b.X))),
                        int(std::lround(DevY(b.Y))));
        op.colour = QColor::fromRgb(platform::ColorToRgb(Pen.Color));
        op.width = std::max(1, int(std::lround(Pen.Width * ScaleX())));
        op.style = Pen.Style == platform::psDot ? Qt::DotLine : Qt::SolidLine;
        Ops.push_back(op);
        TQtCanvas::Line(a, b);
    }
    void TextOut(int x, int y, const QString& s) override
    {
        TOp op;
        op.text = true;
        op.at = QPointF(DevX(x), DevY(y));
        op.s = s;
        op.colour = QColor::fromRgb(platform::ColorToRgb(Font.Color));
        op.fontPx = int(std::lround(Font.Height * std::abs(ScaleY())));
        op.opaque = BkMode() == platform::OPAQUE;
        op.back = QColor::fromRgb(platform::ColorToRgb(Brush.Color));
        Ops.push_back(op);
        TQtCanvas::TextOut(x, y, s);
    }
};

struct TFixture {
    QImage img{W, H, QImage::Format_RGB32};
    platform::TQtCanvas canvas;
    TPlot plot{&canvas};
    std::vector<TOp> ops;
    std::map<int, QFont> fonts;
    std::map<int, QFontMetricsF> metrics;
    TFixture()
    {
        plot.SetPlotField({29.48, 21.0}, {1, 0.5, 0, 21.0 / 2 + 0.5});
        TTap tap;
        TPlot probe(&tap);
        probe.SetPlotField({29.48, 21.0}, {1, 0.5, 0, 21.0 / 2 + 0.5});
        tap.Attach(&img);
        Scene(probe);
        tap.Detach();
        ops = tap.Ops;
        for (const auto& op : ops)
            if (op.text && !fonts.count(op.fontPx)) {
                QFont f(QStringLiteral("Arial"));
                f.setPixelSize(op.fontPx);
                fonts[op.fontPx] = f;
                metrics.emplace(op.fontPx, QFontMetricsF(f, &img));
            }
    }
};

TFixture& Fixture()
{
    static TFixture f;
    return f;
}

void BM_TPlotScene(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        f.canvas.Attach(&f.img);
        Scene(f.plot);
        f.canvas.Detach();
        benchmark::DoNotOptimize(f.img.constBits());
    }
    state.counters["lines"] = double(std::count_if(f.ops.begin(), f.ops.end(), [](const TOp& o) { return !o.text; }));
    state.counters["texts"] = double(std::count_if(f.ops.begin(), f.ops.end(), [](const TOp& o) { return o.text; }));
}

void BM_DirectQPainter(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        QPainter p(&f.img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.fillRect(QRect(0, 0, W, H), Qt::white);
        for (const auto& op : f.ops) {
            if (!op.text) {
                QPen pen(op.colour);
                pen.setWidth(op.width);
                pen.setStyle(op.style);
                p.setPen(pen);
                p.drawLine(op.line);
            } else {
                const QFont& font = f.fonts[op.fontPx];
                p.setFont(font);
                const QFontMetricsF& fm = f.metrics.at(op.fontPx);
                if (op.opaque)
                    p.fillRect(QRectF(op.at, QSizeF(fm.horizontalAdvance(op.s), fm.height())), op.back);
                p.setPen(op.colour);
                p.drawText(op.at + QPointF(0, fm.ascent()), op.s);
            }
        }
        p.end();
        benchmark::DoNotOptimize(f.img.constBits());
    }
}

BENCHMARK(BM_TPlotScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectQPainter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    bench::Initialize(&argc, argv);
    bench::RunWithRatios({
        {"BM_TPlotScene", "BM_DirectQPainter"},
    });
    benchmark::Shutdown();
    return 0;
}
