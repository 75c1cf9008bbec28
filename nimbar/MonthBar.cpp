/*
 * Builds a row of month controls in one of two styles. MonthBar creates six buttons through
 * NavButton and a month list between them, then lines them up in a layout. The widgets belong to
 * the given parent, while nothing is connected here, so the controls have no effect until the
 * caller wires them.
 */
#include "MonthBar.h"

#include "YearData.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

namespace nimbar {

QToolButton* NavButton(QWidget* parent, const QString& name, TToolIcon icon, const QString& hint, TMonthBarKind art)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(ToolIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    if (art == TMonthBarKind::bkToolBar) {
        b->setIconSize(QSize(20, 20));
        // Tab reaches the button, but a click leaves the focus where it was.
        b->setFocusPolicy(Qt::TabFocus);
        // A minimum only, so a tool bar button may grow, whereas the editor's size below is fixed.
        b->setMinimumSize(26, 26);
    } else {
        b->setIconSize(QSize(16, 16));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(24, 24);
    }
    return b;
}

TMonthBar MonthBar(QWidget* parent, TMonthBarKind art)
{
    TMonthBar l;
    l.Januar = NavButton(parent, QStringLiteral("Januar"), TToolIcon::tiErster, QStringLiteral("auf Januar"), art);
    l.QuartalZur =
        NavButton(parent, QStringLiteral("QuartalZur"), TToolIcon::tiDoppeltZurueck, QStringLiteral("3 Monate zurück"), art);
    l.MonatZur = NavButton(parent, QStringLiteral("MonatZur"), TToolIcon::tiZurueck, QStringLiteral("ein Monat zurück"), art);
    l.MonatWahl = new QComboBox(parent);
    l.MonatWahl->setObjectName(QStringLiteral("MonatWahl"));
    l.MonatWahl->setToolTip(QStringLiteral("Monat auswählen"));
    // Item index is month less one: January is 0, December 11.
    for (int m = 1; m <= 12; ++m)
        l.MonatWahl->addItem(MonthName(m));
    l.MonatWahl->setMaxVisibleItems(12);
    l.MonatWahl->setMinimumWidth(100);
    l.MonatVor = NavButton(parent, QStringLiteral("MonatVor"), TToolIcon::tiVor, QStringLiteral("ein Monat vor"), art);
    l.QuartalVor =
        NavButton(parent, QStringLiteral("QuartalVor"), TToolIcon::tiDoppeltVor, QStringLiteral("3 Monate vor"), art);
    l.Dezember = NavButton(parent, QStringLiteral("Dezember"), TToolIcon::tiLetzter, QStringLiteral("auf Dezember"), art);

    // Created without a parent, so it has no owner until the caller adds it to a layout or widget.
    l.Layout = new QHBoxLayout;
    l.Layout->setContentsMargins(0, 0, 0, 0);
    l.Layout->setSpacing(art == TMonthBarKind::bkToolBar ? 1 : 2);
    // The element type is spelled out because the list mixes button and combo box pointers, from
    // which no common type can be deduced. The order here is the order on screen.
    for (QWidget* w : std::initializer_list<QWidget*>{l.Januar, l.QuartalZur, l.MonatZur, l.MonatWahl, l.MonatVor,
                                                      l.QuartalVor, l.Dezember})
        l.Layout->addWidget(w);
    return l;
}

}  // namespace nimbar
