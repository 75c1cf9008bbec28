#include "Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace nimbar {

namespace {

const QColor kBlue(0x1f, 0x3f, 0x8f);
const QColor kRed(0xc0, 0x20, 0x20);
const QColor kGreen(0x20, 0x8a, 0x30);
const QColor kGrey(0x40, 0x40, 0x40);

// Every icon is drawn on a 32 × 32 grid and scaled to the pixmap's size.
void Triangle(QPainter& p, double x0, double w)
{
    // Points left, with the tip at x0 and the upright edge at x0 + w; the height runs from 6 to
    // 26, centred on the grid's middle line at 16.
    QPainterPath path;
    path.moveTo(x0 + w, 6);
    path.lineTo(x0, 16);
    path.lineTo(x0 + w, 26);
    path.closeSubpath();
    p.drawPath(path);
}

// The shapes are laid out for the backward direction only; the forward icons use the same
// coordinates mirrored.
void Arrow(QPainter& p, TToolIcon which)
{
    const bool links = which == TToolIcon::tiErster || which == TToolIcon::tiDoppeltZurueck ||
                       which == TToolIcon::tiZurueck;
    if (!links) {
        // Together these two calls map x to 32 - x. The single triangle from 9 to 22 then lies
        // between 10 and 23, with its tip on the right.
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    switch (which) {
    case TToolIcon::tiZurueck:
    case TToolIcon::tiVor:
        Triangle(p, 9, 13);
        break;
    case TToolIcon::tiDoppeltZurueck:
    case TToolIcon::tiDoppeltVor:
        // The first triangle spans 3 to 15 and the second 15 to 27, so the tip of one touches the
        // edge of the other.
        Triangle(p, 3, 12);
        Triangle(p, 15, 12);
        break;
    default:  // first, last
        p.drawRect(QRectF(6, 6, 4, 20));
        Triangle(p, 12, 13);
        break;
    }
}

// A sheet of paper with a folded corner.
void Sheet(QPainter& p)
{
    QPainterPath s;
    s.moveTo(6, 3);
    s.lineTo(20, 3);
    s.lineTo(26, 9);
    s.lineTo(26, 29);
    s.lineTo(6, 29);
    s.closeSubpath();
    p.setPen(QPen(kGrey, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(s);
    // The outline cuts the corner from (20, 3) to (26, 9); this open line through (20, 9) adds the
    // two inner edges of the fold.
    p.drawPolyline(QPolygonF({QPointF(20, 3), QPointF(20, 9), QPointF(26, 9)}));
}

void Draw(QPainter& p, TToolIcon which)
{
    switch (which) {
    case TToolIcon::tiNeu:
        Sheet(p);
        p.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(16, 13), QPointF(16, 25));
        p.drawLine(QPointF(10, 19), QPointF(22, 19));
        break;
    case TToolIcon::tiBearbeiten: {
        Sheet(p);
        p.setPen(QPen(kGrey, 1));
        for (int y = 12; y <= 24; y += 4)
            p.drawLine(QPointF(9, y), QPointF(20, y));
        // The pencil, lying across the sheet.
        p.save();
        p.translate(21, 19);
        p.rotate(-45);
        p.setPen(QPen(kGrey, 1));
        p.setBrush(QColor(0xf0, 0xb0, 0x20));
        p.drawRect(QRectF(-3, -11, 6, 16));
        p.setBrush(QColor(0xf0, 0xd8, 0xb0));
        p.drawPolygon(QPolygonF({QPointF(-3, 5), QPointF(3, 5), QPointF(0, 11)}));
        p.restore();
        break;
    }
    case TToolIcon::tiTabelle:
        p.setPen(QPen(kGrey, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 5, 26, 22));
        p.setBrush(kBlue);
        p.drawRect(QRectF(3, 5, 26, 6));
        p.setPen(QPen(kGrey, 1));
        for (int y = 16; y <= 22; y += 5)
            p.drawLine(QPointF(3, y), QPointF(29, y));
        for (int x = 10; x <= 22; x += 6)
            p.drawLine(QPointF(x, 11), QPointF(x, 27));
        break;
    case TToolIcon::tiDrucken:
        // Paper going in at the top, the printer's body, the printed sheet in front.
        p.setPen(QPen(kGrey, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(0xa0, 0xa0, 0xa8));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 19, 16, 10));
        p.setPen(QPen(kGrey, 1));
        p.drawLine(QPointF(11, 23), QPointF(21, 23));
        p.drawLine(QPointF(11, 26), QPointF(19, 26));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawEllipse(QRectF(24, 14.5, 3, 3));
        break;
    case TToolIcon::tiErster:
    case TToolIcon::tiDoppeltZurueck:
    case TToolIcon::tiZurueck:
    case TToolIcon::tiVor:
    case TToolIcon::tiDoppeltVor:
    case TToolIcon::tiLetzter:
        Arrow(p, which);
        break;
    case TToolIcon::tiJahrZurueck:
    case TToolIcon::tiJahrVor:
        p.setPen(QPen(kBlue, 5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(7, 16), QPointF(25, 16));
        if (which == TToolIcon::tiJahrVor)
            p.drawLine(QPointF(16, 7), QPointF(16, 25));
        break;
    case TToolIcon::tiHeute:
        p.setPen(QPen(kGrey, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4, 6, 24, 22), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawRect(QRectF(5, 7, 22, 6));
        p.setBrush(kBlue);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                p.drawRect(QRectF(8 + c * 5, 16 + r * 5, 3, 3));
        break;
    case TToolIcon::tiMinMax:
        // A low mark (blue, pointing down) and a high mark (red, pointing up) over a base line.
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF({QPointF(3, 14), QPointF(15, 14), QPointF(9, 25)}));
        p.setBrush(kRed);
        p.drawPolygon(QPolygonF({QPointF(17, 18), QPointF(29, 18), QPointF(23, 5)}));
        p.setPen(QPen(kGrey, 2));
        p.drawLine(QPointF(2, 28), QPointF(30, 28));
        break;
    case TToolIcon::tiEnde:
        // A door frame and an arrow leading out of it.
        p.setPen(QPen(kGrey, 2));
        p.setBrush(QColor(0xb0, 0x80, 0x50));
        p.drawRect(QRectF(4, 3, 14, 26));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawPolygon(QPolygonF({QPointF(12, 13), QPointF(21, 13), QPointF(21, 8), QPointF(30, 16), QPointF(21, 24),
                                 QPointF(21, 19), QPointF(12, 19)}));
        break;
    case TToolIcon::tiKlima:
        // Twelve months: precipitation bars under a temperature curve.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 128));
        for (int i = 0; i < 6; ++i) {
            const double h = 4 + (i * 5 % 7);
            p.drawRect(QRectF(3 + i * 4.5, 28 - h, 3, h));
        }
        p.setPen(QPen(kRed, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 18), QPointF(9, 12), QPointF(15, 6), QPointF(21, 7), QPointF(29, 16)}));
        p.setPen(QPen(kGrey, 2));
        p.drawLine(QPointF(2, 29), QPointF(30, 29));
        break;
    }
}

}  // namespace

