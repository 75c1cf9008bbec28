// The history file: record conversion, month extraction, messages, the
// remembered directory that spares rereading an unchanged file, and the
// neighbouring months made ready in the background.
#include "HwReference.h"
#include "HwTestFiles.h"
#include "brisko/HwData.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QPoint>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace brisko;

namespace {

using TRecs = std::vector<THwDataRecord>;

// Ends the program on a date that cannot be encoded. Otherwise a slip in a table would leave the
// stamp at 0, which the reader takes for a record without a date.
double at(int y, int m, int d, int h = 0, int n = 0)
{
    double dt = 0;
    if (!wetsub::TryEncodeDateTime(y, m, d, h, n, 0, 0, dt))
        qFatal("bad date in a test");
    return dt;
}

// A record whose values tell records apart: TOut carries a tag.
THwDataRecord rec(double dt, float tag = 0)
{
    // The tag sits in a float, which holds whole numbers exactly up to 2^24, so record counters
    // can be compared without a tolerance.
    THwDataRecord r;
    r.DT = dt;
    r.PrsAbs = 990.5f;
    r.PrsRel = 1013.25f;
    r.Wind = 2.5f;
    r.WDir = 3;
    r.WMax = 5.0f;
    r.RRel = 7.0f;
    r.RAbs = 0.3f;
    r.TIn = 21.5f;
    r.TOut = tag;
    r.HumIn = 45.0f;
    r.HumOut = 80.0f;
    r.Dummy = 0xDEADBEEF;
    return r;
}

QByteArray bytesOf(const TRecs& recs)
{
    // Records lie back to back with no header, so the index in the vector is the index in the
    // file. The tests rely on this when they count bytes read or exchange records by position.
    QByteArray b(qsizetype(recs.size() * HwRecordSize), '\0');
    for (std::size_t i = 0; i < recs.size(); ++i)
        EncodeHwRecord(recs[i], reinterpret_cast<std::uint8_t*>(b.data()) + i * HwRecordSize);
    return b;
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    // A failed check in here returns to the caller, which goes on; the test is still reported as
    // failed.
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Element 0 is left out by default because it is not a record of the month: in mon it is the
// record before, in last it is zero. Callers pass 0 to compare it as well.
std::vector<float> tags(const TDataArray& a, std::size_t from = 1)
{
    std::vector<float> t;
    for (std::size_t i = from; i < a.size(); ++i)
        t.push_back(float(a[i].TempA));
    return t;
}

using brisko::test::ReferenceMonth;

// The month `step` months from month/year.
QPoint stepped(int month, int year, int step)
{
    // Counts months from year 0, so that a step across the turn of the year needs no special case:
    // December 2023 and +1 give k = 24288, and from that month 1 of 2024.
    const int k = year * 12 + month - 1 + step;
    return {k % 12 + 1, k / 12};
}

// Half-hourly records from November 2023 to April 2024 after one of June 2023
// (the latest before every month), some written out of order across the
// months' starts and a few days apart, one without a date.
TRecs neighbourFile()
{
    TRecs recs{rec(at(2023, 6, 15, 8), -1)};
    // The maker runs before its record is appended, so the tag equals the record's index in the
    // vector. The June record in front has the tag -1 instead.
    brisko::test::AddSeries(recs, at(2023, 11, 1), at(2024, 5, 1), 30,
                            [&](double dt) { return rec(dt, float(recs.size())); });
    for (std::size_t i = 1; i < recs.size(); ++i)
        if (i > 3 && std::floor(recs[i].DT) != std::floor(recs[i - 1].DT) && i % 3 == 0)
            std::swap(recs[i - 3], recs[i + 2]);  // near a day's start: across every month's start too
    // Exchanges records 200 places apart, which is 100 hours here: 500 with 700, 2277 with 2477
    // and so on up to 7608 with 7808.
    for (std::size_t i = 500; i + 200 < recs.size(); i += 1777)
        std::swap(recs[i], recs[i + 200]);
    // A stamp of 0 is no plausible date. The record falls out of January 2024, and both the reader
    // and the plain extraction have to skip it.
    recs[4000].DT = 0;
    return recs;
}

// What the reader answered is what a fresh reader answers, to the byte.
void compareWithFresh(const QString& name, int month, int year, const THistoryResult& res, const TDataArray& mon,
                      const TDataArray& last)
{
    // A new reader holds nothing from earlier calls, so its answer comes straight from the file.
    // FileRead is not compared, as it may rightly differ: the tested reader can have the month in
    // memory.
    THistoryReader fresh;
    TDataArray fMon, fLast;
    const THistoryResult f = fresh.ReadHistoryMonth(name, month, year, fMon, fLast);
    QVERIFY(f.Ok && f.SetCount);
    QCOMPARE(res.Ok, f.Ok);
    QCOMPARE(res.Message, f.Message);
    QCOMPARE(res.Caption, f.Caption);
    QCOMPARE(res.SetCount, f.SetCount);
    QCOMPARE(res.Count, f.Count);
    QCOMPARE(res.CountText, f.CountText);
    QCOMPARE(mon.size(), fMon.size());
    QCOMPARE(mon, fMon);
    QCOMPARE(last, fLast);
}

}  // namespace

// Writes history files of known content and compares what THistoryReader returns with fixed tags,
// with ReferenceMonth or with a fresh reader. A reader keeps state between calls: recent months,
// its directory and neighbours prepared in the background. Many tests therefore make several calls
// on one reader and watch FileRead and LastBytesRead to tell where an answer came from. The order
// of the calls in such a test is part of what it checks.
class TestHwData : public QObject {
    Q_OBJECT

private slots:
    void init();
    void conversion();
    void varProps_data();
    void varProps();
    void rangeTestInSinglePrecision_data();
    void rangeTestInSinglePrecision();
    void valAddressesTheFields();
    void month_data();
    void month();
    void trailingBytesIgnored_data();
    void trailingBytesIgnored();
    void messages_data();
    void messages();
    void unreadableFile();
    void failureKeepsArrays();
    void sameMonthAgainReadsNothing();
    void otherMonthReadsOnlyItsRecords();
    void appendedFileIsReadAgain();
    void matchesPlainExtraction_data();
    void matchesPlainExtraction();
    void yearMatchesPlainExtraction_data();
    void yearMatchesPlainExtraction();
    void recordsOutOfOrder_data();
    void recordsOutOfOrder();
    void backAndForthReadsNothing();
    void otherMonthOutOfOrderInLongRuns_data();
    void otherMonthOutOfOrderInLongRuns();
    void neighbourMonthIsPrepared_data();
    void neighbourMonthIsPrepared();
    void preparedMonthOfChangedFile_data();
    void preparedMonthOfChangedFile();
    void callWhilePreparing_data();
    void callWhilePreparing();

private:
    QTemporaryDir FDir;
    QString FName;
};

void TestHwData::init()
{
    // Runs before each test and each data row, so every row starts without a file. The name stays
    // the same throughout; a reader, though, is made anew in each test and cannot mistake one
    // row's file for another's.
    FName = FDir.filePath("history.dat");
    QFile::remove(FName);
}

void TestHwData::conversion()
{
    THwDataRecord r = rec(at(2024, 3, 5, 14, 30), -3.7f);
    const TDataRecord d = ConvertHistoryRecord(r);
    QCOMPARE(d.DateTime, r.DT);
    QCOMPARE(d.TempI, 21.5);
    QCOMPARE(d.TempA, double(-3.7f));  // widened, not rounded to -3.7
    // The double nearest to -3.7 is a different number from the widened float, so a conversion
    // that rounds to one decimal would fail here.
    QVERIFY(d.TempA != -3.7);
    QCOMPARE(d.HumI, 45.0);
    QCOMPARE(d.HumA, 80.0);
    QCOMPARE(d.Prs, 1013.25);
    QCOMPARE(d.Rain, double(0.3f));
    QCOMPARE(d.WSpeed, 9.0);  // 2.5 m/s
    QCOMPARE(d.WDir, 67.5);   // sector 3
    // The gust is converted as the wind is, from m/s to km/h: 5.0 * 3.6 = 18.0.
    QCOMPARE(d.WGust, 18.0);
    // The history record has no such value; the field keeps its 0.
    QCOMPARE(d.Chill, 0.0);
    r.WDir = 15;
    // Sixteen sectors of 22.5 degrees: 15 is the last and gives 337.5, so the direction stays
    // below 360.
    QCOMPARE(ConvertHistoryRecord(r).WDir, 337.5);
}

void TestHwData::varProps_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("decimal");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("delta");
    QTest::newRow("diTempI") << int(diTempI) << "Temp. I" << "°C" << 5 << 1 << -40.0 << 60.0 << 5.0;
    QTest::newRow("diTempO") << int(diTempO) << "Temp. A" << "°C" << 5 << 1 << -40.0 << 60.0 << 7.0;
    QTest::newRow("diHumI") << int(diHumI) << "Feuchte I" << "%" << 3 << 0 << 0.0 << 100.0 << 20.0;
    QTest::newRow("diHumO") << int(diHumO) << "Feuchte A" << "%" << 3 << 0 << 0.0 << 100.0 << 30.0;
    QTest::newRow("diPrs") << int(diPrs) << "Luftdruck" << "hPa" << 5 << 0 << 850.0 << 1150.0 << 20.0;
    QTest::newRow("diRain") << int(diRain) << "Regen" << "l/m²" << 5 << 2 << 0.0 << 100.0 << 30.0;
    QTest::newRow("diSpeed") << int(diSpeed) << "Wind" << "km/h" << 5 << 1 << 0.0 << 150.0 << 40.0;
    QTest::newRow("diDir") << int(diDir) << "Richtung" << "°" << 5 << 0 << 0.0 << 359.0 << 360.0;
    QTest::newRow("diGust") << int(diGust) << "Böen" << "km/h" << 5 << 1 << 0.0 << 150.0 << 40.0;
    QTest::newRow("diChill") << int(diChill) << "gef. Temp." << "°C" << 5 << 1 << -40.0 << 60.0 << 5.0;
}

