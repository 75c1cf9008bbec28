// Station month files: both formats, the carry-over record, the rain
// counter, the clean-up on loading, and saving with a backup copy.
#include "stavio/WsData.h"
#include "stavio/WsMessages.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace stavio;

namespace {

// Builds station files byte by byte, loads them through LoadMonth and compares records, texts and
// state, then does the same for saving. TRec values pass through oldRecord or record4 into oldFile
// or file4, so the expected bytes do not depend on the code that writes months. Month record 0 is
// the carry-over from the month before, and the file's own records follow from 1. The tests share
// just the temporary folder, which init() replaces before each test function and data row. Rain in
// the old format is a running counter that loading turns into millimetres, and in format 4 it is
// millimetres already.
double at(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    double dt = 0;
    if (!wetsub::TryEncodeDateTime(y, m, d, h, n, s, 0, dt))
        qFatal("bad date in a test");
    return dt;
}

// Packs a date and time the DOS way. Nothing is checked, so tests can build impossible stamps:
// month 13 fits its 4 bits and minute 61 its 6 bits.
std::uint32_t pack(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    // The year counts from 1980 and seconds are kept in steps of two: 58 is stored as 29, and 59
    // would come back as 58.
    return std::uint32_t(y - 1980) << 25 | std::uint32_t(m) << 21 | std::uint32_t(d) << 16 | std::uint32_t(h) << 11 |
           std::uint32_t(n) << 5 | std::uint32_t(s / 2);
}

// What a test record holds, written by hand into either format.
struct TRec {
    // The default 0 has month 0 and day 0, which is no date and loads as time 0.
    std::uint32_t Stamp = 0;
    double Temp = 5.5;     // TempI, Temp 1..15 get Temp + sensor
    double Hum = 50;       // HumI, Hum 1..15 get Hum + sensor
    double Prs = 1013;
    double Rain = 0;       // old format: the raw counter; format 4: mm
    double Speed = 12.5;
    double Dir = 225;
};

// Gives the 18 header bytes: 12 of signature and 6 more. The signature must have at least 12
// characters, as that many are read from it.
QByteArray header(const char* signature)
{
    QByteArray h(signature, 12);
    h += QByteArray("\x20\x1A\x20\x1E\x07\x09", 6);  // the not interpreted rest, kept on saving
    return h;
}

// Appends one 6-byte Real48. QVERIFY returns from this helper alone, so after a failure the caller
// goes on with a record that is 6 bytes short.
void put48(QByteArray& b, double v)
{
    std::uint8_t r[6];
    QVERIFY(wetsub::DoubleToReal48(v, r));
    b.append(reinterpret_cast<const char*>(r), 6);
}

// Lays out 4 + 36 * 6 = 220 bytes: stamp, 16 temperatures, 16 humidities, then pressure, rain,
// speed and direction. The order of the calls is the file layout.
QByteArray oldRecord(const TRec& r)
{
    QByteArray b(4, '\0');
    wetsub::PutU32(reinterpret_cast<std::uint8_t*>(b.data()), r.Stamp);
    for (int s = 0; s <= 15; ++s)
        put48(b, r.Temp + s);
    for (int s = 0; s <= 15; ++s)
        put48(b, r.Hum + s);
    put48(b, r.Prs);
    put48(b, r.Rain);
    put48(b, r.Speed);
    put48(b, r.Dir);
    return b;
}

// Lays out the 72 bytes of a format 4 record. Bytes 60 to 71 stay zero.
QByteArray record4(const TRec& r)
{
    QByteArray b(72, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(b.data());
    wetsub::PutU32(p, r.Stamp);
    for (int s = 0; s <= 15; ++s) {
        // Tenths of a degree, cast through a signed type to keep negatives: -12.3 becomes -123 in
        // two's complement.
        wetsub::PutU16(p + 4 + 2 * s, std::uint16_t(std::int16_t(std::lround((r.Temp + s) * 10))));
        p[36 + s] = std::uint8_t(std::lround(r.Hum + s));
    }
    wetsub::PutU16(p + 52, std::uint16_t(std::lround(r.Prs)));
    // Thousandths of a millimetre in 16 bits, so 65.535 mm is the largest amount that fits.
    wetsub::PutU16(p + 54, std::uint16_t(std::lround(r.Rain * 1000)));
    wetsub::PutU16(p + 56, std::uint16_t(std::lround(r.Speed * 10)));
    wetsub::PutU16(p + 58, std::uint16_t(std::lround(r.Dir)));
    return b;
}

// An empty list gives a file with nothing but its header, which some tests use on purpose.
QByteArray oldFile(const std::vector<TRec>& recs)
{
    QByteArray b = header("WS data file");
    for (const TRec& r : recs)
        b += oldRecord(r);
    return b;
}

QByteArray file4(const std::vector<TRec>& recs)
{
    QByteArray b = header("WS4data file");
    for (const TRec& r : recs)
        b += record4(r);
    return b;
}

// Replaces what the file held. QFile closes when the function returns, so the bytes can be read by
// the next call.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened gives a marker text, so it does not compare equal to an empty file.
QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Old-format records of one day in March 2023, each with its counter.
std::vector<TRec> counters(std::initializer_list<double> values, int day = 10)
{
    // Records lie 5 minutes apart from 08:00, and the stamps are valid for up to 12 values.
    std::vector<TRec> recs;
    int minute = 0;
    for (double v : values) {
        TRec r;
        r.Stamp = pack(2023, 3, day, 8, minute);
        minute += 5;
        r.Rain = v;
        recs.push_back(r);
    }
    return recs;
}

// Starts at 1 because record 0 is the carry-over and its rain is no part of the month.
std::vector<double> rains(const TStationMonth& m)
{
    std::vector<double> r;
    for (int i = 1; i <= m.MonCount; ++i)
        r.push_back(m.MonData[std::size_t(i)].Rain());
    return r;
}

// Compares with a small tolerance, since the amounts are products of counter steps and a factor
// such as 0.36. The sizes are compared first, which keeps the index within both lists.
bool sameRains(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-12)
            return false;
    return true;
}

// 17 significant digits tell any two doubles apart, so a difference just over the tolerance shows
// in the failure message.
QString text(const std::vector<double>& v)
{
    QStringList l;
    for (double x : v)
        l << QString::number(x, 'g', 17);
    return l.join(' ');
}

}  // namespace

