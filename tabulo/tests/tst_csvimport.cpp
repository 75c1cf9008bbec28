// The layout analysis on lines in memory and the import into the year files,
// without a window.
#include "platform/IoError.h"
#include "tabulo/CsvImport.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/BinRecords.h"
#include "wetsub/YearSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace tabulo;

namespace {

// The clock reading handed to AnalyseLines and ApplyFile. It is fixed so that a result cannot
// depend on the day the tests run.
const QDateTime Now(QDate(2024, 5, 17), QTime(13, 45, 30));

// Dates are compared as day numbers in a double, the form in which the analysis reports DMin and
// DMax.
double day(int y, int m, int d) { return wetsub::EncodeDate(y, m, d); }

// A file that cannot be opened gives an empty array, the same as an empty file. Compared with the
// text of a year file, a missing file therefore shows up as a difference.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True needs both the open and a complete write: write() returns the number of bytes taken or -1,
// and either a short count or -1 fails the comparison. Truncate removes old content that a shorter
// text would leave behind.
bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// One day of expected data. The values stand in the order of columns 2 to 6 of a CSV line, so an
// initialiser can be read side by side with its line.
struct TDay {
    int m, d;
    double tmin, t, tmax, regen, druck;
};

// Builds a whole year in memory: ClearYear first sets each day to missing, then the listed days
// are overwritten. Missing is 99 for a temperature, -1 for Regen and 0 for Druck, as the expected
// values of importAcrossYears and importColumnOff show.
wetsub::TDatBufTyp yearWith(int year, std::initializer_list<TDay> days)
{
    wetsub::TDatBufTyp buf;
    wetsub::ClearYear(year, buf);
    for (const TDay& x : days) {
        // Has to be a reference, since the values must land in buf and not in a copy of the day.
        auto& r = buf(x.m, x.d);
        r.TMin = x.tmin, r.T = x.t, r.TMax = x.tmax, r.Regen = x.regen, r.Druck = x.druck;
    }
    return buf;
}

// firstLine counts from 1. cols holds one column number for each of the five quantities, also from
// 1, where column 1 is the date and 0 means not imported. DefaultCols is 2, 3, 4, 5, 6.
TCsvLayout layoutOf(QChar delim, QChar quote, QChar dec, int firstLine, TCols cols = DefaultCols)
{
    TCsvLayout l;
    l.Settings.ColSeparator = delim;
    l.Settings.QuoteChar = quote;
    l.Settings.DecSeparator = dec;
    l.FirstLine = firstLine;
    l.Cols = cols;
    return l;
}

using TUsable = QList<bool>;

}  // namespace

class TestCsvImport : public QObject {
    Q_OBJECT
private:
    // Holds all archives and input files of the run and is removed together with the test object.
    QTemporaryDir FDir;
    // Shared by newArchive and csv and raised on each call, so no two calls get the same name and
    // no test sees the files of another.
    int FCase = 0;

    // A fresh archive folder for each test.
    QString newArchive()
    {
        const QString d = FDir.filePath(QStringLiteral("archiv%1").arg(++FCase));
        QDir().mkpath(d);
        // The slash belongs to the result because the tests append file names such as W2022.WDT
        // directly.
        return d + QLatin1Char('/');
    }
    // Writes the bytes unchanged, so that encodings, byte order marks and line ends reach the
    // reader exactly as a test spells them.
    QString csv(const QByteArray& bytes)
    {
        const QString name = FDir.filePath(QStringLiteral("in%1.csv").arg(++FCase));
        writeFile(name, bytes);
        return name;
    }

    // Analysis, then import of the file with every question answered yes.
    TCsvImport importFile(const QString& archive, const QString& file, const TCsvLayout& layout)
    {
        // Analysis comes first because the import needs its results: the day range, which decides
        // the years, and the columns.
        const TAnalysis a = AnalyseLines(LoadTextLines(file), layout, Now);
        // QVERIFY leaves a function with a plain return, which does not compile in one that
        // returns a value. A failed analysis therefore ends the whole run here.
        if (!a.Ok)
            qFatal("analysis failed: %s", qPrintable(a.Error));
        // Takes a.Cols and not the columns of the layout. A quantity without a number in the first
        // line has been set to 0 there and is left out for the whole file, while a bad field in a
        // later line costs that one value.
        TCsvImport imp(archive, layout, a.Cols, a.DMin, a.DMax);
        // The existing years are loaded before the file is applied, so days that the CSV does not
        // mention keep their old values.
        imp.ReadYears();
        imp.ApplyFile(file, Now);
        // The callback receives the text of a question, and true means yes.
        imp.Save([](const QString&) { return true; });
        return imp;
    }

private slots:
    // Runs before the other slots. If it fails, Qt Test skips them, so none works with an invalid
    // folder.
    void initTestCase() { QVERIFY(FDir.isValid()); }

