#pragma once
// What the programs' command lines share: the exit statuses, German messages
// on standard error, the reading of the arguments with its usage error,
// --help and --version, and the reading of a month "JJJJ-MM".
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace platform {

// The exit status of every command line of the suite: 0 done, 1 nothing to
// do (or nothing done: a question answered no), 2 a usage error or a file that
// cannot be read or written.
enum TBatchExit : int { exOk = 0, exNothing = 1, exFailed = 2, exUsage = exFailed };

// Says `text` and "Hilfe: <program> --help" on standard error; exUsage.
int UsageError(const QString& text, const QString& program);

// One message on standard error; the line breaks of the windows' texts (CR LF,
// CR) become the terminal's.
void BatchSay(const QString& text);

// Parses the arguments, with a --version option added to the program's own.
// A usage error is said (the unknown options named, then "Hilfe: <program>
// --help") and yields 2; --help prints the help and --version the program's
// name and version (ProgramVersion) on standard output and yield 0.
// Otherwise there is no result and the command goes on.
std::optional<int> ParseBatchArguments(QCommandLineParser& parser, const QStringList& arguments,
                                       const QString& program);

// Whether the arguments ask for the command line rather than the window: -h,
// -?, --help, --version or one of the program's options (as --name or
// --name=value).
bool NamesBatchOption(const QStringList& arguments, const QStringList& options);

// The first argument after the program's name that begins with "-" and is no
// option a window's start takes (Qt's own, such as -platform or -style, with
// their values); empty when there is none. Such an argument is a usage error:
// a typo must not open the window.
QString UnknownWindowOption(const QStringList& arguments);

// The arguments after the program's name that are no option: what a window
// program is handed (Qt's own options and their values left out).
QStringList WindowOperands(const QStringList& arguments);

// A month as "JJJJ-MM" (blanks around it allowed; the month with one or two
// digits) with a year in minYear..maxYear.
struct TBatchMonth {
    int Year = 0;
    int Month = 0;
};
std::optional<TBatchMonth> ParseBatchMonth(const QString& text, int minYear, int maxYear);
// A year as "JJJJ" (blanks around it allowed; one to five digits) in
// minYear..maxYear.
std::optional<int> ParseBatchYear(const QString& text, int minYear, int maxYear);

// The folder a command-line argument names, as a desktop hands it over: a
// folder or a file:// URL of one; a file stands for its folder. Absolute,
// with a trailing delimiter; empty for an empty argument or a folder on
// another machine (file://host/...).
QString HandedFolder(const QString& argument);

// The file a command-line argument names, as a desktop hands it over: a path
// or a file:// URL of a local file, made absolute; empty for an empty
// argument or a file on another machine (file://host/...).
QString HandedFile(const QString& argument);
// HandedFile of the first of the WindowOperands: what a desktop's "open
// with" passes to a window program.
QString HandedFileArgument(const QStringList& arguments);

}  // namespace platform
