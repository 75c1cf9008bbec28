#include "brisko/HwMessages.h"

#include "platform/IoError.h"
#include "wetsub/YearSave.h"

namespace brisko {

QString HistoryFailureText(const QString& fileName, const THistoryResult& res)
{
    switch (res.Status) {
    case THistoryStatus::NotFound:
        return QStringLiteral("Datei: ") + fileName + QStringLiteral("\r\nnicht gefunden!");
    case THistoryStatus::ReadError:
        return platform::IoErrorText(QStringLiteral("Lesen"), fileName, platform::ErrnoText(res.Error));
    case THistoryStatus::Ok:
    case THistoryStatus::CannotOpen:
        break;
    }
    return QStringLiteral("Datei: ") + fileName + QStringLiteral("\r\nkann nicht geöffnet werden!");
}

QString RecordCountText(int count) { return QString::number(count) + QStringLiteral(" Sätze"); }

QString StationNoBackupQuestion(const QString& backupName, const QString& reason)
{
    return wetsub::NoBackupQuestion(backupName, reason);
}

QString MonthExportedText(const QString& month, const QString& file, const QString& lineBreak)
{
    return QStringLiteral("Daten für ") + month + QStringLiteral(" wurden nach") + lineBreak + file +
           QStringLiteral(" gespeichert!");
}

QString YearExportedText(int months, int year, const QString& file, const QString& lineBreak)
{
    // The file name is appended, never part of the format.
    return QStringLiteral("Daten für %1 Monate im Jahr %2 wurden nach").arg(months).arg(year) + lineBreak + file +
           QStringLiteral(" gespeichert!");
}

QString ExportingMonthText(const QString& month) { return QStringLiteral("Monat: ") + month; }

QString TooFewRecordsText() { return QStringLiteral("Zu wenig Datensätze vorhanden!"); }

QString NothingToExportText() { return QStringLiteral("Keine Daten zum Exportieren gefunden!"); }

}  // namespace brisko
