/*
 * Builds history files for the tests in memory and puts them on disk. A series calls its maker
 * once per time stamp and appends the records; these are then encoded back to back, HwRecordSize
 * bytes each, so the order in the vector is the order in the file.
 */
#include "HwTestFiles.h"

#include <QFile>
#include <QtGlobal>

#include <cmath>

namespace brisko::test {

double At(int y, int m, int d, int h, int n)
{
    double dt = 0;
    if (!wetsub::TryEncodeDateTime(y, m, d, h, n, 0, 0, dt))
        qFatal("bad date in a test");
    return dt;
}

bool Near(double dt, double stamp) { return std::fabs(dt - stamp) < 1.0 / 86400; }

THwDataRecord Rec(double dt, float tOut, float prs, float rain)
{
    THwDataRecord r;
    r.DT = dt;
    r.PrsRel = prs;
    r.TOut = tOut;
    r.RAbs = rain;
    r.TIn = 21.0f;
    r.HumIn = 45.0f;
    r.HumOut = 80.0f;
    r.Wind = 2.5f;
    r.WDir = 3;
    r.WMax = 5.0f;
    return r;
}

void AddSeries(TRecs& recs, double from, double to, int step, const std::function<THwDataRecord(double)>& make)
{
    const double day = std::floor(from);
    const double first = std::round((from - day) * 1440);
    // Each stamp is computed from the counter, so rounding errors do not add up: from 00:00 with
    // step 30, i = 3 gives minute 90.
    for (long i = 0;; ++i) {
        const double dt = day + (first + double(i) * step) / 1440;
        if (dt >= to - 1e-9)
            break;
        recs.push_back(make(dt));
    }
}

QByteArray HistoryBytes(const TRecs& recs)
{
    QByteArray b(qsizetype(recs.size() * HwRecordSize), '\0');
    for (std::size_t i = 0; i < recs.size(); ++i)
        EncodeHwRecord(recs[i], reinterpret_cast<std::uint8_t*>(b.data()) + i * HwRecordSize);
    return b;
}

bool WriteBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
}  // namespace brisko::test