void TestHwData::varProps()
{
    QFETCH(int, index);
    const common::TVarProp& p = VarProps[TDataIndex(index)];
    // QTEST fetches the expected value from the named column itself, which is why only the index
    // needs a QFETCH.
    QTEST(p.Name, "name");
    QTEST(p.VUnit, "unit");
    QTEST(p.Digits, "digits");
    QTEST(p.Decimal, "decimal");
    QTEST(p.Min, "min");
    QTEST(p.Max, "max");
    QTEST(p.Delta, "delta");
}

void TestHwData::rangeTestInSinglePrecision_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("60 genau") << int(diTempO) << 60.0 << true;
    // Near 60 neighbouring floats are about 0.0000038 apart. 60.000001 is therefore rounded to 60
    // and passes, while 60.00001 lands on a float above 60 and fails.
    QTest::newRow("60.000001 wird 60") << int(diTempO) << 60.000001 << true;
    QTest::newRow("60.00001") << int(diTempO) << 60.00001 << false;
    QTest::newRow("-40") << int(diTempO) << -40.0 << true;
    QTest::newRow("gelöscht") << int(diRain) << DeletedValue << false;
    // Comparisons with NaN are false, so a test written as "below the minimum or above the
    // maximum" would let it through. This row demands that it is refused.
    QTest::newRow("NaN") << int(diPrs) << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("1e300") << int(diPrs) << 1e300 << false;
    QTest::newRow("Richtung 359") << int(diDir) << 359.0 << true;
    QTest::newRow("Richtung 360") << int(diDir) << 360.0 << false;
}

void TestHwData::rangeTestInSinglePrecision()
{
    QFETCH(int, index);
    QFETCH(double, value);
    QFETCH(bool, valid);
    QCOMPARE(common::InRange(VarProps[TDataIndex(index)], value), valid);
}

void TestHwData::valAddressesTheFields()
{
    TDataRecord d;
    // Each field gets a value that follows from its index, so two exchanged fields would show up
    // below. DateTime has no index in this range and must stay 0.
    for (int i = diTempI; i <= diChill; ++i)
        d.Val(TDataIndex(i)) = i * 10;
    QCOMPARE(d.TempI, 10.0);
    QCOMPARE(d.TempA, 20.0);
    QCOMPARE(d.HumI, 30.0);
    QCOMPARE(d.HumA, 40.0);
    QCOMPARE(d.Prs, 50.0);
    QCOMPARE(d.Rain, 60.0);
    QCOMPARE(d.WSpeed, 70.0);
    QCOMPARE(d.WDir, 80.0);
    QCOMPARE(d.WGust, 90.0);
    QCOMPARE(d.Chill, 100.0);
    QCOMPARE(d.DateTime, 0.0);
}

