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
// Where programs keep their settings: the XDG config home ($XDG_CONFIG_HOME,
// or ~/.config when it is not set or not an absolute path), without trailing
// delimiter; empty when it cannot be determined.
QString AppDataFolder();
// The XDG data home ($XDG_DATA_HOME, or ~/.local/share when it is not set or
// not an absolute path), without trailing delimiter; empty when it cannot be
// determined. The user's trash is there.
QString DataHomeFolder();
// The suite's settings folder: "Quellwerk" in AppDataFolder(), created with
// its missing parents; `fallback` when that folder cannot be determined or created.
QString SettingsFolder(const QString& fallback);
// The same folder for a run that only reads the settings: it is not created;
// `fallback` when it is not there.
QString ExistingSettingsFolder(const QString& fallback);
// The settings file of a program: `folder` + "/" + program name + ".ini".
QString SettingsFileName(const QString& folder, const QString& programName);
// An existing folder, with a trailing delimiter; empty for an empty text or a
// folder that is not there (a stored folder that is gone counts as not set).
QString ExistingFolder(const QString& path);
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
