// Feeds arbitrary bytes to the history-file reader as the bytes of a
// history.dat. Besides not crashing, every input must satisfy:
// - the month is what sorting all records and scanning for the month's
//   boundaries gives, whether the bytes come at once or in pieces;
// - the month made of only the records the day directory names is the same;
// - the directory's ranges lie inside the file, in file order, apart;
// - no array is larger than the file's records justify.
// The months asked for are the one of the first record with a plausible time
// stamp (so that most inputs give a month with records), the one after and
// the one before it.
#include "FuzzSupport.h"
#include "brisko/HwData.h"
#include "brisko/tests/HwReference.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace brisko;

namespace {

using fuzzsupport::check;

bool same(const TDataArray& a, const TDataArray& b)
{
    // Byte for byte: NaN values too.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::size_t records = size / HwRecordSize;
    std::vector<THwDataRecord> all(records);
    int month = 3, year = 2024;
    bool picked = false;
    for (std::size_t i = 0; i < records; ++i) {
        all[i] = DecodeHwRecord(data + i * HwRecordSize);
        wetsub::TDateTimeParts p;
        if (!picked && PlausibleStamp(all[i].DT) && wetsub::DecodeDateTime(all[i].DT, p)) {
            month = p.Month;
            year = p.Year;
            picked = true;
        }
    }
    // Pieces of a few records each, as a reader with a small buffer hands them.
    const std::size_t piece = (1 + size % 7) * HwRecordSize;
    THistoryDirectory dir;
    for (std::size_t at = 0; at < records * HwRecordSize; at += piece)
        dir.Add(bytes.sliced(qsizetype(at), qsizetype(std::min(piece, records * HwRecordSize - at))),
                at / HwRecordSize);

    TDataArray mon, last, refMon, refLast;
    const int months[3][2] = {{month, year},
                              {month == 12 ? 1 : month + 1, month == 12 ? year + 1 : year},
                              {month == 1 ? 12 : month - 1, month == 1 ? year - 1 : year}};
    for (const auto& [m, y] : months) {
        brisko::test::ReferenceMonth(all, m, y, refMon, refLast);

        const THistoryResult res = ExtractHistoryMonth(bytes, m, y, mon, last);
        check(res.Ok, "bytes always give a month");
        check(mon.size() <= records + 1 && last.size() <= records + 1, "no array beyond the file's records");
        check(same(mon, refMon), "month as sorting and scanning gives it");
        check(same(last, refLast), "the day before as sorting and scanning gives it");
        check(res.Count == (mon.empty() ? 0 : int(mon.size()) - 1), "the count is the month's records");

        THistoryMonthCollector pieces(m, y);
        for (std::size_t at = 0; at < size; at += piece)
            pieces.Add(bytes.sliced(qsizetype(at), qsizetype(std::min(piece, size - at))));
        pieces.Finish(mon, last);
        check(same(mon, refMon) && same(last, refLast), "pieces give the month the whole gives");

        if (!dir.Usable())
            continue;
        THistoryMonthCollector named(m, y);
        std::uint64_t end = 0;
        for (const THistoryDirectory::TRange& r : dir.MonthRanges(m, y)) {
            check(r.Count > 0 && r.First >= end && r.First + r.Count <= records, "ranges inside, in order, apart");
            end = r.First + r.Count;
            named.Add(bytes.sliced(qsizetype(r.First * HwRecordSize), qsizetype(r.Count * HwRecordSize)));
        }
        named.Finish(mon, last);
        check(same(mon, refMon) && same(last, refLast), "the directory's records give the month");
    }
    return 0;
}
