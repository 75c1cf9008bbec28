#pragma once
// Shortening a file path to a width by replacing its leading folders with
// "...", one folder at a time, so that the file name and the folders nearest
// to it stay readable: /home/anna/Daten/history.dat becomes
// /.../anna/Daten/history.dat, /.../Daten/history.dat, /.../history.dat,
// .../history.dat and finally history.dat (returned even when still too wide).
//
// Paths use "/" as the delimiter; a drive part ("C:") is recognised only on
// Windows, where it stays in front until the folders are used up.
//
// Window-free: the measured forms (a font, a canvas) are in common/PathFit.h.
#include <QString>
#include <functional>

namespace common {

// Drops the first folder of a folder text (ending in "/") and puts ".../" in
// front: /home/anna/Daten/ -> /.../anna/Daten/ -> /.../Daten/ -> /.../;
// "/" and a last folder without a leading delimiter become empty.
void CutLeadingFolder(QString& folder);

// The path shortened until textWidth(result) <= width (or nothing is left to cut).
QString FitPathToWidth(const QString& path, const std::function<double(const QString&)>& textWidth, double width);

}  // namespace common