class TestWsData : public QObject {
    Q_OBJECT

private slots:
    void init();
    void stationFileName_data();
    void stationFileName();
    void detectFormat_data();
    void detectFormat();
    void varProps();
    void valAndNamedFieldsAgree();
    void convertRecord4();
    void invalidStampGivesZero_data();
    void invalidStampGivesZero();
    void convertOldRecord();
    void makeRecord4_data();
    void makeRecord4();
    void makeRecord4RoundTrip();
    void rainCounter_data();
    void rainCounter();
    void missingPreviousMonth();
    void carryOverOldFormat_data();
    void carryOverOldFormat();
    void carryOverFormat4_data();
    void carryOverFormat4();
    void cleanUp();
    void cleanUpAfterInvalidStamps_data();
    void cleanUpAfterInvalidStamps();
    void loadedStampsAsSingleStamps();
    void loadedRecordsAsConverted_data();
    void loadedRecordsAsConverted();
    void largeMonth_data();
    void largeMonth();
    void loadedMonthNotReread();
    void headerOnlyFile();
    void trailingPartialRecordIgnored();
    void loadMessages_data();
    void loadMessages();
    void unknownFormatReadAgainWhenAskedAgain();
    void unreadableFile();
    void saveOldMonthTwice();
    void saveWhenBackupImpossible_data();
    void saveWhenBackupImpossible();
    void failedWriteLosesNothing();

private:
    // Full path of a month's file. Other extensions reach the backups: "alt" for the old format
    // and "bak" for format 4.
    QString name(int month = 3, int year = 2023, const char* ext = "dat") const
    {
        return FDir.path() + "/" + StationFileName(month, year) + "." + ext;
    }
    // The folder is passed with its closing slash, as the file name is joined straight on to it.
    TLoadResult load(TStationMonth& m, int month = 3, int year = 2023) const
    {
        return LoadMonth(m, FDir.path() + "/", month, year);
    }

    // Owns the folder and removes it with its files on destruction. It is a pointer so that init()
    // can put a new folder in its place.
    std::unique_ptr<QTemporaryDir> FTmp;
    QDir FDir;
};

// QtTest calls this before each test function and each data row. The new folder is made before the
// old one is deleted, and FDir has to follow because its path belongs to the former folder.
void TestWsData::init()
{
    FTmp = std::make_unique<QTemporaryDir>();
    FDir = QDir(FTmp->path());
}

// The year is cut to two digits, so 2105 gives 05, the same as 2005 would.
void TestWsData::stationFileName_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");
    QTest::newRow("März 2023") << 3 << 2023 << "WS_03_23";
    QTest::newRow("Dezember 2000") << 12 << 2000 << "WS_12_00";
    QTest::newRow("Januar 1999") << 1 << 1999 << "WS_01_99";
    QTest::newRow("Oktober 2105") << 10 << 2105 << "WS_10_05";
}

void TestWsData::stationFileName()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, expected);
    QCOMPARE(StationFileName(month, year), expected);
}

// The 12 signature bytes must match exactly, including upper and lower case. The 6 bytes behind
// them have no say.
void TestWsData::detectFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");
    QTest::newRow("alt") << header("WS data file") << int(dfWS0);
    QTest::newRow("4") << header("WS4data file") << int(dfWS4);
    QTest::newRow("Kleinschreibung") << header("ws data file") << int(dfUnknown);
    QTest::newRow("ein Zeichen anders") << header("WS4data filf") << int(dfUnknown);
    QTest::newRow("Nullen") << QByteArray(18, '\0') << int(dfUnknown);
    QTest::newRow("Rest beliebig") << QByteArray("WS data file\xff\xff\xff\xff\xff\xff", 18) << int(dfWS0);
}

void TestWsData::detectFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    THeader h{};
    // Copies HeaderSize bytes whatever the row holds, so each row has to supply a full header of
    // 18 bytes.
    std::memcpy(h.data(), bytes.constData(), HeaderSize);
    QCOMPARE(int(DetectFormat(h)), format);
}

void TestWsData::varProps()
{
    // One property check over the whole table: the sensors of a kind share
    // their unit, display and range, sensor 1 alone has wider jump
    // thresholds, every name is its own and heads the column by its number.
    QSet<QString> names;
    for (int i = diTempI; i <= diDir; ++i) {
        const common::TVarProp& p = VarProps[TDataIndex(i)];
        QVERIFY2(!p.Name.isEmpty() && !names.contains(p.Name), qPrintable(p.Name));
        names << p.Name;
        QVERIFY(p.Min < p.Max && p.Delta > 0 && p.Delta <= p.Max - p.Min);
        QVERIFY(p.Decimal >= 0 && p.Digits > p.Decimal);
        if (i <= diHum15) {
            const bool temp = i <= diTemp15;
            const int sensor = i - (temp ? diTempI : diHumI);
            const QString kind = temp ? QStringLiteral("Temp. ") : QStringLiteral("Feuchte ");
            QCOMPARE(p.Name, kind + (sensor == 0 ? QStringLiteral("I") : QString::number(sensor)));
            const common::TVarProp& first = VarProps[temp ? diTempI : diHumI];
            QCOMPARE(p.VUnit, first.VUnit);
            QCOMPARE(p.Digits, first.Digits);
            QCOMPARE(p.Decimal, first.Decimal);
            QCOMPARE(p.Min, first.Min);
            QCOMPARE(p.Max, first.Max);
            if (sensor == 1)
                QVERIFY(p.Delta > first.Delta);
            else
                QCOMPARE(p.Delta, first.Delta);
        }
    }
    QCOMPARE(names.size(), MeasurementCount);
    // The kinds themselves.
    const auto row = [](TDataIndex i) {
        const common::TVarProp& p = VarProps[i];
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(p.Name, p.VUnit).arg(p.Digits).arg(p.Decimal).arg(p.Min).arg(p.Max).arg(p.Delta);
    };
    QCOMPARE(row(diTempI), QStringLiteral("Temp. I °C 5 1 -40 60 5"));
    QCOMPARE(row(diTemp1), QStringLiteral("Temp. 1 °C 5 1 -40 60 7"));
    QCOMPARE(row(diHumI), QStringLiteral("Feuchte I % 3 0 0 100 20"));
    QCOMPARE(row(diHum1), QStringLiteral("Feuchte 1 % 3 0 0 100 30"));
    QCOMPARE(row(diPrs), QStringLiteral("Luftdruck hPa 5 0 850 1150 20"));
    QCOMPARE(row(diRain), QStringLiteral("Regen l/m² 5 2 0 100 30"));
    QCOMPARE(row(diSpeed), QStringLiteral("Wind km/h 5 1 0 99 40"));
    QCOMPARE(row(diDir), QStringLiteral("Richtung ° 5 0 0 360 360"));
}

