#include "brisko/HwMessages.h"

#include "platform/IoError.h"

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

QString StationNoBackupQuestion()
{
    return QStringLiteral("Die Sicherheitskopie kann nicht angelegt werden!\r\n"
                          "Sollen die Daten trotzdem gespeichert werden?");
}

}  // namespace brisko
