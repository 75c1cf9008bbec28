#pragma once
// The month extraction done the plainest way, as a yardstick for the reader:
// every record of the file in memory, the plausible ones sorted (stably), then
// the month's boundaries found by scanning. Used by the tests and the fuzz
// target alike.
#include "brisko/HwData.h"
#include "wetsub/BinRecords.h"

#include <algorithm>
#include <vector>

namespace brisko::test {

inline void ReferenceMonth(std::vector<THwDataRecord> all, int month, int year, TDataArray& mon, TDataArray& last)
{
    std::erase_if(all, [](const THwDataRecord& r) { return !PlausibleStamp(r.DT); });
    std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.DT < b.DT; });
    const double s = wetsub::EncodeDate(year, month, 1);
    const double e = month == 12 ? wetsub::EncodeDate(year + 1, 1, 1) : wetsub::EncodeDate(year, month + 1, 1);
    long first = -1, next = -1;
    for (long i = 0; i < long(all.size()); ++i) {
        if (first < 0 && all[std::size_t(i)].DT >= s)
            first = i;
        if (next < 0 && all[std::size_t(i)].DT >= e)
            next = i;
    }
    mon.clear();
    last.clear();
    if (all.empty() || first < 0 || first == next)
        return;
    const long n = next < 0 ? long(all.size()) - first : next - first;
    mon.resize(std::size_t(n + 1));
    for (long i = 0; i < n; ++i)
        mon[std::size_t(i + 1)] = ConvertHistoryRecord(all[std::size_t(first + i)]);
    mon[0] = first > 0 ? ConvertHistoryRecord(all[std::size_t(first - 1)]) : mon[1];
    long pos = 0;
    while (pos < long(all.size()) && all[std::size_t(pos)].DT < s - 1)
        ++pos;
    last.resize(std::size_t(first - pos + 1));
    for (long i = pos; i < first; ++i)
        last[std::size_t(i - pos + 1)] = ConvertHistoryRecord(all[std::size_t(i)]);
}

}  // namespace brisko::test