// Each value is set to its own index, so two accessors that were swapped or shifted by one would
// return a wrong number.
void TestWsData::valAndNamedFieldsAgree()
{
    TDataRecord r;
    for (int i = diTempI; i <= diDir; ++i)
        r.Val(TDataIndex(i)) = i;
    QCOMPARE(r.TempI(), double(diTempI));
    QCOMPARE(r.Temp(1), double(diTemp1));
    QCOMPARE(r.Temp(15), double(diTemp15));
    QCOMPARE(r.HumI(), double(diHumI));
    QCOMPARE(r.Hum(1), double(diHum1));
    QCOMPARE(r.Hum(15), double(diHum15));
    QCOMPARE(r.Prs(), double(diPrs));
    QCOMPARE(r.Rain(), double(diRain));
    QCOMPARE(r.WSpeed(), double(diSpeed));
    QCOMPARE(r.WDir(), double(diDir));
    QCOMPARE(r.DateTime, 0.0);
}

void TestWsData::convertRecord4()
{
    TRec t;
    t.Stamp = pack(2023, 3, 15, 14, 30, 58);
    // Sensor s gets -12.3 + s, which crosses zero within the record: sensor 15 holds 2.7. This
    // covers both signs of the 16-bit field.
    t.Temp = -12.3;
    t.Hum = 40;
    t.Prs = 1014;
    t.Rain = 0.36;
    t.Speed = 25.5;
    t.Dir = 270;
    const QByteArray b = record4(t);
    const TDataRecord r = ConvertRecord4(reinterpret_cast<const std::uint8_t*>(b.constData()));
    QCOMPARE(r.DateTime, at(2023, 3, 15, 14, 30, 58));
    QCOMPARE(r.TempI(), -12.3);
    QCOMPARE(r.Temp(1), -11.3);
    QCOMPARE(r.Temp(15), 2.7);
    QCOMPARE(r.HumI(), 40.0);
    QCOMPARE(r.Hum(15), 55.0);
    QCOMPARE(r.Prs(), 1014.0);
    QCOMPARE(r.Rain(), 0.36);
    QCOMPARE(r.WSpeed(), 25.5);
    QCOMPARE(r.WDir(), 270.0);
}

// These stamps fit their bit fields but name no real date or time. 31 April shows that the length
// of the month is taken into account.
void TestWsData::invalidStampGivesZero_data()
{
    QTest::addColumn<quint32>("stamp");
    QTest::newRow("Monat 0") << pack(2023, 0, 1);
    QTest::newRow("Monat 13") << pack(2023, 13, 1);
    QTest::newRow("31. April") << pack(2023, 4, 31);
    QTest::newRow("Stunde 25") << pack(2023, 4, 1, 25);
    QTest::newRow("null") << 0u;
}

// Both conversions answer with time 0 instead of failing. The clean-up on loading then treats that
// as a very early time.
void TestWsData::invalidStampGivesZero()
{
    QFETCH(quint32, stamp);
    TRec t;
    t.Stamp = stamp;
    const QByteArray b4 = record4(t), b0 = oldRecord(t);
    QCOMPARE(ConvertRecord4(reinterpret_cast<const std::uint8_t*>(b4.constData())).DateTime, 0.0);
    QCOMPARE(ConvertOldRecord(reinterpret_cast<const std::uint8_t*>(b0.constData())).DateTime, 0.0);
}

// The values are exact binary fractions, so Real48 holds them without rounding. Rain stays a
// counter here, because millimetres need the reading before it, which a single record does not
// have.
void TestWsData::convertOldRecord()
{
    TRec t;
    t.Stamp = pack(2023, 3, 1, 0, 0, 2);
    t.Temp = -7.25;
    t.Hum = 61;
    t.Prs = 1002.5;
    t.Rain = 4090;
    t.Speed = 3.75;
    t.Dir = 112.5;
    const QByteArray b = oldRecord(t);
    QCOMPARE(b.size(), OldRecordSize);
    const TDataRecord r = ConvertOldRecord(reinterpret_cast<const std::uint8_t*>(b.constData()));
    QCOMPARE(r.DateTime, at(2023, 3, 1, 0, 0, 2));
    QCOMPARE(r.TempI(), -7.25);
    QCOMPARE(r.Temp(15), 7.75);
    QCOMPARE(r.HumI(), 61.0);
    QCOMPARE(r.Hum(15), 76.0);
    QCOMPARE(r.Prs(), 1002.5);
    QCOMPARE(r.Rain(), 4090.0);  // the raw counter
    QCOMPARE(r.WSpeed(), 3.75);
    QCOMPARE(r.WDir(), 112.5);
}

// One field of a record set to a value, and the integer found in its bytes.
void TestWsData::makeRecord4_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("stored");
    // Stored in tenths: 12.34 * 10 = 123.4 is rounded to 123.
    QTest::newRow("12.34 °C") << int(diTempI) << 12.34 << 123;
    // Halves go to the even neighbour: -2.5 becomes -2, 2.5 becomes 2 and 3.5 becomes 4. Rounding
    // away from zero would give -3 and 3 for the first two.
    QTest::newRow("-0.25 °C") << int(diTemp3) << -0.25 << -2;
    QTest::newRow("0.25 °C") << int(diTemp3) << 0.25 << 2;
    QTest::newRow("0.35 °C") << int(diTemp3) << 0.35 << 4;
    // The deleted mark is far below the 16-bit range and ends at its lower limit. For the unsigned
    // fields that limit is 0.
    QTest::newRow("Temperatur gelöscht") << int(diTemp1) << DeletedValue << -32768;
    QTest::newRow("1013.6 hPa") << int(diPrs) << 1013.6 << 1014;
    QTest::newRow("1012.5 hPa") << int(diPrs) << 1012.5 << 1012;
    QTest::newRow("0.36 mm") << int(diRain) << 0.36 << 360;
    QTest::newRow("Regen 65.535 mm") << int(diRain) << 65.535 << 65535;
    // Too large an amount stops at 65535. Cut to 16 bits, 70000 would turn into 4464, a believable
    // but wrong 4.464 mm.
    QTest::newRow("Regen 70 mm") << int(diRain) << 70.0 << 65535;
    QTest::newRow("Regen gelöscht") << int(diRain) << DeletedValue << 0;
    // NaN compares false with any limit, so it needs a result of its own, which is 0.
    QTest::newRow("Regen NaN") << int(diRain) << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("Feuchte negativ") << int(diHum2) << -3.0 << 0;
    QTest::newRow("Feuchte 300") << int(diHum2) << 300.0 << 255;
    QTest::newRow("Feuchte 62.5") << int(diHumI) << 62.5 << 62;
    QTest::newRow("Wind 0.25 km/h") << int(diSpeed) << 0.25 << 2;
    QTest::newRow("Richtung 112.5") << int(diDir) << 112.5 << 112;
    QTest::newRow("Richtung 113.5") << int(diDir) << 113.5 << 114;
    QTest::newRow("Richtung +inf") << int(diDir) << std::numeric_limits<double>::infinity() << 65535;
}

