#pragma once
// What the programs' command lines share: German messages on standard error
// and the reading of the arguments with its usage error and --help.
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace platform {

// One message on standard error; the line breaks of the windows' texts (CR LF,
// CR) become the terminal's.
void BatchSay(const QString& text);

// Parses the arguments. A usage error is said (the unknown options named,
// then "Hilfe: <program> --help") and yields 2; --help prints the help on
// standard output and yields 0. Otherwise there is no result and the command
// goes on.
std::optional<int> ParseBatchArguments(QCommandLineParser& parser, const QStringList& arguments,
                                       const QString& program);

// Whether the arguments ask for the command line rather than the window: -h,
// -?, --help or one of the program's options (as --name or --name=value).
bool NamesBatchOption(const QStringList& arguments, const QStringList& options);

// The folder a command-line argument names, as a desktop hands it over: a
// folder or a file:// URL of one; a file stands for its folder. Absolute,
// with a trailing delimiter; empty for an empty argument or a folder on
// another machine (file://host/...).
QString HandedFolder(const QString& argument);

// The file a command-line argument names, as a desktop hands it over: a path
// or a file:// URL of a local file, made absolute; empty for an empty
// argument or a file on another machine (file://host/...).
QString HandedFile(const QString& argument);
// HandedFile of the first argument after the program's name that is no
// option: what a desktop's "open with" passes to a window program.
QString HandedFileArgument(const QStringList& arguments);

}  // namespace platform