// Month March 2024 of differently shaped files. Tags: MonData[0], the month's
// records, LastData's records (element 0 all zero), count label or none.
void TestHwData::month_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<float>("tag0");
    QTest::addColumn<std::vector<float>>("monTags");
    QTest::addColumn<std::vector<float>>("lastTags");
    QTest::addColumn<QString>("count");  // empty: the label keeps its text

    // Records reach the file in the order they are listed, which the rows use to put some of them
    // out of sequence.
    const auto f = [](std::initializer_list<THwDataRecord> l) { return bytesOf(TRecs(l)); };
    QTest::newRow("leere Datei") << QByteArray() << 0.0f << std::vector<float>{} << std::vector<float>{} << "";
    // The day before March begins at 29 February 00:00. Tags 1 and 9 lie in it, while 8, at 23:00
    // on the 28th, is too early. Tag 9 is the latest record before the month and so becomes
    // element 0 too.
    QTest::newRow("außer der Reihe")
        << f({rec(at(2024, 3, 2), 3), rec(at(2024, 2, 29, 12), 1), rec(at(2024, 3, 1, 6), 2),
              rec(at(2024, 2, 29, 23), 9), rec(at(2024, 2, 28, 23), 8)})
        << 9.0f << std::vector<float>{2, 3} << std::vector<float>{1, 9} << "2 Sätze";
    // The month includes its first midnight and excludes that of the next month: tag 2 belongs to
    // March, tag 4 does not.
    QTest::newRow("00:00 des Ersten und des Folgemonats")
        << f({rec(at(2024, 2, 29, 23, 59), 1), rec(at(2024, 3, 1), 2), rec(at(2024, 3, 31, 23, 59), 3),
              rec(at(2024, 4, 1), 4)})
        << 1.0f << std::vector<float>{2, 3} << std::vector<float>{1} << "2 Sätze";
    // A record exactly 24 hours before the month still counts for the day before; the one a minute
    // earlier does not.
    QTest::newRow("24 Stunden genau")
        << f({rec(at(2024, 2, 28, 23, 59), 1), rec(at(2024, 2, 29), 2), rec(at(2024, 3, 1, 1), 3)})
        << 2.0f << std::vector<float>{3} << std::vector<float>{2} << "1 Sätze";
    QTest::newRow("Datei beginnt im Monat")
        << f({rec(at(2024, 3, 10), 5), rec(at(2024, 3, 11), 6)}) << 5.0f << std::vector<float>{5, 6}
        << std::vector<float>{} << "2 Sätze";
    // Element 0 is the latest earlier record however old it is, here four months, while the list
    // of the day before stays without records.
    QTest::newRow("Lücke vor dem Monat")
        << f({rec(at(2023, 11, 3, 8), 7), rec(at(2024, 3, 4), 8)}) << 7.0f << std::vector<float>{8}
        << std::vector<float>{} << "1 Sätze";
    // With no record in the month both arrays come back empty, even though there are records in
    // the 24 hours before it.
    QTest::newRow("Datei endet vor dem Monat")
        << f({rec(at(2024, 2, 20), 1), rec(at(2024, 2, 29, 23, 59), 2)}) << 0.0f << std::vector<float>{}
        << std::vector<float>{} << "";
    QTest::newRow("Datei beginnt nach dem Monat")
        << f({rec(at(2024, 4, 1), 1), rec(at(2024, 4, 2), 2)}) << 0.0f << std::vector<float>{}
        << std::vector<float>{} << "";
    QTest::newRow("keine Sätze in den 24 Stunden davor")
        << f({rec(at(2024, 2, 27, 12), 1), rec(at(2024, 3, 1, 0, 30), 2)}) << 1.0f << std::vector<float>{2}
        << std::vector<float>{} << "1 Sätze";
    // Sorting has to be stable: of two records with the same time, the one that stands first in
    // the file stays first. No record precedes the month, so element 0 repeats the one of 4 March.
    QTest::newRow("gleiche Zeit: Dateireihenfolge")
        << f({rec(at(2024, 3, 5), 1), rec(at(2024, 3, 5), 2), rec(at(2024, 3, 4), 0)}) << 0.0f
        << std::vector<float>{0, 1, 2} << std::vector<float>{} << "3 Sätze";
    // 0.0, NaN and 1e300 stand for no usable time. NaN would also upset a sort, as it is neither
    // below nor above another value, so such records have to go before sorting.
    QTest::newRow("Zeitstempel ohne Datum zählen nicht")
        << f({rec(at(2024, 3, 5), 1), rec(0.0, 7), rec(at(2024, 3, 6), 2),
              rec(std::numeric_limits<double>::quiet_NaN(), 8), rec(at(2024, 3, 7), 3), rec(1e300, 9),
              rec(at(2024, 3, 8), 4)})
        << 1.0f << std::vector<float>{1, 2, 3, 4} << std::vector<float>{} << "4 Sätze";
    TRecs halfHourly;
    for (int d = 1; d <= 31; ++d)
        for (int h = 0; h < 48; ++h)
            halfHourly.push_back(rec(at(2024, 3, d, h / 2, h % 2 * 30), float(d)));
    std::vector<float> monthTags;
    for (auto& r : halfHourly)
        monthTags.push_back(r.TOut);
    QTest::newRow("halbstündlich") << bytesOf(halfHourly) << 1.0f << monthTags << std::vector<float>{}
                                   << "1488 Sätze";
}