void TestWsData::makeRecord4()
{
    QFETCH(int, index);
    QFETCH(double, value);
    QFETCH(int, stored);
    TDataRecord r;
    // The odd second is deliberate: the expected stamp below has 58, since the format keeps steps
    // of two.
    r.DateTime = at(2023, 3, 15, 14, 30, 59);
    r.Val(TDataIndex(index)) = value;
    std::uint8_t b[Record4Size];
    // Filled with a pattern first, so a byte that MakeRecord4 does not write shows up in the
    // checks for zero.
    std::memset(b, 0xAB, sizeof b);
    MakeRecord4(r, b);
    QCOMPARE(wetsub::GetU32(b), pack(2023, 3, 15, 14, 30, 58));
    int got = 0;
    // Finds the field by its group: temperatures take two bytes from 4, humidities one byte from
    // 36, and the last four two bytes from 52. Temperatures are read as signed, or -2 would appear
    // as 65534.
    if (index >= diTempI && index <= diTemp15)
        got = std::int16_t(wetsub::GetU16(b + 4 + 2 * (index - diTempI)));
    else if (index >= diHumI && index <= diHum15)
        got = b[36 + index - diHumI];
    else
        got = wetsub::GetU16(b + 52 + 2 * (index - diPrs));
    QCOMPARE(got, stored);
    for (int k = 60; k < Record4Size; ++k)
        QCOMPARE(int(b[k]), 0);
    // The other fields of a cleared record are all zero.
    int nonZero = 0;
    for (int k = 4; k < 60; ++k)
        nonZero += b[k] != 0;
    // One field was set and it takes up two bytes at most, so more bytes other than zero would
    // mean it spilled into a neighbour.
    QVERIFY(nonZero <= 2);
}

// Going through format 4 rounds to its steps, so 12.34 °C returns as 12.3 and 1013.6 hPa as 1014,
// while 0.36 mm comes back whole.
void TestWsData::makeRecord4RoundTrip()
{
    TDataRecord r;
    r.DateTime = at(2023, 3, 15, 14, 30, 58);
    r.TempI() = 12.34;
    r.Prs() = 1013.6;
    r.Rain() = 0.36;
    std::uint8_t b[Record4Size];
    MakeRecord4(r, b);
    const TDataRecord back = ConvertRecord4(b);
    QCOMPARE(back.DateTime, r.DateTime);
    QCOMPARE(back.TempI(), 12.3);
    QCOMPARE(back.Prs(), 1014.0);
    QCOMPARE(back.Rain(), 0.36);
    r.DateTime = 0;  // no valid time: stored as 0, read back as 0
    MakeRecord4(r, b);
    QCOMPARE(wetsub::GetU32(b), 0u);
    QCOMPARE(ConvertRecord4(b).DateTime, 0.0);
}

// Expected rain is the counter step times rcal. The first record has none, because without a
// previous month there is no earlier reading.
void TestWsData::rainCounter_data()
{
    QTest::addColumn<std::vector<double>>("counts");
    QTest::addColumn<double>("rcal");
    QTest::addColumn<std::vector<double>>("expected");
    // The counter wraps at 4096, so 4095 to 2 counts as 2 - 4095 + 4096 = 3.
    QTest::newRow("Überlauf 4090 4095 2 10")
        << std::vector<double>{4090, 4095, 2, 10} << 0.36 << std::vector<double>{0, 5 * 0.36, 3 * 0.36, 8 * 0.36};
    // A fall that is no wrap means the counter started again at 0, so the new reading itself is
    // the amount: 5 counts.
    QTest::newRow("Neustart 1200 auf 5") << std::vector<double>{1200, 5} << 0.36 << std::vector<double>{0, 5 * 0.36};
    // The step is 90 - 4085 = -3995, not far enough down for a wrap. It is taken as a restart with
    // 90 counts, where a wrap would give 101.
    QTest::newRow("Sprung knapp über -4000")
        << std::vector<double>{4085, 90} << 0.5 << std::vector<double>{0, 90 * 0.5};
    // The step of -4075 is large enough, but the reading before it must be at least 4081 for a
    // wrap. So 5 counts are expected and not 21.
    QTest::newRow("Überlauf erst ab 4081") << std::vector<double>{4080, 5} << 1.0 << std::vector<double>{0, 5};
    QTest::newRow("gleich bleibend") << std::vector<double>{17, 17, 18} << 0.36 << std::vector<double>{0, 0, 0.36};
}

void TestWsData::rainCounter()
{
    QFETCH(std::vector<double>, counts);
    QFETCH(double, rcal);
    QFETCH(std::vector<double>, expected);
    std::vector<TRec> recs;
    int minute = 0;
    for (double c : counts) {
        TRec r;
        r.Stamp = pack(2023, 3, 10, 8, minute += 5);
        r.Rain = c;
        recs.push_back(r);
    }
    writeFile(name(), oldFile(recs));
    TStationMonth m;
    m.RCal = rcal;
    const TLoadResult res = load(m);
    QVERIFY(res.Ok);
    QCOMPARE(FormatText(res.Format), QStringLiteral(" WS (alt)"));
    QVERIFY2(sameRains(rains(m), expected), qPrintable(text(rains(m))));
    QCOMPARE(m.MonData[0].Rain(), 0.0);
}

// Without a previous month the first reading has nothing to be compared with. Its 300 counts must
// not turn up as rain, and the 10 counts that follow give 3.6 mm.
void TestWsData::missingPreviousMonth()
{
    writeFile(name(), oldFile(counters({300, 310})));
    TStationMonth m;
    QVERIFY(load(m).Ok);
    QCOMPARE(m.MonCount, 2);
    TDataRecord first = m.MonData[1];
    first.Rain() = 0;
    QCOMPARE(m.MonData[0], first);  // a copy of record 1, its rain 0
    QCOMPARE(m.MonData[1].Rain(), 0.0);
    QCOMPARE(m.MonData[2].Rain(), 10 * 0.36);
}

