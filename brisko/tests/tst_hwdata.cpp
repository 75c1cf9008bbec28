// The history file: record conversion, month extraction, messages, and the
// remembered directory of days that spares rereading an unchanged file.
#include "HwReference.h"
#include "HwTestFiles.h"
#include "brisko/HwData.h"
#include "brisko/HwMessages.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QPoint>
#include <QTest>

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
    THistoryReader fresh;
    TDataArray fMon, fLast;
    const THistoryResult f = fresh.ReadHistoryMonth(name, month, year, fMon, fLast);
    QVERIFY(f.Ok && f.Count > 0);
    QCOMPARE(res.Ok, f.Ok);
    QCOMPARE(int(res.Status), int(f.Status));
    QCOMPARE(res.Count, f.Count);
    QCOMPARE(mon.size(), fMon.size());
    QCOMPARE(mon, fMon);
    QCOMPARE(last, fLast);
}

}  // namespace

class TestHwData : public QObject {
    Q_OBJECT

private slots:
    void init();
    void conversion();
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
    void undatedRecordsLeftOut_data();
    void undatedRecordsLeftOut();
    void bytesInPieces_data();
    void bytesInPieces();
    void sameMonthAgain();
    void otherMonthsOfUnchangedFile();
    void changedFileIsReadAgain_data();
    void changedFileIsReadAgain();
    void matchesPlainExtraction_data();
    void matchesPlainExtraction();
    void recordsOutOfOrder_data();
    void recordsOutOfOrder();
    void backAndForth();
    void otherMonthOutOfOrderInLongRuns_data();
    void otherMonthOutOfOrderInLongRuns();
    void neighbourMonths_data();
    void neighbourMonths();
    void scatteredFileWithoutDirectory();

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

void TestHwData::varProps()
{
    // Every quantity has a name and a unit, a display that shows its
    // decimals, and a range that holds its bounds and no deleted value.
    QStringList names;
    for (int i = diTempI; i <= diChill; ++i) {
        const common::TVarProp& p = VarProps[TDataIndex(i)];
        QVERIFY2(!p.Name.isEmpty() && !p.VUnit.isEmpty(), qPrintable(QString::number(i)));
        QVERIFY(!names.contains(p.Name));
        names << p.Name;
        QVERIFY(p.Decimal >= 0 && p.Decimal < p.Digits);
        QVERIFY(p.Min < p.Max && p.Delta > 0);
        QVERIFY(common::InRange(p, p.Min) && common::InRange(p, p.Max));
        QVERIFY(!common::InRange(p, DeletedValue));
    }
    QCOMPARE(names.size(), 10);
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
    TDataArray mon(3), last(2);  // whatever a previous month left
    THistoryReader reader;
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(res.Ok);
    QCOMPARE(int(res.Status), int(THistoryStatus::Ok));
    QCOMPARE(res.Count > 0 ? RecordCountText(res.Count) : QString(), count);
    if (monTags.empty()) {
        QVERIFY(mon.empty());
        QVERIFY(last.empty());
        return;
    }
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
    QCOMPARE(RecordCountText(res.Count), QStringLiteral("1 Sätze"));
    QCOMPARE(tags(mon, 0), (std::vector<float>{4, 4}));
}

void TestHwData::messages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("fehlt") << "fehlt" << int(THistoryStatus::NotFound) << "nicht gefunden!";
    QTest::newRow("Ordner") << "Ordner" << int(THistoryStatus::NotFound) << "nicht gefunden!";
    QTest::newRow("Pipe") << "Pipe" << int(THistoryStatus::CannotOpen) << "kann nicht geöffnet werden!";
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
    TDataArray mon, last;
    THistoryReader reader;
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(!res.Ok);
    QCOMPARE(int(res.Status), status);
    QCOMPARE(HistoryFailureText(FName, res), "Datei: " + FName + "\r\n" + text);
    QCOMPARE(res.Count, 0);
    if (kind == "Ordner")
        QDir(FName).removeRecursively();
}

void TestHwData::unreadableFile()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    writeFile(FName, bytesOf({rec(at(2024, 3, 1), 1)}));
    QVERIFY(QFile::setPermissions(FName, QFile::WriteOwner));
    TDataArray mon, last;
    THistoryReader reader;
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(!res.Ok);
    QCOMPARE(int(res.Status), int(THistoryStatus::CannotOpen));
    QCOMPARE(HistoryFailureText(FName, res), "Datei: " + FName + "\r\nkann nicht geöffnet werden!");
}

