/*
 * Checks a striped progress control and a progress bar with normal, reverse and continuous styles.
 * The tests advance them by Step, Nudge or the timer, then read the offset, the bar's rectangle or
 * the pixels of an off-screen image. Reading can change state: in the continuous style BarRect
 * itself restarts a run that has reached its end, so the order of calls matters. Tests that count
 * steps by hand stop the timer first or never start it.
 */
#include "common/Prgrss.h"
#include "platform/Canvas.h"
#include "testsupport/QwTestMain.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace common;
using namespace platform;

// Lets the enum be stored in a QVariant, which the style column of resetPerStyle_data relies on.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(common::TNewProgressBarStyle)

namespace {

// Renders the widget without showing it. DrawWindowBackground is left out of the flags, so the
// black fill stays wherever the widget's own painting doesn't reach.
QImage paint(QWidget& w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Columns of the middle row that show the colour c.
QList<int> columnsOf(const QImage& img, TColor c)
{
    QList<int> xs;
    for (int x = 0; x < img.width(); ++x)
        if (PixelColor(img, x, img.height() / 2) == c)
            xs << x;
    return xs;
}

// Reads the Active group explicitly, so the colour doesn't depend on whether the widget's window
// has the focus.
TColor role(const QWidget& w, QPalette::ColorRole r) { return RgbToColor(w.palette().color(QPalette::Active, r).rgb()); }

constexpr TColor kBar = RGB(0, 112, 160);

}  // namespace

class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void defaults()
    {
        TCustomProgress base;
        QCOMPARE(base.size(), QSize(150, 14));
        QCOMPARE(base.ForeColor(), clBlue);
        QCOMPARE(base.BackColor(), clRed);
        QCOMPARE(base.Interval(), 10);
        QCOMPARE(base.ProgressStatus(), psOff);
        QCOMPARE(base.Increment(), 2);
        QVERIFY(!base.TimerActive());
        TNewProgressBar bar;
        QCOMPARE(bar.size(), QSize(151, 11));
        QCOMPARE(bar.BarColor(), kBar);
        QCOMPARE(bar.BackColor(), role(bar, QPalette::Button));
        QCOMPARE(bar.Position(), 0);
        QCOMPARE(bar.Min(), 0);
        QCOMPARE(bar.Max(), 100);
        QCOMPARE(bar.BarWidth(), 50);
        QCOMPARE(bar.Border(), 1);
        QCOMPARE(bar.Style(), npsNormal);
        QVERIFY(bar.Transparent());
        QVERIFY(bar.Flat());
    }

    void timerAnimates()
    {
        TCustomProgress p;
        QSignalSpy inc(&p, &TCustomProgress::increment);
        p.Start();
        QVERIFY(p.TimerActive());
        // Spins the event loop until three ticks have arrived. At 2 per tick the offset is then at
        // least 6, and even.
        QTRY_VERIFY(inc.count() >= 3);
        QCOMPARE(p.Current() % 2, 0);
        QVERIFY(p.Current() >= 6);
        p.Stop();
        QVERIFY(!p.TimerActive());
        const int n = inc.count();
        // Keeps events running, so a timer that had survived Stop would add to the count.
        QTest::qWait(40);
        QCOMPARE(int(inc.count()), n);
    }

    void pause()
    {
        TCustomProgress p;
        p.Start();
        p.Pause(true);
        QVERIFY(!p.TimerActive());
        p.Pause(false);
        QVERIFY(p.TimerActive());
    }

    void nudge()
    {
        TCustomProgress p;
        p.SetInterval(3);
        QSignalSpy inc(&p, &TCustomProgress::increment);
        // If this call were counted and carried over, the third nudge of the loop below would
        // already exceed the interval of 3 and emit the signal.
        p.Nudge();  // not in psNudge: nothing
        p.SetProgressStatus(psNudge);
        QVERIFY(!p.TimerActive());
        for (int i = 0; i < 3; ++i)
            p.Nudge();
        QCOMPARE(int(inc.count()), 0);
        p.Nudge();  // the counter exceeds the interval
        QCOMPARE(int(inc.count()), 1);
        QCOMPARE(p.Current(), 2);
        // Four more nudges are needed for the second signal, so the counter starts again after
        // each step.
        for (int i = 0; i < 4; ++i)
            p.Nudge();
        QCOMPARE(int(inc.count()), 2);
    }