void TestHwData::month()
{
    QFETCH(QByteArray, file);
    QFETCH(float, tag0);
    QFETCH(std::vector<float>, monTags);
    QFETCH(std::vector<float>, lastTags);
    QFETCH(QString, count);
    writeFile(FName, file);
    // The arrays start with elements in them to show that a successful call replaces the content
    // and does not append to it.
    TDataArray mon(3), last(2);  // whatever a previous month left
    THistoryReader reader;
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(res.Ok);
    QCOMPARE(res.Message, QString());
    // Without records in the month the result carries no count, and the caller is told to leave
    // its label as it is.
    QCOMPARE(res.SetCount, !count.isEmpty());
    QCOMPARE(res.CountText, count);
    if (monTags.empty()) {
        QVERIFY(mon.empty());
        QVERIFY(last.empty());
        return;
    }
    // One more than the month's records, because of element 0; Count leaves that element out.
    QCOMPARE(mon.size(), monTags.size() + 1);
    QCOMPARE(res.Count, int(monTags.size()));
    QCOMPARE(float(mon[0].TempA), tag0);
    QCOMPARE(tags(mon), monTags);
    for (std::size_t i = 2; i < mon.size(); ++i)
        QVERIFY(mon[i - 1].DateTime <= mon[i].DateTime);
    QVERIFY(mon[1].DateTime >= at(2024, 3, 1) && mon.back().DateTime < at(2024, 4, 1));
    QCOMPARE(last.size(), lastTags.size() + 1);
    QCOMPARE(last[0], TDataRecord());
    QCOMPARE(tags(last), lastTags);
    if (QTest::currentDataTag() == QByteArray("Datei beginnt im Monat"))
        QCOMPARE(mon[0], mon[1]);
}

void TestHwData::trailingBytesIgnored_data()
{
    QTest::addColumn<int>("extra");
    // One full record is 56 bytes, so these are the shortest and the longest remainder a started
    // second record can leave.
    QTest::newRow("57 Bytes") << 1;
    QTest::newRow("111 Bytes") << 55;
}

void TestHwData::trailingBytesIgnored()
{
    QFETCH(int, extra);
    QByteArray b = bytesOf({rec(at(2024, 3, 7, 9), 4)});
    // The start of a second record, as while the station program writes it.
    b += bytesOf({rec(at(2024, 3, 8), 5)}).left(extra);
    writeFile(FName, b);
    TDataArray mon, last;
    THistoryReader reader;
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(res.Ok);
    QCOMPARE(res.CountText, QStringLiteral("1 Sätze"));
    // Nothing comes before the only record, so it also fills element 0.
    QCOMPARE(tags(mon, 0), (std::vector<float>{4, 4}));
}

void TestHwData::messages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("fehlt") << "fehlt" << int(THistoryStatus::NotFound) << "nicht gefunden!";
    QTest::newRow("Ordner") << "Ordner" << int(THistoryStatus::NotFound) << "nicht gefunden!";
    // A pipe exists but is no regular file. Opening one for reading normally waits for a writer,
    // so a reader that did not turn it away would hang this row.
    QTest::newRow("Pipe") << "Pipe" << int(THistoryStatus::CannotOpen) << "kann nicht geöffnet werden!";
    QTest::newRow("Nullen") << "Nullen" << int(THistoryStatus::NoHistoryData) << "enthält keine gültigen Datensätze!";
    QTest::newRow("36-Byte-Sätze") << "36" << int(THistoryStatus::NoHistoryData)
                                   << "enthält keine gültigen Datensätze!";
}

void TestHwData::messages()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, text);
    if (kind == "Ordner")
        QVERIFY(QDir(FDir.path()).mkdir("history.dat"));
    else if (kind == "Pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(FName).constData(), 0600), 0);
    else if (kind == "Nullen")
        writeFile(FName, QByteArray(56 * 100, '\0'));
    else if (kind == "36") {
        // A log of another station: a time stamp and seven values in 36 bytes.
        QByteArray b;
        // 36 and 56 bytes meet every 504 bytes, so at least every ninth 56-byte slot begins with a
        // real stamp of March 2024. A few plausible stamps must therefore not be enough for a file
        // to pass as a history.
        for (int i = 0; i < 400; ++i) {
            QByteArray r(36, '\0');
            const double dt = at(2024, 3, 1) + i / 1440.0;
            std::memcpy(r.data(), &dt, 8);
            for (int k = 0; k < 7; ++k) {
                const float v = 5.0f + float(k) * 3.3f + float(i % 10) * 0.1f;
                std::memcpy(r.data() + 8 + 4 * k, &v, 4);
            }
            b += r;
        }
        writeFile(FName, b);
    }
    TDataArray mon, last;
    THistoryReader reader;
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(!res.Ok);
    QCOMPARE(int(res.Status), status);
    // The message names the file first and uses CR LF between its two lines, also on systems where
    // a line ends with LF alone.
    QCOMPARE(res.Message, "Datei: " + FName + "\r\n" + text);
    QCOMPARE(res.Caption, QStringLiteral("Wetterdaten importieren"));
    QVERIFY(!res.SetCount);
    // init() calls QFile::remove, which does not delete a folder, so this row has to clear away
    // its own before the next one begins.
    if (kind == "Ordner")
        QDir(FName).removeRecursively();
}

void TestHwData::unreadableFile()
{
    // Permission bits do not stop root from reading, so the call would succeed and the test would
    // say nothing.
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    writeFile(FName, bytesOf({rec(at(2024, 3, 1), 1)}));
    // The owner may write but not read: the file is found, and opening it for reading fails.
    QVERIFY(QFile::setPermissions(FName, QFile::WriteOwner));
    TDataArray mon, last;
    THistoryReader reader;
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(!res.Ok);
    QCOMPARE(res.Message, "Datei: " + FName + "\r\nkann nicht geöffnet werden!");
}

void TestHwData::failureKeepsArrays()
{
    writeFile(FName, bytesOf({rec(at(2024, 2, 29), 1), rec(at(2024, 3, 1), 2)}));
    TDataArray mon, last;
    THistoryReader reader;
    QVERIFY(reader.ReadHistoryMonth(FName, 3, 2024, mon, last).Ok);
    // The copies are compared after two kinds of failure, a file that is missing and one whose
    // content no longer holds records. A caller can thus go on showing the old month when a call
    // fails.
    const TDataArray mon0 = mon, last0 = last;
    QVERIFY(!reader.ReadHistoryMonth(FDir.filePath("anders.dat"), 3, 2024, mon, last).Ok);
    QCOMPARE(mon, mon0);
    QCOMPARE(last, last0);
    // Ten records of zeros take the place of the two real ones under the same name. The reader has
    // to notice the change instead of answering with the March it kept.
    writeFile(FName, QByteArray(560, '\0'));
    QVERIFY(!reader.ReadHistoryMonth(FName, 3, 2024, mon, last).Ok);
    QCOMPARE(mon, mon0);
    QCOMPARE(last, last0);
}

