#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString IncludeTrailingPathDelimiter(const QString& path)
{
    // An empty path stays empty; adding a slash would turn it into the root folder.
    if (path.isEmpty() || path.endsWith(PathDelim))
        return path;
    return path + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    QString p = path;
    // Stops at one character so that the root survives: "/a//" becomes "/a", but "//" becomes "/".
    while (p.size() > 1 && p.endsWith(PathDelim))
        p.chop(1);
    return p;
}

QString DocumentsFolder()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (d.isEmpty())
        d = QDir::homePath();
    return ExcludeTrailingPathDelimiter(d);
}

namespace {

// An XDG base folder: the XDG Base Directory rules take a relative value of
// the variable as invalid and ignore it, as if it were not set (Qt would take
// it as it is, relative to whatever folder the program was started in).
QString xdgHome(const char* variable, QStandardPaths::StandardLocation location, const QString& belowHome)
{
    const QString xdg = qEnvironmentVariable(variable);
    if (!xdg.isEmpty() && QDir::isRelativePath(xdg)) {
        const QString home = QDir::homePath();
        return home.isEmpty() || QDir::isRelativePath(home) ? QString()
                                                            : ExcludeTrailingPathDelimiter(home) + belowHome;
    }
    return ExcludeTrailingPathDelimiter(QStandardPaths::writableLocation(location));
}

}  // namespace

QString AppDataFolder()
{
    return xdgHome("XDG_CONFIG_HOME", QStandardPaths::GenericConfigLocation, QStringLiteral("/.config"));
}

QString DataHomeFolder()
{
    return xdgHome("XDG_DATA_HOME", QStandardPaths::GenericDataLocation, QStringLiteral("/.local/share"));
}

QString SettingsFolder(const QString& fallback)
{
    const QString base = AppDataFolder();
    if (base.isEmpty())
        return fallback;
    const QString folder = IncludeTrailingPathDelimiter(base) + QStringLiteral("Quellwerk");
    // mkpath also succeeds when the folder already exists, so repeated calls are harmless.
    return QDir().mkpath(folder) && QFileInfo(folder).isDir() ? folder : fallback;
}

QString ExistingSettingsFolder(const QString& fallback)
{
    const QString base = AppDataFolder();
    if (base.isEmpty())
        return fallback;
    const QString folder = IncludeTrailingPathDelimiter(base) + QStringLiteral("Quellwerk");
    return QFileInfo(folder).isDir() ? folder : fallback;
}

QString SettingsFileName(const QString& folder, const QString& programName)
{
    // With an empty folder the result is a relative name such as "prog.ini".
    return IncludeTrailingPathDelimiter(folder) + programName + QStringLiteral(".ini");
}

QString ExistingFolder(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return QString();
    return IncludeTrailingPathDelimiter(path);
}

QString ProgramFolder()
{
    return ExcludeTrailingPathDelimiter(QCoreApplication::applicationDirPath());
}

QString ProgramName()
{
    // The application name is the executable's base name unless the program
    // (or a test standing in for it) sets it.
    const QString n = QCoreApplication::applicationName();
    // completeBaseName cuts only the last extension: "tool.v2.bin" gives "tool.v2".
    return n.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() : n;
}

QDateTime ProgramFileDate()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
}

QString HomeFolder()
{
    return ExcludeTrailingPathDelimiter(QDir::homePath());
}

}  // namespace platform
