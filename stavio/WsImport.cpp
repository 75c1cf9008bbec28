/*
 * Takes one month's records out of a format-4 file and merges the chosen ones into the loaded
 * month. ReadImportFile fills impData in file order, ImportList makes one text per record in the
 * same order, and MergeRecords takes indices into that array, so impData must not change between
 * these steps. The merge expects the carry-over record at index 0 of MonData and the month's
 * records in time order at 1 to MonCount. An inserted record is seen by the ones merged after it.
 */
#include "stavio/WsImport.h"

#include "wetsub/BinRecords.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace stavio {

namespace {

// Whole seconds keep rounding noise in the day fraction out of the 299-second comparison;
// present-day dates need more than 32 bits.
inline qint64 Seconds(double dt) { return std::llround(dt * 86400.0); }

QString Two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

TImportRead ReadImportFile(const QString& fileName, int month, int year, TDataArray& impData)
{
    TImportRead res;
    // Cleared before anything can fail, so an error leaves no records of an earlier file behind.
    impData.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        res.Status = TImportStatus::CannotOpen;
        res.Message = QStringLiteral("Datei: ") + fileName + QStringLiteral("\r\nkann nicht geöffnet werden!");
        return res;
    }
    const QByteArray bytes = f.readAll();
    THeader header{};
    if (bytes.size() >= HeaderSize)
        std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData()), HeaderSize, header.begin());
    if (bytes.size() < HeaderSize || DetectFormat(header) != dfWS4) {
        res.Status = TImportStatus::NotWs4;
        res.Message = ImportNotWs4Text;
        return res;
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + HeaderSize;
    // The integer division drops an incomplete record at the end of the file.
    const qsizetype count = (bytes.size() - HeaderSize) / Record4Size;
    for (qsizetype i = 0; i < count; ++i) {
        const std::uint8_t* rec = p + i * Record4Size;
        const std::uint32_t packed = wetsub::GetU32(rec);
        double dt = 0;
        if (!wetsub::DosToDateTime(packed, dt))
            continue;  // DateTime 0 lies in no month of a station
        // Tested on the packed stamp itself: the year starts at bit 25 and counts from 1980, so 44
        // means 2024.
        if (int(packed >> 21 & 15) == month && 1980 + int(packed >> 25) == year)
            impData.push_back(ConvertRecord4(rec));
    }
    if (impData.empty()) {
        res.Status = TImportStatus::NoneInMonth;
        res.Message = ImportNoneText;
    }
    return res;
}

QString StampText(double dt)
{
    wetsub::TDateTimeParts p;
    // An undecodable stamp gives an empty text, which ImportList still adds, so list row and
    // impData index stay equal.
    if (!wetsub::DecodeDateTime(dt, p))
        return QString();
    return Two(p.Day) + QStringLiteral(" - ") + Two(p.Hour) + QLatin1Char(':') + Two(p.Minute);
}

QStringList ImportList(const TDataArray& impData)
{
    QStringList l;
    l.reserve(qsizetype(impData.size()));
    for (const TDataRecord& r : impData)
        l << StampText(r.DateTime);
    return l;
}

TMergeResult MergeRecords(TStationMonth& m, const TDataArray& impData, const TSelArray& sel, bool overwrite)
{
    TMergeResult res;
    // Without a record 0, begin() + 1 below would lie past the end.
    if (m.MonData.empty())
        return res;
    for (int idx : sel) {
        if (idx < 0 || std::size_t(idx) >= impData.size())
            continue;
        const TDataRecord& r = impData[std::size_t(idx)];
        // The month is in time order: the last record not later than r.
        const auto first = m.MonData.begin() + 1;
        const auto last = m.MonData.begin() + 1 + m.MonCount;
        const auto after = std::upper_bound(first, last, r.DateTime,
                                            [](double t, const TDataRecord& x) { return t < x.DateTime; });
        const std::size_t k = std::size_t(after - m.MonData.begin()) - 1;  // 0: none, the carry-over record
        // With records at 10:00 and 10:10, one of 10:04 is 240 s after the first and counts as
        // present; one of 10:05 is 300 s after it and goes in between.
        if (std::llabs(Seconds(m.MonData[k].DateTime) - Seconds(r.DateTime)) < 299) {
            if (overwrite) {
                m.MonData[k] = r;
                ++res.Replaced;
            } else {
                ++res.Dropped;
            }
            continue;
        }
        // The shift needs a slot at MonCount + 1. Growing can invalidate the iterators above,
        // which is why the position is kept as the index k.
        if (std::size_t(m.MonCount) + 1 >= m.MonData.size())
            m.MonData.emplace_back();
        std::move_backward(m.MonData.begin() + std::ptrdiff_t(k) + 1, m.MonData.begin() + m.MonCount + 1,
                           m.MonData.begin() + m.MonCount + 2);
        m.MonData[k + 1] = r;
        ++m.MonCount;
        ++res.Inserted;
    }
    return res;
}

}  // namespace stavio