void TestHwData::sameMonthAgainReadsNothing()
{
    TRecs recs;
    for (int d = 1; d <= 29; ++d)
        recs.push_back(rec(at(2024, 2, d, 12), float(d)));
    for (int d = 1; d <= 31; ++d)
        recs.push_back(rec(at(2024, 3, d, 12), float(100 + d)));
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon, last;
    THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(res.Ok && res.FileRead);
    // The first call reads the whole file, 60 records or 3360 bytes, although only March is asked
    // for.
    QCOMPARE(reader.LastBytesRead(), quint64(recs.size() * 56));
    const TDataArray mon0 = mon, last0 = last;
    // Emptied so that the second call has to fill them again; otherwise the old content would pass
    // the comparison.
    mon.clear();
    last.clear();
    res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(res.Ok);
    QVERIFY(!res.FileRead);
    QCOMPARE(reader.LastBytesRead(), quint64(0));
    QCOMPARE(res.CountText, QStringLiteral("31 Sätze"));
    QCOMPARE(mon, mon0);
    QCOMPARE(last, last0);
}

void TestHwData::otherMonthReadsOnlyItsRecords()
{
    TRecs recs;
    for (int m = 1; m <= 6; ++m)
        for (int d = 1; d <= 28; ++d)
            for (int h = 0; h < 24; ++h)
                recs.push_back(rec(at(2024, m, d, h), float(m * 100 + d)));
    // There are 672 records to a month: this exchanges one of January with one of March, and the
    // next line one of May with one of January.
    std::swap(recs[100], recs[2000]);  // a few out of place
    std::swap(recs[3000], recs[10]);
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon, last, refMon, refLast;
    QVERIFY(reader.ReadHistoryMonth(FName, 1, 2024, mon, last).Ok);
    // Jumps about so that months are reached from both sides. July has no records and must come
    // out empty, and January at the end was already the first month read.
    for (int m : {4, 2, 5, 6, 7, 3, 1}) {
        const THistoryResult res = reader.ReadHistoryMonth(FName, m, 2024, mon, last);
        QVERIFY(res.Ok);
        // A third of the 4032 records is 1344, twice the size of a month, so reading the whole
        // file again would fail clearly.
        if (m != 1 && m != 7)  // the out-of-place records add a little
            QVERIFY2(reader.LastBytesRead() < quint64(recs.size() * 56) / 3, qPrintable(QString::number(m)));
        ReferenceMonth(recs, m, 2024, refMon, refLast);
        QCOMPARE(mon, refMon);
        QCOMPARE(last, refLast);
    }
}

void TestHwData::appendedFileIsReadAgain()
{
    TRecs recs{rec(at(2024, 3, 1), 1), rec(at(2024, 3, 2), 2)};
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon, last;
    QCOMPARE(reader.ReadHistoryMonth(FName, 3, 2024, mon, last).CountText, QStringLiteral("2 Sätze"));
    {
        QFile f(FName);
        QVERIFY(f.open(QIODevice::Append));
        f.write(bytesOf({rec(at(2024, 3, 3), 3)}));
    }
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    // The file grew since the last call, so the month kept in memory no longer counts although its
    // name and month are the same.
    QVERIFY(res.FileRead);
    QCOMPARE(res.CountText, QStringLiteral("3 Sätze"));
    QCOMPARE(tags(mon), (std::vector<float>{1, 2, 3}));
}

void TestHwData::matchesPlainExtraction_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("dirLimit");
    for (int seed = 1; seed <= 6; ++seed) {
        // One limit is far above the 3000 records written and the other far below, so the
        // directory's limit must not show in the results.
        QTest::addRow("Zufall %d", seed) << seed << (1 << 20);
        QTest::addRow("Zufall %d, kleines Verzeichnis", seed) << seed << 200;
    }
}

void TestHwData::matchesPlainExtraction()
{
    // Records around a few months, mostly in order, some shuffled, some with
    // equal times, some without a date: every month comes out as the plain
    // sort-and-scan gives it, first through a whole pass, then from the directory.
    QFETCH(int, seed);
    QFETCH(int, dirLimit);
    // The seed fixes the sequence, so a failing row builds the same file again on each run.
    QRandomGenerator rng{quint32(seed)};
    TRecs recs;
    double t = at(2023, 11, 20);
    for (int i = 0; i < 3000; ++i) {
        // One record in three gets the time of the one before it, which puts the order of equal
        // stamps to the test.
        t += rng.bounded(3) == 0 ? 0.0 : rng.bounded(180) / 1440.0;
        if (rng.bounded(50) == 0)
            t += rng.bounded(20);  // a gap of days
        THwDataRecord r = rec(t, float(i));
        // Moves a stamp up to 59 days back while the record keeps its place in the file, or blanks
        // it. The tag still tells the original position.
        if (rng.bounded(40) == 0)
            r.DT = rng.bounded(5) == 0 ? 0.0 : t - rng.bounded(60);  // written out of order, or no date
        recs.push_back(r);
    }
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    reader.SetDirectoryLimit(std::size_t(dirLimit));
    TDataArray mon, last, refMon, refLast;
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < 8; ++k) {
            // m runs on past December: k = 2 gives December 2023, k = 3 gives m = 13 and so
            // January 2024, and k = 7 gives May 2024.
            const int m = 10 + k, month = (m - 1) % 12 + 1, year = 2023 + (m - 1) / 12;
            QVERIFY(reader.ReadHistoryMonth(FName, month, year, mon, last).Ok);
            ReferenceMonth(recs, month, year, refMon, refLast);
            QCOMPARE(mon.size(), refMon.size());
            QCOMPARE(mon, refMon);
            QCOMPARE(last, refLast);
        }
}

void TestHwData::yearMatchesPlainExtraction_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("dirLimit");
    for (int seed = 1; seed <= 4; ++seed) {
        QTest::addRow("Zufall %d", seed) << seed << (1 << 20);
        QTest::addRow("Zufall %d, kleines Verzeichnis", seed) << seed << 200;
    }
}

