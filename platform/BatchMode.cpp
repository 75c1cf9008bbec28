/*
 * Reads command lines for the programs and turns arguments into absolute paths. NamesBatchOption
 * decides between command line and window before any parser is needed, ParseBatchArguments then
 * yields an exit code or lets the command go on. Folders and "open with" arguments both go through
 * HandedFile, so URLs are treated alike.
 */
#include "platform/BatchMode.h"

#include "platform/Folders.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

namespace platform {

void BatchSay(const QString& text)
{
    QString t = text;
    // CR LF has to go first; otherwise its CR would become a line break of its own and each line
    // end would count twice.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextStream err(stderr);
    err << t << Qt::endl;
}

std::optional<int> ParseBatchArguments(QCommandLineParser& parser, const QStringList& arguments,
                                       const QString& program)
{
    // parse() only reports an error, whereas process() would end the program itself.
    if (!parser.parse(arguments)) {
        // The names come without dashes, which the loop puts back: "x" becomes "-x", "foo" becomes
        // "--foo".
        QStringList unknown = parser.unknownOptionNames();
        for (QString& u : unknown)
            u.prepend(u.size() > 1 ? QStringLiteral("--") : QStringLiteral("-"));
        BatchSay(unknown.isEmpty() ? parser.errorText()
                                   : QStringLiteral("Unbekannte Option: %1").arg(unknown.join(QStringLiteral(", "))));
        BatchSay(QStringLiteral("Hilfe: %1 --help").arg(program));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    return std::nullopt;
}

QString HandedFolder(const QString& argument)
{
    // As a file is handed over (a file on another machine names no folder here).
    const QString path = HandedFile(argument);
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    // A path that is no existing file is taken as a folder, even if nothing is there.
    return IncludeTrailingPathDelimiter(QDir::cleanPath(info.isFile() ? info.absolutePath() : info.absoluteFilePath()));
}

QString HandedFile(const QString& argument)
{
    if (argument.isEmpty())
        return QString();
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        const bool local = url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
        return local ? QFileInfo(url.toLocalFile()).absoluteFilePath() : QString();
    }
    return QFileInfo(argument).absoluteFilePath();
}

bool NamesBatchOption(const QStringList& arguments, const QStringList& options)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("-h") || a == QLatin1String("-?"))
            return true;
        if (!a.startsWith(QLatin1String("--")))
            continue;
        // "--name=value" is cut to "name", so both spellings match the list.
        const QString name = a.mid(2).section(QLatin1Char('='), 0, 0);
        if (name == QLatin1String("help") || options.contains(name))
            return true;
    }
    return false;
}

QString HandedFileArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (!a.isEmpty() && !a.startsWith(QLatin1Char('-')))
            return HandedFile(a);
    }
    return QString();
}

}  // namespace platform
