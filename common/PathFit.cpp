#include "common/PathFit.h"

#include "platform/Canvas.h"

#include <QFontMetrics>

namespace common {

QString FitPathToWidth(const QString& path, const QFontMetrics& metrics, int width)
{
    return FitPathToWidth(path, [&](const QString& s) { return double(metrics.horizontalAdvance(s)); }, width);
}

QString FitPathToWidth(const QString& path, platform::TCanvas& canvas, int width)
{
    return FitPathToWidth(path, [&](const QString& s) { return canvas.TextWidth(s); }, width);
}

}  // namespace common
