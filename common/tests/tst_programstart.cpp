// The four programs started as a job or a desktop would start them, each in
// its own process without a display: --help and --version, a typo among the
// options (a usage error, never a window), and a write past the file-size
// limit (a German error and exit status 2, no file left behind); the manual
// pages and the package data agree with what the programs say.
#include "common/ProgramStart.h"
#include "platform/VersionInfo.h"
#include "testsupport/BatchRun.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/YearSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

const QStringList kPrograms{QStringLiteral("Nimbar"), QStringLiteral("Brisko"), QStringLiteral("Tabulo"),
                            QStringLiteral("Stavio")};

QString DemoFile(const QString& name) { return QStringLiteral(QW_SOURCE_ROOT "/") + name; }

// A file the build configured from packaging/.
QString PackagingFile(const QString& name) { return QStringLiteral(QW_BINARY_ROOT "/packaging/") + name; }

QString ReadText(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The text of a manual page's section, from its .SH line to the next one.
QString ManSection(const QString& page, const QString& title)
{
    const QString head = QStringLiteral("\n.SH ") + title + QLatin1Char('\n');
    const qsizetype from = page.indexOf(head);
    if (from < 0)
        return QString();
    const qsizetype to = page.indexOf(QStringLiteral("\n.SH "), from + head.size() - 1);
    return page.mid(from + head.size(), to < 0 ? -1 : to - from - head.size());
}

}  // namespace

