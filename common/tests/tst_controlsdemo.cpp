// A small window with each of the shared controls working together, and a
// status window with a running bar beside it. With QW_DEMO_DIR set, both are
// saved there as PNG files; with QW_DEMO_WAIT (ms) they stay on the screen that
// long (for a screenshot of the real windows).
#include "common/Indicators.h"
#include "common/NumberEd.h"
#include "common/Prgrss.h"
#include "common/StatWind.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace common;
using namespace platform;

namespace {

// The window is a member and the parent of the controls, so the raw pointers own nothing and stay
// valid as long as the struct does. The controls have fixed geometries without a layout; the click
// positions and pixel probes in demo() depend on them.
struct TDemo {
    QWidget w;
    TRangeEdit* edtJahr;
    TNumUpDown* udJahr;
    TNumberEdit* edtHex;
    TFloatEdit* edtSpannung;
    TNumUpDown* udSpannung;
    TFloatComboBox* cbDruck;
    TSpotIndicator* lamps[3];
    TNewProgressBar* pbLauf;
    TNewProgressBar* pbStand;

    TDemo()
    {
        w.setWindowTitle(QStringLiteral("Bedienelemente"));
        w.resize(340, 250);
        auto label = [this](const char* text, int y) {
            auto* l = new QLabel(QString::fromUtf8(text), &w);
            // 3 px lower than the row's y, so that the 17 px label sits in the middle of a 23 px
            // edit.
            l->setGeometry(10, y + 3, 110, 17);
        };
        label("Jahr", 10);
        edtJahr = new TRangeEdit(&w);
        edtJahr->setObjectName(QStringLiteral("edtJahr"));
        edtJahr->setGeometry(120, 10, 70, 23);
        edtJahr->SetMaxValue(2030);
        edtJahr->SetMinValue(1990);
        edtJahr->SetValue(2024);
        edtJahr->setAlignment(Qt::AlignRight);
        udJahr = new TNumUpDown(&w);
        udJahr->setObjectName(QStringLiteral("udJahr"));
        udJahr->SetAssociate(edtJahr);

        label("Adresse (hex)", 40);
        edtHex = new TNumberEdit(&w);
        edtHex->setGeometry(120, 40, 100, 23);
        edtHex->SetNumMode(nmHex);
        edtHex->SetBits(16);
        edtHex->SetBytes(true);
        // With 16 bits split into bytes this reads "$1F_$40", which demo() checks.
        edtHex->SetValue(0x1F40);

        label("Spannung in V", 70);
        edtSpannung = new TFloatEdit(&w);
        edtSpannung->setObjectName(QStringLiteral("edtSpannung"));
        edtSpannung->setGeometry(120, 70, 100, 23);
        edtSpannung->SetFloatFormat(ffPrefix);
        edtSpannung->SetDigits(3);
        // With this multiplier one step of the up-down changes the value by 0.001, that is by 1 in
        // the displayed milli unit.
        edtSpannung->SetStepMultiplier(0.001);
        edtSpannung->SetValue(0.0047);
        udSpannung = new TNumUpDown(&w);
        udSpannung->setObjectName(QStringLiteral("udSpannung"));
        udSpannung->SetAssociate(edtSpannung);

        label("Luftdruck in hPa", 100);
        cbDruck = new TFloatComboBox(&w);
        cbDruck->setGeometry(120, 100, 100, 23);
        cbDruck->SetDecimal(1);
        for (double v : {1013.2, 998.7, 1021.0})
            cbDruck->AddValue(v);
        cbDruck->SetValue(1013.2);

        label("Spalten", 132);
        for (int i = 0; i < 3; ++i) {
            lamps[i] = new TSpotIndicator(&w);
            // The lamps start at x = 120, 144 and 168, leaving 8 px between them.
            lamps[i]->setGeometry(120 + 24 * i, 134, 16, 16);
            lamps[i]->SetColorOff(clGreen);
        }
        // The lamps cover three states: 0 is off, 1 is on and 2 is disabled.
        lamps[1]->SetIndicate(true);
        lamps[2]->SetEnabled(false);

        label("Import", 165);
        pbLauf = new TNewProgressBar(&w);
        pbLauf->setGeometry(120, 168, 200, 14);
        pbLauf->SetInterval(20);
        pbLauf->SetStyle(npsContinuous);
        label("Monate", 195);
        pbStand = new TNewProgressBar(&w);
        pbStand->setGeometry(120, 198, 200, 14);
        pbStand->SetFlat(false);
        pbStand->SetMax(12);
        // 7 of 12, a bar that stands still beside the running one above.
        pbStand->SetPosition(7);
    }
};

// Does nothing when QW_DEMO_DIR is unset or empty, so a normal test run writes no files. A failing
// QVERIFY marks the test as failed but returns from this helper alone; demo() goes on.
void saveIfAsked(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QW_DEMO_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(w.grab().save(dir + QLatin1Char('/') + name));
}

}  // namespace