void TestHwData::failureKeepsArrays()
{
    writeFile(FName, bytesOf({rec(at(2024, 2, 29), 1), rec(at(2024, 3, 1), 2)}));
    TDataArray mon, last;
    THistoryReader reader;
    QVERIFY(reader.ReadHistoryMonth(FName, 3, 2024, mon, last).Ok);
    const TDataArray mon0 = mon, last0 = last;
    QVERIFY(!reader.ReadHistoryMonth(FDir.filePath("anders.dat"), 3, 2024, mon, last).Ok);
    QCOMPARE(mon, mon0);
    QCOMPARE(last, last0);
    const QString pipe = FDir.filePath("pipe.dat");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(!reader.ReadHistoryMonth(pipe, 3, 2024, mon, last).Ok);
    QFile::remove(pipe);
    QCOMPARE(mon, mon0);
    QCOMPARE(last, last0);
}

void TestHwData::undatedRecordsLeftOut_data()
{
    // Files whose records without a date outnumber the others: those with a
    // date give the month all the same.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::newRow("nur Nullen") << "Nullen" << 0;
    QTest::newRow("mit leeren Sätzen aufgefüllt") << "aufgefüllt" << 31;
    QTest::newRow("36-Byte-Sätze") << "36" << -1;  // -1: whatever the plain extraction finds
}

void TestHwData::undatedRecordsLeftOut()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QByteArray b;
    if (kind == "Nullen") {
        b = QByteArray(56 * 100, '\0');
    } else if (kind == "aufgefüllt") {
        // A daily record of March, each followed by three empty ones.
        TRecs recs;
        for (int d = 1; d <= 31; ++d) {
            recs.push_back(rec(at(2024, 3, d, 12), float(d)));
            for (int k = 0; k < 3; ++k)
                recs.push_back(THwDataRecord{});
        }
        b = bytesOf(recs);
    } else {
        // A log of another station: a time stamp and seven values in 36 bytes.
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
    }
    writeFile(FName, b);
    TRecs all(std::size_t(b.size()) / HwRecordSize);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = DecodeHwRecord(reinterpret_cast<const std::uint8_t*>(b.constData()) + i * HwRecordSize);
    TDataArray mon(2), last(2), refMon, refLast;
    ReferenceMonth(all, 3, 2024, refMon, refLast);
    THistoryReader reader;
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(res.Ok);
    QCOMPARE(int(res.Status), int(THistoryStatus::Ok));
    if (count >= 0)
        QCOMPARE(res.Count, count);
    QCOMPARE(res.Count, refMon.empty() ? 0 : int(refMon.size()) - 1);
    QCOMPARE(mon, refMon);
    QCOMPARE(last, refLast);
    if (kind == "aufgefüllt") {
        std::vector<float> days;
        for (int d = 1; d <= 31; ++d)
            days.push_back(float(d));
        QCOMPARE(tags(mon), days);
    }
}

void TestHwData::bytesInPieces_data()
{
    QTest::addColumn<int>("piece");  // records per piece
    QTest::newRow("einzeln") << 1;
    QTest::newRow("zu siebt") << 7;
    QTest::newRow("alle auf einmal") << 100000;
}

void TestHwData::bytesInPieces()
{
    // The month of a file's bytes does not depend on how they are handed over.
    QFETCH(int, piece);
    const TRecs recs = neighbourFile();
    const QByteArray b = bytesOf(recs) + QByteArray(20, '\x7f');  // a record begun
    for (const QPoint& m : {QPoint(11, 2023), QPoint(1, 2024), QPoint(4, 2024), QPoint(5, 2024)}) {
        TDataArray mon, last, whole, wholeLast, refMon, refLast;
        ReferenceMonth(recs, m.x(), m.y(), refMon, refLast);
        const THistoryResult res = ExtractHistoryMonth(b, m.x(), m.y(), whole, wholeLast);
        QVERIFY(res.Ok);
        QCOMPARE(res.Count, refMon.empty() ? 0 : int(refMon.size()) - 1);
        QCOMPARE(whole, refMon);
        QCOMPARE(wholeLast, refLast);
        THistoryMonthCollector c(m.x(), m.y());
        const qsizetype step = qsizetype(piece) * qsizetype(HwRecordSize);
        for (qsizetype at = 0; at < b.size(); at += step)
            c.Add(QByteArrayView(b).sliced(at, std::min(step, b.size() - at)));
        QCOMPARE(c.Finish(mon, last), res.Count);
        QCOMPARE(mon, refMon);
        QCOMPARE(last, refLast);
    }
}

