#pragma once
// The user's folders and facts about the running program.
#include <QDateTime>
#include <QString>

namespace platform {

inline constexpr QChar PathDelim = QLatin1Char('/');

QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);

// The user's documents folder (XDG documents folder), without trailing delimiter.
QString DocumentsFolder();
// Where programs keep their settings: the XDG config home (~/.config), without
// trailing delimiter; empty when it cannot be determined.
QString AppDataFolder();
// Folder of the running executable, without trailing delimiter.
QString ProgramFolder();
// File name of the running executable without folder and extension (the
// application name, which Qt takes from it).
QString ProgramName();
// Modification date of the running executable.
QDateTime ProgramFileDate();
// The user's home folder.
QString HomeFolder();

}  // namespace platform