class TstProgramStart : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    QString path(const QString& name) const { return FDir.filePath(name); }

    testsupport::TBatchRun run(const QString& program, const QStringList& args, qint64 fileSizeLimit = 0) const
    {
        return testsupport::RunBatch(testsupport::ProgramFile(program), args,
                                     testsupport::JobEnvironment(path(QStringLiteral("config")), path(QStringLiteral("home"))),
                                     QByteArray(), 120000, fileSizeLimit);
    }

    static QStringList entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        for (const QString& p : kPrograms)
            QVERIFY2(QFileInfo(testsupport::ProgramFile(p)).isExecutable(), qPrintable(p + QStringLiteral(" is not built")));
    }

    void help_data()
    {
        QTest::addColumn<QString>("program");
        for (const QString& p : kPrograms)
            QTest::newRow(qPrintable(p)) << p;
    }

    void help()
    {
        QFETCH(QString, program);
        const testsupport::TBatchRun r = run(program, {QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        QVERIFY2(r.out.startsWith(QStringLiteral("Aufruf: ")), qPrintable(r.out));
        // The exit statuses, and the two options every program has.
        QVERIFY2(r.out.contains(QRegularExpression(QStringLiteral("Rückgabewert: 0 \\w+.*, 1 .*,\\s+2 "),
                                                   QRegularExpression::DotMatchesEverythingOption)),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("-h, --help")));
        QVERIFY2(r.out.contains(QRegularExpression(QStringLiteral("\\n  --version +Zeigt Programmnamen und Version an\\.\\n"))),
                 qPrintable(r.out));
    }

    void version_data() { help_data(); }

    void version()
    {
        QFETCH(QString, program);
        // The version the captions show, of three parts.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(platform::ProgramVersion()).hasMatch());
        const testsupport::TBatchRun r = run(program, {QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, program + QLatin1Char(' ') + platform::ProgramVersion() + QLatin1Char('\n'));
        QCOMPARE(r.err, QString());
        // The software centre shows the same release.
        const QString metainfo = ReadText(PackagingFile(QStringLiteral("de.quellwerk.%1.metainfo.xml").arg(program)));
        QVERIFY2(metainfo.contains(QStringLiteral("<release version=\"%1\"").arg(platform::ProgramVersion())),
                 qPrintable(metainfo));
    }

    void manPage_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("sections");  // options, exit status, environment, files among them
        const QStringList de{QStringLiteral("NAME"),         QStringLiteral("ÜBERSICHT"),  QStringLiteral("BESCHREIBUNG"),
                             QStringLiteral("OPTIONEN"),     QStringLiteral("RÜCKGABEWERT"), QStringLiteral("UMGEBUNG"),
                             QStringLiteral("DATEIEN"),      QStringLiteral("\"SIEHE AUCH\"")};
        const QStringList en{QStringLiteral("NAME"),          QStringLiteral("SYNOPSIS"),    QStringLiteral("DESCRIPTION"),
                             QStringLiteral("OPTIONS"),       QStringLiteral("\"EXIT STATUS\""), QStringLiteral("ENVIRONMENT"),
                             QStringLiteral("FILES"),         QStringLiteral("\"SEE ALSO\"")};
        for (const QString& p : kPrograms) {
            QTest::newRow(qPrintable(p + QStringLiteral(" de"))) << p << QStringLiteral("de") << de;
            QTest::newRow(qPrintable(p + QStringLiteral(" en"))) << p << QStringLiteral("en") << en;
        }
    }

    // Each manual page says what the program says: its version, every option
    // its --help lists, the exit statuses 0 to 2, and the settings file where
    // the XDG rules put it.
    void manPage()
    {
        QFETCH(QString, program);
        QFETCH(QString, language);
        QFETCH(QStringList, sections);
        const QString name = PackagingFile(QStringLiteral("man/%1/%2.1").arg(language, program));
        const QString page = ReadText(name);
        QVERIFY2(!page.isEmpty(), qPrintable(name));
        const QString header = page.section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(header.startsWith(QStringLiteral(".TH ") + program.toUpper() + QStringLiteral(" 1 ")), qPrintable(header));
        QVERIFY2(header.contains(QStringLiteral("\"Quellwerk %1\"").arg(platform::ProgramVersion())), qPrintable(header));
        qsizetype at = 0;
        for (const QString& s : sections) {
            const qsizetype i = page.indexOf(QStringLiteral("\n.SH ") + s + QLatin1Char('\n'), at);
            QVERIFY2(i >= 0, qPrintable(QStringLiteral("%1: no section %2 after the one before").arg(name, s)));
            at = i + 1;
        }

        const testsupport::TBatchRun help = run(program, {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        const QString options = ManSection(page, sections.at(3));
        static const QRegularExpression optionLine(QStringLiteral("^  (?:-\\w, )?--([\\w-]+)"),
                                                   QRegularExpression::MultilineOption);
        int count = 0;
        for (auto it = optionLine.globalMatch(help.out); it.hasNext(); ++count) {
            const QString option = it.next().captured(1);
            // As the page writes it: \-\-export\-month, not followed by more of a name.
            const QRegularExpression written(QRegularExpression::escape(QStringLiteral("\\-\\-") +
                                                                        QString(option).replace(QLatin1Char('-'), QStringLiteral("\\-"))) +
                                             QStringLiteral("(?![\\w\\\\])"));
            QVERIFY2(options.contains(written),
                     qPrintable(QStringLiteral("%1 does not describe --%2 in %3").arg(name, option, sections.at(3))));
        }
        QVERIFY2(count >= 3, qPrintable(help.out));  // --help, --version and the program's own

        const QString exits = ManSection(page, sections.at(4));
        for (const char* status : {".B 0\n", ".B 1\n", ".B 2\n"})
            QVERIFY2(exits.contains(QLatin1String(status)), status);
        QVERIFY(ManSection(page, sections.at(5)).contains(QStringLiteral(".B XDG_CONFIG_HOME\n")));
        QVERIFY(ManSection(page, sections.at(6))
                    .contains(QStringLiteral(".I $XDG_CONFIG_HOME/Quellwerk/%1.ini\n").arg(program)));
    }

    void unknownOption_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("unknown");
        QTest::newRow("Nimbar, no option") << QStringLiteral("Nimbar") << QStringList{QStringLiteral("--bogus")}
                                           << QStringLiteral("--bogus");
        QTest::newRow("Nimbar, typo beside a folder")
            << QStringLiteral("Nimbar") << QStringList{QStringLiteral("/tmp"), QStringLiteral("--print-pfd")}
            << QStringLiteral("--print-pfd");
        QTest::newRow("Brisko, typo of a command")
            << QStringLiteral("Brisko") << QStringList{QStringLiteral("--export-yaer"), QStringLiteral("2025")}
            << QStringLiteral("--export-yaer");
        QTest::newRow("Brisko, after Qt's own option")
            << QStringLiteral("Brisko") << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--exprot")}
            << QStringLiteral("--exprot");
        QTest::newRow("Tabulo, no option") << QStringLiteral("Tabulo") << QStringList{QStringLiteral("--bogus")}
                                           << QStringLiteral("--bogus");
        QTest::newRow("Tabulo, one dash") << QStringLiteral("Tabulo")
                                          << QStringList{QStringLiteral("-x"), QStringLiteral("daten.csv")}
                                          << QStringLiteral("-x");
        QTest::newRow("Stavio, no option") << QStringLiteral("Stavio") << QStringList{QStringLiteral("--bogus")}
                                           << QStringLiteral("--bogus");
        QTest::newRow("Stavio, typo of a command")
            << QStringLiteral("Stavio") << QStringList{QStringLiteral("--exprt"), QStringLiteral("2024-06")}
            << QStringLiteral("--exprt");
    }

    void unknownOption()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, unknown);
        // Without a display: a window that tried to open would end the program.
        const testsupport::TBatchRun r = run(program, args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, QStringLiteral("Unbekannte Option: ") + unknown + QStringLiteral("\nHilfe: ") + program +
                            QStringLiteral(" --help\n"));
        QCOMPARE(r.out, QString());
    }

    void fileDialogTheme_data()
    {
        QTest::addColumn<QString>("desktop");  // XDG_CURRENT_DESKTOP
        QTest::addColumn<QString>("asked");    // QT_QPA_PLATFORMTHEME
        QTest::addColumn<QString>("theme");
        QTest::newRow("KDE Plasma") << QStringLiteral("KDE") << QString() << QStringLiteral("xdgdesktopportal");
        QTest::newRow("KDE among others") << QStringLiteral("X-Custom:kde") << QString() << QStringLiteral("xdgdesktopportal");
        QTest::newRow("KDE, a theme named") << QStringLiteral("KDE") << QStringLiteral("gtk3") << QString();
        QTest::newRow("GNOME: Qt finds GTK's") << QStringLiteral("ubuntu:GNOME") << QString() << QString();
        QTest::newRow("Cinnamon") << QStringLiteral("X-Cinnamon") << QString() << QString();
        QTest::newRow("no desktop") << QString() << QString() << QString();
        QTest::newRow("a name that only holds KDE") << QStringLiteral("KDEX") << QString() << QString();
    }

    // The file dialogs are the desktop's own: where Qt would not find them by
    // itself, the start asks for the theme that has them.
    void fileDialogTheme()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, asked);
        QFETCH(QString, theme);
        QCOMPARE(common::FileDialogTheme(desktop, asked), theme);
    }

    void readmeTabuloCommands_data()
    {
        QTest::addColumn<QStringList>("args");
        const QString readme = ReadText(DemoFile(QStringLiteral("README.md")));
        static const QRegularExpression command(QStringLiteral("`build/run/bin/Tabulo (--import [^`]*)`"));
        int rows = 0;
        for (auto it = command.globalMatch(readme); it.hasNext(); ++rows) {
            const QString line = it.next().captured(1);
            QStringList args;
            for (QString a : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (a.size() > 1 && a.startsWith(QLatin1Char('\'')) && a.endsWith(QLatin1Char('\'')))
                    a = a.mid(1, a.size() - 2);
                args << a;
            }
            QTest::newRow(qPrintable(line)) << args;
        }
        if (rows == 0)
            QTest::newRow("the README names no Tabulo command") << QStringList();
    }

    // The README's Tabulo commands name their layout: they write the same
    // year files under any locale.
    void readmeTabuloCommands()
    {
        QFETCH(QStringList, args);
        QVERIFY(!args.isEmpty());
        const QString tag = QString::number(qHash(QString::fromUtf8(QTest::currentDataTag())));
        std::map<QString, QByteArray> written[2];
        const char* locales[2] = {"C", "de_DE.UTF-8"};
        for (int i = 0; i < 2; ++i) {
            const QString archive = path(QStringLiteral("readme-%1-%2/").arg(tag).arg(i));
            QVERIFY(QDir().mkpath(archive));
            QStringList a = args;
            for (QString& x : a) {
                if (x == QLatin1String("/tmp/demo"))
                    x = archive;
                else if (!x.startsWith(QLatin1Char('-')) && QFileInfo::exists(DemoFile(x)))
                    x = DemoFile(x);
            }
            QProcessEnvironment env =
                testsupport::JobEnvironment(path(QStringLiteral("config")), path(QStringLiteral("home")));
            env.insert(QStringLiteral("LANG"), QLatin1String(locales[i]));
            env.insert(QStringLiteral("LC_ALL"), QLatin1String(locales[i]));
            env.remove(QStringLiteral("LANGUAGE"));
            const testsupport::TBatchRun r = testsupport::RunBatch(testsupport::ProgramFile(QStringLiteral("Tabulo")), a, env);
            QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("%1: exit %2\n%3").arg(QLatin1String(locales[i])).arg(r.exitCode).arg(r.err)));
            for (const QString& f : QDir(archive).entryList({QStringLiteral("W*.WDT")}, QDir::Files)) {
                QFile file(archive + f);
                QVERIFY(file.open(QIODevice::ReadOnly));
                written[i][f] = file.readAll();
            }
        }
        QVERIFY(!written[0].empty());
        QVERIFY(written[0] == written[1]);
    }

    void fileSizeLimit_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("written");
        // %A: the archive folder, %S: a station folder holding the demo's months.
        QTest::newRow("Nimbar --export-csv")
            << QStringLiteral("Nimbar")
            << QStringList{QStringLiteral("--export-csv"), QStringLiteral("%AArchiv.csv"), QStringLiteral("--from"),
                           QStringLiteral("2024-01"), QStringLiteral("--to"), QStringLiteral("2024-12"),
                           QStringLiteral("--data"), DemoFile(QStringLiteral("demo"))}
            << QStringLiteral("Archiv.csv");
        QTest::newRow("Nimbar --print-pdf")
            << QStringLiteral("Nimbar")
            << QStringList{QStringLiteral("--print-pdf"), QStringLiteral("%ABericht.pdf"), QStringLiteral("--year"),
                           QStringLiteral("2024"), QStringLiteral("--data"), DemoFile(QStringLiteral("demo"))}
            << QStringLiteral("Bericht.pdf");
        QTest::newRow("Nimbar --climate-table")
            << QStringLiteral("Nimbar")
            << QStringList{QStringLiteral("--climate-table"), QStringLiteral("2024"), QStringLiteral("--pdf"),
                           QStringLiteral("%AKlima.pdf"), QStringLiteral("--data"), DemoFile(QStringLiteral("demo"))}
            << QStringLiteral("Klima.pdf");
        QTest::newRow("Stavio --export")
            << QStringLiteral("Stavio")
            << QStringList{QStringLiteral("--export"), QStringLiteral("2024-03"), QStringLiteral("--station-dir"),
                           QStringLiteral("%S"), QStringLiteral("--archive"), QStringLiteral("%A")}
            << QStringLiteral("W2024.WDT");
        QTest::newRow("Brisko --export-month")
            << QStringLiteral("Brisko")
            << QStringList{QStringLiteral("--export-month"), QStringLiteral("2025-05"), QStringLiteral("--history"),
                           DemoFile(QStringLiteral("demo/history.dat")), QStringLiteral("--archive"), QStringLiteral("%A")}
            << QStringLiteral("W2025.WDT");
        QTest::newRow("Brisko --station-file")
            << QStringLiteral("Brisko")
            << QStringList{QStringLiteral("--station-file"), QStringLiteral("2025-05"), QStringLiteral("--history"),
                           DemoFile(QStringLiteral("demo/history.dat")), QStringLiteral("%A")}
            << QStringLiteral("WS_05_25.dat");
        QTest::newRow("Tabulo --import")
            << QStringLiteral("Tabulo")
            << QStringList{QStringLiteral("--import"), DemoFile(QStringLiteral("tabulo/demo/Tageswerte.csv")),
                           QStringLiteral("--archive"), QStringLiteral("%A"), QStringLiteral("--delimiter"),
                           QStringLiteral(";"), QStringLiteral("--decimal"), QStringLiteral(","),
                           QStringLiteral("--first-line"), QStringLiteral("2"), QStringLiteral("--yes")}
            << QStringLiteral("W2023.WDT");
    }

    void fileSizeLimit()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, written);
        const QString archive =
            path(QStringLiteral("archiv-%1/").arg(QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 1)));
        const QString station = path(QStringLiteral("station/"));
        QVERIFY(QDir().mkpath(archive) && QDir().mkpath(station));
        for (const char* m : {"WS_02_24.dat", "WS_03_24.dat"}) {
            const QString name = QString::fromLatin1(m);
            if (!QFile::exists(station + name))
                QVERIFY(QFile::copy(DemoFile(QStringLiteral("demo/") + name), station + name));
        }
        const QStringList stationBefore = entries(station);
        for (QString& a : args)
            a.replace(QStringLiteral("%A"), archive).replace(QStringLiteral("%S"), station);

        // 8 KiB, as `ulimit -f 8` sets it: the file written is larger.
        const testsupport::TBatchRun r = run(program, args, 8 * 1024);
        QCOMPARE(r.exitCode, 2);
        const QString line = QStringLiteral("E/A-Fehler beim Schreiben von \"") + archive + written +
                             QStringLiteral("\": Die Datei überschreitet die zulässige Größe.");
        QVERIFY2(r.err.split(QLatin1Char('\n')).contains(line), qPrintable(r.err));
        // Nothing but the years' lock files, which stay by design (an import
        // locks all its years before it writes the first).
        QStringList left = entries(archive);
        for (int y = 2023; y <= 2025; ++y)
            left.removeAll(QFileInfo(wetsub::YearLockFileName(archive + QStringLiteral("W%1.WDT").arg(y))).fileName());
        QCOMPARE(left, QStringList());
        QCOMPARE(entries(station), stationBefore);
    }
};

QW_TEST_GUILESS_MAIN(TstProgramStart)
#include "tst_programstart.moc"
