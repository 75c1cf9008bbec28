#include "platform/VersionInfo.h"

#ifndef QW_VERSION
// A build that defines this must give a quoted literal, because QStringLiteral needs one.
#define QW_VERSION "0.0.0.0"
#endif
#ifndef QW_COMPANY
#define QW_COMPANY "Quellwerk"
#endif

namespace platform {

TVersionInfo ReadVersionInfo(const QString& internalName, const QString& description)
{
    TVersionInfo v;
    v.Present = true;
    v.CompanyName = QStringLiteral(QW_COMPANY);
    v.FileDescription = description;
    v.FileVersion = QStringLiteral(QW_VERSION);
    v.InternalName = internalName;
    v.LegalCopyright = QStringLiteral("© 2026 Quellwerk");
    v.Comments = QString();
    return v;
}

QString DropLastVersionPart(const QString& version)
{
    // Without a dot lastIndexOf gives -1 and the text comes back whole.
    const int dot = version.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? version : version.left(dot);
}

QString ProgramVersion() { return DropLastVersionPart(QStringLiteral(QW_VERSION)); }

}  // namespace platform