void TestHwData::sameMonthAgain()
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
    QVERIFY(res.Ok);
    const TDataArray mon0 = mon, last0 = last;
    mon.clear();
    last.clear();
    res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(res.Ok);
    QCOMPARE(RecordCountText(res.Count), QStringLiteral("31 Sätze"));
    QCOMPARE(mon, mon0);
    QCOMPARE(last, last0);
}

void TestHwData::otherMonthsOfUnchangedFile()
{
    TRecs recs;
    for (int m = 1; m <= 6; ++m)
        for (int d = 1; d <= 28; ++d)
            for (int h = 0; h < 24; ++h)
                recs.push_back(rec(at(2024, m, d, h), float(m * 100 + d)));
    std::swap(recs[100], recs[2000]);  // a few out of place
    std::swap(recs[3000], recs[10]);
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon, last, refMon, refLast;
    QVERIFY(reader.ReadHistoryMonth(FName, 1, 2024, mon, last).Ok);
    for (int m : {4, 2, 5, 6, 7, 3, 1}) {
        const THistoryResult res = reader.ReadHistoryMonth(FName, m, 2024, mon, last);
        QVERIFY(res.Ok);
        ReferenceMonth(recs, m, 2024, refMon, refLast);
        QCOMPARE(mon, refMon);
        QCOMPARE(last, refLast);
    }
}

void TestHwData::changedFileIsReadAgain_data()
{
    QTest::addColumn<int>("bytes");  // appended: of a record of April 2024
    QTest::addColumn<int>("more");   // April's records then
    QTest::newRow("ein Satz") << int(HwRecordSize) << 1;
    QTest::newRow("ein halber Satz") << int(HwRecordSize / 2) << 0;
}

void TestHwData::changedFileIsReadAgain()
{
    QFETCH(int, bytes);
    QFETCH(int, more);
    TRecs recs = neighbourFile();
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon, last, refMon, refLast;
    QVERIFY(reader.ReadHistoryMonth(FName, 3, 2024, mon, last).Ok);
    ReferenceMonth(recs, 4, 2024, refMon, refLast);
    const int before = int(refMon.size()) - 1;
    QCOMPARE(reader.ReadHistoryMonth(FName, 4, 2024, mon, last).Count, before);
    const THwDataRecord added = rec(at(2024, 4, 30, 23, 59), 999);
    {
        QFile f(FName);
        QVERIFY(f.open(QIODevice::Append));
        QCOMPARE(f.write(bytesOf({added}).left(bytes)), qint64(bytes));
    }
    if (more)
        recs.push_back(added);
    const THistoryResult res = reader.ReadHistoryMonth(FName, 4, 2024, mon, last);
    QVERIFY(res.Ok);
    QCOMPARE(res.Count, before + more);
    ReferenceMonth(recs, 4, 2024, refMon, refLast);
    QCOMPARE(mon, refMon);
    QCOMPARE(last, refLast);
    compareWithFresh(FName, 4, 2024, res, mon, last);
}

void TestHwData::matchesPlainExtraction_data()
{
    QTest::addColumn<int>("seed");
    for (int seed = 1; seed <= 6; ++seed)
        QTest::addRow("Zufall %d", seed) << seed;
}

