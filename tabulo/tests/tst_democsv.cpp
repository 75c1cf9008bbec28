// The demo CSV: it is what the converter makes of the DWD file, and its import
// gives the demo archive's values back. QW_WRITE_DEMO=1 writes it anew.
#include "tabulo/CsvImport.h"
#include "tabulo/DemoCsv.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tabulo;

namespace {

// Must stay ahead of the two paths below: objects at namespace scope are initialised in the order
// of their definition, and both are built from Root.
const QString Root = QDir(QStringLiteral(QW_TEST_DATA "/../../..")).absolutePath();
const QString DwdFile = Root + "/demo/source/dwd_produkt_klima_tag_20231229_20250630_01420.txt";
const QString DemoCsv = Root + "/tabulo/demo/Tageswerte.csv";

// A file that cannot be opened gives the same empty array as an empty file, so callers have to
// check for content.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
};

QW_TEST_GUILESS_MAIN(TestDemoCsv)
#include "tst_democsv.moc"
