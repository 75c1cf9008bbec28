#include "KlimaGrafik.h"

#include "MonthChart.h"

#include <QLocale>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace nimbar {

using winplot::TPlot;

namespace {

constexpr int scMonat = 1;
constexpr int scTemp = 5;
constexpr int scRegen = 6;

const winplot::TScaleTypes kHor{winplot::stLin, winplot::stHor};
const winplot::TScaleTypes kVert{winplot::stLin, winplot::stVert};

// Bands of the normals, lighter than their curves.
constexpr platform::TColor clBandTMin = platform::RGB(205, 218, 255);
constexpr platform::TColor clBandT = platform::RGB(204, 238, 204);
constexpr platform::TColor clBandTMax = platform::RGB(255, 212, 212);
constexpr platform::TColor clRegenNormal = platform::RGB(184, 184, 184);
constexpr platform::TColor clZeile = platform::RGB(238, 238, 238);

// The part of the page given to the picture.
constexpr double GrafikAnteil = 0.55;

QChar Dezimal() { return QLocale().decimalPoint().at(0); }

struct TFeld {
    double W = 0;  // the plot field's size; user coordinates from its lower left corner
    double H = 0;
    explicit TFeld(TPlot& p)
    {
        W = p.PlotField.Right - p.PlotField.Left;
        H = p.PlotField.Top - p.PlotField.Bottom;
        p.CPlot(p.PlotField.Left, p.PlotField.Bottom, -3);
    }
};

struct TKurve {
    TNormalGroesse N;
    platform::TColor Farbe;
    platform::TColor Band;
};
const TKurve Kurven[3] = {{ngTMax, clKurveTMax, clBandTMax}, {ngT, clKurveT, clBandT}, {ngTMin, clKurveTMin, clBandTMin}};

double NiceCeil(double v, double step) { return std::ceil(v / step - 1e-9) * step; }
double NiceFloor(double v, double step) { return std::floor(v / step + 1e-9) * step; }

}  // namespace

void SetKlimaTeil(TPlot& plot, const winplot::TFRect& margins, const winplot::TFPoint& prSize, bool tabelle)
{
    winplot::TFRect rand = margins;
    rand.Left = std::max(rand.Left, 0.5);
    rand.Right = std::max(rand.Right, 0.5);
    const double h = prSize.Y - margins.Top - margins.Bottom;
    if (tabelle)
        rand.Top = margins.Top + GrafikAnteil * h;
    else
        rand.Bottom = margins.Bottom + (1 - GrafikAnteil) * h;
    plot.SetPlotField(prSize, rand);
}

winplot::TFPoint KlimaPapier() { return {28.4, 19.6}; }

