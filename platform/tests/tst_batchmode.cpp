// How the programs read their arguments before anything else: what belongs
// to the window's start (Qt's own options, the file or folder handed over),
// what asks for the command line, and a month as JJJJ-MM.
#include "platform/BatchMode.h"
#include "testsupport/QwTestMain.h"

#include <QTest>

class TstBatchMode : public QObject {
    Q_OBJECT

private slots:
    void windowArguments_data()
    {
        QTest::addColumn<QStringList>("args");      // after the program's name
        QTest::addColumn<QString>("unknown");       // the first option no window's start takes
        QTest::addColumn<QStringList>("operands");  // what the window is handed
        QTest::newRow("nothing") << QStringList{} << QString() << QStringList{};
        QTest::newRow("a folder") << QStringList{"/daten"} << QString() << QStringList{"/daten"};
        QTest::newRow("Qt's option and its value") << QStringList{"-style", "fusion", "/daten"} << QString()
                                                   << QStringList{"/daten"};
        QTest::newRow("Qt's option with two dashes, joined")
            << QStringList{"--platform=offscreen", "/daten"} << QString() << QStringList{"/daten"};
        QTest::newRow("Qt's option without a value") << QStringList{"-reverse", "a", "b"} << QString()
                                                     << QStringList{"a", "b"};
        QTest::newRow("a typo") << QStringList{"/daten", "--exprot", "2024-03"} << QString("--exprot")
                                << QStringList{"/daten", "2024-03"};
        QTest::newRow("a value where none belongs") << QStringList{"-reverse=1"} << QString("-reverse=1")
                                                    << QStringList{};
        QTest::newRow("two unknown, the first named") << QStringList{"-x", "--y"} << QString("-x") << QStringList{};
        QTest::newRow("a lone dash") << QStringList{"-"} << QString("-") << QStringList{};
        QTest::newRow("Qt's option takes what follows") << QStringList{"-style", "--bogus"} << QString()
                                                        << QStringList{};
    }

    void windowArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, unknown);
        QFETCH(QStringList, operands);
        args.prepend(QStringLiteral("Stavio"));
        QCOMPARE(platform::UnknownWindowOption(args), unknown);
        QCOMPARE(platform::WindowOperands(args), operands);
    }

    void namesBatchOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("batch");
        QTest::newRow("nothing") << QStringList{} << false;
        QTest::newRow("a file") << QStringList{"history.dat"} << false;
        QTest::newRow("an option") << QStringList{"--export", "2024-03"} << true;
        QTest::newRow("an option with its value joined") << QStringList{"--export=2024-03"} << true;
        QTest::newRow("help, short") << QStringList{"-h"} << true;
        QTest::newRow("version") << QStringList{"--version"} << true;
        QTest::newRow("one dash is no option of ours") << QStringList{"-export"} << false;
        QTest::newRow("a typo") << QStringList{"--exprot"} << false;
    }

    void namesBatchOption()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, batch);
        args.prepend(QStringLiteral("Stavio"));
        QCOMPARE(platform::NamesBatchOption(args, {QStringLiteral("export"), QStringLiteral("archive")}), batch);
    }

    void batchMonth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");  // 0: refused
        QTest::addColumn<int>("month");
        QTest::newRow("plain") << "2024-03" << 2024 << 3;
        QTest::newRow("one digit, blanks") << " 2024-3 " << 2024 << 3;
        QTest::newRow("lowest year") << "1980-01" << 1980 << 1;
        QTest::newRow("highest year") << "2107-12" << 2107 << 12;
        QTest::newRow("year too early") << "1979-12" << 0 << 0;
        QTest::newRow("year too late") << "2108-01" << 0 << 0;
        QTest::newRow("month 0") << "2024-00" << 0 << 0;
        QTest::newRow("month 13") << "2024-13" << 0 << 0;
        QTest::newRow("two-digit year") << "24-03" << 0 << 0;
        QTest::newRow("other separator") << "2024/03" << 0 << 0;
        QTest::newRow("day given") << "2024-03-01" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
    }

    void batchMonth()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        QFETCH(int, month);
        const auto m = platform::ParseBatchMonth(text, 1980, 2107);
        QCOMPARE(m.has_value(), year != 0);
        if (m) {
            QCOMPARE(m->Year, year);
            QCOMPARE(m->Month, month);
        }
    }

    void batchYear_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");  // 0: refused
        QTest::newRow("plain") << "2024" << 2024;
        QTest::newRow("blanks") << " 2024 " << 2024;
        QTest::newRow("lowest") << "1980" << 1980;
        QTest::newRow("highest") << "2107" << 2107;
        QTest::newRow("too early") << "1979" << 0;
        QTest::newRow("too late") << "2108" << 0;
        QTest::newRow("six digits") << "002024" << 0;
        QTest::newRow("sign") << "+2024" << 0;
        QTest::newRow("month given") << "2024-03" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void batchYear()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        const auto y = platform::ParseBatchYear(text, 1980, 2107);
        QCOMPARE(y.has_value(), year != 0);
        if (y)
            QCOMPARE(*y, year);
    }
};

QW_TEST_GUILESS_MAIN(TstBatchMode)
#include "tst_batchmode.moc"
