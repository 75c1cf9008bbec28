// A window's stored place: numbers checked when read, the whole frame brought
// onto a screen (frame margins given, as a window manager would add them),
// written back as read, and restored on a real window.
#include "common/FormPlace.h"
#include "platform/IniFile.h"
#include "testsupport/QwTestMain.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <climits>

using common::TFormPlace;

Q_DECLARE_METATYPE(TFormPlace)
Q_DECLARE_METATYPE(QList<QRect>)

namespace {

// 1920 x 1080 with a 40-pixel panel at the bottom, and a second screen to its right.
const QRect kLeftArea(0, 0, 1920, 1040);
const QRect kRightArea(1920, 0, 1280, 1024);
// openbox' frame: 1-pixel borders, a 22-pixel title bar and a 5-pixel handle.
const QMargins kFrame(1, 23, 1, 6);
const QSize kMin(200, 150);

TFormPlace place(int l, int t, int w, int h, int s = 0)
{
    return TFormPlace{l, t, w, h, s};
}

bool outerInside(const TFormPlace& p, const QMargins& f, const QRect& area)
{
    const QRect outer(p.Left, p.Top, p.Width + f.left() + f.right(), p.Height + f.top() + f.bottom());
    return area.contains(outer);
}

}  // namespace

namespace QTest {
template <>
char* toString(const TFormPlace& p)
{
    return qstrdup(QStringLiteral("(%1, %2, %3 x %4, state %5)")
                       .arg(p.Left).arg(p.Top).arg(p.Width).arg(p.Height).arg(p.State).toUtf8().constData());
}
}  // namespace QTest

