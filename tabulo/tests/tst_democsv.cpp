// The demo files: they are what the converter makes of the DWD file, and
// their import gives the demo archive's values back. QW_WRITE_DEMO=1 writes
// them anew.
#include "tabulo/CsvBatch.h"
#include "tabulo/CsvImport.h"
#include "tabulo/DemoCsv.h"
#include "tabulo/ZipSource.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace tabulo;

namespace {

const QString Root = QDir(QStringLiteral(QW_TEST_DATA "/../../..")).absolutePath();
const QString DwdFile = Root + "/demo/source/dwd_produkt_klima_tag_20231229_20250630_01420.txt";
const QString DemoDir = Root + "/tabulo/demo";
const QString DemoCsv = DemoDir + "/Tageswerte.csv";

// A file that cannot be opened gives the same empty array as an empty file, so callers have to
// check for content.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The zip as DWD hands it out: the product file beside a station description.
bool writeZip(const QString& zipName, const QString& member, const QByteArray& bytes)
{
    static const QByteArray about = "Stations_id;Stationsname\r\n1420;Frankfurt/Main\r\n";
    QFile::remove(zipName);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zipName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    const std::pair<QString, const QByteArray*> members[] = {{"Metadaten_Geographie_01420.txt", &about},
                                                             {member, &bytes}};
    for (const auto& [name, data] : members) {
        zip_source_t* src = zip_source_buffer(z, data->constData(), zip_uint64_t(data->size()), 0);
        const zip_int64_t i = src ? zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) : -1;
        if (i < 0 || zip_file_set_mtime(z, zip_uint64_t(i), 1751328000, 0) < 0) {  // 1 July 2025
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

}  // namespace

class TestDemoCsv : public QObject {
    Q_OBJECT
private slots:
    void committedFileIsCurrent()
    {
        QString error;
        // An empty result stands for failure here, and the reason is expected in error.
        const QByteArray bytes = DemoCsvBytes(readAll(DwdFile), &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        // The rewrite comes before the comparison, so a run with the variable set also checks what
        // it has just written. The end of this block closes f and flushes it before the file is
        // read again.
        if (qEnvironmentVariableIntValue("QW_WRITE_DEMO") == 1) {
            QFile f(DemoCsv);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        QVERIFY2(readAll(DemoCsv) == bytes, "tabulo/demo/Tageswerte.csv is not what the converter makes: "
                                            "run the test with QW_WRITE_DEMO=1");
        QVERIFY(bytes.startsWith("Datum;TMin;TMit;TMax;Regen;Druck\r\n30.12.2023;5,9;8,9;11,3;0,9;1002,6\r\n"));
    }

    // Imported with the default layout from line 2 into an empty folder, every
    // day from the file's first date on holds the archive's values.
    void importGivesTheArchive()
    {
        QTemporaryDir dir;
        TCsvLayout layout;
        layout.FirstLine = 2;
        layout.Settings.DecSeparator = QLatin1Char(',');
        const TAnalysis a = AnalyseLines(LoadTextLines(DemoCsv), layout, QDateTime(QDate(2025, 7, 2), QTime(12, 0)));
        QVERIFY2(a.Ok, qPrintable(a.Error));
        QCOMPARE(a.Cols, DefaultCols);
        QCOMPARE(DateText(a.DMin), QStringLiteral("30.12.2023"));
        QCOMPARE(DateText(a.DMax), QStringLiteral("01.07.2025"));
        TCsvImport imp(dir.path(), layout, a.Cols, a.DMin, a.DMax);
        imp.ApplyFile(DemoCsv, QDateTime(QDate(2025, 7, 2), QTime(12, 0)));
        imp.Save([](const QString&) { return false; });
        int days = 0;
        for (int y = 2023; y <= 2025; ++y) {
            wetsub::TDatBufTyp archive, imported;
            QVERIFY(wetsub::ReadYearFile(Root + "/demo/" + wetsub::YearFileName(std::uint16_t(y)), std::uint16_t(y), archive));
            QVERIFY(wetsub::ReadYearFile(dir.filePath(wetsub::YearFileName(std::uint16_t(y))), std::uint16_t(y), imported));
            for (int m = 1; m <= 12; ++m)
                for (int d = 1; d <= wetsub::DaysOfMonth(m, y); ++d) {
                    const auto& x = archive(m, d);
                    const auto& i = imported(m, d);
                    // Days ahead of 30 December 2023 are not in the CSV. The archive may hold
                    // values for them, so they are checked for absence in the import and not
                    // compared.
                    const bool before = y == 2023 && (m < 12 || d < 30);
                    const QByteArray where = QByteArray::number(d) + '.' + QByteArray::number(m) + '.' + QByteArray::number(y);
                    if (before) {
                        QVERIFY2(!wetsub::TempPresent(i.TMin) && !wetsub::RegenPresent(i.Regen), where);
                        continue;
                    }
                    // The stored fields are compared directly, without tolerance, so the way
                    // through decimal text must not change a value.
                    QVERIFY2(x.TMin == i.TMin && x.T == i.T && x.TMax == i.TMax && x.Regen == i.Regen &&
                                 x.Druck == i.Druck,
                             where);
                    QVERIFY2(!i.Schnee, where);  // the file has no snow mark
                    // Adds 1 for a day with a mean temperature. Two empty year files would also
                    // agree field by field; this count is what tells them from a real import.
                    days += wetsub::TempPresent(i.T);
                }
        }
        // 2 days of 2023, 366 of the leap year 2024 and 181 up to the end of June 2025 make 549.
        QCOMPARE(days, 549);  // 30.12.2023 .. 30.06.2025
    }

    // The demo file of each ready-made layout, and the zip of the DWD one,
    // hold what the converter makes.
    void committedProfileFilesAreCurrent()
    {
        QString error;
        const std::vector<TDemoFile> files = DemoProfileFiles(readAll(DwdFile), &error);
        QVERIFY2(files.size() == 4, qPrintable(error));
        const bool write = qEnvironmentVariableIntValue("QW_WRITE_DEMO") == 1;
        for (const TDemoFile& d : files) {
            const QString name = DemoDir + "/" + d.FileName;
            if (write) {
                QFile f(name);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(d.Bytes);
            }
            QVERIFY2(readAll(name) == d.Bytes, qPrintable(name + " is not what the converter makes: run the test with "
                                                                 "QW_WRITE_DEMO=1"));
        }
        const TDemoFile& dwd = files.front();
        QCOMPARE(dwd.Profile, QStringLiteral("dwd-kl"));
        const QString zipName = DemoDir + "/" + DemoZipName();
        if (write)
            QVERIFY(writeZip(zipName, dwd.FileName, dwd.Bytes));
        QString member;
        QVERIFY2(ReadZipMember(zipName, MaxBatchBytes, &member) == dwd.Bytes,
                 "the demo zip does not hold the DWD demo file: run the test with QW_WRITE_DEMO=1");
        QCOMPARE(member, dwd.FileName);
        // The forms of the sources, and the gaps DWD marks with -999.
        QVERIFY(dwd.Bytes.startsWith("STATIONS_ID;MESS_DATUM; RSK;  PM; TMK; TXK; TNK;eor\r\n"
                                     "       1420;20231229;   0.9; 1001.40;   10.0;   11.5;    8.5;eor\r\n"));
        QVERIFY(dwd.Bytes.contains("       1420;20250503;-999;-999;   17.7;"));
        QVERIFY(files[1].Bytes.contains("\n\"GM000004933\",\"FRANKFURT MAIN, GM\",\"2023-12-30\",\"0.035\","
                                        "\"48.02\",\"52.34\",\"42.62\"\n"));
        QVERIFY(files[2].Bytes.contains("\n2023-12-30,8.9,5.9,11.3,0.0,,,,,1002.6,\n"));
        QVERIFY(files[3].Bytes.startsWith("29.12.23;;;;8,5;;11,5;;;;;;;;0,9;10,0\r\n"));
    }

    // Each ready-made layout imports its demo file into the demo archive's
    // values, as far as its source holds them; the DWD one also from the
    // zip. The rest stays missing.
    void profileImportGivesTheArchive_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("pressure");  // the source holds a daily mean pressure
        const std::vector<TDemoFile> files = DemoProfileFiles(readAll(DwdFile));
        QVERIFY(files.size() == 4);
        QTest::newRow("dwd-kl") << "dwd-kl" << files[0].FileName << true;
        QTest::newRow("dwd-kl zip") << "dwd-kl" << DemoZipName() << true;
        QTest::newRow("noaa-daily") << "noaa-daily" << files[1].FileName << false;
        QTest::newRow("meteostat-daily") << "meteostat-daily" << files[2].FileName << true;
        QTest::newRow("cumulus-dayfile") << "cumulus-dayfile" << files[3].FileName << false;
    }

    void profileImportGivesTheArchive()
    {
        QFETCH(QString, profile);
        QFETCH(QString, file);
        QFETCH(bool, pressure);
        QTemporaryDir dir;
        const QString input = DemoDir + "/" + file;
        const int rc = RunCommandLine({"Tabulo", "--import", input, "--archive", dir.path(), "--profile", profile, "--yes"},
                                      dir.filePath("Tabulo.ini"), [](const QString&) { return false; });
        QCOMPARE(rc, int(exOk));
        QCOMPARE(QDir(dir.path()).entryList({"W*.WDT"}, QDir::Files, QDir::Name),
                 QStringList({"W2023.WDT", "W2024.WDT", "W2025.WDT"}));
        int days = 0;
        for (int y = 2023; y <= 2025; ++y) {
            wetsub::TDatBufTyp archive, imported;
            QVERIFY(wetsub::ReadYearFile(Root + "/demo/" + wetsub::YearFileName(std::uint16_t(y)), std::uint16_t(y), archive));
            QVERIFY(wetsub::ReadYearFile(dir.filePath(wetsub::YearFileName(std::uint16_t(y))), std::uint16_t(y), imported));
            wetsub::TDatBufTyp empty;
            wetsub::ClearYear(y, empty);
            for (int m = 1; m <= 12; ++m)
                for (int d = 1; d <= wetsub::DaysOfMonth(m, y); ++d) {
                    const auto& x = archive(m, d);
                    const auto& i = imported(m, d);
                    const auto& e = empty(m, d);
                    const QByteArray where = QByteArray::number(d) + '.' + QByteArray::number(m) + '.' + QByteArray::number(y);
                    QVERIFY2(i.TMin == x.TMin && i.T == x.T && i.TMax == x.TMax && i.Regen == x.Regen, where);
                    QVERIFY2(i.Druck == (pressure ? x.Druck : e.Druck), where);
                    QVERIFY2(!i.Schnee, where);  // no layout imports the snow mark
                    days += wetsub::TempPresent(i.T) || wetsub::RegenPresent(i.Regen);
                }
        }
        QCOMPARE(days, 551);  // 29.12.2023 .. 01.07.2025 (its precipitation only)
    }
};

QW_TEST_GUILESS_MAIN(TestDemoCsv)
#include "tst_democsv.moc"
