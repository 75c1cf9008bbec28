#pragma once
// A sheet of 29.48 x 21 cm (top margin 1) on a recording canvas whose device
// pixel is one logical unit (0.1 mm), cleared white and with the record emptied.
#include "platform/CanvasRecorder.h"
#include "winplot/Winplot.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

struct TSheet {
    platform::TRecordingCanvas rec;
    winplot::TPlot plot{&rec};

    TSheet()
    {
        plot.SetPlotField({29.48, 21.0}, {0, 1, 0, 0});
        plot.SetPrintWindow(winplot::shMargin);
        plot.StartPlot(true, 15);
        rec.Clear();
    }

    using TSeg = std::pair<platform::TPoint, platform::TPoint>;
    std::vector<TSeg> Lines() const
    {
        std::vector<TSeg> r;
        for (const auto& c : rec.Calls)
            if (c.Kind == platform::ccLine)
                r.emplace_back(c.Points[0], c.Points[1]);
        return r;
    }
    std::vector<platform::TCanvasCall> Texts() const { return rec.OfKind(platform::ccText); }
    QStringList TextStrings() const
    {
        QStringList r;
        for (const auto& c : Texts())
            r << c.Text;
        return r;
    }
};

namespace platform {
inline char* toString(const TRect& r)
{
    return qstrdup(QStringLiteral("(%1, %2, %3, %4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom).toLatin1());
}
inline char* toString(const TPoint& p)
{
    return qstrdup(QStringLiteral("(%1, %2)").arg(p.X).arg(p.Y).toLatin1());
}
} // namespace platform

inline bool operator<(const platform::TPoint& a, const platform::TPoint& b)
{
    return a.X != b.X ? a.X < b.X : a.Y < b.Y;
}
