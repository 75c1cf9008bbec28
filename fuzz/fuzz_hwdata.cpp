// Feeds arbitrary bytes to the history-file reader as a history.dat. Besides
// not crashing, every input must satisfy:
// - the result is a month (possibly empty) or the message for a file that is
//   no history file, never a failure to open;
// - the month is what sorting all records and scanning for the month's
//   boundaries gives, and so is every later month taken from the reader's
//   directory, and the same month again;
// - no array is larger than the file's records justify.
// The month asked for is the one of the first record with a plausible time
// stamp (so that most inputs give a month with records), then the one after,
// the first again and the one before it (the neighbours come from the months
// the reader makes ready in the background).
#include "FuzzSupport.h"
#include "brisko/HwData.h"
#include "brisko/tests/HwReference.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace brisko;

namespace {

using fuzzsupport::check;

QString fileName()
{
    static const QString name = [] {
        const QString dir = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return dir + QStringLiteral("/fuzz_hwdata_%1.dat").arg(::getpid());
    }();
    return name;
}

bool same(const TDataRecord& a, const TDataRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;  // NaN values too
}

bool same(const TDataArray& a, const TDataArray& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString name = fileName();
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    std::vector<THwDataRecord> all(size / HwRecordSize);
    std::size_t plausible = 0;
    int month = 3, year = 2024;
    bool picked = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = DecodeHwRecord(data + i * HwRecordSize);
        if (PlausibleStamp(all[i].DT)) {
            ++plausible;
            wetsub::TDateTimeParts p;
            if (!picked && wetsub::DecodeDateTime(all[i].DT, p)) {
                month = p.Month;
                year = p.Year;
                picked = true;
            }
        }
    }
    const bool noHistory = plausible * 2 < all.size();

    static THistoryReader reader;  // its buffers are reused; what it remembers is not
    reader.ClearCache();
    reader.SetDirectoryLimit(size % 3 == 0 ? 64 : std::size_t(1) << 20);  // sometimes too small to keep
    TDataArray mon, last, refMon, refLast;
    const int months[4][2] = {{month, year},
                              {month == 12 ? 1 : month + 1, month == 12 ? year + 1 : year},
                              {month, year},
                              {month == 1 ? 12 : month - 1, month == 1 ? year - 1 : year}};
    for (const auto& [m, y] : months) {
        const THistoryResult res = reader.ReadHistoryMonth(name, m, y, mon, last);
        if (noHistory) {
            check(!res.Ok && res.Status == THistoryStatus::NoHistoryData, "a file without dates is refused");
            continue;
        }
        check(res.Ok, "a readable file gives a month");
        check(mon.size() <= all.size() + 1 && last.size() <= all.size() + 1, "no array beyond the file's records");
        brisko::test::ReferenceMonth(all, m, y, refMon, refLast);
        check(same(mon, refMon), "month as sorting and scanning gives it");
        check(same(last, refLast), "the day before as sorting and scanning gives it");
        check(res.SetCount == !mon.empty(), "count label set exactly for a month with records");
    }
    return 0;
}
