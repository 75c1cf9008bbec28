#pragma once
// Icons of the tool buttons: the icon theme's where it has one, else one drawn
// here, so that every button shows what it does on every desktop.
#include <QIcon>
#include <QString>

namespace nimbar {

enum class TToolIcon {
    tiNeu,             // new year: a sheet with a plus
    tiBearbeiten,      // edit: a sheet with a pencil
    tiTabelle,         // month table: a grid
    tiDrucken,         // print: a printer
    tiErster,          // to the first (day, month): a triangle against a bar
    tiDoppeltZurueck,  // several back: two triangles
    tiZurueck,         // one back: a triangle
    tiVor,             // one on
    tiDoppeltVor,      // several on
    tiLetzter,         // to the last
    tiJahrZurueck,     // previous year: a minus
    tiJahrVor,         // next year: a plus
    tiHeute,           // today: a calendar sheet
    tiMinMax,          // minima and maxima: a low and a high mark
    tiEnde,            // leave the program: a door with an arrow
    tiKlima,           // climate table: bars under a curve
};

// The theme's icon of that name (freedesktop naming), else the drawn one.
QIcon ToolIcon(TToolIcon which);
// The drawn icon alone.
QIcon OwnToolIcon(TToolIcon which);
// The icon's name in an icon theme; empty when themes have none for it.
QString ThemeIconName(TToolIcon which);

}  // namespace nimbar