void TestHwData::matchesPlainExtraction()
{
    // Records around a few months, mostly in order, some shuffled, some with
    // equal times, some without a date: every month comes out as the plain
    // sort-and-scan gives it, on the reader's first look at the file and from
    // the directory it keeps.
    QFETCH(int, seed);
    QRandomGenerator rng{quint32(seed)};
    TRecs recs;
    double t = at(2023, 11, 20);
    for (int i = 0; i < 3000; ++i) {
        t += rng.bounded(3) == 0 ? 0.0 : rng.bounded(180) / 1440.0;
        if (rng.bounded(50) == 0)
            t += rng.bounded(20);  // a gap of days
        THwDataRecord r = rec(t, float(i));
        if (rng.bounded(40) == 0)
            r.DT = rng.bounded(5) == 0 ? 0.0 : t - rng.bounded(60);  // written out of order, or no date
        recs.push_back(r);
    }
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon, last, refMon, refLast;
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < 8; ++k) {
            const int m = 10 + k, month = (m - 1) % 12 + 1, year = 2023 + (m - 1) / 12;
            QVERIFY(reader.ReadHistoryMonth(FName, month, year, mon, last).Ok);
            ReferenceMonth(recs, month, year, refMon, refLast);
            QCOMPARE(mon.size(), refMon.size());
            QCOMPARE(mon, refMon);
            QCOMPARE(last, refLast);
        }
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
    for (int h = -24; h < 31 * 24 - 1; ++h) {
        const double t = at(2024, 3, 1) + h / 24.0;
        recs.push_back(rec(twins && (h & 1) ? t - 1 / 24.0 : t, float(recs.size())));
    }
    for (const QPoint& mv : moves) {
        const THwDataRecord r = recs[std::size_t(mv.x())];
        recs.erase(recs.begin() + mv.x());
        recs.insert(recs.begin() + std::min<int>(mv.y(), int(recs.size())), r);
    }
    writeFile(FName, bytesOf(recs));
    TDataArray mon, last, refMon, refLast;
    ReferenceMonth(recs, 3, 2024, refMon, refLast);
    THistoryReader reader;
    for (int again = 0; again < 2; ++again) {  // the second time from the directory
        QVERIFY(reader.ReadHistoryMonth(FName, 3, 2024, mon, last).Ok);
        QCOMPARE(tags(mon, 0), tags(refMon, 0));
        QCOMPARE(tags(last, 0), tags(refLast, 0));
        QCOMPARE(mon, refMon);
    }
}

void TestHwData::backAndForth()
{
    TRecs recs;
    for (int m = 1; m <= 6; ++m)
        for (int d = 1; d <= 28; ++d)
            recs.push_back(rec(at(2024, m, d, 12), float(m * 100 + d)));
    std::swap(recs[68], recs[73]);  // in March
    writeFile(FName, bytesOf(recs));
    const QString other = FDir.filePath("anders.dat");
    writeFile(other, bytesOf({rec(at(2024, 3, 10), 7)}));
    THistoryReader reader;
    TDataArray mon, last, refMon, refLast;
    for (int m : {3, 5, 3, 5, 1, 5, 3}) {
        const THistoryResult res = reader.ReadHistoryMonth(FName, m, 2024, mon, last);
        QVERIFY(res.Ok);
        ReferenceMonth(recs, m, 2024, refMon, refLast);
        QCOMPARE(mon, refMon);
        QCOMPARE(last, refLast);
    }
    // Another file between: each gives its own month.
    QCOMPARE(tags(mon), tags(refMon));
    const THistoryResult res = reader.ReadHistoryMonth(other, 3, 2024, mon, last);
    QVERIFY(res.Ok);
    QCOMPARE(RecordCountText(res.Count), QStringLiteral("1 Sätze"));
    QCOMPARE(tags(mon), std::vector<float>{7});
    QVERIFY(reader.ReadHistoryMonth(FName, 3, 2024, mon, last).Ok);
    QCOMPARE(mon, refMon);
    // The file changed: the month is read again.
    {
        QFile f(FName);
        QVERIFY(f.open(QIODevice::Append));
        f.write(bytesOf({rec(at(2024, 3, 29, 12), 329)}));
    }
    QVERIFY(reader.ReadHistoryMonth(FName, 5, 2024, mon, last).Ok);
    QCOMPARE(RecordCountText(reader.ReadHistoryMonth(FName, 3, 2024, mon, last).Count), QStringLiteral("29 Sätze"));
}

