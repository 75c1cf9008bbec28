#include "common/PathFit.h"
#include "common/StatWind.h"
#include "common/WinUtils.h"
#include "testsupport/QwTestMain.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace common;

namespace {

// Placement tests compute their expected positions from this rectangle, so they hold for differing
// screen sizes.
QRect workArea() { return WorkAreaAt(QGuiApplication::primaryScreen()->geometry().center()); }

}  // namespace

class TestStatusWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, also after a failed check, so a heap window
    // left by an aborted test can't leak into the next.
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<TStatusWindow*>(w))
                CloseStatusWindow(s);
        // Deferred deletes wait for an event loop, and none runs here, so they are delivered by
        // hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Checks the state straight after construction, before ShowStatus has changed anything.
    void layout()
    {
        TStatusWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Status"));
        QCOMPARE(w.size(), QSize(441, 106));
        QCOMPARE(w.pbStatus->width(), 421);
        QCOMPARE(w.btnCancel->text(), QStringLiteral("Abbrechen"));
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(w.pbStatus->Border(), 0);
        QCOMPARE(w.pbStatus->BarWidth(), 50);
        QVERIFY(!w.pbStatus->Transparent());
        // The bar takes its background from the active highlight colour, converted because
        // BackColor() does not use Qt's QRgb layout.
        QCOMPARE(w.pbStatus->BackColor(),
                 platform::RgbToColor(w.palette().color(QPalette::Active, QPalette::Highlight).rgb()));
    }

    void heightRule_data()
    {
        QTest::addColumn<bool>("allowBreak");
        QTest::addColumn<int>("height");
        // The sum is 106, the height the window also has when constructed; without the button it
        // shrinks to 76.
        QTest::newRow("with cancel button") << true << 76 + 25 + 5;
        QTest::newRow("without") << false << 76;
    }
    void heightRule()
    {
        QFETCH(bool, allowBreak);
        QFETCH(int, height);
        TStatusWindow w;
        w.ShowStatus(QPoint(100, 100), QStringLiteral("Export"), QStringLiteral("Januar"), allowBreak, -1);
        QCOMPARE(w.height(), height);
        QCOMPARE(w.btnCancel->isVisible(), allowBreak);
        QCOMPARE(w.windowTitle(), QStringLiteral("Export"));
        QCOMPARE(w.StatusLabel->text(), QStringLiteral("Januar"));
        // Centred horizontally.
        QVERIFY(std::abs(w.btnCancel->x() * 2 + w.btnCancel->width() - w.width()) <= 1);
    }

    // The sign of the interval picks the bar: positive animates it with that interval, negative
    // gives one moved by SetProgress, zero hides it.
    void barKinds_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("animated");
        QTest::newRow("running bar") << 25 << true << true;
        QTest::newRow("determinate bar") << -1 << true << false;
        QTest::newRow("no bar") << 0 << false << false;
    }
    void barKinds()
    {
        QFETCH(int, interval);
        QFETCH(bool, visible);
        QFETCH(bool, animated);
        TStatusWindow w;
        // A start value other than 0 makes the later Position() check prove that ShowStatus resets
        // a determinate bar.
        w.pbStatus->SetPosition(30);
        w.ShowStatus(QPoint(100, 100), QString(), QStringLiteral("x"), false, interval);
        QCOMPARE(w.pbStatus->isVisible(), visible);
        QCOMPARE(w.pbStatus->TimerActive(), animated);
        if (interval > 0) {
            QCOMPARE(w.pbStatus->Style(), npsContinuous);
            QCOMPARE(w.pbStatus->Interval(), interval);
        }
        if (interval < 0) {
            QCOMPARE(w.pbStatus->Style(), npsNormal);
            QCOMPARE(w.pbStatus->Position(), 0);
        }
    }

    // A second call on the shown window changes texts, caption, button and
    // height, not the bar or the place.
    void showAgain()
    {
        TStatusWindow w;
        w.ShowStatus(QPoint(100, 120), QStringLiteral("Export"), QStringLiteral("Januar"), true, -1);
        // The window system may still move the window until it is exposed, so the position is read
        // only afterwards.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.SetInfo(QStringLiteral("Tag 3"));
        w.SetProgress(40);
        const QPoint place = w.pos();
        // Each argument differs from the first call: the empty caption must keep "Export", while
        // the new point and the interval 20 must have no effect.
        w.ShowStatus(QPoint(300, 300), QString(), QStringLiteral("Februar"), false, 20);
        QCOMPARE(w.windowTitle(), QStringLiteral("Export"));
        QCOMPARE(w.StatusLabel->text(), QStringLiteral("Februar"));
        QCOMPARE(w.ProgLabel->text(), QString());
        QVERIFY(!w.Stopped);
        QVERIFY(!w.btnCancel->isVisible());
        QCOMPARE(w.height(), 76);
        QCOMPARE(w.pos(), place);
        QCOMPARE(w.pbStatus->Style(), npsNormal);
        QCOMPARE(w.pbStatus->Position(), 40);
        // On a first call interval 0 would hide the bar; here it must stay visible.
        w.ShowStatus(QPoint(300, 300), QStringLiteral("Jahr"), QStringLiteral("März"), true, 0);
        QCOMPARE(w.windowTitle(), QStringLiteral("Jahr"));
        QVERIFY(w.pbStatus->isVisible());
    }

    void progressClamped_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("barPixels");
        // 421 wide, border 0: inset 1, 419 pixels for a full bar.
        QTest::newRow("150 shows a full bar") << 150 << 100 << 419;
        QTest::newRow("-5 shows an empty bar") << -5 << 0 << 0;
        // Half of 419 is 209.5, and the expected width is rounded up to 210.
        QTest::newRow("half") << 50 << 50 << 210;
    }
    void progressClamped()
    {
        QFETCH(int, value);
        QFETCH(int, position);
        QFETCH(int, barPixels);
        TStatusWindow w;
        w.ShowStatus(QPoint(100, 100), QString(), QString(), false, -1);
        w.SetProgress(value);
        QCOMPARE(w.pbStatus->Position(), position);
        QImage img(w.pbStatus->size(), QImage::Format_RGB32);
        w.pbStatus->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        // Counts the pixels in row 8 that have the bar colour, which gives the drawn length of the
        // bar.
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            n += platform::PixelColor(img, x, 8) == w.pbStatus->BarColor();
        QCOMPARE(n, barPixels);
    }

    void placedNearBottomRight()
    {
        const QRect area = workArea();
        TStatusWindow w;
        // The window can't fit at a point 5 pixels from the corner, so it must move back to 20
        // pixels from the right edge and 30 from the bottom.
        w.ShowStatus(QPoint(area.right() - 5, area.bottom() - 5), QString(), QString(), true, 10);
        const QSize size = w.frameGeometry().size();
        // Uses left plus width because QRect::right() is one less. With an area from 0 to 1919 and
        // a frame 441 wide, x is 1920 - 441 - 20 = 1459.
        QCOMPARE(w.frameGeometry().topLeft(), QPoint(area.left() + area.width() - size.width() - 20,
                                                     area.top() + area.height() - size.height() - 30));
    }

    void placedAtPoint()
    {
        const QRect area = workArea();
        TStatusWindow w;
        w.ShowStatus(area.topLeft() + QPoint(40, 50), QString(), QString(), true, 0);
        QCOMPARE(w.frameGeometry().topLeft(), area.topLeft() + QPoint(40, 50));
    }

    void centredForNegativePoint()
    {
        const QRect area = workArea();
        TStatusWindow w;
        // A negative x alone is enough to centre the window; the y of 200 is then ignored.
        w.ShowStatus(QPoint(-1, 200), QString(), QString(), false, 0);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.frameGeometry().topLeft(), CentredIn(area, w.frameGeometry().size()));
    }

    void statusShortenedLikeAPath()
    {
        TStatusWindow w;
        const QString path = QStringLiteral("/home/anna/") + QString(60, QLatin1Char('x')) +
                             QStringLiteral("/Wetterdaten/Station/history.dat");
        w.SetStatus(path);
        const QString shown = w.StatusLabel->text();
        // The shortened text depends on the font, so the expectation is computed with the label's
        // own metrics and the bar's width.
        QCOMPARE(shown, FitPathToWidth(path, w.StatusLabel->fontMetrics(), w.pbStatus->width()));
        QVERIFY(shown.startsWith(QLatin1String("/.../")));
        QVERIFY(shown.endsWith(QLatin1String("/history.dat")));
        QVERIFY(w.StatusLabel->fontMetrics().horizontalAdvance(shown) <= w.pbStatus->width());
        w.SetInfo(path);
        QCOMPARE(w.ProgLabel->text(), shown);
        w.SetStatus(QStringLiteral("kurz"));
        QCOMPARE(w.StatusLabel->text(), QStringLiteral("kurz"));
    }

    void cancel()
    {
        TStatusWindow w;
        w.ShowStatus(QPoint(100, 100), QString(), QString(), true, 10);
        QVERIFY(!w.Stopped);
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        QVERIFY(w.Stopped);
        // Showing again must clear Stopped, otherwise the Escape check below would pass on the
        // value left by the click.
        w.ShowStatus(QPoint(100, 100), QString(), QString(), true, 10);
        QVERIFY(!w.Stopped);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.Stopped);
    }

    void notClosedFromTitleBar()
    {
        TStatusWindow w;
        w.ShowStatus(QPoint(100, 100), QString(), QString(), true, 10);
        // close() returns false when the close event is refused; CloseWindow() is the way to hide
        // the window from code.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        w.CloseWindow();
        QVERIFY(!w.isVisible());
    }

    void showAndCloseStatusWindow()
    {
        // QPointer turns null when the object is destroyed, which lets the test see the moment of
        // deletion.
        QPointer<TStatusWindow> w =
            ShowStatusWindow(QPoint(50, 60), QStringLiteral("Jahresexport"), QStringLiteral("Januar"), true, 10);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Jahresexport"));
        QVERIFY(w->pbStatus->TimerActive());
        // Without a parent no other object deletes the window, so its life ends through
        // CloseStatusWindow.
        QVERIFY(!w->parent());
        CloseStatusWindow(w);
        QVERIFY(w);  // freed only once the event loop runs
        QVERIFY(!w->isVisible());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }
};

QW_TEST_MAIN(TestStatusWindow)
#include "tst_statwind.moc"