class TstFormPlace : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString iniName() const { return FDir.path() + QStringLiteral("/place.ini"); }
    void writeIni(const QByteArray& text)
    {
        QFile f(iniName());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void readChecksEveryNumber_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<TFormPlace>("expected");
        const QByteArray all = "[Form]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\nState=%5\n";
        auto ini = [&](const char* l, const char* t, const char* w, const char* h, const char* s) {
            return QString::fromLatin1(all).arg(QLatin1String(l), QLatin1String(t), QLatin1String(w),
                                                QLatin1String(h), QLatin1String(s)).toLatin1();
        };
        // Defaults: 0, 0, 500 x 400, normal.
        QTest::newRow("stored") << ini("100", "50", "1000", "640", "2") << place(100, 50, 1000, 640, 2);
        QTest::newRow("negative place") << ini("-1900", "-8", "500", "400", "0") << place(-1900, -8, 500, 400);
        QTest::newRow("int max left") << ini("2147483647", "10", "500", "400", "0") << place(0, 10, 500, 400);
        QTest::newRow("near int max top") << ini("10", "2147483640", "500", "400", "0") << place(10, 0, 500, 400);
        QTest::newRow("int min") << ini("-2147483648", "-2147483647", "500", "400", "0") << place(0, 0, 500, 400);
        QTest::newRow("past int") << ini("99999999999", "1", "500", "400", "0") << place(0, 1, 500, 400);
        QTest::newRow("huge size") << ini("1", "1", "2147483647", "2147483000", "0") << place(1, 1, 500, 400);
        QTest::newRow("negative size") << ini("1", "1", "-300", "-1", "0") << place(1, 1, 500, 400);
        QTest::newRow("too small") << ini("1", "1", "199", "149", "0") << place(1, 1, 500, 400);
        QTest::newRow("smallest") << ini("1", "1", "200", "150", "0") << place(1, 1, 200, 150);
        QTest::newRow("state out of range") << ini("1", "1", "500", "400", "3") << place(1, 1, 500, 400);
        QTest::newRow("state negative") << ini("1", "1", "500", "400", "-1") << place(1, 1, 500, 400);
        QTest::newRow("words") << ini("links", "0x10", "2.5", "", "viel") << place(0, 16, 500, 400);
        QTest::newRow("missing") << QByteArray("[Form]\n") << place(0, 0, 500, 400);
    }

    void readChecksEveryNumber()
    {
        QFETCH(QByteArray, text);
        QFETCH(TFormPlace, expected);
        writeIni(text);
        const platform::TIniFile ini(iniName());
        QCOMPARE(common::ReadFormPlace(ini, QStringLiteral("Form"), common::pkAll, place(0, 0, 500, 400), kMin),
                 expected);
    }

    void onlyTheNamedKeys()
    {
        writeIni("[MinMax]\nLeft=2147483647\nTop=300\nWidth=900\n");
        const platform::TIniFile ini(iniName());
        const TFormPlace p =
            common::ReadFormPlace(ini, QStringLiteral("minmax"), common::pkPosition, place(0, 0, 11, 12, 0));
        QCOMPARE(p, place(0, 300, 11, 12));
    }

    void writeAndReadBack()
    {
        QFile::remove(iniName());
        {
            platform::TIniFile ini(iniName());
            common::WriteFormPlace(ini, QStringLiteral("Form"), common::pkAll, place(-1900, 23, 1000, 640, 2));
            common::WriteFormPlace(ini, QStringLiteral("Pfade"), common::pkTop | common::pkHeight, place(5, 6, 7, 380));
        }
        const platform::TIniFile ini(iniName());
        QCOMPARE(ini.ReadSection(QStringLiteral("Form")),
                 (QStringList{QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                              QStringLiteral("Height"), QStringLiteral("State")}));
        QCOMPARE(ini.ReadSection(QStringLiteral("Pfade")), (QStringList{QStringLiteral("Top"), QStringLiteral("Height")}));
        QCOMPARE(common::ReadFormPlace(ini, QStringLiteral("Form"), common::pkAll, TFormPlace(), kMin),
                 place(-1900, 23, 1000, 640, 2));
    }

    void fit_data()
    {
        QTest::addColumn<TFormPlace>("stored");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<TFormPlace>("expected");
        const QList<QRect> one{kLeftArea};
        const QList<QRect> two{kLeftArea, kRightArea};
        // Left/Top are the frame's corner: a first start at (0, 0) keeps the
        // title bar on the screen, with or without a frame.
        QTest::newRow("first start, frame") << place(0, 0, 500, 400) << kFrame << one << place(0, 0, 500, 400);
        QTest::newRow("first start, no frame") << place(0, 0, 500, 400) << QMargins() << one << place(0, 0, 500, 400);
        QTest::newRow("inside stays") << place(300, 200, 819, 468) << kFrame << one << place(300, 200, 819, 468);
        // Past the right edge: the frame's width counts (500 + 2).
        QTest::newRow("past right") << place(1800, 100, 500, 400) << kFrame << one << place(1398, 100, 500, 400);
        // Past the bottom: title bar and handle count (400 + 29).
        QTest::newRow("past bottom") << place(100, 900, 500, 400) << kFrame << one << place(100, 581, 500, 400);
        QTest::newRow("past bottom, no frame") << place(100, 900, 500, 400) << QMargins() << one
                                               << place(100, 610, 500, 400);
        // Just fits, but the rules' margins would push it out: kept inside.
        QTest::newRow("exactly wide") << place(0, 0, 1918, 400) << kFrame << one << place(0, 0, 1918, 400);
        QTest::newRow("nearly as wide") << place(100, 0, 1908, 400) << kFrame << one << place(10, 0, 1908, 400);
        QTest::newRow("nearly as high") << place(0, 100, 500, 1000) << kFrame << one << place(0, 11, 500, 1000);
        QTest::newRow("above the top") << place(100, -5, 500, 400) << kFrame << one << place(100, 20, 500, 400);
        QTest::newRow("left of the left") << place(-300, 10, 500, 400) << kFrame << one << place(20, 10, 500, 400);
        // Larger than the work area: shrunk to leave room for the rules' margins.
        QTest::newRow("too large") << place(0, 0, 3000, 2000) << kFrame << one << place(0, 0, 1878, 961);
        QTest::newRow("too large, off") << place(900, 700, 3000, 2000) << kFrame << one << place(20, 20, 1878, 961);
        // A screen of 960 x 520 device-independent pixels (1920 x 1040 at scale 2).
        QTest::newRow("scale 2") << place(0, 0, 1000, 640) << kFrame << QList<QRect>{QRect(0, 0, 960, 520)}
                                 << place(0, 0, 918, 441);
        QTest::newRow("too large for the minimum") << place(0, 0, 500, 400) << QMargins() << QList<QRect>{QRect(0, 0, 100, 100)}
                                                   << place(20, 20, 200, 150);
        // On the second screen it stays there; past every screen it goes to the nearest.
        QTest::newRow("second screen") << place(2000, 100, 800, 600) << kFrame << two << place(2000, 100, 800, 600);
        QTest::newRow("right of all") << place(5000, 100, 800, 600) << kFrame << two << place(2378, 100, 800, 600);
        QTest::newRow("monitor gone") << place(-1900, 50, 800, 600) << kFrame << one << place(20, 50, 800, 600);
        // Extreme values (the function trusts no caller): no overflow.
        QTest::newRow("int max") << place(INT_MAX, INT_MAX, INT_MAX, INT_MAX) << kFrame << two << place(1940, 20, 1238, 945);
        QTest::newRow("int min") << place(INT_MIN, INT_MIN, INT_MIN, INT_MIN) << kFrame << two << place(20, 20, 200, 150);
        QTest::newRow("no screens") << place(7, 8, 9, 10) << kFrame << QList<QRect>() << place(7, 8, 9, 10);
    }

    void fit()
    {
        QFETCH(TFormPlace, stored);
        QFETCH(QMargins, frame);
        QFETCH(QList<QRect>, areas);
        QFETCH(TFormPlace, expected);
        const TFormPlace got = common::FitPlaceToWorkAreas(stored, frame, areas, kMin);
        QCOMPARE(got, expected);
        // Every window that can fit has its whole frame on one screen.
        bool inside = areas.isEmpty();
        for (const QRect& a : areas)
            inside = inside || outerInside(got, frame, a) || got.Width + frame.left() + frame.right() > a.width() ||
                     got.Height + frame.top() + frame.bottom() > a.height();
        QVERIFY(inside);
        // Fitting again changes nothing.
        QCOMPARE(common::FitPlaceToWorkAreas(got, frame, areas, kMin), got);
    }

    // On the platform's screen (offscreen: no frame): the place set is the place
    // read back, and one larger than the screen comes back inside it, size included
    // (this test also runs with QT_SCALE_FACTOR=2).
    void restoreOnTheScreen()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        QWidget w;
        common::RestoreFormPlace(&w, place(area.left() + 30, area.top() + 20, 220, 160), true, kMin);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.pos(), QPoint(area.left() + 30, area.top() + 20));
        QCOMPARE(w.size(), QSize(220, 160));
        QCOMPARE(common::FormPlaceOf(&w), place(area.left() + 30, area.top() + 20, 220, 160));

        QWidget big;
        common::RestoreFormPlace(&big, place(area.left(), area.top(), 1000, 640), true, QSize(100, 80));
        big.show();
        QVERIFY(QTest::qWaitForWindowExposed(&big));
        QVERIFY2(area.contains(big.frameGeometry()), qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                                                                    .arg(big.width()).arg(big.height())
                                                                    .arg(area.width()).arg(area.height())));
        if (qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2)
            QVERIFY(big.width() < 1000 && big.height() < 640);
    }

    void clientPositionToRedo_data()
    {
        QTest::addColumn<QRect>("frameGeometry");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<bool>("redo");
        QTest::addColumn<QPoint>("client");
        const QPoint asked(300, 200);
        QTest::newRow("frame at the corner") << QRect(asked, QSize(402, 329)) << kFrame << false << QPoint();
        QTest::newRow("no frame") << QRect(asked, QSize(400, 300)) << QMargins() << false << QPoint();
        QTest::newRow("client at the corner")
            << QRect(asked - QPoint(1, 23), QSize(402, 329)) << kFrame << true << QPoint(301, 223);
        QTest::newRow("elsewhere") << QRect(QPoint(0, 0), QSize(402, 329)) << kFrame << true << QPoint(301, 223);
    }

    // What is done once a window is exposed: only a frame known and not at
    // the corner asked for moves the client area, by that frame.
    void clientPositionToRedo()
    {
        QFETCH(QRect, frameGeometry);
        QFETCH(QMargins, frame);
        QFETCH(bool, redo);
        QFETCH(QPoint, client);
        const std::optional<QPoint> got = common::ClientPositionToRedo(QPoint(300, 200), frameGeometry, frame);
        QCOMPARE(got.has_value(), redo);
        if (redo)
            QCOMPARE(*got, client);
    }

    // A window manager that takes the frame corner asked for as the client
    // area's (openbox frames a window only as it maps it): the window is put
    // right once exposed, and its place reads back as the corner asked for.
    void frameCornerPutRightWhenExposed()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint corner(area.left() + 50, area.top() + 40);
        QWidget w;
        w.resize(240, 160);
        // Sees the show after MoveFrameTo's own handling (filters run last
        // installed first) and then the window's first exposure before it.
        struct TTakesCornerForClient : QObject {
            QWidget* Form = nullptr;
            QPoint Corner;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (o == Form && e->type() == QEvent::Show && Form->windowHandle()) {
                    Form->windowHandle()->installEventFilter(this);
                } else if (o == Form->windowHandle() && e->type() == QEvent::Expose) {
                    Form->windowHandle()->removeEventFilter(this);
                    Form->windowHandle()->setPosition(Corner);
                    QCoreApplication::processEvents();
                }
                return false;
            }
        } wm;
        wm.Form = &w;
        wm.Corner = corner;
        w.installEventFilter(&wm);
        common::MoveFrameTo(&w, corner);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (common::FrameMargins(&w).isNull())
            QSKIP("the platform draws no frame");
        QTRY_COMPARE(w.frameGeometry().topLeft(), corner);
        QCOMPARE(w.geometry().topLeft(), corner + QPoint(common::FrameMargins(&w).left(), common::FrameMargins(&w).top()));
        const TFormPlace p = common::FormPlaceOf(&w);
        QCOMPARE(QPoint(p.Left, p.Top), corner);
    }

    void maximisedWindowKeepsItsNormalPlace()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget w;
        common::RestoreFormPlace(&w, place(area.left() + 40, area.top() + 30, 250, 170, 2), true, kMin);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.isMaximized());
        const TFormPlace p = common::FormPlaceOf(&w);
        QCOMPARE(p.State, 2);
        QCOMPARE(QRect(p.Left, p.Top, p.Width, p.Height), QRect(area.left() + 40, area.top() + 30, 250, 170));
    }
};

QW_TEST_MAIN(TstFormPlace)
#include "tst_formplace.moc"
