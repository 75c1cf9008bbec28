#pragma once
// Is a window readable? LayoutFaults() walks a shown top-level widget and
// names every control whose text does not fit it, every pair of sibling
// controls that overlap, every control that sticks out of its parent, and a
// window that lies outside its screen's available geometry.
//
// Usage in a window test:
//
//     #include "testsupport/LayoutCheck.h"
//     ...
//     TMyDialog d;
//     testsupport::ShowForLayout(d);       // shown, laid out, events delivered
//     QW_VERIFY_LAYOUT(d);                 // fails with one line per fault
//     ...
//     QW_LAYOUT_TEST_MAIN(TstMyLayout)     // in place of QW_TEST_MAIN
//
// QW_LAYOUT_TEST_MAIN gives the offscreen platform a screen of 1366 x 768
// logical pixels (times QT_SCALE_FACTOR when that is set, so the logical
// screen stays the same at a device pixel ratio of 2) and makes the
// application font QW_FONT_SCALE times larger when that variable is set
// (e.g. 1.25). Register the test once more with QT_SCALE_FACTOR=2 and once
// with QW_FONT_SCALE=1.25 (cmake: qw_layout_variants(<test target>)).
//
// What is checked, for every control visible in the window:
//   - labels, buttons, check boxes, radio buttons, tool buttons: the text
//     (and icon) fits the control's contents, also in height;
//   - group boxes: the title lies inside the box, no child covers it;
//   - item views: every header section's text fits the section, the text of
//     every visible cell or list entry fits its cell;
//   - combo boxes that cannot be edited: every entry fits the edit field;
//   - spin boxes: the text shown fits; line edits, spin boxes and combo
//     boxes: high enough for their font;
//   - siblings do not overlap, children stay inside their parent (except
//     the content of scroll areas);
//   - the window's frame lies inside its screen's available geometry;
//   - the caption fits the title bar beside the window's icon and three buttons.
//
// With QW_SCREENSHOT_DIR set, each window checked is also saved there as a
// picture of its frame on the screen (scripts/screenshots.sh).
#include <QApplication>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

class QWidget;

namespace testsupport {

// Every fault found in `top` and its children, one line each, naming the
// control (class, object name, text) and the sizes; empty when all fits.
// Layout requests still pending are carried out first, as the event loop
// would before the window is painted.
QStringList LayoutFaults(const QWidget& top);

// Shows `w` (a top-level widget), waits until it is exposed and delivers
// the events its showing caused, so its final layout is in place.
void ShowForLayout(QWidget& w);

// Makes the application font `factor` times larger (point size), and every
// font a widget sets for itself as it is polished or sets a new one; returns
// the factor applied (1 when none).
double ScaleApplicationFont(double factor);
// ScaleApplicationFont with QW_FONT_SCALE from the environment.
double ScaleApplicationFontFromEnvironment();

// For QW_LAYOUT_TEST_MAIN: before the application exists, points the
// offscreen platform at a screen of width x height logical pixels, written
// as a configuration file into `folder`. Does nothing for another platform.
void UseOffscreenScreen(const QString& folder, int width, int height);

}  // namespace testsupport

#define QW_VERIFY_LAYOUT(widget)                                                  \
    do {                                                                          \
        const QStringList qwFaults = testsupport::LayoutFaults(widget);           \
        QVERIFY2(qwFaults.isEmpty(), qPrintable(qwFaults.join(QLatin1Char('\n')))); \
    } while (false)

#define QW_LAYOUT_TEST_MAIN(TestObject)                                       \
    int main(int argc, char** argv)                                           \
    {                                                                         \
        QTemporaryDir qwScreenDir;                                            \
        testsupport::UseOffscreenScreen(qwScreenDir.path(), 1366, 768);       \
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));      \
        QApplication app(argc, argv);                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                              \
        testsupport::ScaleApplicationFontFromEnvironment();                   \
        TestObject tc;                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                            \
        return QTest::qExec(&tc, argc, argv);                                 \
    }
