// The settings unit alone: what a stored file gives, and what a close writes.
#include "NimbarSettings.h"
#include "platform/IniFile.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace nimbar;

class TstNimbarSettings : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FFile;
    QString FDocPath;

    void writeIni(const QByteArray& text)
    {
        QFile f(FFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void init()
    {
        FFile = FDir.filePath(QStringLiteral("Nimbar.ini"));
        QFile::remove(FFile);
        FDocPath = FDir.filePath(QStringLiteral("Wetter"));
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("prt");
        QTest::addColumn<int>("jahr");
        QTest::addColumn<int>("monat");
        QTest::addColumn<int>("vjahr");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("mmVisible");
        // today is 15 March 2026 in every row
        QTest::newRow("no file") << QByteArray() << -1 << 2026 << 3 << 2025 << 500 << true;
        QTest::newRow("stored") << QByteArray("[Drucker]\nPrtIndex=2\n[Daten]\nJahr=2019\nMonat=11\nVergleichsJahr=2001\n"
                                              "[Form]\nWidth=640\n[MinMax]\nVisible=0\n")
                                << 2 << 2019 << 11 << 2001 << 640 << false;
        QTest::newRow("damaged numbers") << QByteArray("[Drucker]\nPrtIndex=-7\n[Daten]\nJahr=zwei\nMonat=13\n"
                                                       "VergleichsJahr=70000\n[Form]\nWidth=20\n[MinMax]\nVisible=ja\n")
                                         << -1 << 2026 << 3 << 2025 << 500 << true;
        QTest::newRow("comparison year follows the stored year")
            << QByteArray("[Daten]\nJahr=1990\nMonat=0\n") << -1 << 1990 << 3 << 1989 << 500 << true;
    }

    void read()
    {
        QFETCH(QByteArray, ini);
        if (!ini.isEmpty())
            writeIni(ini);
        const TNimbarSettings s = ReadNimbarSettings(platform::TIniFile(FFile), FDocPath, QDate(2026, 3, 15));
        QTEST(s.PrtIndex, "prt");
        QTEST(int(s.Jahr), "jahr");
        QTEST(int(s.Monat), "monat");
        QTEST(int(s.VJahr), "vjahr");
        QTEST(s.Form.Width, "width");
        QTEST(s.MinMaxVisible, "mmVisible");
        QCOMPARE(s.DatPath, FDocPath + QLatin1Char('/'));
    }

    void storedFolderThatIsGoneGivesTheDefault()
    {
        const QString there = FDir.filePath(QStringLiteral("Archiv"));
        QVERIFY(QDir().mkpath(there));
        writeIni("[Daten]\nDatenPfad=" + there.toUtf8() + "\n");
        QCOMPARE(ReadNimbarSettings(platform::TIniFile(FFile), FDocPath, QDate(2026, 3, 15)).DatPath,
                 there + QLatin1Char('/'));
        QVERIFY(QDir(there).removeRecursively());
        QCOMPARE(ReadNimbarSettings(platform::TIniFile(FFile), FDocPath, QDate(2026, 3, 15)).DatPath,
                 FDocPath + QLatin1Char('/'));
    }

    void write_data()
    {
        QTest::addColumn<bool>("withData");
        QTest::newRow("own folder") << true;
        QTest::newRow("folder handed over") << false;
    }

    void write()
    {
        QFETCH(bool, withData);
        const QString stored = FDir.filePath(QStringLiteral("Gespeichert"));
        const QString handed = FDir.filePath(QStringLiteral("Übergeben"));
        QVERIFY(QDir().mkpath(stored) && QDir().mkpath(handed));
        writeIni("[Daten]\nJahr=2011\nMonat=4\nVergleichsJahr=2010\nDatenPfad=" + stored.toUtf8() + "/\n");
        TNimbarSettings s;
        s.PrtIndex = 3;
        s.Form = {10, 20, 700, 450, 2};
        s.Jahr = 2024;
        s.Monat = 7;
        s.VJahr = 2023;
        s.DatPath = handed + QLatin1Char('/');
        s.MinMaxPos = QPoint(-30, 40);
        s.MinMaxVisible = false;
        {
            platform::TIniFile ini(FFile);
            WriteNimbarSettings(ini, s, withData);
            ini.UpdateFile();
        }
        const TNimbarSettings r = ReadNimbarSettings(platform::TIniFile(FFile), FDocPath, QDate(2026, 3, 15));
        QCOMPARE(r.PrtIndex, 3);
        QCOMPARE(r.Form, s.Form);
        QCOMPARE(r.MinMaxPos, s.MinMaxPos);
        QCOMPARE(r.MinMaxVisible, false);
        QCOMPARE(int(r.Jahr), withData ? 2024 : 2011);
        QCOMPARE(int(r.Monat), withData ? 7 : 4);
        QCOMPARE(int(r.VJahr), withData ? 2023 : 2010);
        QCOMPARE(r.DatPath, (withData ? handed : stored) + QLatin1Char('/'));
    }
};

QW_TEST_GUILESS_MAIN(TstNimbarSettings)
#include "tst_nimbarsettings.moc"
