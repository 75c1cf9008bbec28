// Draws the chart's snow symbol, snow.png: a six-armed flake, 64 x 64 pixels on
// a transparent ground. Not part of the build; run it again only to change the
// picture:
//   g++ -std=c++20 -fPIC make_snow.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_snow
//   QT_QPA_PLATFORM=offscreen ./make_snow snow.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QtMath>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("snow.png");

    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(32.0, 32.0);

    // A cold mid blue: dark enough to stand out on white, and none of the
    // chart's curve colours, so the value readout never takes it for a curve.
    const QColor ice(30, 110, 190);
    QPen pen(ice, 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);

    const double arm = 28.0;
    for (int i = 0; i < 6; ++i) {
        p.save();
        p.rotate(60.0 * i);
        p.drawLine(QPointF(0, 0), QPointF(0, -arm));
        // two pairs of side branches on each arm
        const double b1 = 11.0, l1 = 9.0, b2 = 20.0, l2 = 6.5;
        for (double s : {-1.0, 1.0}) {
            p.drawLine(QPointF(0, -b1), QPointF(s * l1 * qSin(qDegreesToRadians(45.0)),
                                                 -b1 - l1 * qCos(qDegreesToRadians(45.0))));
            p.drawLine(QPointF(0, -b2), QPointF(s * l2 * qSin(qDegreesToRadians(45.0)),
                                                 -b2 - l2 * qCos(qDegreesToRadians(45.0))));
        }
        p.restore();
    }
    // small hexagonal core
    p.setBrush(ice);
    QPainterPath hex;
    for (int i = 0; i < 6; ++i) {
        const QPointF pt(5.0 * qSin(qDegreesToRadians(60.0 * i)), -5.0 * qCos(qDegreesToRadians(60.0 * i)));
        if (i == 0)
            hex.moveTo(pt);
        else
            hex.lineTo(pt);
    }
    hex.closeSubpath();
    p.drawPath(hex);
    p.end();
    return img.save(out) ? 0 : 1;
}
