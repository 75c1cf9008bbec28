// Feeds arbitrary bytes to the station-file reader. The first byte chooses
// whether a previous month lies beside the month (the same bytes under
// another signature) and the rain calibration; the rest is the month file.
// Besides not crashing, every input must satisfy:
// - the result is a month or an unknown format, nothing else;
// - a loaded month holds no more records than the file, each time stamp a
//   date or 0, in the order the clean-up leaves (each not earlier than the one
//   before and not later than the start of the month after it), every rain
//   finite;
// - the month written as format 4 and loaded again has as many records, each
//   the written record's format-4 value (the format-4 form is a fixed point);
// - the export's list of the previous month's records for day 1 is what a
//   plain walk over the previous month's bytes finds.
#include "FuzzSupport.h"
#include "stavio/WsData.h"
#include "stavio/WsExport.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace stavio;

namespace {

using fuzzsupport::check;

bool validStamp(double dt)
{
    wetsub::TDateTimeParts p;
    return dt == 0 || (wetsub::DecodeDateTime(dt, p) && p.Year >= 1980 && p.Year <= 2107);
}

const QString Name = QStringLiteral("WS_03_23.dat");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // The previous month: the same bytes under another signature.
    QByteArray prev;
    if (flags & 1) {
        prev = body;
        if (prev.size() >= 12 && (flags & 4))
            std::memcpy(prev.data(), (flags & 8) ? "WS4data file" : "WS data file", 12);
    }

    if (flags & 1) {
        // The plain walk: after the first record of 28 February later than
        // the boundary with a valid stamp, every whole record.
        const int split = (flags & 32) ? 25200 : 0;
        TDataArray want;
        bool ws4 = prev.size() >= HeaderSize && std::memcmp(prev.constData(), "WS4data file", 12) == 0, found = false;
        for (qsizetype at = HeaderSize; ws4 && at + Record4Size <= prev.size(); at += Record4Size) {
            const auto* rec = reinterpret_cast<const std::uint8_t*>(prev.constData()) + at;
            if (found) {
                want.push_back(ConvertRecord4(rec));
                continue;
            }
            const std::uint32_t packed = wetsub::GetU32(rec);
            double dt = 0;
            const int tod = int(packed >> 11 & 31) * 3600 + int(packed >> 5 & 63) * 60 + int(packed & 31) * 2;
            found = int(packed >> 16 & 31) == 28 && tod > split && wetsub::DosToDateTime(packed, dt);
        }
        TDataArray got;
        const TPreviousStatus st = PreviousList(prev, 3, 2023, split, got);
        check(st == (ws4 ? TPreviousStatus::Ok : TPreviousStatus::NotConverted), "previous month's format");
        check(got.size() == want.size(), "previous month's records for day 1");
        for (std::size_t i = 0; i < got.size() && i < want.size(); ++i)
            check(std::memcmp(&got[i], &want[i], sizeof(TDataRecord)) == 0, "previous month's record as converted");
    }

    TStationMonth m;
    m.RCal = (flags & 16) ? 0.36 : 1.0;
    const TLoadResult res = LoadMonthBytes(m, Name, body, prev, 2, 2023);
    if (!res.Ok) {
        check(res.Status == TLoadStatus::UnknownFormat && res.Format == dfUnknown && !m.DataLoaded,
              "only an unknown format is refused");
        return 0;
    }
    const bool old = m.DataFmt == dfWS0;
    const qsizetype records = body.size() >= HeaderSize ? (body.size() - HeaderSize) / (old ? OldRecordSize : Record4Size) : 0;
    check(res.Count == records && res.Format == m.DataFmt, "the result tells what was read");
    check(m.MonCount <= records && m.MonCount >= (records > 0 ? 1 : 0), "no more records than the file");
    check(m.MonData.size() == std::size_t(records) + 1, "one record more than read");
    for (int i = 0; i <= m.MonCount; ++i) {
        check(validStamp(m.MonData[std::size_t(i)].DateTime), "each time stamp a date or 0");
        check(std::isfinite(m.MonData[std::size_t(i)].Rain()), "rain finite");
    }
    for (int i = 2; i <= m.MonCount; ++i) {
        const double a = m.MonData[std::size_t(i - 1)].DateTime, b = m.MonData[std::size_t(i)].DateTime;
        // Records with invalid stamps (0) ahead of the first valid one stay.
        check(a == 0 || (b >= a && b <= NextMonthStart(a)), "clean-up order");
    }

    // The month as SaveMonth writes it, loaded again.
    QByteArray saved(HeaderSize + qsizetype(m.MonCount) * Record4Size, '\0');
    std::memcpy(saved.data(), m.Header.data(), HeaderSize);
    std::memcpy(saved.data(), "WS4data file", 12);
    auto* out = reinterpret_cast<std::uint8_t*>(saved.data()) + HeaderSize;
    for (int i = 1; i <= m.MonCount; ++i)
        MakeRecord4(m.MonData[std::size_t(i)], out + std::size_t(i - 1) * Record4Size);
    TStationMonth n;
    const TLoadResult again = LoadMonthBytes(n, Name, saved, QByteArray(), 2, 2023);
    check(again.Ok && n.DataFmt == dfWS4, "saved month loads as format 4");
    check(n.MonCount == m.MonCount, "saved month keeps its records");
    for (int i = 1; i <= m.MonCount; ++i) {
        std::uint8_t a[Record4Size], b[Record4Size];
        MakeRecord4(m.MonData[std::size_t(i)], a);
        MakeRecord4(n.MonData[std::size_t(i)], b);
        check(std::memcmp(a, b, Record4Size) == 0, "format-4 records are a fixed point");
        check(n.MonData[std::size_t(i)].DateTime == wetsub::DosToDateTime(wetsub::GetU32(a)), "stamp as saved");
    }
    return 0;
}