void TestHwData::yearMatchesPlainExtraction()
{
    // The year's months as the file holds them, converted, are the months of
    // the plain sort-and-scan; the results say what ReadHistoryMonth says.
    QFETCH(int, seed);
    QFETCH(int, dirLimit);
    QRandomGenerator rng{quint32(seed)};
    TRecs recs;
    double t = at(2023, 12, 20);
    for (int i = 0; i < 6000; ++i) {
        t += rng.bounded(3) == 0 ? 0.0 : rng.bounded(180) / 1440.0;
        if (rng.bounded(60) == 0)
            t += rng.bounded(25);
        THwDataRecord r = rec(t, float(i));
        if (rng.bounded(40) == 0)
            r.DT = rng.bounded(5) == 0 ? 0.0 : t - rng.bounded(60);
        recs.push_back(r);
    }
    writeFile(FName, bytesOf(recs));
    // The second reader answers month by month, so the texts and flags of a year call can be held
    // against those of single calls. It keeps the default limit in both kinds of row.
    THistoryReader reader, monthly;
    reader.SetDirectoryLimit(std::size_t(dirLimit));
    // The views give records as the file holds them. They are converted here to make them
    // comparable with the arrays of the reference.
    const auto convert = [](const THwMonthView& v) {
        TDataArray a;
        for (std::size_t i = 0; i < v.size(); ++i)
            a.push_back(ConvertHistoryRecord(v[i]));
        return a;
    };
    int calls = 0;
    reader.ReadHistoryYear(FName, 2024, [&](int month, const THistoryResult& res, const THwMonthView& mon,
                                            const THwMonthView& last) {
        // Requires the months in ascending order from 1. A failed check leaves only this lambda,
        // and the remaining months are still delivered.
        QCOMPARE(month, ++calls);
        TDataArray refMon, refLast, mMon, mLast;
        ReferenceMonth(recs, month, 2024, refMon, refLast);
        QVERIFY(res.Ok);
        QCOMPARE(convert(mon), refMon);
        QCOMPARE(convert(last), refLast);
        const THistoryResult mres = monthly.ReadHistoryMonth(FName, month, 2024, mMon, mLast);
        QCOMPARE(res.SetCount, mres.SetCount);
        QCOMPARE(res.CountText, mres.CountText);
    });
    // Months without records are reported as well, so a caller can count on twelve calls.
    QCOMPARE(calls, 12);
    // A file that is not there: every month says so.
    QStringList messages;
    reader.ReadHistoryYear(FDir.filePath("fehlt.dat"), 2024,
                           [&](int, const THistoryResult& res, const THwMonthView& mon, const THwMonthView&) {
                               QVERIFY(!res.Ok && mon.size() == 0);
                               messages << res.Message;
                           });
    // A missing file does not end the year early either: each month brings the same message and
    // empty views.
    QCOMPARE(messages.size(), 12);
    QCOMPARE(messages.front(), QStringLiteral("Datei: %1\r\nnicht gefunden!").arg(FDir.filePath("fehlt.dat")));
}

void TestHwData::recordsOutOfOrder_data()
{
    // Moves on an hourly series of March (with the day before): the record at
    // `from` is moved to `to`; `twins` gives every other record the time of
    // the one before it.
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<bool>("twins");
    QTest::newRow("einer zu spät") << QList<QPoint>{{100, 400}} << false;
    QTest::newRow("einer zu früh") << QList<QPoint>{{400, 100}} << false;
    // The series has 767 records, so 766 is the last place.
    QTest::newRow("zu spät bis ans Ende") << QList<QPoint>{{30, 766}} << false;
    QTest::newRow("zu früh an den Anfang") << QList<QPoint>{{700, 0}} << false;
    QTest::newRow("zwei zu spät hintereinander") << QList<QPoint>{{100, 300}, {100, 300}} << false;
    QTest::newRow("zu spät, dahinter zu früh") << QList<QPoint>{{100, 300}, {500, 200}} << false;
    QTest::newRow("gleiche Zeiten") << QList<QPoint>{{100, 301}, {600, 20}} << true;
    QTest::newRow("über den Monatsanfang") << QList<QPoint>{{10, 60}, {80, 5}} << false;
}

void TestHwData::recordsOutOfOrder()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(bool, twins);
    TRecs recs;
    // Index 24 is 1 March 00:00, as the series starts 24 hours earlier. It ends at 22:00 on 31
    // March, index 766.
    for (int h = -24; h < 31 * 24 - 1; ++h) {
        const double t = at(2024, 3, 1) + h / 24.0;
        // An odd hour takes the time of the even one before it, so pairs share a stamp and only
        // the file order separates them.
        recs.push_back(rec(twins && (h & 1) ? t - 1 / 24.0 : t, float(recs.size())));
    }
    for (const QPoint& mv : moves) {
        const THwDataRecord r = recs[std::size_t(mv.x())];
        // The record is taken out first, so the target index counts in the shortened list. Moving
        // 30 to 766 then means the very end, which min() also enforces for larger targets.
        recs.erase(recs.begin() + mv.x());
        recs.insert(recs.begin() + std::min<int>(mv.y(), int(recs.size())), r);
    }
    writeFile(FName, bytesOf(recs));
    TDataArray mon, last, refMon, refLast;
    ReferenceMonth(recs, 3, 2024, refMon, refLast);
    THistoryReader reader;
    for (int again = 0; again < 2; ++again) {  // the second time from the kept records
        QVERIFY(reader.ReadHistoryMonth(FName, 3, 2024, mon, last).Ok);
        // Tags are compared before whole records because a failure then shows directly which
        // record is out of place.
        QCOMPARE(tags(mon, 0), tags(refMon, 0));
        QCOMPARE(tags(last, 0), tags(refLast, 0));
        QCOMPARE(mon, refMon);
    }
    int calls = 0;
    reader.ReadHistoryYear(FName, 2024, [&](int month, const THistoryResult&, const THwMonthView& m, const THwMonthView&) {
        // The year call has to put March in the same order as the month call. The count after it
        // makes sure that March was delivered at all.
        if (month != 3)
            return;
        ++calls;
        QCOMPARE(m.size(), refMon.size());
        for (std::size_t i = 0; i < m.size(); ++i)
            QCOMPARE(ConvertHistoryRecord(m[i]), refMon[i]);
    });
    QCOMPARE(calls, 1);
}