// The previous month (February 2023) in various shapes; the month itself
// starts with counter 300.
void TestWsData::carryOverOldFormat_data()
{
    QTest::addColumn<QByteArray>("prevDat");  // empty: no such file
    QTest::addColumn<QByteArray>("prevAlt");
    QTest::addColumn<double>("carryCounter");  // -1: record 0 is a copy of record 1

    // The five records differ in pressure and counter, so the test can tell from the result which
    // one was carried over.
    std::vector<TRec> feb;
    for (const auto& [day, hour, prs, counter] :
         {std::tuple{27, 23, 1010.0, 250.0}, {28, 20, 1011.0, 280.0}, {28, 22, 1012.0, 290.0}, {28, 23, 400.0, 295.0},
          {1, 0, 1000.0, 299.0}}) {
        TRec r;
        r.Stamp = pack(2023, day == 1 ? 3 : 2, day, hour, 0);
        r.Prs = prs;
        r.Rain = counter;
        feb.push_back(r);
    }
    // The last record of 28 February has a failed pressure sensor, the one
    // after it belongs to March: the carry-over is the 22:00 record.
    QTest::newRow("dat im alten Format") << oldFile(feb) << QByteArray() << 290.0;
    // A format 4 file holds no counter readings, so an old-format month looks for them in the
    // "alt" backup.
    QTest::newRow("dat im Format 4, alt im alten") << file4(feb) << oldFile(feb) << 290.0;
    // With no "alt" file beside it, a format 4 month gives no counter and the first record is
    // copied instead.
    QTest::newRow("dat im Format 4, kein alt") << file4(feb) << QByteArray() << -1.0;
    // The "alt" file is consulted only when a dat file exists. On its own it is not used.
    QTest::newRow("nur alt") << QByteArray() << oldFile(feb) << -1.0;
    QTest::newRow("dat alt, ohne Satz am Monatsletzten")
        << oldFile({feb[0]}) << oldFile(feb) << -1.0;  // the dat file is taken, the alt not looked at
    // An unknown dat format sends the search on to the "alt" file, just as format 4 does.
    QTest::newRow("dat unbekannt, alt im alten") << QByteArray(40, 'x') << oldFile(feb) << 290.0;
}

void TestWsData::carryOverOldFormat()
{
    QFETCH(QByteArray, prevDat);
    QFETCH(QByteArray, prevAlt);
    QFETCH(double, carryCounter);
    writeFile(name(), oldFile(counters({300, 302})));
    if (!prevDat.isEmpty())
        writeFile(name(2, 2023), prevDat);
    if (!prevAlt.isEmpty())
        writeFile(name(2, 2023, "alt"), prevAlt);
    TStationMonth m;
    QVERIFY(load(m).Ok);
    // No carry-over was found: record 0 has the time of record 1, and the first rain is 0.
    if (carryCounter < 0) {
        QCOMPARE(m.MonData[0].DateTime, m.MonData[1].DateTime);
        QCOMPARE(m.MonData[1].Rain(), 0.0);
    } else {
        QCOMPARE(m.MonData[0].DateTime, at(2023, 2, 28, 22));
        QCOMPARE(m.MonData[0].Prs(), 1012.0);
        // The first rain reaches back over the month boundary: (300 - 290) * 0.36 = 3.6 mm.
        QCOMPARE(m.MonData[1].Rain(), (300 - carryCounter) * 0.36);
    }
    QCOMPARE(m.MonData[0].Rain(), 0.0);
    QCOMPARE(m.MonData[2].Rain(), 2 * 0.36);
}

// A format 4 month takes the last record of a previous month in format 4. A file with no records,
// or in the old format, leads to a copy of record 1.
void TestWsData::carryOverFormat4_data()
{
    QTest::addColumn<QByteArray>("prevDat");
    QTest::addColumn<bool>("carried");
    TRec a, b;
    a.Stamp = pack(2023, 2, 28, 23, 50);
    a.Temp = 1.5;
    b.Stamp = pack(2023, 2, 28, 23, 55);
    b.Temp = 2.5;
    QTest::newRow("letzter Satz") << file4({a, b}) << true;
    QTest::newRow("nur Kopf") << file4({}) << false;
    QTest::newRow("alter Inhalt") << oldFile({a, b}) << false;
    QTest::newRow("keine Datei") << QByteArray() << false;
}

void TestWsData::carryOverFormat4()
{
    QFETCH(QByteArray, prevDat);
    QFETCH(bool, carried);
    TRec r;
    r.Stamp = pack(2023, 3, 1, 0, 0);
    r.Temp = 9.5;
    r.Rain = 0.25;
    writeFile(name(), file4({r}));
    if (!prevDat.isEmpty())
        writeFile(name(2, 2023), prevDat);
    TStationMonth m;
    const TLoadResult res = load(m);
    QVERIFY(res.Ok);
    QCOMPARE(FormatText(res.Format), QStringLiteral(" WS 4"));
    QCOMPARE(m.MonData[0].TempI(), carried ? 2.5 : 9.5);
    QCOMPARE(m.MonData[0].DateTime, carried ? at(2023, 2, 28, 23, 55) : at(2023, 3, 1));
    QCOMPARE(m.MonData[1].Rain(), 0.25);  // format 4 holds millimetres
}

void TestWsData::cleanUp()
{
    std::vector<TRec> recs(6);
    recs[0].Stamp = pack(2023, 3, 10, 8, 0);
    recs[1].Stamp = pack(2023, 3, 10, 7, 0);   // earlier than the one before: goes
    recs[2].Stamp = pack(2023, 3, 10, 8, 0);   // the same time stays
    recs[3].Stamp = pack(2023, 4, 1, 0, 2);    // later than 1 April 00:00: goes
    recs[4].Stamp = pack(2023, 4, 1, 0, 0);    // 1 April 00:00 exactly stays
    recs[5].Stamp = pack(2023, 13, 1, 0, 0);   // no date (0): goes
    for (int i = 0; i < 6; ++i)
        recs[std::size_t(i)].Temp = i;
    writeFile(name(), file4(recs));
    TStationMonth m;
    const TLoadResult res = load(m);
    QVERIFY(res.Ok);
    QCOMPARE(CountText(res.Count), QStringLiteral("6 Datensätze"));  // as read, before the clean-up
    QCOMPARE(m.MonCount, 3);
    QCOMPARE(m.MonData[1].TempI(), 0.0);
    QCOMPARE(m.MonData[2].TempI(), 2.0);
    QCOMPARE(m.MonData[3].TempI(), 4.0);
    QVERIFY(!m.Changed);
}

void TestWsData::cleanUpAfterInvalidStamps_data()
{
    // Each case: the stamps of the file's records in order (0: an invalid
    // stamp, else the minute of 10 March 2023, 08:00 + n), and the records
    // that stay, as their positions in the file.
    QTest::addColumn<bool>("old");
    QTest::addColumn<std::vector<int>>("minutes");
    QTest::addColumn<std::vector<int>>("kept");
    for (const bool old : {false, true}) {
        const char* f = old ? "old" : "ws4";
        // A record goes when it is earlier than the last one kept. An invalid first record has
        // nothing before it, and the valid ones that follow are later than its time 0.
        QTest::addRow("%s: invalid first record, the month stays", f)
            << old << std::vector<int>{0, 1, 2, 3} << std::vector<int>{0, 1, 2, 3};
        QTest::addRow("%s: two invalid records ahead", f)
            << old << std::vector<int>{0, 0, 5, 6} << std::vector<int>{0, 1, 2, 3};
        // Once 08:05 has been kept, time 0 is earlier and goes. The 08:06 record is then compared
        // with 08:05 and stays.
        QTest::addRow("%s: invalid after the first valid one goes", f)
            << old << std::vector<int>{0, 5, 0, 6} << std::vector<int>{0, 1, 3};
        QTest::addRow("%s: out of order after the first valid one goes", f)
            << old << std::vector<int>{0, 5, 4, 6} << std::vector<int>{0, 1, 3};
        // Time 0 after time 0 is equal, not earlier, so both records stay.
        QTest::addRow("%s: all invalid", f) << old << std::vector<int>{0, 0} << std::vector<int>{0, 1};
    }
}

