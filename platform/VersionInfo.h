#pragma once
// Version information compiled into the programs (in place of a version resource).
#include <QString>

namespace platform {

struct TVersionInfo {
    bool Present = false;
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;     // four parts, e.g. 3.7.0.0
    QString InternalName;
    QString LegalCopyright;
    QString Comments;
};

// The entries of one program: internal name and description come from the program,
// version, company and copyright from the build.
TVersionInfo ReadVersionInfo(const QString& internalName, const QString& description);

// 3.7.0.0 -> 3.7.0
QString DropLastVersionPart(const QString& version);

// The version the programs show: in their captions and about boxes, for
// --version, and in the package and the manual pages (3.7.0).
QString ProgramVersion();

}  // namespace platform
