#include "stavio/WsFolder.h"

#include "stavio/WsData.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace stavio {

int StationFileYear(int twoDigits)
{
    if (twoDigits < 0 || twoDigits > 99)
        return 0;
    if (2000 + twoDigits <= 2030)
        return 2000 + twoDigits;
    if (1900 + twoDigits >= 1990)
        return 1900 + twoDigits;
    return 0;
}

bool HoldsStationMonth(const QString& folder, int month, int year)
{
    return QFileInfo(QDir(folder).filePath(StationFileName(month, year) + QStringLiteral(".dat"))).isFile();
}

TStationMonthName NewestStationMonth(const QString& folder)
{
    // The names exactly as the load builds them.
    static const QRegularExpression name(QStringLiteral("^WS_(\\d\\d)_(\\d\\d)\\.dat$"));
    TStationMonthName newest;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("WS_*.dat")}, QDir::Files);
    for (const QFileInfo& f : files) {
        const QRegularExpressionMatch m = name.match(f.fileName());
        if (!m.hasMatch())
            continue;
        const int month = m.captured(1).toInt(), year = StationFileYear(m.captured(2).toInt());
        if (month < 1 || month > 12 || year == 0)
            continue;
        if (year * 12 + month > newest.Year * 12 + newest.Month) {
            newest.Month = month;
            newest.Year = year;
        }
    }
    return newest;
}

TStationMonthName MonthToOpen(const QString& folder, int month, int year)
{
    if (!HoldsStationMonth(folder, month, year)) {
        const TStationMonthName newest = NewestStationMonth(folder);
        if (newest.Month != 0)
            return newest;
    }
    return {month, year};
}

}  // namespace stavio
