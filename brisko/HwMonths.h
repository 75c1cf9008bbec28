#pragma once
// Which month a history file holds last: the month a file handed over from
// the desktop opens on when it does not hold the month stored last.
#include <QString>

namespace brisko {

struct THistoryMonth {
    int Month = 0;  // 1..12; 0: none
    int Year = 0;
};

// The month of the latest plausible time stamp of the file (wherever it lies
// in the file: a log may be padded or out of order); Month 0 when the file
// cannot be read or holds no such stamp.
THistoryMonth NewestHistoryMonth(const QString& fileName);

}  // namespace brisko
