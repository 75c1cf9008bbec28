#include "brisko/HwMonths.h"

#include "brisko/HwData.h"
#include "wetsub/BinRecords.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace brisko {

THistoryMonth NewestHistoryMonth(const QString& fileName)
{
    THistoryMonth res;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return res;
    // One plain pass in pieces of whole records.
    constexpr qint64 piece = qint64(HwRecordSize) * 16384;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(piece));
    double newest = 0;
    bool found = false;
    qint64 have = 0;
    for (;;) {
        const qint64 n = f.read(reinterpret_cast<char*>(buf.data()) + have, piece - have);
        if (n <= 0)
            break;
        have += n;
        const qint64 whole = have / qint64(HwRecordSize);
        for (qint64 i = 0; i < whole; ++i) {
            const double dt = DecodeHwRecord(buf.data() + i * qint64(HwRecordSize)).DT;
            if (PlausibleStamp(dt) && (!found || dt > newest)) {
                newest = dt;
                found = true;
            }
        }
        const qint64 rest = have - whole * qint64(HwRecordSize);
        std::copy(buf.begin() + std::ptrdiff_t(whole * qint64(HwRecordSize)), buf.begin() + std::ptrdiff_t(have),
                  buf.begin());
        have = rest;
    }
    wetsub::TDateTimeParts p;
    if (found && wetsub::DecodeDateTime(newest, p)) {
        res.Month = p.Month;
        res.Year = p.Year;
    }
    return res;
}

}  // namespace brisko