void DrawKlimaGrafik(TPlot& plot, const TKlimaErgebnis& e, bool clear, bool printer)
{
    plot.StartPlot(clear, 15);
    const TFeld f(plot);
    plot.SetColor(0);
    plot.SetLineStyle(0);
    plot.SetLineWidth(1);
    const int lw = printer ? 2 : 1;
    const TKlimaJahr& j = e.Jahr;
    const TKlimaNormale& n = e.Normale;

    // Geometry: the month columns between the name column of the counts at
    // the left and the precipitation axis at the right; from the bottom up
    // the rows of counts, the month names, the precipitation, the temperatures.
    const double th = 0.28;  // small text
    const double xl = 2.8, xr = f.W - 1.3;
    const double zaehlZeile = 0.34;
    const double zaehlOben = 0.1 + 5 * zaehlZeile;
    const double regenUnten = zaehlOben + 0.5;
    const double oben = f.H - 1.0;
    const double regenOben = regenUnten + (oben - regenUnten) * 0.36;
    const double tempUnten = regenOben + 0.6;

    plot.SetTextHeight(0.42);
    plot.SetTextStyle(1);
    plot.PlotStr(f.W / 2, f.H - 0.05, QStringLiteral("Klimatabelle %1").arg(j.Jahr), false, 6, 0);
    plot.SetTextStyle(0);
    plot.SetTextHeight(th);
    const QString normText = n.Leer() ? QStringLiteral("Keine Normalwerte") : NormaleText(n);
    plot.PlotStr(xr, f.H - 0.12, normText + QStringLiteral(" (Band: Mittel ± Standardabweichung)"), false, 9, 0);

    // Temperatures.
    double lo = 1e9, hi = -1e9;
    for (const TKurve& k : Kurven)
        for (int c = 0; c < 12; ++c) {
            double v = 0;
            if (KlimaWert(j, KlimaGroesseOf(k.N), c + 1, v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            const TNormalWert& w = n.Werte[k.N][std::size_t(c)];
            if (w.Jahre > 0) {
                lo = std::min(lo, w.Mittel - w.StdAbw);
                hi = std::max(hi, w.Mittel + w.StdAbw);
            }
        }
    if (lo > hi) {
        lo = -10;
        hi = 30;
    }
    const double tStep = hi - lo > 40 ? 10 : 5;
    lo = NiceFloor(lo - 1, tStep);
    hi = NiceCeil(hi + 1, tStep);

    plot.DefUserField(1, xl, xr, tempUnten, oben);
    plot.DefUserScale(scMonat, kHor, 0, 12);
    plot.DefUserScale(scTemp, kVert, lo, hi);
    const auto X = [&](double m) { return plot.UserScale(scMonat, m); };
    const auto YT = [&](double t) { return plot.UserScale(scTemp, t); };

    // Bands between the months' centres where both months have a normal.
    for (const TKurve& k : Kurven)
        for (int c = 0; c + 1 < 12; ++c) {
            const TNormalWert& a = n.Werte[k.N][std::size_t(c)];
            const TNormalWert& b = n.Werte[k.N][std::size_t(c + 1)];
            if (a.Jahre == 0 || b.Jahre == 0)
                continue;
            plot.PlotPoly({{X(c + 0.5), YT(a.Mittel - a.StdAbw)},
                           {X(c + 1.5), YT(b.Mittel - b.StdAbw)},
                           {X(c + 1.5), YT(b.Mittel + b.StdAbw)},
                           {X(c + 0.5), YT(a.Mittel + a.StdAbw)}},
                          k.Band);
        }

    // Axes and the reference line at 0 °C.
    plot.SetPenColor(platform::clBlack);
    plot.SetLineWidth(1);
    plot.SetAxisProp(0, th, 0.02, 0.2, 0.15, 0.07);
    plot.AxisProperties.Digits = 1;  // whole numbers
    plot.Axis(scTemp, X(0), tStep, 5, {winplot::asFixed, winplot::asLeft}, 0);
    plot.CPlot(X(0), YT(lo), 3);
    plot.CPlot(X(12), YT(lo), 2);
    plot.CPlot(X(12), YT(hi), 2);
    if (lo < 0 && hi > 0) {
        plot.SetLineStyle(1);
        plot.CPlot(X(0), YT(0), 3);
        plot.CPlot(X(12), YT(0), 2);
        plot.SetLineStyle(0);
    }
    for (int c = 1; c < 12; ++c) {
        plot.SetLineStyle(1);
        plot.CPlot(X(c), YT(lo), 3);
        plot.CPlot(X(c), YT(hi), 2);
    }
    plot.SetLineStyle(0);
    plot.PlotStr(X(0) - 0.3, oben + 0.45, QStringLiteral("°C"), false, 7, 0);

    // The normals' means dotted, the year's means solid, each month marked.
    for (const TKurve& k : Kurven) {
        plot.SetPenColor(k.Farbe);
        plot.SetLineWidth(1);
        plot.SetLineStyle(1);
        bool pen = false;
        for (int c = 0; c < 12; ++c) {
            const TNormalWert& w = n.Werte[k.N][std::size_t(c)];
            if (w.Jahre == 0) {
                pen = false;
                continue;
            }
            plot.CPlot(X(c + 0.5), YT(w.Mittel), pen ? 2 : 3);
            pen = true;
        }
        plot.SetLineStyle(0);
        plot.SetLineWidth(winplot::Word(lw));
        pen = false;
        for (int c = 0; c < 12; ++c) {
            double v = 0;
            if (!KlimaWert(j, KlimaGroesseOf(k.N), c + 1, v)) {
                pen = false;
                continue;
            }
            plot.CPlot(X(c + 0.5), YT(v), pen ? 2 : 3);
            pen = true;
        }
        for (int c = 0; c < 12; ++c) {
            double v = 0;
            if (KlimaWert(j, KlimaGroesseOf(k.N), c + 1, v))
                plot.PlotRect(X(c + 0.5) - 0.06, YT(v) - 0.06, X(c + 0.5) + 0.06, YT(v) + 0.06, k.Farbe);
        }
    }
    plot.SetLineWidth(1);
    // Legend in the curves' colours.
    double lx = X(0) + 0.15;
    const double ly = oben - 0.08;
    for (const auto& [text, farbe] : {std::pair{QStringLiteral("TMax"), clKurveTMax},
                                      std::pair{QStringLiteral("TMittel"), clKurveT},
                                      std::pair{QStringLiteral("TMin"), clKurveTMin}}) {
        plot.PlotColStr(lx, ly, text, false, 3, farbe);
        lx += plot.GetTextWidth(text) + 0.3;
    }
    plot.PlotStr(lx, ly, QStringLiteral("(gepunktet: Mittel)"), false, 3, 0);

    // Precipitation: the year's bar and the normal's beside it.
    double rmax = 0;
    for (int c = 0; c < 12; ++c) {
        double v = 0;
        if (KlimaWert(j, kgRegen, c + 1, v))
            rmax = std::max(rmax, v);
        if (n.Werte[ngRegen][std::size_t(c)].Jahre > 0)
            rmax = std::max(rmax, n.Werte[ngRegen][std::size_t(c)].Mittel);
    }
    const double rStep = rmax <= 40 ? 10 : rmax <= 120 ? 20 : rmax <= 300 ? 50 : 100;
    rmax = std::max(rStep * 2, NiceCeil(rmax * 1.05, rStep));
    plot.DefUserField(1, xl, xr, regenUnten, regenOben);
    plot.DefUserScale(scMonat, kHor, 0, 12);
    plot.DefUserScale(scRegen, kVert, 0, rmax);
    const auto YR = [&](double r) { return plot.UserScale(scRegen, r); };
    for (int c = 0; c < 12; ++c) {
        double v = 0;
        if (KlimaWert(j, kgRegen, c + 1, v) && v > 0)
            plot.PlotRect(X(c + 0.12), YR(0), X(c + 0.5), YR(v), clKurveRegen);
        const TNormalWert& w = n.Werte[ngRegen][std::size_t(c)];
        if (w.Jahre > 0 && w.Mittel > 0)
            plot.PlotRect(X(c + 0.5), YR(0), X(c + 0.88), YR(w.Mittel), clRegenNormal);
    }
    plot.SetPenColor(platform::clBlack);
    plot.AxisProperties.Digits = 1;
    plot.Axis(scRegen, X(12), rStep, 2, {winplot::asFixed, winplot::asRight}, 0);
    plot.CPlot(X(0), YR(rmax), 3);
    plot.CPlot(X(0), YR(0), 2);
    plot.CPlot(X(12), YR(0), 2);
    plot.PlotStr(X(12) + 0.3, regenOben + 0.45, QStringLiteral("mm"), false, 1, 0);
    lx = X(0) + 0.15;
    for (const auto& [text, farbe] : {std::pair{QStringLiteral("Niederschlag %1").arg(j.Jahr), clKurveRegen},
                                      std::pair{QStringLiteral("Mittel"), clRegenNormal}}) {
        plot.PlotRect(lx, regenOben - 0.3, lx + 0.25, regenOben - 0.08, farbe);
        plot.PlotStr(lx + 0.35, regenOben - 0.05, text, false, 3, 0);
        lx += 0.35 + plot.GetTextWidth(text) + 0.4;
    }

    // Month names and the characteristic days under each month.
    for (int c = 0; c < 12; ++c)
        plot.PlotStr(X(c + 0.5), regenUnten - 0.08, MonatKurz(c + 1), false, 6, 0);
    const QList<TKlimaZeile> zeilen = KlimaZeilen(j, n);
    const QStringList namen{QStringLiteral("Frosttage"), QStringLiteral("Eistage"), QStringLiteral("Sommertage"),
                            QStringLiteral("Heiße Tage"), QStringLiteral("Tropennächte")};
    for (int i = 0; i < namen.size(); ++i) {
        const double y = zaehlOben - i * zaehlZeile;
        plot.PlotStr(X(0) - 0.2, y, namen[i], false, 9, 0);
        for (const TKlimaZeile& z : zeilen) {
            if (z.Name != namen[i])
                continue;
            for (int c = 0; c < 12; ++c) {
                const QString t = ZellenText(z, c, Dezimal(), false);
                plot.PlotStr(X(c + 0.5), y, t.isEmpty() ? QStringLiteral("–") : t, false, 6, 0);
            }
            const QString t = ZellenText(z, 12, Dezimal(), false);
            plot.PlotStr(X(12) + 0.3, y, QStringLiteral("Σ ") + (t.isEmpty() ? QStringLiteral("–") : t), false, 3, 0);
        }
    }
    plot.SetLineWidth(1);
}

void DrawKlimaTabelle(TPlot& plot, const TKlimaErgebnis& e, const QList<TKlimaZeile>& zeilen)
{
    plot.StartPlot(false, 15);
    const TFeld f(plot);
    plot.SetColor(0);
    plot.SetLineStyle(0);
    plot.SetLineWidth(1);
    const int rows = int(zeilen.size()) + 2;  // the header and the note below
    const double rh = f.H / rows;
    plot.SetTextHeight(std::min(0.3, rh * 0.78));
    const double nameW = 5.6, unitW = 0.9;
    const double colW = (f.W - nameW - unitW) / 13;
    const auto colRight = [&](int c) { return nameW + unitW + (c + 1) * colW - 0.08; };
    const auto rowMid = [&](int r) { return f.H - (r + 0.5) * rh; };
    plot.SetTextStyle(1);
    for (int c = 0; c < 13; ++c)
        plot.PlotStr(colRight(c), rowMid(0), MonatKurz(c + 1), false, 8, 0);
    plot.SetTextStyle(0);
    plot.SetPenColor(platform::clBlack);
    plot.CPlot(0, f.H - rh, 3);
    plot.CPlot(f.W, f.H - rh, 2);
    const QChar dec = Dezimal();
    for (int r = 0; r < zeilen.size(); ++r) {
        const TKlimaZeile& z = zeilen[r];
        const double y = rowMid(r + 1);
        if (r % 2 == 1)
            plot.PlotRect(0, y - rh / 2, f.W, y + rh / 2, clZeile);
        plot.PlotStr(0.05, y, z.Name, false, 2, 0);
        plot.PlotStr(nameW + unitW - 0.1, y, z.Einheit, false, 8, 0);
        for (int c = 0; c < 13; ++c) {
            const QString t = ZellenText(z, c, dec, true);
            plot.PlotStr(colRight(c), y, t.isEmpty() ? QStringLiteral("–") : t, false, 8, 0);
        }
    }
    plot.CPlot(0, rh * 1.0, 3);
    plot.CPlot(f.W, rh * 1.0, 2);
    QString note = QStringLiteral("–: kein Wert (Monat mit 11 oder mehr fehlenden Tagen oder 5 in Folge; "
                                  "das Jahr braucht alle zwölf Monate).");
    if (!e.Normale.Leer())
        note = QStringLiteral("Normalwerte: ") + NormaleText(e.Normale) + QStringLiteral(".  ") + note;
    plot.PlotStr(0.05, rowMid(rows - 1), note, false, 2, 0);
}

void UseKlimaPage(QPrinter& printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
}

void DruckeKlimaSeite(TPlot& plot, const QPrinter& printer, const TKlimaErgebnis& e)
{
    winplot::TFPoint size;
    plot.GetPaperSize(printer.pageLayout(), size.X, size.Y);
    winplot::TFRect rand;
    plot.GetDefMargins(QPageLayout::Landscape, rand);
    SetKlimaTeil(plot, rand, size, false);
    plot.SetPrintWindow(winplot::shMargin);
    DrawKlimaGrafik(plot, e, true, true);
    SetKlimaTeil(plot, rand, size, true);
    plot.SetPrintWindow(winplot::shMargin);
    DrawKlimaTabelle(plot, e, KlimaZeilen(e.Jahr, e.Normale));
}

}  // namespace nimbar
