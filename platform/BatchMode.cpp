#include "platform/BatchMode.h"

#include "platform/Folders.h"
#include "platform/VersionInfo.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

#include <functional>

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

int UsageError(const QString& text, const QString& program)
{
    BatchSay(text);
    BatchSay(QStringLiteral("Hilfe: %1 --help").arg(program));
    return exUsage;
}

std::optional<int> ParseBatchArguments(QCommandLineParser& parser, const QStringList& arguments,
                                       const QString& program)
{
    const QString version = QStringLiteral("version");
    parser.addOption({version, QStringLiteral("Zeigt Programmnamen und Version an.")});
    if (!parser.parse(arguments)) {
        QStringList unknown = parser.unknownOptionNames();
        for (QString& u : unknown)
            u.prepend(u.size() > 1 ? QStringLiteral("--") : QStringLiteral("-"));
        return UsageError(unknown.isEmpty() ? parser.errorText()
                                            : QStringLiteral("Unbekannte Option: %1").arg(unknown.join(QStringLiteral(", "))),
                          program);
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return exOk;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << program << ' ' << ProgramVersion() << Qt::endl;
        return exOk;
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
        const QString name = a.mid(2).section(QLatin1Char('='), 0, 0);
        if (name == QLatin1String("help") || name == QLatin1String("version") || options.contains(name))
            return true;
    }
    return false;
}

namespace {

// Walks the arguments after the program's name as a window's start reads
// them: Qt's own options (with one or two dashes, and their values) are
// passed over, every other option goes to `option`, every operand to `operand`.
void walkWindowArguments(const QStringList& arguments, const std::function<void(const QString&)>& operand,
                         const std::function<void(const QString&)>& option)
{
    // QGuiApplication's and QApplication's own options.
    static const QStringList withValue{
        QStringLiteral("platform"),    QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),      QStringLiteral("display"),            QStringLiteral("geometry"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),    QStringLiteral("qwindowtitle"),
        QStringLiteral("style"),       QStringLiteral("stylesheet"),         QStringLiteral("session")};
    static const QStringList alone{QStringLiteral("reverse"), QStringLiteral("widgetcount")};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (!a.startsWith(QLatin1Char('-'))) {
            operand(a);
            continue;
        }
        QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const bool joined = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        if (withValue.contains(name)) {
            if (!joined)
                ++i;
            continue;
        }
        if (alone.contains(name) && !joined)
            continue;
        option(a);
    }
}

}  // namespace

QString UnknownWindowOption(const QStringList& arguments)
{
    QString first;
    walkWindowArguments(
        arguments, [](const QString&) {},
        [&](const QString& a) {
            if (first.isEmpty())
                first = a;
        });
    return first;
}

QStringList WindowOperands(const QStringList& arguments)
{
    QStringList operands;
    walkWindowArguments(
        arguments, [&](const QString& a) { operands << a; }, [](const QString&) {});
    return operands;
}

std::optional<TBatchMonth> ParseBatchMonth(const QString& text, int minYear, int maxYear)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const TBatchMonth r{m.captured(1).toInt(), m.captured(2).toInt()};
    if (r.Year < minYear || r.Year > maxYear || r.Month < 1 || r.Month > 12)
        return std::nullopt;
    return r;
}

std::optional<int> ParseBatchYear(const QString& text, int minYear, int maxYear)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,5})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    if (year < minYear || year > maxYear)
        return std::nullopt;
    return year;
}

QString HandedFileArgument(const QStringList& arguments)
{
    for (const QString& a : WindowOperands(arguments))
        if (!a.isEmpty())
            return HandedFile(a);
    return QString();
}

}  // namespace platform