    void stripes()
    {
        TCustomProgress p;
        p.resize(40, 10);
        const QImage img = paint(p);
        // Stripe at x = 0: the polygon (-10,1) (0,1) (-10,9) (-20,9) lies left
        // of the control; the one at x = 20 covers (10..20, 1).
        QCOMPARE(PixelColor(img, 15, 1), clBlue);
        QCOMPARE(PixelColor(img, 5, 1), clRed);
        QCOMPARE(PixelColor(img, 15, 0), clRed);
        // Five steps of 2 move the pattern 10 pixels to the right: the stripe that covered 10 to
        // 20 in row 1 now covers 20 to 30.
        for (int i = 0; i < 5; ++i)
            p.Step();
        QCOMPARE(p.Current(), 10);
        const QImage moved = paint(p);
        QCOMPARE(PixelColor(moved, 25, 1), clBlue);
        QCOMPARE(PixelColor(moved, 15, 1), clRed);
        for (int i = 0; i < 5; ++i)
            p.Step();
        // Ten steps give an offset of 20, twice the height of 10. The offset is read only after
        // this paint.
        paint(p);  // 2 x height reached: starts again
        QCOMPARE(p.Current(), 0);
    }

    void normalBar_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("lastBarColumn");  // -1: no bar
        // 151 wide, border 1: inset 2, 147 pixels for the bar.
        QTest::newRow("half") << 0 << 100 << 50 << 2 + 74 - 1;
        QTest::newRow("full") << 0 << 100 << 100 << 148;
        QTest::newRow("empty") << 0 << 100 << 0 << -1;
        // An empty range has no fraction to show and must not lead to a division by zero; no bar
        // is drawn, even with the position past the end.
        QTest::newRow("min = max") << 5 << 5 << 5 << -1;
        QTest::newRow("min = max, position beyond") << 5 << 5 << 9 << -1;
        QTest::newRow("offset range") << 100 << 200 << 150 << 2 + 74 - 1;
        QTest::newRow("beyond max stays inside") << 0 << 100 << 150 << 148;
    }
    void normalBar()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, pos);
        QFETCH(int, lastBarColumn);
        TNewProgressBar bar;
        // The maximum goes first, so the row from 100 to 200 passes through 0 to 200 and never
        // through an empty range. The position follows once both limits stand.
        bar.SetMax(max);
        bar.SetMin(min);
        bar.SetPosition(pos);
        const QList<int> xs = columnsOf(paint(bar), kBar);
        if (lastBarColumn < 0) {
            QVERIFY(xs.isEmpty());
        } else {
            QCOMPARE(xs.first(), 2);
            QCOMPARE(xs.last(), lastBarColumn);
            // The bar starts at column 2, so a bar without gaps has last - 2 + 1 columns. For the
            // half-filled bar that is 75 - 1 = 74.
            QCOMPARE(int(xs.size()), lastBarColumn - 1);
        }
    }

    void frame()
    {
        QWidget parent;
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, QColor(10, 200, 30));
        parent.setPalette(pal);
        // Owned by the parent, which deletes it at the end of the test. The position stays 0, so
        // no bar covers the middle pixel and the background can be read there.
        auto* bar = new TNewProgressBar(&parent);
        const TColor shadow = role(*bar, QPalette::Dark);
        const TColor light = role(*bar, QPalette::Light);
        QImage img = paint(*bar);
        QCOMPARE(PixelColor(img, 0, 0), shadow);
        QCOMPARE(PixelColor(img, 150, 10), shadow);
        QCOMPARE(PixelColor(img, 75, 5), RGB(10, 200, 30));  // transparent: the parent's colour
        bar->SetTransparent(false);
        img = paint(*bar);
        QCOMPARE(PixelColor(img, 75, 5), bar->BackColor());
        bar->SetFlat(false);
        img = paint(*bar);
        // Without the flat look the right and bottom edges turn light while the left and top stay
        // dark. The samples lie mid-edge, away from the corners where two colours meet.
        QCOMPARE(PixelColor(img, 150, 5), light);
        QCOMPARE(PixelColor(img, 75, 10), light);
        QCOMPARE(PixelColor(img, 0, 5), shadow);
        QCOMPARE(PixelColor(img, 75, 0), shadow);
    }

    void inset_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("border");
        QTest::addColumn<int>("inset");
        // The inset is the border plus one pixel, here 1 + 1 = 2. In the low bar 3 + 1 = 4 on both
        // sides would use up more than the height of 4, and the inset falls back to 1.
        QTest::newRow("normal") << 11 << 1 << 2;
        QTest::newRow("border 0") << 16 << 0 << 1;
        QTest::newRow("low bar") << 4 << 3 << 1;
    }
    void inset()
    {
        QFETCH(int, height);
        QFETCH(int, border);
        QFETCH(int, inset);
        TNewProgressBar bar;
        bar.resize(100, height);
        bar.SetBorder(border);
        QCOMPARE(bar.Inset(), inset);
    }

    void resetPerStyle_data()
    {
        QTest::addColumn<TNewProgressBarStyle>("style");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<int>("offset");
        QTest::newRow("reverse") << npsReverse << true << 0;
        QTest::newRow("continuous") << npsContinuous << true << 5;
    }
    void resetPerStyle()
    {
        QFETCH(TNewProgressBarStyle, style);
        QFETCH(bool, animated);
        QFETCH(int, offset);
        TNewProgressBar bar;
        // A position other than 0 makes the reset visible when the style returns to normal below.
        bar.SetPosition(40);
        bar.SetStyle(style);
        QCOMPARE(bar.TimerActive(), animated);
        QCOMPARE(bar.Current(), offset);
        bar.SetStyle(npsNormal);
        QVERIFY(!bar.TimerActive());
        QCOMPARE(bar.Position(), 0);
        QCOMPARE(bar.ProgressStatus(), psOff);
    }

    void reverseTurns()
    {
        TNewProgressBar bar;  // 151 wide, bar 50, inset 2
        bar.SetStyle(npsReverse);
        // Choosing an animated style starts the timer; it is stopped so that only the calls to
        // Step move the bar.
        bar.Stop();
        QCOMPARE(bar.BarRect(), QRect(2, 2, 50, 7));
        for (int i = 0; i < 49; ++i)
            bar.Step();
        // The left edge is inset plus offset, 2 + 98 = 100. The turn is due at 99, which 49 steps
        // of 2 just miss.
        QCOMPARE(bar.Current(), 98);  // below 151 - 50 - 2
        QCOMPARE(bar.BarRect().left(), 100);
        bar.Step();                   // 100 reaches 99: back, from the right
        QCOMPARE(bar.BarRect(), QRect(151 - 50 - 2, 2, 50, 7));
        QVERIFY(!bar.Forward());
        QCOMPARE(bar.Current(), 0);
        // On the way back the offset counts from the right-hand stop, so one step puts the left
        // edge at 99 - 2 = 97.
        bar.Step();
        QCOMPARE(bar.BarRect().left(), 151 - 50 - 2 - 2);
    }

    void continuousRunsThrough()
    {
        TNewProgressBar bar;
        bar.SetStyle(npsContinuous);
        bar.Stop();
        QCOMPARE(bar.Current(), 5);
        // The offset is the first column behind the bar: 5 gives columns 2 to 4. The bar grows in
        // from the left until its full 50 pixels are inside.
        QCOMPARE(bar.BarRect(), QRect(QPoint(2, 2), QPoint(4, 8)));  // b .. offset
        while (bar.Current() < 100)
            bar.Step();
        // Starting at 5 in steps of 2 the offset stays odd, so the loop ends at 101 and not at
        // 100.
        QCOMPARE(bar.Current(), 101);
        QCOMPARE(bar.BarRect(), QRect(QPoint(51, 2), QPoint(100, 8)));  // offset - width .. offset
        while (bar.Current() < 180)
            bar.Step();
        // At offset 181 the bar would reach column 180; it is cut at 148, the last column inside
        // the inset.
        QCOMPARE(bar.BarRect(), QRect(QPoint(131, 2), QPoint(148, 8)));  // cut at width - b
        while (bar.Current() < 196)
            bar.Step();
        // Called for its effect: the offset is 197 here, and this call sets it back to 5.
        bar.BarRect();  // 151 + 50 - 5 reached: starts again
        QCOMPARE(bar.Current(), 5);
        const QList<int> xs = columnsOf(paint(bar), kBar);
        QCOMPARE(xs, QList<int>({2, 3, 4}));
    }

    void animatedInEventLoop()
    {
        TNewProgressBar bar;
        bar.SetInterval(5);
        bar.SetStyle(npsContinuous);
        const int start = bar.Current();
        // From the start value 5 the offset has to pass 9, which takes three timer steps.
        QTRY_VERIFY(bar.Current() > start + 4);
    }
};

QW_TEST_MAIN(TestProgress)
#include "tst_progress.moc"
