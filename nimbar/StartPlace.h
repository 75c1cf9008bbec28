#pragma once
// Where Nimbar's windows go when the settings do not say: the main window's
// size at a first start, the minima and maxima window beside it, and the
// year a folder handed over on the command line opens on. Window-free: the
// window passes the work area and the sizes it has.
#include "common/StoredPlace.h"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace nimbar {

// Room between two windows standing side by side.
inline constexpr int BesideGap = 10;

// The main window's place at a first start (no size in the settings): its
// client area two thirds of the work area each way, not below `minClient`
// and, with its frame, not beyond the area. With a window of outer size
// `beside` to stand right of it (BesideGap between them) the two are centred
// together; when the area is too narrow for both the main window starts at
// its left edge. Without one the main window is centred.
common::TFormPlace FirstStartPlace(const QRect& area, const QMargins& frame, const QSize& minClient,
                                   const QSize& beside);

// The frame corner of a window of outer size `size` beside the main window's
// frame `main`: to its right, tops aligned, moved left and up as far as it
// must to lie wholly inside `area` (then it covers the main window's right
// edge); nothing when it is larger than the area.
std::optional<QPoint> BesidePlace(const QRect& main, const QSize& size, const QRect& area);

// The newest year whose file (W<year>.WDT) `folder` holds; 0 when none.
int NewestYearIn(const QString& folder);
// The year a run on a handed folder shows: `stored` when the folder holds its
// file, else the newest year it holds, else `stored`.
quint16 YearForFolder(const QString& folder, quint16 stored);

}  // namespace nimbar
