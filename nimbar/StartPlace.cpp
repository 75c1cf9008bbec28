#include "StartPlace.h"

#include "wetsub/WetSub.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace nimbar {

common::TFormPlace FirstStartPlace(const QRect& area, const QMargins& frame, const QSize& minClient,
                                   const QSize& beside)
{
    const int fw = frame.left() + frame.right();
    const int fh = frame.top() + frame.bottom();
    // Two thirds each way, never smaller than the window can be; larger than
    // the area only when its least size is.
    const int w = std::max(minClient.width(), std::min(area.width() * 2 / 3, area.width() - fw));
    const int h = std::max(minClient.height(), std::min(area.height() * 2 / 3, area.height() - fh));
    const int outerW = w + fw;
    const int outerH = h + fh;
    // With a window beside it the pair is centred; when the area is too
    // narrow for both, the main window starts at the area's left edge, so
    // that the other one covers as little of it as the area allows.
    const int total = beside.isEmpty() ? outerW : outerW + BesideGap + beside.width();
    const int left = area.left() + std::max(0, (area.width() - total) / 2);
    const int top = area.top() + std::max(0, (area.height() - outerH) / 2);
    return {left, top, w, h, 0};
}

std::optional<QPoint> BesidePlace(const QRect& main, const QSize& size, const QRect& area)
{
    if (size.isEmpty() || size.width() > area.width() || size.height() > area.height())
        return std::nullopt;
    const int x = std::min(main.right() + 1 + BesideGap, area.right() + 1 - size.width());
    const int y = std::clamp(main.top(), area.top(), area.bottom() + 1 - size.height());
    return QPoint(x, y);
}

int NewestYearIn(const QString& folder)
{
    // The names exactly as the year files are looked up (YearFileName).
    static const QRegularExpression name(QStringLiteral("^W([1-9][0-9]{0,4})\\.WDT$"));
    int newest = 0;
    const QStringList files = QDir(folder).entryList({QStringLiteral("W*.WDT")}, QDir::Files | QDir::Readable);
    for (const QString& f : files) {
        const QRegularExpressionMatch m = name.match(f);
        if (!m.hasMatch())
            continue;
        const int year = m.captured(1).toInt();
        if (year <= 65535)
            newest = std::max(newest, year);
    }
    return newest;
}

quint16 YearForFolder(const QString& folder, quint16 stored)
{
    if (QFileInfo(QDir(folder).filePath(wetsub::YearFileName(stored))).isFile())
        return stored;
    const int newest = NewestYearIn(folder);
    return newest > 0 ? quint16(newest) : stored;
}

}  // namespace nimbar