void TestHwData::otherMonthOutOfOrderInLongRuns_data()
{
    // One-minute records from 28 February 2024 on; the month read from the
    // directory is March with 29 February before it (file index 1440 on).
    // Pairs given swap places; `undated` blanks the time stamp of one record
    // of the month.
    QTest::addColumn<QList<QPoint>>("swaps");
    QTest::addColumn<int>("undated");
    QTest::newRow("in Ordnung") << QList<QPoint>{} << -1;
    QTest::newRow("vertauscht, benachbart") << QList<QPoint>{{1440 + 4095, 1440 + 4096}} << -1;
    QTest::newRow("vertauscht über Tage hinweg") << QList<QPoint>{{1440 + 4000, 1440 + 4300}, {9000, 9301}} << -1;
    QTest::newRow("vertauscht über den Monatsanfang") << QList<QPoint>{{2870, 2890}} << -1;
    QTest::newRow("vertauscht, einer ohne Datum") << QList<QPoint>{{1440 + 4095, 1440 + 4096}} << 7000;
    QList<QPoint> many;
    for (int k = 0; k < 40; ++k)
        many.append(QPoint{3000 + k * 200, 3000 + k * 200 + 50});
    QTest::newRow("viele vertauscht") << many << -1;
}

void TestHwData::otherMonthOutOfOrderInLongRuns()
{
    QFETCH(QList<QPoint>, swaps);
    QFETCH(int, undated);
    TRecs recs;
    for (int i = 0; i < 14000; ++i)
        recs.push_back(rec(at(2024, 2, 28) + i / 1440.0, float(i)));
    for (const QPoint& sw : swaps)
        std::swap(recs[std::size_t(sw.x())], recs[std::size_t(sw.y())]);
    if (undated >= 0)
        recs[std::size_t(undated)].DT = 0;
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon, last, refMon, refLast;
    QVERIFY(reader.ReadHistoryMonth(FName, 2, 2024, mon, last).Ok);
    QVERIFY(reader.ReadHistoryMonth(FName, 5, 2024, mon, last).Ok);
    const THistoryResult res = reader.ReadHistoryMonth(FName, 3, 2024, mon, last);
    QVERIFY(res.Ok);
    ReferenceMonth(recs, 3, 2024, refMon, refLast);
    QCOMPARE(tags(mon, 0), tags(refMon, 0));
    QCOMPARE(tags(last, 0), tags(refLast, 0));
    QCOMPARE(mon, refMon);
    QCOMPARE(last, refLast);
}

void TestHwData::neighbourMonths_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("step");  // to the neighbour: +1 or -1
    QTest::newRow("März -> April") << 3 << 2024 << 1;
    QTest::newRow("März -> Februar") << 3 << 2024 << -1;
    QTest::newRow("Dezember -> Januar") << 12 << 2023 << 1;
    QTest::newRow("Januar -> Dezember") << 1 << 2024 << -1;
}

void TestHwData::neighbourMonths()
{
    // Stepping as with the window's buttons: the neighbour, the same again,
    // back, and the neighbour on the other side, across a year's end too.
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, step);
    const TRecs recs = neighbourFile();
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon(5), last(2);
    QVERIFY(reader.ReadHistoryMonth(FName, month, year, mon, last).Ok);
    const QPoint to = stepped(month, year, step), other = stepped(month, year, -step);
    for (const QPoint& m : {to, to, QPoint(month, year), other}) {
        const THistoryResult res = reader.ReadHistoryMonth(FName, m.x(), m.y(), mon, last);
        compareWithFresh(FName, m.x(), m.y(), res, mon, last);
        TDataArray refMon, refLast;
        ReferenceMonth(recs, m.x(), m.y(), refMon, refLast);
        QCOMPARE(mon, refMon);
        QCOMPARE(last, refLast);
    }
}

void TestHwData::scatteredFileWithoutDirectory()
{
    // Records of two months in turn: each one a day of its own, more than
    // the directory keeps. Every month is then read whole, and right.
    TRecs recs;
    for (int i = 0; i < 70000; ++i)
        recs.push_back(rec(at(i % 2 ? 2024 : 2023, 3, 1) + (i / 2) % 31 + (i / 62) / 1440.0, float(i)));
    writeFile(FName, bytesOf(recs));
    THistoryReader reader;
    TDataArray mon, last, refMon, refLast;
    for (int y : {2024, 2023, 2024}) {
        const THistoryResult res = reader.ReadHistoryMonth(FName, 3, y, mon, last);
        QVERIFY(res.Ok);
        QCOMPARE(res.Count, 35000);
        ReferenceMonth(recs, 3, y, refMon, refLast);
        QCOMPARE(mon, refMon);
        QCOMPARE(last, refLast);
    }
}

QW_TEST_GUILESS_MAIN(TestHwData)
#include "tst_hwdata.moc"
