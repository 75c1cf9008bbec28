// The main window at a device pixel ratio of 2 (QT_SCALE_FACTOR=2): the chart
// is drawn with twice the pixels each way, so that its lines and glyphs stay
// sharp, and the value readout under the pointer still finds its curve.
#include "HauptForm.h"
#include "HauptFormProbe.h"
#include "NimbarApp.h"
#include "platform/IniFile.h"
#include "testsupport/MessageRecorder.h"
#include "wetsub/WetSub.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace nimbar;

class TstHiDpi : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;
    QTemporaryDir FData;

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Nimbar"));
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        auto b = std::make_unique<wetsub::TDatBufTyp>();
        wetsub::ClearYear(2023, *b);
        for (int d = 1; d <= 30; ++d)
            (*b)(6, d).TMax = 21.5;
        wetsub::WriteYearFile(FData.filePath(QStringLiteral("W2023.WDT")), 2023, *b);
        platform::TIniFile ini(FConfig.path() + QStringLiteral("/Quellwerk/Nimbar.ini"));
        ini.WriteString(QStringLiteral("Daten"), QStringLiteral("Jahr"), QStringLiteral("2023"));
        ini.WriteString(QStringLiteral("Daten"), QStringLiteral("Monat"), QStringLiteral("6"));
        ini.WriteString(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("0"));
        ini.UpdateFile();
        InstallNimbarMessages();
    }

    void chartAtTwiceThePixels()
    {
        platform::TMessageRecorder boxes;
        auto f = CreateNimbarWindows(FData.path());
        f->show();
        QVERIFY(QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000));
        QCOMPARE(f->devicePixelRatioF(), 2.0);
        f->resize(900, 600);
        QCoreApplication::processEvents();
        f->RepaintChart();
        const QImage& img = Probe(f).ChartImage();
        const QPoint gr = Probe(f).GrSize();
        QCOMPARE(img.devicePixelRatio(), 2.0);
        QCOMPARE(img.size(), QSize(2 * gr.x(), 2 * gr.y()));

        // The red TMax curve near the middle of the month, found in the
        // image's pixels, read back at the pointer's (logical) position.
        QPoint hit(-1, -1);
        for (int x = img.width() / 2; x < img.width() && hit.x() < 0; ++x)
            for (int y = 0; y < img.height() / 2; ++y)
                if (img.pixel(x, y) == qRgb(255, 0, 0)) {
                    hit = QPoint(x, y);
                    break;
                }
        QVERIFY(hit.x() >= 0);
        QString text;
        for (int dx = 0; dx < 20 && text.isEmpty(); ++dx)
            text = f->GrafikFeldMouseMove(hit / 2 + QPoint(dx, 0));
        QCOMPARE(text, QStringLiteral("21,5"));
        QVERIFY(f->GrafikFeldMouseMove(QPoint(2, 2)).isEmpty());
        QCOMPARE(boxes.boxes().size(), std::size_t(0));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    TstHiDpi tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_hidpi.moc"