void TestWsData::cleanUpAfterInvalidStamps()
{
    QFETCH(bool, old);
    QFETCH(std::vector<int>, minutes);
    QFETCH(std::vector<int>, kept);
    std::vector<TRec> recs(minutes.size());
    for (std::size_t i = 0; i < recs.size(); ++i) {
        recs[i].Stamp = minutes[i] == 0 ? pack(2023, 3, 31, 8, 61) : pack(2023, 3, 10, 8 + minutes[i] / 60, minutes[i] % 60);
        recs[i].Temp = double(i);
        recs[i].Rain = old ? 100 : 0;  // no counter steps
    }
    writeFile(name(), old ? oldFile(recs) : file4(recs));
    TStationMonth m;
    const TLoadResult res = load(m);
    QVERIFY(res.Ok);
    QCOMPARE(CountText(res.Count), QString::number(recs.size()) + QStringLiteral(" Datensätze"));
    QCOMPARE(m.MonCount, int(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        QCOMPARE(m.MonData[i + 1].TempI(), double(kept[i]));
        const int minute = minutes[std::size_t(kept[i])];
        QCOMPARE(m.MonData[i + 1].DateTime, minute == 0 ? 0.0 : at(2023, 3, 10, 8 + minute / 60, minute % 60));
    }
}

void TestWsData::loadedRecordsAsConverted_data()
{
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("previous");
    for (const bool old : {false, true})
        for (const bool previous : {false, true})
            QTest::addRow("%s, %s", old ? "old" : "ws4", previous ? "carry-over" : "no previous month")
                << old << previous;
}

void TestWsData::loadedRecordsAsConverted()
{
    // Every loaded record is its file record's conversion (the rain of the
    // old format aside), the carry-over one and those moved down by the
    // clean-up too.
    QFETCH(bool, old);
    QFETCH(bool, previous);
    std::vector<TRec> recs;
    double counter = 4080;
    for (int i = 0; i < 40; ++i) {
        TRec r;
        r.Stamp = pack(2023, 3, 1 + i / 3, 7 + i % 3, 11 * (i % 5), (2 * i) % 60);
        if (i == 7 || i == 20)
            r.Stamp = pack(2023, 2, 27, 8, 0);  // out of order: dropped
        r.Temp = -12.3 + 0.7 * i;
        r.Hum = 30 + i;
        r.Prs = 990 + i;
        counter = std::fmod(counter + (i % 4), 4096);
        r.Rain = old ? counter : 0.001 * i;
        r.Speed = 0.1 * i;
        r.Dir = 9 * i;
        recs.push_back(r);
    }
    writeFile(name(), old ? oldFile(recs) : file4(recs));
    if (previous) {
        TRec last;
        last.Stamp = pack(2023, 2, 28, 23, 55);
        last.Rain = old ? 4000 : 1.5;
        last.Temp = 3.3;
        writeFile(name(2), old ? oldFile({last}) : file4({last}));
    }
    TStationMonth m;
    QVERIFY(load(m).Ok);
    QCOMPARE(m.MonCount, 38);
    const TDataArray& list = m.MonData;
    const QByteArray bytes = readFile(name()), prev = readFile(name(2));
    const std::size_t recSize = old ? OldRecordSize : Record4Size;
    const auto converted = [&](const QByteArray& file, int k) {
        const auto* rec = reinterpret_cast<const std::uint8_t*>(file.constData()) + HeaderSize + std::size_t(k) * recSize;
        return old ? ConvertOldRecord(rec) : ConvertRecord4(rec);
    };
    int k = 0;  // the file record of loaded record i
    for (int i = 0; i <= m.MonCount; ++i) {
        if (i > 1)
            k += k + 1 == 7 || k + 1 == 20 ? 2 : 1;  // past the records the clean-up dropped
        TDataRecord want = i == 0 && previous ? converted(prev, 0) : converted(bytes, k);
        if (old)
            want.Rain() = list[std::size_t(i)].Rain();  // the counter as rain: rainCounter
        QVERIFY2(list[std::size_t(i)] == want, qPrintable(QString::number(i)));
    }
    QCOMPARE(list[0].Temp(3), previous ? 6.3 : -12.3 + 3);
    QCOMPARE(list[8].TempI(), -12.3 + 0.7 * 8);  // after the first dropped record
}

void TestWsData::largeMonth_data()
{
    QTest::addColumn<bool>("old");
    QTest::addRow("old format, larger than the caches") << true;
    QTest::addRow("format 4, records across pieces") << false;
}

void TestWsData::largeMonth()
{
    // A month read in many pieces (30,000 records: 6.6 MB in the old format,
    // which goes another way into memory, 2.2 MB in format 4): every record
    // as its single conversion, records out of order in different pieces
    // dropped, the counter steps as rain (the wrap at 4096 too).
    QFETCH(bool, old);
    constexpr int n = 30000;
    const std::size_t recSize = old ? OldRecordSize : Record4Size;
    QByteArray file = header(old ? "WS data file" : "WS4data file");
    file.reserve(HeaderSize + n * int(recSize));
    const auto dropped = [](int i) { return i == 1000 || i == 20000 || i == 29999; };
    for (int i = 0; i < n; ++i) {
        TRec r;
        const int minute = dropped(i) ? 5 : i;  // these go back in time
        r.Stamp = pack(2023, 3, 1 + minute / 1440, minute % 1440 / 60, minute % 60);
        r.Temp = -20 + (i % 997) * 0.037;
        r.Rain = old ? i % 4096 : 0.001 * (i % 1000);
        file += old ? oldRecord(r) : record4(r);
    }
    writeFile(name(), file);
    TStationMonth m;
    const TLoadResult res = load(m);
    QVERIFY(res.Ok);
    QCOMPARE(CountText(res.Count), QStringLiteral("30000 Datensätze"));
    QCOMPARE(m.MonCount, n - 3);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData()) + HeaderSize;
    int i = -1;  // file record of month record k
    for (int k = 1; k <= m.MonCount; ++k) {
        do
            ++i;
        while (dropped(i));
        const std::uint8_t* rec = bytes + std::size_t(i) * recSize;
        TDataRecord want = old ? ConvertOldRecord(rec) : ConvertRecord4(rec);
        if (old)
            want.Rain() = k == 1 ? 0 : 0.36;  // a dropped record's step goes with it
        const TDataRecord got = m.MonData[std::size_t(k)];
        if (!(got == want))
            QFAIL(qPrintable(QStringLiteral("record %1: %2 %3").arg(k).arg(got.Rain()).arg(want.Rain())));
    }
}