class TestControlsDemo : public QObject {
    Q_OBJECT

private slots:
    void demo()
    {
        TDemo d;
        d.w.move(40, 40);
        d.w.show();
        // The clicks and the grab below need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&d.w));

        // Stepper and edit work together.
        QTest::mouseClick(d.udJahr, Qt::LeftButton, {}, QPoint(8, 4));
        // The click 4 px below the top edge hits the upper half and steps up: 2024 + 1.
        QCOMPARE(d.edtJahr->text(), QStringLiteral("2025"));
        // 4 px above the bottom edge is the lower half, one step down: 0.0047 - 0.001 = 0.0037,
        // shown with three digits, a decimal comma and the prefix m.
        QTest::mouseClick(d.udSpannung, Qt::LeftButton, {}, QPoint(8, d.udSpannung->height() - 4));
        QCOMPARE(d.edtSpannung->text(), QStringLiteral("3,70 m"));
        QCOMPARE(d.edtHex->text(), QStringLiteral("$1F_$40"));

        // The lamps as drawn in the window.
        const QImage shot = d.w.grab().toImage();
        const auto centre = [&](int i) {
            // The geometry is relative to the window, as is the grabbed image; (8, 8) is the
            // middle of a 16 x 16 lamp.
            const QPoint c = d.lamps[i]->geometry().topLeft() + QPoint(8, 8);
            return PixelColor(shot, c.x(), c.y());
        };
        QCOMPARE(centre(0), clGreen);
        QCOMPARE(centre(1), clRed);
        // The disabled lamp has no fixed colour here; the pixel drawn must match what the control
        // itself reports.
        QCOMPARE(centre(2), d.lamps[2]->CentreColor());

        // A status window with a running bar beside it.
        QPointer<TStatusWindow> status =
            ShowStatusWindow(d.w.frameGeometry().topRight() + QPoint(20, 0), QStringLiteral("Jahresexport"),
                             QStringLiteral("Monat März wird exportiert"), true, 15);
        status->SetInfo(QStringLiteral("/home/anna/Wetterdaten/Station/Archiv/2024/history.dat"));
        // The positions are read first, then QTRY_VERIFY keeps processing events until they
        // differ. The timers of both bars can fire meanwhile, so the test proves that they run
        // side by side.
        const int before = status->pbStatus->Current();
        const int runBefore = d.pbLauf->Current();
        QTRY_VERIFY(status->pbStatus->Current() != before);
        QTRY_VERIFY(d.pbLauf->Current() != runBefore);

        if (const int wait = qEnvironmentVariableIntValue("QW_DEMO_WAIT"); wait > 0)
            QTest::qWait(wait);
        // The images are taken before CloseStatusWindow, while the status window is still there to
        // be grabbed.
        saveIfAsked(d.w, QStringLiteral("controls-demo.png"));
        saveIfAsked(*status, QStringLiteral("status-window.png"));
        CloseStatusWindow(status);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
QW_TEST_MAIN(TestControlsDemo)
#include "tst_controlsdemo.moc"