void TestHwData::backAndForthReadsNothing()
{
    // Months two apart, so that neither is made ready as the other's neighbour.
    TRecs recs;
    for (int m = 1; m <= 6; ++m)
        for (int d = 1; d <= 28; ++d)
            recs.push_back(rec(at(2024, m, d, 12), float(m * 100 + d)));
    // With 28 records to a month these are 13 and 18 March.
    std::swap(recs[68], recs[73]);  // in March
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon, last, refMon, refLast;
    QVERIFY(reader.ReadHistoryMonth(FName, 3, 2024, mon, last).FileRead);
    QVERIFY(reader.ReadHistoryMonth(FName, 5, 2024, mon, last).FileRead);
    // Both months have to stay in memory together; keeping only the latest would bring a read on
    // every turn.
    for (int m : {3, 5, 3, 5}) {
        const THistoryResult res = reader.ReadHistoryMonth(FName, m, 2024, mon, last);
        QVERIFY(res.Ok && !res.FileRead);
        QCOMPARE(reader.LastBytesRead(), quint64(0));
        ReferenceMonth(recs, m, 2024, refMon, refLast);
        QCOMPARE(mon, refMon);
        QCOMPARE(last, refLast);
    }
    // A third month pushes out the older of the two.
    QVERIFY(reader.ReadHistoryMonth(FName, 1, 2024, mon, last).FileRead);
    // May was used last before January came, so it stays, and March, used longest ago, has to be
    // read again.
    QVERIFY(!reader.ReadHistoryMonth(FName, 5, 2024, mon, last).FileRead);
    QVERIFY(reader.ReadHistoryMonth(FName, 3, 2024, mon, last).FileRead);
    // The file changed: neither is taken from memory.
    {
        QFile f(FName);
        QVERIFY(f.open(QIODevice::Append));
        f.write(bytesOf({rec(at(2024, 3, 29, 12), 329)}));
    }
    QVERIFY(reader.ReadHistoryMonth(FName, 5, 2024, mon, last).FileRead);
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(res.FileRead);
    // The appended record of 29 March joins the 28 of before, which shows that the new content was
    // read.
    QCOMPARE(res.CountText, QStringLiteral("29 Sätze"));
}

void TestHwData::otherMonthOutOfOrderInLongRuns_data()
{
    // One-minute records from 28 February 2024 on; the month read from the
    // directory is March with 29 February before it (file index 1440 on), so
    // kept index k is file index 1440 + k. Pairs given swap places; `undated`
    // blanks the time stamp of one record of the month.
    QTest::addColumn<QList<QPoint>>("swaps");
    QTest::addColumn<int>("undated");
    QTest::newRow("in Ordnung") << QList<QPoint>{} << -1;
    QTest::newRow("vertauscht an der Stückgrenze") << QList<QPoint>{{1440 + 4095, 1440 + 4096}} << -1;
    QTest::newRow("vertauscht über Stücke hinweg") << QList<QPoint>{{1440 + 4000, 1440 + 4300}, {9000, 9301}} << -1;
    // March begins at file index 2880, so this pair carries a record of February into March's
    // stretch and one of March into February's.
    QTest::newRow("vertauscht über den Monatsanfang") << QList<QPoint>{{2870, 2890}} << -1;
    QTest::newRow("vertauscht, einer ohne Datum") << QList<QPoint>{{1440 + 4095, 1440 + 4096}} << 7000;
    QList<QPoint> many;
    // Forty pairs, each 50 minutes apart and 200 records from the next, from index 3000 to 10850.
    // All lie in March, which starts at 2880.
    for (int k = 0; k < 40; ++k)
        many.append(QPoint{3000 + k * 200, 3000 + k * 200 + 50});
    QTest::newRow("viele vertauscht") << many << -1;
}

void TestHwData::otherMonthOutOfOrderInLongRuns()
{
    QFETCH(QList<QPoint>, swaps);
    QFETCH(int, undated);
    TRecs recs;
    // 14000 minutes reach to 17:19 on 8 March, which leaves 11120 records for March.
    for (int i = 0; i < 14000; ++i)
        recs.push_back(rec(at(2024, 2, 28) + i / 1440.0, float(i)));
    for (const QPoint& sw : swaps)
        std::swap(recs[std::size_t(sw.x())], recs[std::size_t(sw.y())]);
    // The swaps come first, so the index names a place in the finished file.
    if (undated >= 0)
        recs[std::size_t(undated)].DT = 0;
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon, last, refMon, refLast;
    QVERIFY(reader.ReadHistoryMonth(FName, 2, 2024, mon, last).Ok);
    // A month away first: March is then no neighbour made ready.
    QVERIFY(reader.ReadHistoryMonth(FName, 5, 2024, mon, last).Ok);
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(res.Ok && res.FileRead);
    // The read must stay below the whole file: March comes through the directory and not from
    // another full pass.
    QVERIFY(reader.LastBytesRead() < quint64(recs.size() * HwRecordSize));
    ReferenceMonth(recs, 3, 2024, refMon, refLast);
    QCOMPARE(tags(mon, 0), tags(refMon, 0));
    QCOMPARE(tags(last, 0), tags(refLast, 0));
    QCOMPARE(mon, refMon);
    QCOMPARE(last, refLast);
}

void TestHwData::neighbourMonthIsPrepared_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("step");  // to the neighbour: +1 or -1
    QTest::addColumn<bool>("wait");  // until the preparation is done; else the call waits
    QTest::newRow("März -> April") << 3 << 2024 << 1 << true;
    QTest::newRow("März -> Februar") << 3 << 2024 << -1 << true;
    QTest::newRow("Dezember -> Januar") << 12 << 2023 << 1 << true;
    QTest::newRow("Januar -> Dezember") << 1 << 2024 << -1 << true;
    QTest::newRow("März -> April, sofort") << 3 << 2024 << 1 << false;
    QTest::newRow("Januar -> Dezember, sofort") << 1 << 2024 << -1 << false;
}

void TestHwData::neighbourMonthIsPrepared()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, step);
    QFETCH(bool, wait);
    const TRecs recs = neighbourFile();
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon(5), last(2);
    QVERIFY(reader.ReadHistoryMonth(FName, month, year, mon, last).FileRead);
    // Without waiting, the next call can arrive while the worker is still busy. It then has to
    // wait for the result and not read the file itself, so the checks are the same in both cases.
    if (wait)
        reader.WaitForPrepared();
    // The neighbour, the same again, back (kept as the one before), and the
    // neighbour on the other side (prepared after going back): none reads the file.
    const QPoint to = stepped(month, year, step), other = stepped(month, year, -step);
    // For March 2024 and step 1 this asks for April, April, March and February. February can only
    // be ready if returning to March started the preparation again.
    for (const QPoint& m : {to, to, QPoint(month, year), other}) {
        const THistoryResult res = reader.ReadHistoryMonth(FName, m.x(), m.y(), mon, last);
        QVERIFY2(!res.FileRead, qPrintable(QStringLiteral("%1/%2").arg(m.x()).arg(m.y())));
        QCOMPARE(reader.LastBytesRead(), quint64(0));
        compareWithFresh(FName, m.x(), m.y(), res, mon, last);
        TDataArray refMon, refLast;
        // A fresh reader could share an error with the tested one, so the plain extraction is
        // asked as well.
        ReferenceMonth(recs, m.x(), m.y(), refMon, refLast);
        QCOMPARE(mon, refMon);
        QCOMPARE(last, refLast);
    }
}

