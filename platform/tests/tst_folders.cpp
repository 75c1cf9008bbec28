// Where the settings live: the XDG config home, read as the XDG Base
// Directory rules say.
#include "platform/Folders.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TstFolders : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QByteArray FHome, FConfig;

private slots:
    void initTestCase()
    {
        FHome = qgetenv("HOME");
        FConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", FDir.filePath(QStringLiteral("heim")).toLocal8Bit());
    }

    void cleanupTestCase()
    {
        qputenv("HOME", FHome);
        qputenv("XDG_CONFIG_HOME", FConfig);
    }

    void configHome_data()
    {
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("expected");  // %H: the home folder, %T: the test's folder
        QTest::newRow("absolute") << QStringLiteral("%T/einst") << QStringLiteral("%T/einst");
        QTest::newRow("absolute, trailing delimiter") << QStringLiteral("%T/einst/") << QStringLiteral("%T/einst");
        QTest::newRow("not set") << QString() << QStringLiteral("%H/.config");
        QTest::newRow("relative") << QStringLiteral("einst") << QStringLiteral("%H/.config");
        QTest::newRow("relative with dot") << QStringLiteral("./.config") << QStringLiteral("%H/.config");
        QTest::newRow("relative upwards") << QStringLiteral("../einst") << QStringLiteral("%H/.config");
    }

    void configHome()
    {
        QFETCH(QString, xdg);
        QFETCH(QString, expected);
        const QString home = FDir.filePath(QStringLiteral("heim"));
        xdg.replace(QStringLiteral("%T"), FDir.path());
        expected.replace(QStringLiteral("%T"), FDir.path()).replace(QStringLiteral("%H"), home);
        if (xdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg.toLocal8Bit());
        QCOMPARE(platform::AppDataFolder(), expected);
        // The settings folder is made there, not below the current folder.
        QCOMPARE(platform::SettingsFolder(QStringLiteral("/nirgends")), expected + QStringLiteral("/Quellwerk"));
        QVERIFY(QDir(expected + QStringLiteral("/Quellwerk")).exists());
    }

    void dataHome_data()
    {
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("expected");  // %H: the home folder, %T: the test's folder
        QTest::newRow("absolute") << QStringLiteral("%T/daten") << QStringLiteral("%T/daten");
        QTest::newRow("not set") << QString() << QStringLiteral("%H/.local/share");
        QTest::newRow("relative") << QStringLiteral("daten") << QStringLiteral("%H/.local/share");
        QTest::newRow("relative upwards") << QStringLiteral("../daten") << QStringLiteral("%H/.local/share");
    }

    // The trash is below it: a relative XDG_DATA_HOME must not put it below
    // whatever folder the program was started in.
    void dataHome()
    {
        QFETCH(QString, xdg);
        QFETCH(QString, expected);
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        xdg.replace(QStringLiteral("%T"), FDir.path());
        expected.replace(QStringLiteral("%T"), FDir.path()).replace(QStringLiteral("%H"), FDir.filePath(QStringLiteral("heim")));
        if (xdg.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdg.toLocal8Bit());
        const QString got = platform::DataHomeFolder();
        qputenv("XDG_DATA_HOME", before);
        QCOMPARE(got, expected);
    }
};

QW_TEST_GUILESS_MAIN(TstFolders)
#include "tst_folders.moc"
