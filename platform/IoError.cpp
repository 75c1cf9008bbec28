/*
 * Builds the German texts for failed file operations. ErrnoText turns an errno value into a
 * reason, and IoErrorText sets that reason into a full sentence with the action and file name.
 * Reasons carry no final period, because IoErrorText adds it.
 */
#include "platform/IoError.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace platform {

QString IoErrorText(const QString& action, const QString& fileName, const QString& reason)
{
    // Both arguments go into one arg call, which substitutes in a single pass, so a file name
    // containing "%1" is left as it is.
    QString t = QStringLiteral("E/A-Fehler beim %1 von \"%2\"").arg(action, QDir::toNativeSeparators(fileName));
    if (!reason.isEmpty())
        t += QStringLiteral(": ") + reason;
    return t + QLatin1Char('.');
}

QString ErrnoText(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("Auf dem Datenträger ist nicht genug Speicherplatz frei");
    case EDQUOT: return QStringLiteral("Das Speicherkontingent auf dem Datenträger ist erschöpft");
    case EFBIG: return QStringLiteral("Die Datei überschreitet die zulässige Größe");
    case EACCES:
    case EPERM: return QStringLiteral("Zugriff verweigert");
    case EROFS: return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case EIO: return QStringLiteral("Ein-/Ausgabefehler des Geräts");
    // Speaks of the folder because saveAtomically passes ENOENT when it cannot create the target's
    // folder.
    case ENOENT: return QStringLiteral("Der Ordner wurde nicht gefunden");
    case ENOTDIR: return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case EISDIR: return QStringLiteral("Der Name bezeichnet einen Ordner");
    case ENAMETOOLONG: return QStringLiteral("Der Dateiname ist zu lang");
    case EMFILE:
    case ENFILE: return QStringLiteral("Zu viele geöffnete Dateien");
    case EBUSY: return QStringLiteral("Wird gerade benutzt");
    case ENOTEMPTY: return QStringLiteral("Das Verzeichnis ist nicht leer");
    case EXDEV: return QStringLiteral("Liegt auf einem anderen Datenträger");
    case EINVAL: return QStringLiteral("Ungültiger Vorgang");
    // Unlisted codes keep their number beside the system's own text, which arrives in the locale's
    // encoding.
    default: return QStringLiteral("Systemfehler %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString NotRegularFileText() { return QStringLiteral("Der Name bezeichnet keine gewöhnliche Datei"); }

}  // namespace platform
