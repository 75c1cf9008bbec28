#pragma once
// FitPathToWidth (common/PathText.h) measured in a font or on a canvas.
#include "common/PathText.h"

class QFontMetrics;

namespace platform {
class TCanvas;
}

namespace common {

// Measured in a font.
QString FitPathToWidth(const QString& path, const QFontMetrics& metrics, int width);
// Measured on a canvas in its current font.
QString FitPathToWidth(const QString& path, platform::TCanvas& canvas, int width);

}  // namespace common
