// Settings files: typed reads with defaults, write-through, and two objects on one file.
#include "platform/IniFile.h"
#include "platform/QwTestMain.h"

#include <QFile>
#include <QTemporaryDir>

using platform::TIniFile;

class TstIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString name(const char* n) const { return FDir.path() + QLatin1Char('/') + QLatin1String(n); }

    static QByteArray readAll(const QString& n)
    {
        QFile f(n);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void missingFileGivesDefaults()
    {
        const TIniFile ini(name("fehlt/keine.ini"));
        QCOMPARE(ini.ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("Jahr"), 2024), 2024);
        QVERIFY(ini.ReadBool(QStringLiteral("MinMax"), QStringLiteral("Visible"), true));
        QVERIFY(!ini.SectionExists(QStringLiteral("Daten")));
    }

    void typedReads_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("integer");
        QTest::addColumn<int>("boolean");  // -1: the default (true) stays
        QTest::newRow("zero") << "0" << 0 << 0;
        QTest::newRow("one") << "1" << 1 << 1;
        QTest::newRow("negative") << "-5" << -5 << 1;
        QTest::newRow("hex") << "0x1F" << 31 << -1;
        QTest::newRow("blanks") << "  13  " << 13 << 1;
        QTest::newRow("word") << "viel" << 77 << -1;
        QTest::newRow("decimal") << "2.5" << 77 << -1;
        QTest::newRow("empty") << "" << 77 << -1;
        QTest::newRow("too large") << "99999999999" << 77 << -1;
    }

    void typedReads()
    {
        QFETCH(QString, value);
        QFETCH(int, integer);
        QFETCH(int, boolean);
        QFile f(name("typed.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Form]\r\nWidth=" + value.toUtf8() + "\r\n");
        f.close();
        const TIniFile ini(f.fileName());
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Width"), 77), integer);
        const bool b = ini.ReadBool(QStringLiteral("Form"), QStringLiteral("Width"), true);
        QCOMPARE(b, boolean == -1 ? true : boolean == 1);
    }

    void writeThroughKeepsOthersKeys()
    {
        const QString n = name("shared.ini");
        TIniFile a(n);
        TIniFile b(n);
        a.WriteInteger(QStringLiteral("Daten"), QStringLiteral("Jahr"), 2023);
        b.WriteString(QStringLiteral("Jahre"), QStringLiteral("History0"), QStringLiteral("2023"));
        a.WriteBool(QStringLiteral("MinMax"), QStringLiteral("Visible"), false);
        // Keys and sections are found whatever their letter case; a value may hold '='.
        b.WriteString(QStringLiteral("daten"), QStringLiteral("DATENPFAD"), QStringLiteral("/a=b/Wetter/"));
        QCOMPARE(readAll(n), QByteArray("[Daten]\nJahr=2023\nDATENPFAD=/a=b/Wetter/\n\n[Jahre]\nHistory0=2023\n\n"
                                        "[MinMax]\nVisible=0\n"));
        QCOMPARE(a.ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QString()), QStringLiteral("/a=b/Wetter/"));
        QCOMPARE(a.ReadSection(QStringLiteral("DATEN")), (QStringList{QStringLiteral("Jahr"), QStringLiteral("DATENPFAD")}));
        a.EraseSection(QStringLiteral("Jahre"));
        b.DeleteKey(QStringLiteral("Daten"), QStringLiteral("Jahr"));
        QCOMPARE(a.ReadSections(), (QStringList{QStringLiteral("Daten"), QStringLiteral("MinMax")}));
        QVERIFY(!b.ValueExists(QStringLiteral("Daten"), QStringLiteral("Jahr")));
    }

    void lineBreaksStayInTheirEntry()
    {
        TIniFile ini(name("breaks.ini"));
        ini.WriteString(QStringLiteral("Pfade"), QStringLiteral("History0"), QStringLiteral("a\nb=c\r\n[X]"));
        QCOMPARE(ini.ReadSections(), QStringList{QStringLiteral("Pfade")});
        QCOMPARE(ini.ReadString(QStringLiteral("Pfade"), QStringLiteral("History0"), QString()), QStringLiteral("a b=c  [X]"));
    }

    void utf8Text()
    {
        TIniFile ini(name("utf8.ini"));
        ini.WriteString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QStringLiteral("/home/jörg/Wetter/"));
        QVERIFY(readAll(ini.FileName()).contains("/home/j\xc3\xb6rg/Wetter/"));
        QCOMPARE(ini.ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QString()), QStringLiteral("/home/jörg/Wetter/"));
    }
};

QW_TEST_MAIN(TstIniFile)
#include "tst_inifile.moc"