void TestWsData::loadedStampsAsSingleStamps()
{
    // Records of many days at odd times, in time order so that all stay:
    // each loaded time stamp is the one the single conversion gives.
    std::vector<TRec> recs;
    std::vector<std::uint32_t> stamps;
    int day = 1, minute = 0, sec = 0;
    // A fixed seed gives the same times on each run, so a failure can be repeated.
    std::uint32_t seed = 7;
    while (day <= 31) {
        seed = seed * 1103515245u + 12345u;
        sec = int(seed >> 16) % 60;
        // Moves on by 1 to 200 minutes. At least one whole minute keeps the order rising, whatever
        // the seconds are.
        minute += 1 + int(seed >> 20) % 200;
        day += minute / 1440;
        minute %= 1440;
        // Leaves before a stamp with day 32 is written, as the loop condition is not looked at
        // again until the next round.
        if (day > 31)
            break;
        TRec r;
        r.Stamp = pack(2023, 3, day, minute / 60, minute % 60, sec);
        recs.push_back(r);
        stamps.push_back(r.Stamp);
    }
    // Guards the test itself: with few records the comparison below would prove little.
    QVERIFY(recs.size() > 300);
    for (const bool old : {false, true}) {
        writeFile(name(), old ? oldFile(recs) : file4(recs));
        TStationMonth m;
        QVERIFY(load(m).Ok);
        QCOMPARE(m.MonCount, int(recs.size()));
        for (int i = 1; i <= m.MonCount; ++i)
            QCOMPARE(m.MonData[std::size_t(i)].DateTime, wetsub::DosToDateTime(stamps[std::size_t(i - 1)]));
    }
}

void TestWsData::loadedMonthNotReread()
{
    writeFile(name(), oldFile(counters({100, 110})));
    TStationMonth m;
    QVERIFY(load(m).Ok);
    const TDataArray before = m.MonData;
    writeFile(name(), oldFile(counters({100, 150, 160})));
    m.RCal = 1.0;
    const TLoadResult res = load(m);
    QVERIFY(res.Ok);
    QVERIFY(res.AlreadyLoaded);
    QVERIFY(!res.HeaderRead);
    QCOMPARE(m.MonData, before);
    QCOMPARE(m.MonCount, 2);
    // Another month and back reads it again.
    writeFile(name(4), file4({}));
    QVERIFY(load(m, 4).Ok);
    QVERIFY(load(m).Ok);
    QCOMPARE(m.MonCount, 3);
    QCOMPARE(m.MonData[2].Rain(), 50.0);
}

void TestWsData::headerOnlyFile()
{
    writeFile(name(), file4({}));
    TStationMonth m;
    m.MonCount = 17;
    const TLoadResult res = load(m);
    QVERIFY(res.Ok);
    QCOMPARE(m.MonCount, 0);
    QCOMPARE(CountText(res.Count), QStringLiteral("0 Datensätze"));
    QVERIFY(m.DataLoaded);
    writeFile(name(4), oldFile({}));
    QVERIFY(load(m, 4).Ok);
    QCOMPARE(m.MonCount, 0);
}

void TestWsData::trailingPartialRecordIgnored()
{
    QByteArray b = file4(std::vector<TRec>(2));
    b += record4(TRec()).left(71);
    writeFile(name(), b);
    TStationMonth m;
    QCOMPARE(CountText(load(m).Count), QStringLiteral("2 Datensätze"));
    QByteArray o = oldFile(std::vector<TRec>(3));
    o.chop(1);
    writeFile(name(4), o);
    QCOMPARE(CountText(load(m, 4).Count), QStringLiteral("2 Datensätze"));
}

void TestWsData::loadMessages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");  // %1: the file name
    QTest::newRow("fehlt") << "fehlt" << int(TLoadStatus::NotFound) << "Datei: %1\r\nnicht gefunden!";
    QTest::newRow("Ordner") << "Ordner" << int(TLoadStatus::NotFound) << "Datei: %1\r\nnicht gefunden!";
    QTest::newRow("Pipe") << "Pipe" << int(TLoadStatus::CannotOpen) << "Datei: %1\r\nkann nicht geöffnet werden!";
    QTest::newRow("Nullen") << "Nullen" << int(TLoadStatus::UnknownFormat) << "UnbekanntesFormat!";
    // Larger than a month of one-second records in the old format: not read.
    QTest::newRow("2 GB") << "groß" << int(TLoadStatus::TooLarge)
                          << "Datei: %1\r\nist mit 2.147.483.648 Bytes größer als jede Monatsdatei "
                             "(höchstens 589.248.018 Bytes) und wird nicht gelesen!";
    QTest::newRow("zu kurz für den Kopf") << "kurz" << int(TLoadStatus::UnknownFormat) << "UnbekanntesFormat!";
    QTest::newRow("Verlauf von HeavyWeather") << "history" << int(TLoadStatus::UnknownFormat)
                                              << "UnbekanntesFormat!";
}

void TestWsData::loadMessages()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, text);
    // A month loaded before stays in memory.
    writeFile(name(2), file4(std::vector<TRec>(3)));
    TStationMonth m;
    QVERIFY(load(m, 2).Ok);
    const TDataArray before = m.MonData;

    if (kind == "Ordner")
        QVERIFY(FDir.mkdir(StationFileName(3, 2023) + ".dat"));
    else if (kind == "Pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(name()).constData(), 0600), 0);
    else if (kind == "Nullen")
        writeFile(name(), QByteArray(18 + 72 * 4, '\0'));
    else if (kind == "kurz")
        writeFile(name(), "WS4da");
    else if (kind == "groß") {
        QFile big(name());
        QVERIFY(big.open(QIODevice::WriteOnly) && big.write("WS4data file") == 12);
        QVERIFY(big.resize(qint64(2) << 30));  // sparse: no disk space
    }
    else if (kind == "history")
        writeFile(name(), QByteArray(560, '\x40'));
    const TLoadResult res = load(m);
    QVERIFY(!res.Ok);
    QCOMPARE(int(res.Status), status);
    QCOMPARE(LoadMessage(res), text.contains("%1") ? text.arg(name()) : text);
    QCOMPARE(StationCaption, QStringLiteral("Wetterdaten prüfen"));
    QCOMPARE(m.MonData, before);
    QCOMPARE(m.MonCount, 3);
    if (status == int(TLoadStatus::UnknownFormat)) {
        QVERIFY(res.HeaderRead);
        QCOMPARE(FormatText(res.Format), QString());
        QCOMPARE(CountText(res.Count), QStringLiteral("3 Datensätze"));
        QVERIFY(!m.DataLoaded);
        QCOMPARE(m.DataName, name());
        QCOMPARE(int(m.DataFmt), int(dfUnknown));
    } else {
        QVERIFY(!res.HeaderRead);
        QVERIFY(m.DataLoaded);
        QCOMPARE(m.DataName, name(2));
    }
}

