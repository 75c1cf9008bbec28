#include "platform/IoError.h"

#include <QDir>

namespace platform {

QString IoErrorText(const QString& action, const QString& fileName, const QString& reason)
{
    QString t = QStringLiteral("E/A-Fehler beim %1 von \"%2\"").arg(action, QDir::toNativeSeparators(fileName));
    if (!reason.isEmpty())
        t += QStringLiteral(": ") + reason;
    return t + QLatin1Char('.');
}

}  // namespace platform
