// Where Nimbar's windows go when the settings do not say: at a first start
// the main window takes two thirds of the work area with "Auswertungen"
// beside it where there is room; a stored size is kept; "Auswertungen" stays
// inside the work area when its note on missing years makes it taller; a
// handed folder opens on its newest year when the stored one is missing.
// Runs on a screen of 1366 x 768 and once more (QW_TEST_SCREEN) on the
// 960 x 540 logical pixels of a 1920 x 1080 screen at a device pixel ratio of 2.
#include "HauptForm.h"
#include "HauptFormProbe.h"
#include "MinMaxDlg.h"
#include "NimbarApp.h"
#include "StartPlace.h"
#include "platform/IniFile.h"
#include "testsupport/LayoutCheck.h"
#include "testsupport/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace nimbar;

class TstStartPlace : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;
    QTemporaryDir FData;
    std::unique_ptr<platform::TMessageRecorder> FAnyBox;

    QString iniName() const { return FConfig.path() + QStringLiteral("/Quellwerk/Nimbar.ini"); }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Nimbar"));
        QVERIFY(FConfig.isValid() && FData.isValid());
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        for (const char* year : {"2023", "2024", "2025"}) {
            const QString name = QStringLiteral("/W%1.WDT").arg(QLatin1String(year));
            QVERIFY(QFile::copy(QDir::cleanPath(QStringLiteral(QW_TEST_DATA "/../../../demo")) + name, FData.path() + name));
        }
        InstallNimbarMessages();
    }

    void init()
    {
        QDir(FConfig.path()).removeRecursively();
        QDir().mkpath(FConfig.path() + QStringLiteral("/Quellwerk"));
        FAnyBox = std::make_unique<platform::TMessageRecorder>();
    }
    void cleanup() { FAnyBox.reset(); }

    void firstStartPlace_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("least");
        QTest::addColumn<QSize>("beside");
        QTest::addColumn<QRect>("client");  // Left, Top of the frame; Width, Height of the client area
        // 910 + 10 + 400 fit into 1366: the pair is centred.
        QTest::newRow("room beside") << QRect(0, 0, 1366, 768) << QMargins() << QSize(880, 300) << QSize(400, 500)
                                     << QRect(23, 128, 910, 512);
        QTest::newRow("no window beside") << QRect(0, 0, 1366, 768) << QMargins() << QSize(880, 300) << QSize()
                                          << QRect(228, 128, 910, 512);
        // The frame counts: 1288 + 10 + 420 centred in 1920, 734 in 1050 below a panel.
        QTest::newRow("framed, panel on top") << QRect(0, 30, 1920, 1050) << QMargins(4, 30, 4, 4) << QSize(880, 300)
                                              << QSize(420, 560) << QRect(101, 188, 1280, 700);
        // Two thirds are narrower than the window can be: its least width;
        // no room for the other window, the main window starts at the left.
        QTest::newRow("small screen") << QRect(0, 0, 960, 540) << QMargins() << QSize(880, 300) << QSize(400, 500)
                                      << QRect(0, 90, 880, 360);
        QTest::newRow("least beyond the area") << QRect(100, 0, 800, 600) << QMargins() << QSize(880, 300)
                                               << QSize() << QRect(100, 100, 880, 400);
    }
    void firstStartPlace()
    {
        QFETCH(QRect, area);
        QFETCH(QMargins, frame);
        QFETCH(QSize, least);
        QFETCH(QSize, beside);
        QFETCH(QRect, client);
        const common::TFormPlace p = FirstStartPlace(area, frame, least, beside);
        QCOMPARE(QRect(p.Left, p.Top, p.Width, p.Height), client);
        QCOMPARE(p.State, 0);
    }

    void besidePlace_data()
    {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("place");  // (-1, -1): none
        QTest::newRow("room") << QRect(23, 128, 910, 512) << QSize(400, 500) << QRect(0, 0, 1366, 768)
                              << QPoint(943, 128);
        // Short of room: at the area's right edge, over the main window's.
        QTest::newRow("one pixel short") << QRect(23, 128, 934, 512) << QSize(400, 500) << QRect(0, 0, 1366, 768)
                                         << QPoint(966, 128);
        QTest::newRow("too tall there") << QRect(23, 400, 910, 300) << QSize(400, 500) << QRect(0, 0, 1366, 768)
                                        << QPoint(943, 268);
        QTest::newRow("work area with a panel") << QRect(100, 50, 912, 512) << QSize(620, 505)
                                                << QRect(64, 27, 1302, 741) << QPoint(746, 50);
        QTest::newRow("larger than the area") << QRect(0, 0, 600, 400) << QSize(400, 800) << QRect(0, 0, 1366, 768)
                                              << QPoint(-1, -1);
        QTest::newRow("nothing to place") << QRect(23, 128, 910, 512) << QSize() << QRect(0, 0, 1366, 768)
                                          << QPoint(-1, -1);
    }
    void besidePlace()
    {
        QFETCH(QRect, main);
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        QFETCH(QPoint, place);
        const std::optional<QPoint> p = BesidePlace(main, size, area);
        QCOMPARE(p.value_or(QPoint(-1, -1)), place);
    }

    void yearForFolder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("year");
        const QStringList some{"W1985.WDT", "W2019.WDT", "W1986.WDT", "w2030.wdt", "W02031.WDT", "W2032.WDT.BAK",
                               "W2033.WDT~", "X2034.WDT"};
        QTest::newRow("stored year there") << some << 1985 << 1985;
        QTest::newRow("newest instead") << some << 2024 << 2019;
        QTest::newRow("no year file") << QStringList{"w2030.wdt", "W2032.WDT.BAK"} << 2024 << 2024;
        QTest::newRow("empty folder") << QStringList{} << 2024 << 2024;
    }
    void yearForFolder()
    {
        QFETCH(QStringList, files);
        QFETCH(int, stored);
        QFETCH(int, year);
        QTemporaryDir dir;
        for (const QString& f : files) {
            QFile file(dir.filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(int(YearForFolder(dir.path(), quint16(stored))), year);
    }

    void mainWindow_data()
    {
        QTest::addColumn<QByteArray>("form");  // the settings' [Form] section
        QTest::addColumn<bool>("minMax");      // "Auswertungen" opens with it
        QTest::addColumn<int>("jahr");         // the stored year
        QTest::newRow("first start") << QByteArray() << true << 2024;
        QTest::newRow("first start, no Auswertungen") << QByteArray() << false << 2024;
        QTest::newRow("stored size") << QByteArray("[Form]\nLeft=10\nTop=20\nWidth=940\nHeight=420\n") << true
                                     << 2024;
        // The period at start reaches years the folder lacks: "Auswertungen"
        // shows its note before it is first on the screen.
        QTest::newRow("first start, years missing") << QByteArray() << true << 2027;
    }
    void mainWindow()
    {
        QFETCH(QByteArray, form);
        QFETCH(bool, minMax);
        QFETCH(int, jahr);
        {
            QFile ini(iniName());
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Daten]\nJahr=" + QByteArray::number(jahr) + "\nMonat=3\n[MinMax]\nVisible=" +
                      QByteArray(minMax ? "1" : "0") + "\n" + form);
        }
        auto f = CreateNimbarWindows(FData.path());
        f->show();
        QVERIFY(QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000));
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        QCoreApplication::processEvents();
        const QRect area = f->screen()->availableGeometry();
        QVERIFY2(area.contains(f->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                    .arg(f->frameGeometry().x())
                                                                    .arg(f->frameGeometry().y())
                                                                    .arg(f->frameGeometry().width())
                                                                    .arg(f->frameGeometry().height())));
        if (form.isEmpty()) {
            QCOMPARE(f->width(), std::max(f->minimumSizeHint().width(), area.width() * 2 / 3));
            QCOMPARE(f->height(), std::max(f->minimumSizeHint().height(), area.height() * 2 / 3));
        } else {
            QCOMPARE(f->size(), QSize(940, 420));
        }
        TMinMaxDialog* mm = Probe(f).MinMaxDialog();
        QCOMPARE(mm->isVisible(), minMax);
        if (!minMax)
            return;
        QVERIFY2(area.contains(mm->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(mm->frameGeometry().x())
                                                                     .arg(mm->frameGeometry().y())
                                                                     .arg(mm->frameGeometry().width())
                                                                     .arg(mm->frameGeometry().height())));
        if (mm->meHinweis->isVisible())
            return;
        const QRect main = f->frameGeometry();
        if (area.right() - main.right() >= BesideGap + mm->frameGeometry().width()) {
            QCOMPARE(mm->frameGeometry().topLeft(), QPoint(main.right() + 1 + BesideGap, main.top()));
            QVERIFY(!mm->frameGeometry().intersects(main));
        } else {
            // No room beside: it stands at the area's right edge (10 pixels
            // in, as its start rule keeps it) over the main window's right part.
            QCOMPARE(mm->frameGeometry().right(), area.right() - 10);
            QVERIFY(mm->frameGeometry().left() > main.left() + main.width() / 3);
            if (form.isEmpty())
                QCOMPARE(main.left(), area.left());
        }
        // Years the folder lacks bring up the note: the window grows and is
        // placed again inside the work area.
        const int before = mm->height();
        mm->seVonJahr->setValue(2015);
        QVERIFY(QTest::qWaitFor([&] { return mm->meHinweis->isVisible(); }, 2000));
        QVERIFY(QTest::qWaitFor([&] { return mm->height() > before; }, 2000));
        QCoreApplication::processEvents();
        QVERIFY2(area.contains(mm->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(mm->frameGeometry().x())
                                                                     .arg(mm->frameGeometry().y())
                                                                     .arg(mm->frameGeometry().width())
                                                                     .arg(mm->frameGeometry().height())));
        QW_VERIFY_LAYOUT(*mm);
    }
};

int main(int argc, char** argv)
{
    // The screen as QW_TEST_SCREEN names it (width x height in logical pixels).
    const QStringList wh = qEnvironmentVariable("QW_TEST_SCREEN", QStringLiteral("1366x768")).split(QLatin1Char('x'));
    QTemporaryDir screenDir;
    testsupport::UseOffscreenScreen(screenDir.path(), wh.value(0).toInt(), wh.value(1).toInt());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstStartPlace tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_startplace.moc"
