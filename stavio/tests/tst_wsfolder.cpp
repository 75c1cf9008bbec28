// Which month a station folder opens on: the asked month when its file is
// there, otherwise the newest month file by name, among the years the
// window can show.
#include "StationFixture.h"
#include "stavio/WsFolder.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace stavio;

class TestWsFolder : public QObject {
    Q_OBJECT

private slots:
    void monthToOpen_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("month");  // opened, for March 2024 asked
        QTest::addColumn<int>("year");
        QTest::newRow("the month asked for") << QStringList{"WS_03_24.dat", "WS_05_24.dat"} << 3 << 2024;
        QTest::newRow("the newest by month") << QStringList{"WS_01_24.dat", "WS_11_23.dat", "WS_02_24.dat"} << 2 << 2024;
        QTest::newRow("1999 before 2000") << QStringList{"WS_12_99.dat", "WS_01_00.dat"} << 1 << 2000;
        QTest::newRow("years the window cannot show")
            << QStringList{"WS_06_45.dat", "WS_06_89.dat", "WS_04_98.dat"} << 4 << 1998;
        QTest::newRow("no month file's name")
            << QStringList{"WS_13_24.dat", "WS_00_24.dat", "ws_05_24.dat", "WS_05_24.bak", "WS_5_24.dat", "WS_05_24.dat.alt"}
            << 3 << 2024;
        QTest::newRow("an empty folder") << QStringList{} << 3 << 2024;
    }

    void monthToOpen()
    {
        QFETCH(QStringList, files);
        QFETCH(int, month);
        QFETCH(int, year);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& f : files)
            fixture::WriteFile(dir.filePath(f), QByteArray("x"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("WS_07_24.dat"))));  // a folder is no file
        const TStationMonthName m = MonthToOpen(dir.path(), 3, 2024);
        QCOMPARE(m.Month, month);
        QCOMPARE(m.Year, year);
    }
};

QW_TEST_GUILESS_MAIN(TestWsFolder)
#include "tst_wsfolder.moc"