// The name of the failed file is remembered, but DataLoaded is false. The next request therefore
// reads the file again and finds the contents put there meanwhile.
void TestWsData::unknownFormatReadAgainWhenAskedAgain()
{
    writeFile(name(), QByteArray(100, 'z'));
    TStationMonth m;
    QCOMPARE(int(load(m).Status), int(TLoadStatus::UnknownFormat));
    QCOMPARE(int(load(m).Status), int(TLoadStatus::UnknownFormat));  // not taken as loaded
    writeFile(name(), file4(std::vector<TRec>(2)));
    const TLoadResult res = load(m);
    QVERIFY(res.Ok && !res.AlreadyLoaded);
    QCOMPARE(m.MonCount, 2);
}

void TestWsData::unreadableFile()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    writeFile(name(), file4(std::vector<TRec>(2)));
    QVERIFY(QFile::setPermissions(name(), QFile::WriteOwner));
    TStationMonth m;
    const TLoadResult res = load(m);
    QCOMPARE(int(res.Status), int(TLoadStatus::CannotOpen));
    QCOMPARE(LoadMessage(res), "Datei: " + name() + "\r\nkann nicht geöffnet werden!");
}

void TestWsData::saveOldMonthTwice()
{
    std::vector<TRec> recs = counters({100, 110, 111});
    recs[1].Temp = 12.34;
    recs[1].Prs = 1013.6;
    const QByteArray original = oldFile(recs);
    writeFile(name(), original);
    TStationMonth m;
    QVERIFY(load(m).Ok);
    m.Changed = true;

    TSaveResult res = SaveMonth(m, nullptr);
    QVERIFY(res.Saved);
    QCOMPARE(SaveMessage(res), QString());
    QVERIFY(!m.Changed);
    QCOMPARE(int(m.DataFmt), int(dfWS4));
    QCOMPARE(readFile(name(3, 2023, "alt")), original);
    QVERIFY(!QFile::exists(name(3, 2023, "bak")));
    const QByteArray first = readFile(name());
    QCOMPARE(first.size(), 18 + 3 * 72);
    QCOMPARE(first.left(18), QByteArray("WS4data file\x20\x1A\x20\x1E\x07\x09", 18));
    // Record 2: 12.34 °C as 123, 1013.6 hPa as 1014, 10 counts * 0.36 = 3.6 mm as 3600.
    const auto* r2 = reinterpret_cast<const std::uint8_t*>(first.constData()) + 18 + 72;
    QCOMPARE(int(std::int16_t(wetsub::GetU16(r2 + 4))), 123);
    QCOMPARE(int(wetsub::GetU16(r2 + 52)), 1014);
    QCOMPARE(int(wetsub::GetU16(r2 + 54)), 3600);

    m.MonData[1].TempI() = -1.5;
    m.Changed = true;
    res = SaveMonth(m, nullptr);
    QVERIFY(res.Saved);
    QCOMPARE(readFile(name(3, 2023, "alt")), original);  // the old format survives
    QCOMPARE(readFile(name(3, 2023, "bak")), first);
    const QByteArray second = readFile(name());
    QCOMPARE(int(std::int16_t(wetsub::GetU16(reinterpret_cast<const std::uint8_t*>(second.constData()) + 18 + 4))),
             -15);
    // Loading the saved month reads format 4 with the same values.
    TStationMonth n;
    QVERIFY(load(n).Ok);
    QCOMPARE(int(n.DataFmt), int(dfWS4));
    QCOMPARE(n.MonData[2].TempI(), 12.3);
    QCOMPARE(n.MonData[2].Rain(), 3.6);
    QCOMPARE(QDir(FDir).entryList(QDir::Files).size(), 3);
}

void TestWsData::saveWhenBackupImpossible_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Nein") << false;
    QTest::newRow("Ja") << true;
}

void TestWsData::saveWhenBackupImpossible()
{
    QFETCH(bool, answer);
    const QByteArray original = file4(std::vector<TRec>(2));
    writeFile(name(), original);
    QVERIFY(FDir.mkdir(StationFileName(3, 2023) + ".bak"));  // a folder where the backup goes
    TStationMonth m;
    QVERIFY(load(m).Ok);
    m.MonData[1].TempI() = 33.3;
    m.Changed = true;
    QStringList asked;
    const TSaveResult res = SaveMonth(m, [&](const QString& q) {
        asked << q;
        return answer;
    });
    QCOMPARE(asked, QStringList{QStringLiteral("Die Sicherheitskopie kann nicht angelegt werden!\r\n"
                                               "%1: Der Name bezeichnet einen Ordner.\r\n"
                                               "Sollen die Daten trotzdem gespeichert werden?")
                                    .arg(BackupName(name(), dfWS4))});
    QCOMPARE(res.BackupReason, QStringLiteral("Der Name bezeichnet einen Ordner"));
    QCOMPARE(res.Saved, answer);
    QCOMPARE(m.Changed, !answer);
    QCOMPARE(readFile(name()) == original, !answer);
}

void TestWsData::failedWriteLosesNothing()
{
    // A file-size limit makes the write fail half-way, as a full disk would.
    std::vector<TRec> recs(50);
    const QByteArray original = oldFile(recs);
    writeFile(name(), original);
    TStationMonth m;
    QVERIFY(load(m).Ok);
    m.Changed = true;
    struct rlimit old {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 2000;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    const TSaveResult res = SaveMonth(m, [](const QString&) { return true; });
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!res.Saved);
    QVERIFY2(SaveMessage(res).startsWith("E/A-Fehler beim Schreiben von \"" + QDir::toNativeSeparators(name()) + "\": "),
             qPrintable(SaveMessage(res)));
    QCOMPARE(StationCaption, QStringLiteral("Wetterdaten prüfen"));
    QVERIFY(m.Changed);
    QCOMPARE(int(m.DataFmt), int(dfWS0));
    QCOMPARE(readFile(name()), original);
    QVERIFY(FDir.entryList(QDir::Files | QDir::Hidden).size() <= 2);  // the month and, if made, its backup
    for (const QString& f : FDir.entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(f.endsWith(".dat") || f.endsWith(".alt"), qPrintable(f));
}

QW_TEST_GUILESS_MAIN(TestWsData)
#include "tst_wsdata.moc"