QString ThemeIconName(TToolIcon which)
{
    switch (which) {
    case TToolIcon::tiNeu: return QStringLiteral("document-new");
    case TToolIcon::tiBearbeiten: return QStringLiteral("document-edit");
    case TToolIcon::tiTabelle: return QStringLiteral("x-office-spreadsheet");
    case TToolIcon::tiDrucken: return QStringLiteral("document-print");
    case TToolIcon::tiErster: return QStringLiteral("go-first");
    case TToolIcon::tiDoppeltZurueck: return QStringLiteral("media-seek-backward");
    case TToolIcon::tiZurueck: return QStringLiteral("go-previous");
    case TToolIcon::tiVor: return QStringLiteral("go-next");
    case TToolIcon::tiDoppeltVor: return QStringLiteral("media-seek-forward");
    case TToolIcon::tiLetzter: return QStringLiteral("go-last");
    case TToolIcon::tiJahrZurueck: return QStringLiteral("list-remove");
    case TToolIcon::tiJahrVor: return QStringLiteral("list-add");
    case TToolIcon::tiHeute: return QStringLiteral("go-jump-today");
    case TToolIcon::tiEnde: return QStringLiteral("application-exit");
    case TToolIcon::tiMinMax: break;
    case TToolIcon::tiKlima: break;
    }
    return QString();
}

QIcon OwnToolIcon(TToolIcon which)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pm(size, size);
        // A new pixmap has undefined contents, so it must be cleared before drawing.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 32-unit grid to the pixmap: at size 48 the factor is 1.5, and grid position 26
        // falls on pixel 39.
        p.scale(size / 32.0, size / 32.0);
        Draw(p, which);
        // Ends the painter before the icon takes the pixmap, which must not be copied while it is
        // still being painted on.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon ToolIcon(TToolIcon which)
{
    const QString name = ThemeIconName(which);
    // The fallback is an ordinary argument, so the own picture is drawn even when the theme has
    // the icon.
    return name.isEmpty() ? OwnToolIcon(which) : QIcon::fromTheme(name, OwnToolIcon(which));
}

}  // namespace nimbar
