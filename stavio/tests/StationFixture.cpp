/*
 * Makes station records and file images for the tests and reads and writes them as raw bytes.
 * Records builds on At and Plain and lets a callback change each record; File4 and OldFile turn
 * the array into the bytes of either format, ready for WriteFile. A bad date, an unstorable value
 * or a failed write ends the test program through qFatal, so no test goes on with half-made data.
 */
#include "StationFixture.h"

#include "wetsub/BinRecords.h"

#include <QFile>

namespace stavio::fixture {

double At(int y, int m, int d, int h, int n, int s)
{
    double dt = 0;
    if (!wetsub::TryEncodeDateTime(y, m, d, h, n, s, 0, dt))
        qFatal("bad date in a test");
    return dt;
}

TDataRecord Plain(double dt)
{
    TDataRecord r;
    r.DateTime = dt;
    for (int i = diTempI; i <= diTemp15; ++i)
        r.Val(TDataIndex(i)) = 5;
    for (int i = diHumI; i <= diHum15; ++i)
        r.Val(TDataIndex(i)) = 50;
    r.Prs() = 1000;
    r.Rain() = 0;
    r.WSpeed() = 10;
    r.WDir() = 180;
    return r;
}

TDataArray Records(int year, int month, int fromDay, int fromMinute, int toDay, int toMinute, int step,
                   const TMake& make)
{
    TDataArray out;
    for (int d = fromDay; d <= toDay; ++d) {
        // Only the first and last day are cut; days between run from 0 to 1439. Stepping restarts
        // at midnight, so with step 10 and toMinute 1435 the last record is at 23:50. The step
        // must be above 0 or the loop never ends.
        const int first = d == fromDay ? fromMinute : 0;
        const int last = d == toDay ? toMinute : 1439;
        for (int t = first; t <= last; t += step) {
            TDataRecord r = Plain(At(year, month, d, t / 60, t % 60));
            if (make)
                make(r, d, t / 60, t % 60);
            out.push_back(r);
        }
    }
    return out;
}

namespace {
QByteArray Header(const char* signature)
{
    // Takes 12 bytes whatever the literal's length, so a signature must have at least that many.
    QByteArray h(signature, 12);
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    h += QByteArray("\x20\x1A\x20\x1E\x00\x00", 6);
    return h;
}
}  // namespace

QByteArray File4(const TDataArray& recs)
{
    QByteArray b = Header("WS4data file");
    for (const TDataRecord& r : recs) {
        std::uint8_t rec[Record4Size];
        MakeRecord4(r, rec);
        b.append(reinterpret_cast<const char*>(rec), Record4Size);
    }
    return b;
}

QByteArray OldFile(const TDataArray& recs)
{
    QByteArray b = Header("WS data file");
    for (const TDataRecord& r : recs) {
        QByteArray rec(OldRecordSize, '\0');
        auto* p = reinterpret_cast<std::uint8_t*>(rec.data());
        wetsub::PutU32(p, wetsub::DateTimeToDos(r.DateTime));
        for (int i = 0; i < MeasurementCount; ++i) {
            // V counts from 0 and the ordinals from 1, hence diRain - 1.
            const double v = i == diRain - 1 ? 0.0 : r.V[i];
            // The values follow the 4-byte stamp at 6 bytes each, so i = 2 starts at byte 16.
            if (!wetsub::DoubleToReal48(v, p + 4 + 6 * i))
                qFatal("value beyond the 6-byte real");
        }
        b += rec;
    }
    return b;
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
}

// A file that can't be opened reads like an empty one; tests that care check for existence.
QByteArray ReadFile(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

TDataArray WithCarryOver(const TDataArray& recs, const TDataRecord& carry)
{
    TDataArray a;
    a.reserve(recs.size() + 1);
    // Puts recs[i] at index i + 1, as in a loaded month.
    a.push_back(carry);
    a.insert(a.end(), recs.begin(), recs.end());
    return a;
}

}  // namespace stavio::fixture