    // Each row gives lines and a layout, then the expected outcome. Rows with ok false carry 0.0
    // and none as fillers for the range and the columns, which analysis() does not compare in that
    // case.
    void analysis_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("delim");  // delimiter, quote (blank: none), decimal separator
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<TCols>("cols");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        // The five field texts of the first data line, expected even when the analysis fails.
        QTest::addColumn<QStringList>("values");
        // One flag for each quantity, telling whether its text is a number. An empty list means
        // that the flags must not have been set at all.
        QTest::addColumn<TUsable>("usable");
        QTest::addColumn<double>("dmin");
        QTest::addColumn<double>("dmax");
        QTest::addColumn<TCols>("resultCols");

        const QString header = QStringLiteral("Datum;TMin;TMit;TMax;Regen;Druck");
        const QString l1 = QStringLiteral("01.12.2023;-1,5;2,0;4,5;0,3;1013,2");
        const QString l2 = QStringLiteral("02.12.2023;-2,5;1,0;3,5;0;1010");
        const QStringList vals1{"-1,5", "2,0", "4,5", "0,3", "1013,2"};
        const TUsable all{true, true, true, true, true};
        const TCols none{0, 0, 0, 0, 0};

        // The date of the first data line is itself invalid. Its texts are still delivered for
        // display, but no usable flags.
        QTest::newRow("header, first line 1") << QStringList{header, l1, l2} << ";\",." << 1 << DefaultCols << false
                                              << "Ungültiges Datum in Zeile 1"
                                              << QStringList{"TMin", "TMit", "TMax", "Regen", "Druck"} << TUsable{}
                                              << 0.0 << 0.0 << none;
        QTest::newRow("header, first line 2") << QStringList{header, l1, l2} << ";\"," << 2 << DefaultCols << true
                                              << "" << vals1 << all << day(2023, 12, 1) << day(2023, 12, 2)
                                              << DefaultCols;
        QTest::newRow("default layout") << QStringList{l1, l2} << ";\"," << 1 << DefaultCols << true << "" << vals1
                                        << all << day(2023, 12, 1) << day(2023, 12, 2) << DefaultCols;
        // A line of blanks is not an empty line, so its date is invalid. The number in the message
        // counts lines of the file including the header: header 1, l1 2, blanks 3.
        QTest::newRow("blank-only line") << QStringList{header, l1, QStringLiteral("   "), l2} << ";\"," << 2
                                         << DefaultCols << false << "Ungültiges Datum in Zeile 3" << vals1 << all
                                         << 0.0 << 0.0 << none;
        QTest::newRow("blank-only line, quoted fields off")
            << QStringList{l1, l2, QStringLiteral("\t ")} << "; ," << 1 << DefaultCols << false
            << "Ungültiges Datum in Zeile 3" << vals1 << all << 0.0 << 0.0 << none;
        // Lines of length zero are passed over, both between data lines and at the end.
        QTest::newRow("empty line skipped") << QStringList{header, l1, QString(), l2, QString()} << ";\"," << 2
                                            << DefaultCols << true << "" << vals1 << all << day(2023, 12, 1)
                                            << day(2023, 12, 2) << DefaultCols;
        // One unusable field does not fail the analysis. Regen keeps its text n/a, its flag is
        // false and its column 5 becomes 0 in the result.
        QTest::newRow("n/a in the first line")
            << QStringList{QStringLiteral("01.12.2023;-1,5;2,0;4,5;n/a;1013,2"), l2} << ";\"," << 1 << DefaultCols
            << true << "" << QStringList{"-1,5", "2,0", "4,5", "n/a", "1013,2"} << TUsable{true, true, true, false, true}
            << day(2023, 12, 1) << day(2023, 12, 2) << TCols{2, 3, 4, 0, 6};
        QTest::newRow("column set to 0") << QStringList{l1, l2} << ";\"," << 1 << TCols{2, 0, 4, 5, 6} << true << ""
                                         << QStringList{"-1,5", "", "4,5", "0,3", "1013,2"}
                                         << TUsable{true, false, true, true, true} << day(2023, 12, 1)
                                         << day(2023, 12, 2) << TCols{2, 0, 4, 5, 6};
        // The line has four fields: date, -1,5, an empty one and 4,5. The empty column 3 and the
        // absent columns 5 and 6 are treated alike: empty text, not usable, column 0.
        QTest::newRow("empty field and missing column")
            << QStringList{QStringLiteral("01.12.2023;-1,5;;4,5")} << ";\"," << 1 << DefaultCols << true << ""
            << QStringList{"-1,5", "", "4,5", "", ""} << TUsable{true, false, true, false, false} << day(2023, 12, 1)
            << day(2023, 12, 1) << TCols{2, 0, 4, 0, 0};
        // Two quantities may share a column: TMin and T both read -1,5 from column 2, and both
        // stay in the result.
        QTest::newRow("two quantities in one column")
            << QStringList{l1} << ";\"," << 1 << TCols{2, 2, 4, 5, 6} << true << ""
            << QStringList{"-1,5", "-1,5", "4,5", "0,3", "1013,2"} << all << day(2023, 12, 1) << day(2023, 12, 1)
            << TCols{2, 2, 4, 5, 6};
        // The lines need not be in date order: the earliest day comes from the second line and the
        // latest from the first. Both date notations may occur in one file.
        QTest::newRow("range across a year") << QStringList{QStringLiteral("02.01.2023;1;2;3;4;5"),
                                                             QStringLiteral("30.12.2022;1;2;3;4;5"),
                                                             QStringLiteral("2022-12-31;1;2;3;4;5")}
                                             << ";\"," << 1 << DefaultCols << true << ""
                                             << QStringList{"1", "2", "3", "4", "5"} << all << day(2022, 12, 30)
                                             << day(2023, 1, 2) << DefaultCols;
        // The latest line is 31 December 1899, yet DMax is 1 January 1900: the upper end does not
        // fall below that day. DMin does follow the data back to 1850.
        QTest::newRow("dates before 1900") << QStringList{QStringLiteral("01.01.1850;1;2;3;4;5"),
                                                           QStringLiteral("31.12.1899;1;2;3;4;5")}
                                           << ";\"," << 1 << DefaultCols << true << ""
                                           << QStringList{"1", "2", "3", "4", "5"} << all << day(1850, 1, 1)
                                           << day(1900, 1, 1) << DefaultCols;
        // The counterpart at the other end: the earliest line is 1 January 2051, yet DMin stays at
        // 31 December 2050, while DMax follows the data to 2060.
        QTest::newRow("dates after 2050") << QStringList{QStringLiteral("01.01.2051;1;2;3;4;5"),
                                                          QStringLiteral("01.01.2060;1;2;3;4;5")}
                                          << ";\"," << 1 << DefaultCols << true << ""
                                          << QStringList{"1", "2", "3", "4", "5"} << all << day(2050, 12, 31)
                                          << day(2060, 1, 1) << DefaultCols;
        // 12,5 becomes two fields: every column moves by one.
        QTest::newRow("comma as both separators")
            << QStringList{QStringLiteral("01.12.2023,12,5,3,0")} << ",\",," << 1 << DefaultCols << true << ""
            << QStringList{"12", "5", "3", "0", ""} << TUsable{true, true, true, true, false} << day(2023, 12, 1)
            << day(2023, 12, 1) << TCols{2, 3, 4, 5, 0};
        // A first line beyond the end falls back to the last line. With two lines and a setting of
        // 500, the values and both ends of the range come from l2.
        QTest::newRow("first line beyond the end") << QStringList{l1, l2} << ";\"," << 500 << DefaultCols << true
                                                   << "" << QStringList{"-2,5", "1,0", "3,5", "0", "1010"} << all
                                                   << day(2023, 12, 2) << day(2023, 12, 2) << DefaultCols;
        // 31 February does not exist, so the third line fails the analysis. Values and flags were
        // taken from the good first line and remain.
        QTest::newRow("later invalid date") << QStringList{l1, l2, QStringLiteral("31.02.2023;1;2;3;4;5")} << ";\","
                                            << 1 << DefaultCols << false << "Ungültiges Datum in Zeile 3" << vals1
                                            << all << 0.0 << 0.0 << none;
        // A delimiter inside quotes does not split the field, so x;y stays one text and 2,5 stays
        // in column 4. The quotes are removed before the number check, which is why 1,5 is usable.
        QTest::newRow("quoted fields") << QStringList{QStringLiteral("\"01.12.2023\";\"1,5\";\"x;y\";\"2,5\"")}
                                       << ";\"," << 1 << DefaultCols << true << ""
                                       << QStringList{"1,5", "x;y", "2,5", "", ""}
                                       << TUsable{true, false, true, false, false} << day(2023, 12, 1)
                                       << day(2023, 12, 1) << TCols{2, 0, 4, 0, 0};
        // With a point as decimal separator, 3,5 is not a number, so TMax loses its column 4.
        QTest::newRow("tab, decimal point") << QStringList{QStringLiteral("2023-12-01\t1.5\t2.5\t3,5")} << "\t ."
                                            << 1 << DefaultCols << true << "" << QStringList{"1.5", "2.5", "3,5", "", ""}
                                            << TUsable{true, true, false, false, false} << day(2023, 12, 1)
                                            << day(2023, 12, 1) << TCols{2, 3, 0, 0, 0};
    }

    void analysis()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, delim);
        QFETCH(int, firstLine);
        QFETCH(TCols, cols);
        // The three characters of delim are taken apart here. A blank in the middle becomes a null
        // QChar, which stands for no quote character.
        const TCsvLayout layout =
            layoutOf(delim[0], delim[1] == QLatin1Char(' ') ? QChar() : delim[1], delim[2], firstLine, cols);
        const TAnalysis a = AnalyseLines(lines, layout, Now);
        QTEST(a.Ok, "ok");
        QTEST(a.Error, "error");
        QFETCH(QStringList, values);
        // Checked for failed rows too, because the first line is shown in either case.
        QCOMPARE(QStringList(a.Values.begin(), a.Values.end()), values);
        QFETCH(TUsable, usable);
        // A row must state the missing flags explicitly with an empty list. Otherwise flags that
        // were wrongly left unset would pass unnoticed.
        if (a.UsableSet)
            QCOMPARE(TUsable(a.Usable.begin(), a.Usable.end()), usable);
        else
            QVERIFY(usable.isEmpty());
        if (a.Ok) {
            QTEST(a.DMin, "dmin");
            QTEST(a.DMax, "dmax");
            QTEST(a.Cols, "resultCols");
        }
    }

    // No lines is a case of its own: the result is not Ok, but there is no error text either,
    // nothing to show, and the first line is 0.
    void noLines()
    {
        const TAnalysis a = AnalyseLines(QStringList(), TCsvLayout(), Now);
        QVERIFY(!a.Ok);
        QVERIFY(!a.ValuesShown);
        QCOMPARE(a.FirstLine, 0);
        QVERIFY(a.Error.isEmpty());
    }

    void questionsAndDates()
    {
        // Both bounds are passed as day numbers and appear in the text with two-digit day and
        // month, so 2 January becomes 02.01.2023.
        QCOMPARE(ImportQuestion(day(2022, 12, 30), day(2023, 1, 2)),
                 QStringLiteral("Daten für den Zeitraum vom 30.12.2022 bis 02.01.2023 importieren?"));
        QCOMPARE(SaveQuestion(), QStringLiteral("Geänderte Wetterdaten speichern?"));
        // Before 1899 the time of day counts away from zero: 18:00 of 4 March 1850.
        QCOMPARE(DateText(day(1850, 3, 4) - 0.75), QStringLiteral("04.03.1850"));
    }

    // The lines as the preview gets them: the three encodings alike, no
    // phantom line after the last line end, empty lines kept.
    void loadTextLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QStringList two{"Datum;Wert", "01.12.2023;1,5"};
        QTest::newRow("ansi crlf") << QByteArray("Datum;Wert\r\n01.12.2023;1,5\r\n") << two;
        QTest::newRow("no final line end") << QByteArray("Datum;Wert\n01.12.2023;1,5") << two;
        // The literal is split after the byte order mark because D and a are hex digits: written
        // in one piece, the escape would run on into Datum.
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF" "Datum;Wert\r\n01.12.2023;1,5\r\n") << two;
        // The mark FF FE announces little-endian text, so the loop appends the low byte of each
        // character first: D becomes 44 00.
        QByteArray u16("\xFF\xFE", 2);
        for (QChar c : QStringLiteral("Datum;Wert\r\n01.12.2023;1,5\r\n"))
            u16 += char(c.unicode() & 0xFF), u16 += char(c.unicode() >> 8);
        QTest::newRow("utf-16 le") << u16 << two;
        // The single byte E4 is not valid UTF-8 and must be read as ä. The second CR LF ends an
        // empty line, which is kept, and no third line follows it.
        QTest::newRow("windows-1252") << QByteArray("M\xE4rz\r\n\r\n") << QStringList{"März", ""};
        // A file without bytes has no lines, not one empty line.
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }

    void loadTextLines()
    {
        QFETCH(QByteArray, bytes);
        QTEST(LoadTextLines(csv(bytes)), "lines");
    }

    void loadTextLinesErrors()
    {
        // No test creates this name, so the file is sure to be missing.
        QVERIFY_THROWS_EXCEPTION(platform::EInOutError, LoadTextLines(FDir.filePath(QStringLiteral("fehlt.csv"))));
        try {
            // The second argument is the size limit in bytes. 3 MB of data against 2 MB gives the
            // two figures in the message.
            LoadTextLines(csv(QByteArray(3 * 1024 * 1024, 'x')), 2 * 1024 * 1024);
            QFAIL("no exception");
        } catch (const platform::EInOutError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("ist zu groß (3 MB, höchstens 2 MB)")), qPrintable(e.Message()));
        }
    }

    // The line limit counts the file's lines: the reader's empty line after a
    // final CR LF is none of them.
    void loadTextLineLimit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        QTest::newRow("three lines, CR LF") << QByteArray("a\r\nb\r\nc\r\n") << true;
        QTest::newRow("three lines, no end") << QByteArray("a\nb\nc") << true;
        QTest::newRow("four lines") << QByteArray("a\nb\nc\nd") << false;
        // The fourth line is empty but has its own line end, so it counts and exceeds the limit of
        // 3.
        QTest::newRow("an empty fourth line") << QByteArray("a\r\nb\r\nc\r\n\r\n") << false;
    }

    void loadTextLineLimit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        const QString file = csv(bytes);
        try {
            // The size must be exactly 3 even for the text ending in CR LF. The cast gives both
            // sides the same type, which QCOMPARE requires.
            QCOMPARE(LoadText(file, MaxPreviewBytes, 3).size(), qsizetype(3));
            // Reached when no exception came, so a row that should be refused fails here. The
            // check in the handler covers the opposite case.
            QVERIFY(loads);
        } catch (const platform::EInOutError& e) {
            QVERIFY(!loads);
            QCOMPARE(e.Message(), QStringLiteral("Die Datei %1 hat mehr als 3 Zeilen; so viele werden nicht gelesen.").arg(file));
        }
    }

    // 30 December 2022 to 2 January 2023: both years written, with their backups.
    void importAcrossYears()
    {
        const QString archive = newArchive();
        // Two old days with different fates: 1 June is not in the CSV and must survive, 30
        // December is in it and must be replaced in all five values.
        const wetsub::TDatBufTyp old2022 = yearWith(2022, {{6, 1, 10, 15, 20, 0, 1000}, {12, 30, 1, 1, 1, 1, 1}});
        wetsub::WriteYearFile(archive + "W2022.WDT", 2022, old2022);
        // Taken before the import, since the backup must later hold exactly these bytes.
        const QByteArray old2022Bytes = readAll(archive + "W2022.WDT");
        const QString file = csv("Datum;TMin;TMit;TMax;Regen;Druck\r\n"
                                 "30.12.2022;-1,5;0,5;2,5;0;1012,5\r\n"
                                 "31.12.2022;-2;-1;0,1;1,2;1008\r\n"
                                 "\r\n"
                                 "01.01.2023;3;4;5;n/a;x\r\n"
                                 "02.01.2023;;7;8;0,4;999,9\r\n");
        const TCsvImport imp = importFile(archive, file, layoutOf(';', '"', ',', 2));
        QCOMPARE(imp.FirstYear(), 2022);
        QCOMPARE(imp.LastYear(), 2023);
        QCOMPARE(imp.Written(), 2);
        QCOMPARE(readAll(archive + "W2022.WDT"),
                 wetsub::YearFileText(2022, yearWith(2022, {{6, 1, 10, 15, 20, 0, 1000},
                                                            {12, 30, -1.5, 0.5, 2.5, 0, 1012.5},
                                                            {12, 31, -2, -1, 0.1, 1.2, 1008}})));
        QCOMPARE(readAll(archive + "W2022.BAK"), old2022Bytes);
        // The fields that do not convert stay missing: n/a leaves Regen at -1, x leaves Druck at
        // 0, and the empty TMin of 2 January stays at 99.
        QCOMPARE(readAll(archive + "W2023.WDT"),
                 wetsub::YearFileText(2023, yearWith(2023, {{1, 1, 3, 4, 5, -1, 0}, {1, 2, 99, 7, 8, 0.4, 999.9}})));
        // There was no file for 2023 before the import, hence nothing to back up.
        QVERIFY(!QFile::exists(archive + "W2023.BAK"));
    }

    // Data in 2020 and 2023: 2021 and 2022 are written too, as they were or all missing.
    void importGapYears()
    {
        const QString archive = newArchive();
        const wetsub::TDatBufTyp y2021 = yearWith(2021, {{3, 3, 1, 2, 3, 4, 1005}});
        wetsub::WriteYearFile(archive + "W2021.WDT", 2021, y2021);
        const QString file = csv("15.06.2020;10;15;20;0;1015\n20.02.2023;-5;-3;-1;2;990\n");
        importFile(archive, file, TCsvLayout());
        QCOMPARE(readAll(archive + "W2020.WDT"),
                 wetsub::YearFileText(2020, yearWith(2020, {{6, 15, 10, 15, 20, 0, 1015}})));
        QCOMPARE(readAll(archive + "W2021.WDT"), wetsub::YearFileText(2021, y2021));
        QCOMPARE(readAll(archive + "W2022.WDT"), wetsub::YearFileText(2022, yearWith(2022, {})));
        QCOMPARE(readAll(archive + "W2023.WDT"),
                 wetsub::YearFileText(2023, yearWith(2023, {{2, 20, -5, -3, -1, 2, 990}})));
    }

    // The later line of a date wins; a field that does not convert keeps the earlier value.
    void importSameDateTwice()
    {
        const QString archive = newArchive();
        const QString file = csv("01.03.2024;1;2;3;4;1000\n"
                                 "01.03.2024;5;--;7;;1001\n"
                                 "01.03.2024 18:30;;;9\n");
        importFile(archive, file, TCsvLayout());
        // Traced by line: the first gives 1, 2, 3, 4, 1000. The second turns it into 5, 2, 7, 4,
        // 1001, as -- and the empty field change nothing. The third has a time but belongs to the
        // same day and sets just TMax, giving 5, 2, 9, 4, 1001.
        QCOMPARE(readAll(archive + "W2024.WDT"),
                 wetsub::YearFileText(2024, yearWith(2024, {{3, 1, 5, 2, 9, 4, 1001}})));
    }

    // A column set to 0 is not imported although the file holds numbers there.
    void importColumnOff()
    {
        const QString archive = newArchive();
        const QString file = csv("01.03.2024;1;2;3;4;1000\n");
        importFile(archive, file, layoutOf(';', '"', ',', 1, TCols{2, 0, 4, 5, 0}));
        // T and Druck are switched off, so they keep the missing values 99 and 0 instead of the 2
        // and 1000 in the file.
        QCOMPARE(readAll(archive + "W2024.WDT"),
                 wetsub::YearFileText(2024, yearWith(2024, {{3, 1, 1, 99, 3, 4, 0}})));
    }

    // A year that cannot be written stops the save; the message names the
    // file and the reason, and the years written and not written, and later
    // years stay as they were.
    void writeFailsMidway_data()
    {
        QTest::addColumn<QString>("obstacle");  // a folder put there after reading
        QTest::addColumn<QString>("reason");
        QTest::newRow("year file") << "W2022.WDT"
                                   << "E/A-Fehler beim Schreiben von \"%1W2022.WDT\": Der Name bezeichnet einen Ordner.";
        QTest::newRow("backup, not saved without")
            << "W2022.BAK" << "Ohne Sicherungskopie nicht gespeichert. %1W2022.BAK: Der Name bezeichnet einen Ordner.";
    }

    void writeFailsMidway()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        const QString archive = newArchive();
        const wetsub::TDatBufTyp old2022 = yearWith(2022, {{5, 5, 1, 2, 3, 4, 1000}});
        if (obstacle.endsWith(QLatin1String(".BAK")))
            wetsub::WriteYearFile(archive + "W2022.WDT", 2022, old2022);
        const QString file = csv("01.01.2021;1;2;3;4;1000\n01.01.2023;1;2;3;4;1000\n");
        const TAnalysis a = AnalyseLines(LoadTextLines(file), TCsvLayout(), Now);
        QVERIFY(a.Ok);
        TCsvImport imp(archive, TCsvLayout(), a.Cols, a.DMin, a.DMax);
        imp.ApplyFile(file, Now);
        QVERIFY(QDir().mkpath(archive + obstacle));
        QStringList asked;
        try {
            imp.Save([&](const QString& q) {
                asked << q;
                return false;
            });
            QFAIL("no exception");
        } catch (const platform::EInOutError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Die Jahresdatei %1W2022.WDT konnte nicht geschrieben werden:\n")
                                          .arg(archive) +
                                      reason.arg(archive) +
                                      QStringLiteral("\nSchon geschrieben: 2021. Nicht geschrieben: 2022 bis 2023."));
        }
        QCOMPARE(asked.size(), obstacle.endsWith(QLatin1String(".BAK")) ? 1 : 0);
        QCOMPARE(imp.Written(), 1);
        QVERIFY(QFile::exists(archive + "W2021.WDT"));
        QVERIFY(!QFile::exists(archive + "W2023.WDT"));
        if (obstacle.endsWith(QLatin1String(".BAK")))
            QCOMPARE(readAll(archive + "W2022.WDT"), wetsub::YearFileText(2022, old2022));
    }

    // The range is 2020 to 2023 in each row, and the failed year itself counts as not written. A
    // single year is named alone, without bis, as in the last row.
    void writeErrorTexts_data()
    {
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("tail");
        QTest::newRow("first") << 2020 << "Noch kein Jahr wurde geschrieben. Nicht geschrieben: 2020 bis 2023.";
        QTest::newRow("third") << 2022 << "Schon geschrieben: 2020 bis 2021. Nicht geschrieben: 2022 bis 2023.";
        QTest::newRow("last") << 2023 << "Schon geschrieben: 2020 bis 2022. Nicht geschrieben: 2023.";
    }

    void writeErrorTexts()
    {
        QFETCH(int, failed);
        QFETCH(QString, tail);
        // The text is built from the arguments alone, so neither the path nor the reason needs a
        // real file or a real error.
        QCOMPARE(WriteErrorText("/a/W.WDT", "Kein Platz", 2020, failed, 2023),
                 "Die Jahresdatei /a/W.WDT konnte nicht geschrieben werden:\nKein Platz\n" + tail);
    }

    // The input file gone between analysis and import: an error, nothing written.
    void fileVanished()
    {
        const QString archive = newArchive();
        const QString file = csv("01.01.2021;1;2;3;4;1000\n");
        const TAnalysis a = AnalyseLines(LoadTextLines(file), TCsvLayout(), Now);
        QVERIFY(a.Ok);
        // The analysis has already succeeded with its own copy of the lines. ApplyFile reads the
        // file again by name and so meets the loss.
        QVERIFY(QFile::remove(file));
        TCsvImport imp(archive, TCsvLayout(), a.Cols, a.DMin, a.DMax);
        QVERIFY_THROWS_EXCEPTION(platform::EInOutError, imp.ApplyFile(file, Now));
        // The archive was empty at the start and must still be: a failed ApplyFile leaves no year
        // file behind, not even a partial one.
        QCOMPARE(QDir(archive).entryList(QDir::Files), QStringList());
    }
};

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// after it. Without that include the meta-object would be missing at link time.
QW_TEST_GUILESS_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