void TestHwData::preparedMonthOfChangedFile_data()
{
    QTest::addColumn<int>("bytes");  // appended: of a record of April 2024
    QTest::addColumn<int>("more");   // April's records then
    QTest::newRow("ein Satz") << int(HwRecordSize) << 1;
    // Half a record adds nothing to the month but changes the size of the file, and that alone
    // must void what was prepared.
    QTest::newRow("ein halber Satz") << int(HwRecordSize / 2) << 0;
}

void TestHwData::preparedMonthOfChangedFile()
{
    QFETCH(int, bytes);
    QFETCH(int, more);
    TRecs recs = neighbourFile();
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon, last, refMon, refLast;
    QVERIFY(reader.ReadHistoryMonth(FName, 3, 2024, mon, last).Ok);
    // April has to be ready before the file grows; otherwise it might be prepared from the new
    // content, and the test would miss the stale case.
    reader.WaitForPrepared();
    ReferenceMonth(recs, 4, 2024, refMon, refLast);
    // Less one for element 0, which is not a record of April.
    const int before = int(refMon.size()) - 1;
    // Later than April's last half hour at 23:30, so the appended record continues the month in
    // order.
    const THwDataRecord added = rec(at(2024, 4, 30, 23, 59), 999);
    {
        QFile f(FName);
        QVERIFY(f.open(QIODevice::Append));
        QCOMPARE(f.write(bytesOf({added}).left(bytes)), qint64(bytes));
    }
    if (more)
        recs.push_back(added);
    const THistoryResult res = reader.ReadHistoryMonth(FName, 4, 2024, mon, last);
    // April was ready in memory, but for the file as it was before; answering from there would
    // leave the new record out.
    QVERIFY(res.Ok && res.FileRead);
    QCOMPARE(res.Count, before + more);
    ReferenceMonth(recs, 4, 2024, refMon, refLast);
    QCOMPARE(mon, refMon);
    QCOMPARE(last, refLast);
    compareWithFresh(FName, 4, 2024, res, mon, last);
}

void TestHwData::callWhilePreparing_data()
{
    // What comes right after a month (before the worker took up its
    // neighbours) or a moment later (while it makes them, mostly).
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("delay");  // ms
    QTest::newRow("ferner Monat") << "fern" << 0;
    QTest::newRow("ferner Monat, etwas später") << "fern" << 1;
    QTest::newRow("Jahr") << "Jahr" << 0;
    QTest::newRow("Cache leeren") << "leeren" << 0;
    QTest::newRow("Cache leeren, etwas später") << "leeren" << 1;
    QTest::newRow("Verzeichnisgrenze") << "Grenze" << 0;
    QTest::newRow("andere Datei") << "Datei" << 0;
}

void TestHwData::callWhilePreparing()
{
    QFETCH(QString, call);
    QFETCH(int, delay);
    // Four-minute records of four months (2 MB): the preparation takes a while.
    TRecs recs;
    brisko::test::AddSeries(recs, at(2024, 1, 1), at(2024, 5, 1), 4,
                            [&](double dt) { return rec(dt, float(recs.size())); });
    // Both are records of February, the first month read, 300 places or 20 hours apart.
    std::swap(recs[15000], recs[15300]);
    writeFile(FName, bytesOf(recs));
    const QString other = FDir.filePath("anders.dat");
    writeFile(other, bytesOf({rec(at(2024, 2, 10), 7)}));
    THistoryReader reader;
    TDataArray mon, last, refMon, refLast;
    QVERIFY(reader.ReadHistoryMonth(FName, 2, 2024, mon, last).Ok);  // March and January next
    if (delay > 0)
        QThread::msleep(ulong(delay));
    // The calls below drop or replace what was being prepared, so March has to come from the file
    // afterwards. The distant month is the exception.
    bool expectRead = true;
    if (call == "fern") {
        expectRead = false;  // March then is April's neighbour, made ready in turn
        const THistoryResult res = reader.ReadHistoryMonth(FName, 4, 2024, mon, last);
        QVERIFY(res.Ok && res.FileRead);
        ReferenceMonth(recs, 4, 2024, refMon, refLast);
        QCOMPARE(mon, refMon);
        QCOMPARE(last, refLast);
    } else if (call == "Jahr") {
        int calls = 0;
        reader.ReadHistoryYear(FName, 2024, [&](int m, const THistoryResult& res, const THwMonthView& v,
                                                const THwMonthView&) {
            ++calls;
            QVERIFY(res.Ok);
            ReferenceMonth(recs, m, 2024, refMon, refLast);
            QCOMPARE(v.size(), refMon.size());
            for (std::size_t i = 0; i < v.size(); ++i)
                QCOMPARE(ConvertHistoryRecord(v[i]), refMon[i]);
        });
        QCOMPARE(calls, 12);
    } else if (call == "leeren") {
        // Comes while the worker may still be busy with March. A result finished after this must
        // not turn up as kept, which the expected read at the end checks.
        reader.ClearCache();
    } else if (call == "Grenze") {
        reader.SetDirectoryLimit(64);
    } else {
        // The other file has a single record, so a mix-up with months prepared from the first file
        // would show in the count.
        const THistoryResult res = reader.ReadHistoryMonth(other, 2, 2024, mon, last);
        QVERIFY(res.Ok && res.FileRead);
        QCOMPARE(res.CountText, QStringLiteral("1 Sätze"));
        QCOMPARE(tags(mon), std::vector<float>{7});
    }
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(res.Ok);
    // Tells whether the call in between had the intended effect on the kept months; the
    // comparisons after it show that the records are right either way.
    QCOMPARE(res.FileRead, expectRead);
    ReferenceMonth(recs, 3, 2024, refMon, refLast);
    QCOMPARE(mon, refMon);
    QCOMPARE(last, refLast);
}

QW_TEST_GUILESS_MAIN(TestHwData)
#include "tst_hwdata.moc"
