// Nimbar's settings under damage: numbers that would overflow, a data folder
// that is gone or has a name in another encoding, and the places of the main
// window, the minima and maxima window and the folder dialog, which are frame
// corners and must come back whole on the screen.
#include "HauptForm.h"
#include "HauptFormProbe.h"
#include "MinMaxDlg.h"
#include "NimbarApp.h"
#include "common/HListBox.h"
#include "common/ShellDirDlg.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>

using namespace nimbar;

class TstSettings : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;
    std::unique_ptr<platform::TMessageRecorder> FAnyBox;

    QString iniName() const { return FConfig.path() + QStringLiteral("/Quellwerk/Nimbar.ini"); }
    void writeIni(const QByteArray& text)
    {
        QDir().mkpath(FConfig.path() + QStringLiteral("/Quellwerk"));
        QFile f(iniName());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    static void writeYearFile(const QString& folder, int year)
    {
        auto b = std::make_unique<wetsub::TDatBufTyp>();
        wetsub::ClearYear(year, *b);
        (*b)(1, 1).T = 3.5;
        wetsub::WriteYearFile(folder + wetsub::YearFileName(quint16(year)), quint16(year), *b);
    }
    static QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    std::unique_ptr<THauptForm> start()
    {
        auto f = CreateNimbarWindows(QString());
        f->show();
        if (!QTest::qWaitForWindowExposed(f.get()))
            return nullptr;
        QCoreApplication::processEvents();
        return f;
    }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Nimbar")); }

    void init()
    {
        QVERIFY(FConfig.isValid());
        QDir(FConfig.path()).removeRecursively();
        QDir().mkpath(FConfig.path());
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        InstallNimbarMessages();
        FAnyBox = std::make_unique<platform::TMessageRecorder>();
    }

    void cleanup() { FAnyBox.reset(); }

    void overflowingNumbersGiveUsablePlaces_data()
    {
        QTest::addColumn<QByteArray>("big");
        QTest::newRow("int max") << QByteArray("2147483647");
        QTest::newRow("near int max") << QByteArray("2147483640");
        QTest::newRow("int min") << QByteArray("-2147483648");
        QTest::newRow("negative") << QByteArray("-2147483000");
        QTest::newRow("past int") << QByteArray("99999999999");
    }

    // Every stored place and size at the end of the integers: the program
    // starts (the build checks for overflow), every window is on the screen.
    void overflowingNumbersGiveUsablePlaces()
    {
        QFETCH(QByteArray, big);
        QByteArray text = "[Form]\nLeft=%\nTop=%\nWidth=%\nHeight=%\nState=%\n[Drucker]\nPrtIndex=%\n"
                          "[Daten]\nJahr=%\nMonat=%\nVergleichsJahr=%\n"
                          "[MinMax]\nLeft=%\nTop=%\nVisible=1\n"
                          "[Pfade]\nTop=%\nLeft=%\nHeight=%\nDirWidth=%\nFileWidth=%\n";
        text.replace('%', big);
        writeIni(text);
        auto f = start();
        QVERIFY(f);
        const QRect area = workArea();
        QVERIFY2(area.contains(f->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(f->x()).arg(f->y())
                                                                   .arg(f->width()).arg(f->height())));
        QTRY_VERIFY(Probe(f).MinMaxDialog()->isVisible());
        QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(Probe(f).MinMaxDialog()->pos()));
        common::TShellDirDialog* d = Probe(f).ShellDirDialog();
        QVERIFY(d->width() > 0 && d->width() < 100000);
        QVERIFY(d->height() >= 200 && d->height() < 100000);
        QVERIFY(d->x() > -100000 && d->x() < 100000 && d->y() > -100000 && d->y() < 100000);
        f->close();
        f.reset();
        const platform::TIniFile ini(iniName());
        QVERIFY(area.contains(QPoint(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), -1),
                                     ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Top"), -1))));
        QVERIFY(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Width"), 0) <= area.width());
        QVERIFY(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("Monat"), 0) >= 1);
        QVERIFY(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("Monat"), 0) <= 12);
        QVERIFY(ini.ReadInteger(QStringLiteral("Drucker"), QStringLiteral("PrtIndex"), -2) >= -1);
    }

    // "Form/Left" and "Top" are the frame's corner (the offscreen platform
    // gives windows a frame of 2 pixels), "Width" and "Height" the client size;
    // all four come back as they were stored.
    void frameCornerRoundTrip()
    {
        const QRect area = workArea();
        // A width the window can take (its tool bar sets the least) that fits beside the corner.
        int width = 0;
        {
            writeIni("[MinMax]\nVisible=0\n");
            auto f = start();
            QVERIFY(f);
            width = f->minimumSizeHint().width() + 10;
        }
        const QPoint corner(area.left() + std::clamp(area.width() - width - 4, 0, 60), area.top() + 40);
        writeIni(QStringLiteral("[Form]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=410\n[MinMax]\nVisible=0\n")
                     .arg(corner.x()).arg(corner.y()).arg(width).toLatin1());
        {
            auto f = start();
            QVERIFY(f);
            QCOMPARE(f->pos(), corner);
            QCOMPARE(f->frameGeometry().topLeft(), corner);
            // The client area lies inside the frame.
            QVERIFY(f->geometry().left() > corner.x() && f->geometry().top() > corner.y());
            QCOMPARE(f->size(), QSize(width, 410));
            f->close();
        }
        const platform::TIniFile ini(iniName());
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), -1), corner.x());
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Top"), -1), corner.y());
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Width"), -1), width);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Height"), -1), 410);
    }

    // At a device pixel ratio of 2 the screen is 960 x 540: a window of
    // 1000 x 640 stored at scale 1 comes back inside it, size included.
    void largeWindowFitsTheWorkArea()
    {
        writeIni("[Form]\nLeft=0\nTop=0\nWidth=1000\nHeight=640\n[MinMax]\nVisible=0\n");
        auto f = start();
        QVERIFY(f);
        const QRect area = workArea();
        QVERIFY2(area.contains(f->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                                   .arg(f->x()).arg(f->y())
                                                                   .arg(f->width()).arg(f->height())
                                                                   .arg(area.width()).arg(area.height())));
        if (qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2) {
            QCOMPARE(area.size(), QSize(960, 540));
            QVERIFY(f->width() < 1000 && f->height() < 640);
        } else {
            QCOMPARE(f->size(), QSize(1000, 640));
        }
    }

    // The settings are written at close; a folder that cannot take them
    // shows the error box, and the window closes all the same.
    void failedWriteAtCloseShowsTheErrorBox()
    {
        writeIni("[MinMax]\nVisible=0\n");
        auto f = start();
        QVERIFY(f);
        // A file in place of the settings' folder.
        const QString folder = FConfig.path() + QStringLiteral("/Quellwerk");
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FAnyBox->clear();
        f->close();
        QVERIFY(!f->isVisible());
        const QString expected = QStringLiteral("E/A-Fehler beim Schreiben von \"%1\": Der Ordner wurde nicht gefunden.")
                                     .arg(QDir::toNativeSeparators(iniName()));
        QCOMPARE(FAnyBox->boxes().size(), std::size_t(1));
        QCOMPARE(FAnyBox->boxes().front().type, platform::TMsgDlgType::mtError);
        QCOMPARE(FAnyBox->boxes().front().text, expected);
        // The history boxes and the folder dialog write the same file as they
        // go: the failure was said already.
        f.reset();
        QCOMPARE(FAnyBox->boxes().size(), std::size_t(1));
    }

    void dataFolder_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("existing") << QByteArray("@") << true;
        QTest::newRow("gone") << QByteArray("/nirgends/Wetter/") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("latin-1 bytes") << QByteArray("/tmp/J\xf6rg/Wetter/") << false;
    }

    // A stored data folder that is not there counts as not set: the default.
    void dataFolder()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, kept);
        QTemporaryDir data;
        if (stored == "@")
            stored = QFile::encodeName(data.path());
        writeIni("[Daten]\nDatenPfad=" + stored + "\n[MinMax]\nVisible=0\n");
        const QString docs = QDir::homePath() + QStringLiteral("/Documents/Wetter/");
        auto f = CreateNimbarWindows(QString());
        QCOMPARE(Probe(f).DatPath(), kept ? data.path() + QLatin1Char('/') : docs);
    }

    void handedFolder_data()
    {
        QTest::addColumn<bool>("asUrl");
        QTest::addColumn<bool>("asFile");
        QTest::addColumn<QList<int>>("years");  // the year files of the handed folder
        QTest::addColumn<int>("shown");         // the year it opens on
        const QList<int> two{1985, 1986};
        QTest::newRow("folder") << false << false << two << 1986;
        QTest::newRow("file:// URL") << true << false << two << 1986;
        QTest::newRow("year file in it") << false << true << two << 1986;
        QTest::newRow("stored year in it") << false << false << QList<int>{1985, 2019, 1986} << 2019;
        QTest::newRow("no year in it") << false << false << QList<int>{} << 2019;
    }

    // A data folder handed over on the command line (by the desktop) is for
    // that run: it opens on the stored year when it holds that year's file,
    // else on the newest year it holds. Closing keeps the stored folder, the
    // years and month shown in it and the year histories, and writes the
    // window's place as always.
    void handedFolder()
    {
        QFETCH(bool, asUrl);
        QFETCH(bool, asFile);
        QFETCH(QList<int>, years);
        QFETCH(int, shown);
        QTemporaryDir stored, handedBase;
        const QString handed = handedBase.filePath(QStringLiteral("Wetter Opa"));
        QVERIFY(QDir().mkpath(handed));
        writeYearFile(stored.path() + QLatin1Char('/'), 2019);
        for (int y : years)
            writeYearFile(handed + QLatin1Char('/'), y);
        // Files that only look like year files do not count.
        for (const char* name : {"/w2030.wdt", "/W02031.WDT", "/W2032.WDT.BAK", "/W2033.WDT~"}) {
            QFile other(handed + QLatin1String(name));
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        const QByteArray daten = "[Daten]\nDatenPfad=" + QFile::encodeName(stored.path()) +
                                 "/\nJahr=2019\nMonat=5\nVergleichsJahr=2019\n";
        writeIni(daten + "[MinMax]\nVisible=0\n[VJahre]\nHistory0=2019\n[Jahre]\nHistory0=2019\n");
        const QString argument = asUrl    ? QUrl::fromLocalFile(handed).toString(QUrl::FullyEncoded)
                                 : asFile ? handed + QStringLiteral("/W1985.WDT")
                                          : handed;
        if (asUrl)
            QVERIFY(argument.contains(QLatin1String("file:///")) && argument.contains(QLatin1String("%20")));
        auto f = CreateNimbarWindows(argument);
        QCOMPARE(Probe(f).DatPath(), handed + QLatin1Char('/'));
        f->show();
        QVERIFY(QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000));
        QCOMPARE(f->Jahr, shown);
        QCOMPARE(f->Monat, 5);
        if (years.isEmpty()) {
            // No year there at all: the missing-year message names the handed folder.
            QCOMPARE(FAnyBox->boxes().size(), std::size_t(1));
            QVERIFY(FAnyBox->boxes().front().text.startsWith(QStringLiteral("Keine Daten für 2019 in ")));
            writeYearFile(handed + QLatin1Char('/'), 1985);
        } else {
            QCOMPARE(FAnyBox->boxes().size(), std::size_t(0));
            QVERIFY(Probe(f).Slot(dsMain).Loaded);
        }
        f->MonatAnzeigen(7, 1985);
        QCOMPARE(f->Jahr, 1985);
        Probe(f).JahrWahlBox()->AddItem(QStringLiteral("1986"));
        f->resize(1100, 600);
        const int width = f->width();
        f->close();
        f.reset();

        platform::TIniFile ini(iniName());
        QCOMPARE(ini.ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QString()),
                 stored.path() + QLatin1Char('/'));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("Jahr"), 0), 2019);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("Monat"), 0), 5);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("VergleichsJahr"), 0), 2019);
        // 2019 has no file in the handed folder, and still stays in the history.
        QCOMPARE(ini.ReadString(QStringLiteral("VJahre"), QStringLiteral("History0"), QString()), QStringLiteral("2019"));
        QCOMPARE(ini.ReadString(QStringLiteral("Jahre"), QStringLiteral("History0"), QString()), QStringLiteral("2019"));
        QVERIFY(!ini.ValueExists(QStringLiteral("Jahre"), QStringLiteral("History1")));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Width"), 0), width);

        // The next start without an argument is on the stored folder again.
        auto g = CreateNimbarWindows(QString());
        QCOMPARE(Probe(g).DatPath(), stored.path() + QLatin1Char('/'));
        QCOMPARE(g->Jahr, 2019);
    }

    // Without an argument the run is the stored folder's, and closing stores
    // what was shown.
    void ownFolderIsStored()
    {
        QTemporaryDir stored;
        writeYearFile(stored.path() + QLatin1Char('/'), 2019);
        writeYearFile(stored.path() + QLatin1Char('/'), 2020);
        writeIni("[Daten]\nDatenPfad=" + QFile::encodeName(stored.path()) + "\nJahr=2019\nMonat=5\n[MinMax]\nVisible=0\n");
        auto f = start();
        QVERIFY(f);
        QVERIFY(QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000));
        f->MonatAnzeigen(7, 2020);
        f->close();
        f.reset();
        platform::TIniFile ini(iniName());
        QCOMPARE(ini.ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QString()),
                 stored.path() + QLatin1Char('/'));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("Jahr"), 0), 2020);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("Monat"), 0), 7);
    }
};

// A screen of 1920 x 1080 pixels, as the windows are laid out for (the
// offscreen platform's own is 800 x 600, smaller than the main window).
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString config = dir.path() + QStringLiteral("/screen.json");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(R"({"screens": [{"name": "Bildschirm", "x": 0, "y": 0, "width": 1920, "height": 1080,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstSettings tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_settings.moc"
