// Settings files: typed reads with defaults, one index shared by the objects on
// a file, written once and atomically, bytes that are not UTF-8 kept.
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using platform::TIniFile;

class TstIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Gives a path and creates nothing; a name with a folder in it, such as fehlt/keine.ini,
    // points into a folder that does not exist.
    QString name(const char* n) const { return FDir.path() + QLatin1Char('/') + QLatin1String(n); }

    // A file that cannot be opened reads as empty here, so a test that must tell a missing file
    // from an empty one asks QFile::exists instead.
    static QByteArray readAll(const QString& n)
    {
        QFile f(n);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // By default a failing check in here marks the running test as failed but returns from this
    // helper alone; the caller goes on with its next line.
    static void writeAll(const QString& n, const QByteArray& text)
    {
        QFile f(n);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(text), text.size());
    }

private slots:
    void missingFileGivesDefaults()
    {
        // The folder is missing too, not just the file, and the constructor still has to succeed,
        // with an empty index.
        const TIniFile ini(name("fehlt/keine.ini"));
        QCOMPARE(ini.ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Daten"), QStringLiteral("Jahr"), 2024), 2024);
        // The default is true because false could not be told from a read that found nothing.
        QVERIFY(ini.ReadBool(QStringLiteral("MinMax"), QStringLiteral("Visible"), true));
        QVERIFY(!ini.SectionExists(QStringLiteral("Daten")));
    }

    // 77 is the integer default that typedReads passes, so a row with 77 expects the text to be
    // refused as a number.
    void typedReads_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("integer");
        QTest::addColumn<int>("boolean");  // -1: the default (true) stays
        QTest::newRow("zero") << "0" << 0 << 0;
        QTest::newRow("one") << "1" << 1 << 1;
        QTest::newRow("negative") << "-5" << -5 << 1;
        // The integer read understands the 0x prefix: 1 * 16 + 15 = 31. The boolean column does
        // not expect the same of ReadBool.
        QTest::newRow("hex") << "0x1F" << 31 << -1;
        QTest::newRow("blanks") << "  13  " << 13 << 1;
        QTest::newRow("word") << "viel" << 77 << -1;
        // A decimal is refused whole, not cut down to 2.
        QTest::newRow("decimal") << "2.5" << 77 << -1;
        QTest::newRow("empty") << "" << 77 << -1;
        // Well above 2147483647, the largest 32-bit int; the value must neither wrap round nor
        // stop at the limit.
        QTest::newRow("too large") << "99999999999" << 77 << -1;
    }

    void typedReads()
    {
        QFETCH(QString, value);
        QFETCH(int, integer);
        QFETCH(int, boolean);
        QFile f(name("typed.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The line ends in CR LF, so a carriage return left on the value would spoil the number.
        f.write("[Form]\r\nWidth=" + value.toUtf8() + "\r\n");
        f.close();
        const TIniFile ini(f.fileName());
        // None of the valid numbers in the table is 77, which keeps a fallback apart from a value
        // that was read.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Width"), 77), integer);
        const bool b = ini.ReadBool(QStringLiteral("Form"), QStringLiteral("Width"), true);
        // Turns the three-way column into the expected answer: -1 gives the default true, 1 gives
        // true, 0 gives false.
        QCOMPARE(b, boolean == -1 ? true : boolean == 1);
    }

    void sharedIndexKeepsOthersKeys()
    {
        const QString n = name("shared.ini");
        // Both objects are alive on one name before anything is written; the writes then alternate
        // between them, so an index held per object would lose the other's keys.
        TIniFile a(n);
        TIniFile b(n);
        a.WriteInteger(QStringLiteral("Daten"), QStringLiteral("Jahr"), 2023);
        b.WriteString(QStringLiteral("Jahre"), QStringLiteral("History0"), QStringLiteral("2023"));
        a.WriteBool(QStringLiteral("MinMax"), QStringLiteral("Visible"), false);
        // Keys and sections are found whatever their letter case; a value may hold '='.
        b.WriteString(QStringLiteral("daten"), QStringLiteral("DATENPFAD"), QStringLiteral("/a=b/Wetter/"));
        // Nothing is written before the changes are stored.
        QVERIFY(!QFile::exists(n));
        // One call on a stores what was written through b as well.
        a.UpdateFile();
        // Sections and keys stand in the order in which they were first written, with one blank
        // line between sections and none after the last; false is stored as 0.
        QCOMPARE(readAll(n), QByteArray("[Daten]\nJahr=2023\nDATENPFAD=/a=b/Wetter/\n\n[Jahre]\nHistory0=2023\n\n"
                                        "[MinMax]\nVisible=0\n"));
        QCOMPARE(a.ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QString()), QStringLiteral("/a=b/Wetter/"));
        QCOMPARE(a.ReadSection(QStringLiteral("DATEN")), (QStringList{QStringLiteral("Jahr"), QStringLiteral("DATENPFAD")}));
        // One object erases and the other deletes, and the checks below ask each of them about a
        // change the other made. Daten stays listed because DATENPFAD is still in it.
        a.EraseSection(QStringLiteral("Jahre"));
        b.DeleteKey(QStringLiteral("Daten"), QStringLiteral("Jahr"));
        QCOMPARE(a.ReadSections(), (QStringList{QStringLiteral("Daten"), QStringLiteral("MinMax")}));
        QVERIFY(!b.ValueExists(QStringLiteral("Daten"), QStringLiteral("Jahr")));
    }

    void lineBreaksStayInTheirEntry()
    {
        TIniFile ini(name("breaks.ini"));
        // Written out unchanged, this value would come back as three lines, the last of them
        // opening a section X.
        ini.WriteString(QStringLiteral("Pfade"), QStringLiteral("History0"), QStringLiteral("a\nb=c\r\n[X]"));
        QCOMPARE(ini.ReadSections(), QStringList{QStringLiteral("Pfade")});
        // Each break character becomes one blank, so the lone \n leaves one and \r\n leaves two.
        QCOMPARE(ini.ReadString(QStringLiteral("Pfade"), QStringLiteral("History0"), QString()), QStringLiteral("a b=c  [X]"));
    }

    void utf8Text()
    {
        TIniFile ini(name("utf8.ini"));
        ini.WriteString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QStringLiteral("/home/jörg/Wetter/"));
        ini.UpdateFile();
        // Looks at the bytes on the disk, where ö must be the pair C3 B6; the read that follows
        // could be served from the index and would not show the encoding.
        QVERIFY(readAll(ini.FileName()).contains("/home/j\xc3\xb6rg/Wetter/"));
        QCOMPARE(ini.ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QString()), QStringLiteral("/home/jörg/Wetter/"));
    }

    // The reads run with the default 7 and the limits -1000 and 1000, both of which still count as
    // inside.
    void rangeCheckedReads_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << QByteArray("640") << 640;
        QTest::newRow("low end") << QByteArray("-1000") << -1000;
        QTest::newRow("high end") << QByteArray("1000") << 1000;
        // One below the lower limit yields the default, not the nearest limit.
        QTest::newRow("below") << QByteArray("-1001") << 7;
        // This and the next row fit an int and fail on the limits alone; "past int" is one too
        // large even for the type.
        QTest::newRow("int max") << QByteArray("2147483647") << 7;
        QTest::newRow("int min") << QByteArray("-2147483648") << 7;
        QTest::newRow("past int") << QByteArray("2147483648") << 7;
        QTest::newRow("hex inside") << QByteArray("0x10") << 16;
        // Hex text passes through the same limits: 0x7FFFFFFF is 2147483647, far above 1000.
        QTest::newRow("hex outside") << QByteArray("0x7FFFFFFF") << 7;
    }

    void rangeCheckedReads()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        // Rows rewrite the same file; the object of the row before is already destroyed by then.
        writeAll(name("range.ini"), "[Form]\nLeft=" + value + "\n");
        const TIniFile ini(name("range.ini"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), 7, -1000, 1000), expected);
    }

    // Changes stay in the index until they are stored; the file is then
    // replaced in one step, with its mode, and no temporary file stays behind.
    void writtenOnceAndAtomically()
    {
        // A folder of its own, because the listing further down must find Nimbar.ini and nothing
        // else.
        QTemporaryDir dir;
        const QString n = dir.path() + QStringLiteral("/Nimbar.ini");
        writeAll(n, "; comment\n[Form]\nLeft=5\n");
        // Set explicitly, so that the mode check after the store does not depend on the umask of
        // whoever runs the test.
        QVERIFY(::chmod(QFile::encodeName(n).constData(), 0640) == 0);
        struct stat before;
        QVERIFY(::stat(QFile::encodeName(n).constData(), &before) == 0);
        {
            TIniFile ini(n);
            for (int i = 0; i < 100; ++i)
                ini.WriteInteger(QStringLiteral("Jahre"), QStringLiteral("History%1").arg(i), 2000 + i);
            // A hundred changes are pending, yet the file still has its old bytes, comment line
            // included.
            QCOMPARE(readAll(n), QByteArray("; comment\n[Form]\nLeft=5\n"));
            ini.UpdateFile();
            struct stat after;
            QVERIFY(::stat(QFile::encodeName(n).constData(), &after) == 0);
            // The new file is made while the old one still exists, so the two cannot have the same
            // inode number. Equal numbers would mean that the old file was written over.
            QVERIFY(after.st_ino != before.st_ino);  // renamed in, not rewritten in place
            QCOMPARE(after.st_mode & 07777, mode_t(0640));
            // No UpdateFile follows: this change reaches the disk when ini is destroyed at the
            // closing brace.
            ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), 6);
        }
        // The last object on the file stores what is still pending.
        const QByteArray text = readAll(n);
        // The stored text is built from the index, so the comment line is gone. Left keeps its
        // place with the new value, and the new section follows after a blank line.
        QVERIFY(text.startsWith("[Form]\nLeft=6\n\n[Jahre]\nHistory0=2000\n"));
        QVERIFY(text.endsWith("History99=2099\n"));
        // Hidden entries are listed too, since a leftover temporary file could have a name that
        // starts with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Nimbar.ini")});
        // Reading alone writes nothing.
        struct stat st1, st2;
        QVERIFY(::stat(QFile::encodeName(n).constData(), &st1) == 0);
        {
            TIniFile ini(n);
            QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), 0), 6);
            // Writing the value that is already there must not count as a change. A store would
            // rename a new file in, which the inode comparison below would show.
            ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), 6);  // unchanged value
        }
        QVERIFY(::stat(QFile::encodeName(n).constData(), &st2) == 0);
        QCOMPARE(st2.st_ino, st1.st_ino);
    }

    void linkedFileIsReplacedBehindTheLink()
    {
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/echt.ini");
        const QString link = dir.path() + QStringLiteral("/Nimbar.ini");
        writeAll(target, "[Form]\nLeft=1\n");
        QVERIFY(QFile::link(target, link));
        {
            TIniFile ini(link);
            // Stored by the destructor. Renaming onto the link's own path would put a plain file
            // in place of the link and leave echt.ini at Left=1, so the link has to be resolved
            // first.
            ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), 2);
        }
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(target), QByteArray("[Form]\nLeft=2\n"));
    }

    void unwritableFileIsReported_data()
    {
        QTest::addColumn<QString>("what");
        // Mode bits do not hold root back, so both rows use obstacles that stop every user.
        QTest::newRow("folder is a file") << QStringLiteral("notdir");
        QTest::newRow("file is a folder") << QStringLiteral("isdir");
    }

    // Even as root: a path through a file, or a folder where the file should be.
    void unwritableFileIsReported()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        QString n;
        QString reason;
        if (what == QLatin1String("notdir")) {
            writeAll(dir.path() + QStringLiteral("/datei"), "x");
            n = dir.path() + QStringLiteral("/datei/Nimbar.ini");
            reason = platform::ErrnoText(ENOENT);
        } else {
            n = dir.path() + QStringLiteral("/Nimbar.ini");
            QVERIFY(QDir().mkpath(n));
            reason = platform::ErrnoText(EISDIR);
        }
        // Neither obstacle may make the constructor throw, as it stands outside the try block. dir
        // is declared earlier and so outlives ini, whose destructor still meets the same obstacle.
        TIniFile ini(n);
        // Without a pending change UpdateFile would have nothing to store and so no failure to
        // report.
        ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), 2);
        // Stays empty if nothing is thrown, and the comparison below then fails as well.
        QString error;
        try {
            ini.UpdateFile();
        } catch (const platform::EInOutError& e) {
            error = e.Message();
        }
        QCOMPARE(error, platform::IoErrorText(QStringLiteral("Schreiben"), n, reason));
        // The file in the way must keep its single byte "x". In the other row there is no such
        // file, which reads as empty and gives 0.
        QCOMPARE(readAll(dir.path() + QStringLiteral("/datei")).size(), what == QLatin1String("notdir") ? 1 : 0);
    }

    // At close several windows write the same file: its failure counts as
    // shown once a run, and is to be shown again only with another reason or
    // after the file was written meanwhile.
    void writeFailureIsShownOnce()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/Quellwerk");
        const QString n = folder + QStringLiteral("/Stavio.ini");
        // The message of a failed write, and whether it is the first report.
        auto write = [&](int value) -> std::pair<QString, bool> {
            TIniFile ini(n);
            ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), value);
            try {
                ini.UpdateFile();
            } catch (const platform::ESettingsWriteError& e) {
                [&] { QCOMPARE(e.FileName(), n); }();
                return {e.Message(), e.TakeFirstReport()};
            }
            return {QString(), false};
        };
        using R = std::pair<QString, bool>;
        const QString notFound = platform::IoErrorText(QStringLiteral("Schreiben"), n, platform::ErrnoText(ENOENT));
        const QString isDir = platform::IoErrorText(QStringLiteral("Schreiben"), n, platform::ErrnoText(EISDIR));
        writeAll(folder, "x");  // a file in place of the folder
        QCOMPARE(write(1), R(notFound, true));
        QCOMPARE(write(2), R(notFound, false));
        QCOMPARE(write(3), R(notFound, false));
        // Another reason is to be shown.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(n));
        QCOMPARE(write(4), R(isDir, true));
        QCOMPARE(write(5), R(isDir, false));
        // Written again, then broken again: to be shown again.
        QVERIFY(QDir(n).removeRecursively());
        QCOMPARE(write(6), R(QString(), false));
        QCOMPARE(readAll(n), QByteArray("[Form]\nLeft=6\n"));
        QVERIFY(QDir(folder).removeRecursively());
        writeAll(folder, "x");
        QCOMPARE(write(7), R(notFound, true));
    }

    // A value that is not UTF-8 (a path written in Latin-1) keeps its bytes when
    // the file is written again, also when the program writes back what it read.
    void bytesThatAreNotUtf8AreKept()
    {
        const QString n = name("latin1.ini");
        // F6 is ö in Latin-1 and cannot occur in valid UTF-8.
        const QByteArray path = "/home/j\xf6rg/Wetter/";
        // Komm is valid UTF-8 beside a value that is not, so the encoding has to be settled value
        // by value and not once for the file. The literal is split before "e" because the compiler
        // would otherwise take that letter as another hex digit of \x9f.
        writeAll(n, "[Daten]\nDatenPfad=" + path + "\nKomm=Gr\xc3\xbc\xc3\x9f" "e\n[Form]\nLeft=1\n");
        {
            TIniFile ini(n);
            QCOMPARE(ini.ReadBytes(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QByteArray()), path);
            const QString text = ini.ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QString());
            QCOMPARE(text, QStringLiteral("/home/jörg/Wetter/"));
            QCOMPARE(ini.ReadString(QStringLiteral("Daten"), QStringLiteral("Komm"), QString()), QStringLiteral("Grüße"));
            // The text equals what the stored bytes decode to, so they must stay as they are
            // instead of turning into C3 B6.
            ini.WriteString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), text);
            // A real change, needed to have the file written again; without it the check below
            // would look at the untouched original.
            ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), 2);
        }
        // The blank line before [Form] was not in the input and shows that the file was really
        // rewritten.
        QCOMPARE(readAll(n), "[Daten]\nDatenPfad=" + path + "\nKomm=Gr\xc3\xbc\xc3\x9f" "e\n\n[Form]\nLeft=2\n");
        {
            // A new text replaces the bytes, in UTF-8.
            TIniFile ini(n);
            ini.WriteString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QStringLiteral("/home/jörg/Daten/"));
        }
        QVERIFY(readAll(n).contains("DatenPfad=/home/j\xc3\xb6rg/Daten/\n"));
    }

    // Names in Latin-1 are handed out as text and found again by that text.
    void namesThatAreNotUtf8AreFound()
    {
        const QString n = name("latin1names.ini");
        // Both the section name and the key are Latin-1 here; only the value is plain ASCII.
        writeAll(n, "[Gr\xfc\xdf" "e]\nSch\xf6n=ja\n");
        {
            TIniFile ini(n);
            QCOMPARE(ini.ReadSections(), QStringList{QStringLiteral("Grüße")});
            // Letter case is ignored beyond ASCII too: ö and Ö have to match, which works on the
            // decoded text and not on the raw bytes.
            QCOMPARE(ini.ReadSection(QStringLiteral("grüße")), QStringList{QStringLiteral("Schön")});
            QCOMPARE(ini.ReadString(QStringLiteral("Grüße"), QStringLiteral("SCHÖN"), QString()), QStringLiteral("ja"));
            ini.WriteString(QStringLiteral("Grüße"), QStringLiteral("Schön"), QStringLiteral("nein"));
        }
        // The new value is in, while both names keep their original bytes although they were
        // addressed by text.
        QCOMPARE(readAll(n), QByteArray("[Gr\xfc\xdf" "e]\nSch\xf6n=nein\n"));
    }

    void utf8Validity_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("abc") << true;
        QTest::newRow("umlaut") << QByteArray("\xc3\xa4") << true;
        QTest::newRow("euro") << QByteArray("\xe2\x82\xac") << true;
        QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80") << true;
        QTest::newRow("latin1") << QByteArray("\xe4") << false;
        // E2 announces a sequence of three bytes, but only two are there.
        QTest::newRow("cut") << QByteArray("\xe2\x82") << false;
        // Two bytes that would carry 2F, the slash, which fits in one; UTF-8 allows the shortest
        // form only. The next row stretches the same character to three.
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("overlong 3") << QByteArray("\xe0\x80\xaf") << false;
        // Would be U+D800, the first of the surrogates, which UTF-8 must not encode.
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
        // Would be U+110000, one past the last code point, U+10FFFF.
        QTest::newRow("past max") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    }

    void utf8Validity()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(TIniFile::IsValidUtf8(bytes.constData(), bytes.size()), valid);
    }

    // An object opened while another is alive shares its index; a change made
    // on the disk meanwhile is seen as long as nothing is pending.
    void otherWritersAreSeen()
    {
        const QString n = name("stamp.ini");
        writeAll(n, "[Form]\nLeft=1\n");
        // Stays open to the end, so the index is still in use when the second object is opened.
        TIniFile keep(n);
        QCOMPARE(keep.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), 0), 1);
        // The new text is one byte longer than the old one, so the change shows in the file size
        // even if both writes carry the same time stamp.
        writeAll(n, "[Form]\nLeft=22\n");
        const TIniFile again(n);
        QCOMPARE(again.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), 0), 22);
        // The older object sees 22 without being reopened, because both read from the one index.
        QCOMPARE(keep.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), 0), 22);
    }

    // Many entries (a history of 60,000 folders, about 1 MB): read back whole,
    // in order, and written back as they were.
    void largeFileRoundTrip()
    {
        QByteArray text = "[Pfade]\n";
        for (int i = 0; i < 60000; ++i)
            text += "History" + QByteArray::number(i) + "=/home/nutzer/Wetter/Ordner" + QByteArray::number(i) + "\n";
        QVERIFY(text.size() > 1000000);
        const QString n = name("large.ini");
        writeAll(n, text);
        {
            TIniFile ini(n);
            QCOMPARE(ini.ReadSection(QStringLiteral("Pfade")).size(), 60000);
            // The last of the 60,000 entries, asked for in other letter case, so the lookup has to
            // cover the whole section.
            QCOMPARE(ini.ReadString(QStringLiteral("pfade"), QStringLiteral("history59999"), QString()),
                     QStringLiteral("/home/nutzer/Wetter/Ordner59999"));
            // The first write really changes the value and the second brings the old one back.
            // Whatever is stored at the closing brace must match the input byte for byte.
            ini.WriteString(QStringLiteral("Pfade"), QStringLiteral("History0"), QStringLiteral("/neu"));
            ini.WriteString(QStringLiteral("Pfade"), QStringLiteral("History0"),
                            QStringLiteral("/home/nutzer/Wetter/Ordner0"));
        }
        QCOMPARE(readAll(n), text);
        // One section, no blank lines and a newline at the end: the text is in normal form already
        // and must pass through unchanged.
        QCOMPARE(platform::NormalizedIniText(text), text);
    }

    void oddLines()
    {
        // Dropped are the line before the first section, the one with no key before "=", the one
        // with no "=" and the one behind ";". Blanks round names and values are trimmed, [form]
        // continues [ Form ], and the last line counts without a newline.
        const QByteArray text = "vorher=1\n  [ Form ]  \r\n Left = 3 \r\n=leer\nkeingleich\n;Top=4\n"
                                "[form]\nleft=9\nTop=5\n[]\nx=1";
        const QString n = name("odd.ini");
        writeAll(n, text);
        const TIniFile ini(n);
        // "[]" opens a section whose name is empty, and it is listed like the others.
        QCOMPARE(ini.ReadSections(), (QStringList{QStringLiteral("Form"), QString()}));
        // A later entry replaces an earlier one in its place; a section named twice is one.
        QCOMPARE(ini.ReadSection(QStringLiteral("FORM")), (QStringList{QStringLiteral("Left"), QStringLiteral("Top")}));
        // "left=9" from the second [form] overrides "Left = 3", while the key keeps its first
        // place and spelling.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), 0), 9);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Top"), 0), 5);
        QCOMPARE(ini.ReadString(QString(), QStringLiteral("x"), QString()), QStringLiteral("1"));
        // The normal form adds a blank line between the sections and the missing newline at the
        // end.
        QCOMPARE(platform::NormalizedIniText(text), QByteArray("[Form]\nLeft=9\nTop=5\n\n[]\nx=1\n"));
    }
};

QW_TEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
