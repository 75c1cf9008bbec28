#pragma once
// Tabulo without a window: `Tabulo --import FILE` analyses the file with the
// stored layout (options override it) and imports it into the archive, with
// the same analysis and import as the window. German messages on standard
// error; exit status 0 on success, 1 when the analysis fails or nothing was
// imported (a question answered no), 2 for a usage error or a file that
// cannot be read or written.
#include "platform/BatchMode.h"
#include <QDateTime>
#include <QStringList>

#include <functional>

namespace tabulo {

using platform::exNothing;
using platform::exOk;
using platform::exUsage;

// Whether the arguments ask for the command line rather than the window.
bool IsCommandLine(const QStringList& arguments);

// The CSV file handed to the window (`Tabulo FILE`, a path or a file:// URL):
// the first argument that is no option, absolute; empty when there is none.
inline QString RunFileArgument(const QStringList& arguments) { return platform::HandedFileArgument(arguments); }

// A question on the terminal: true for yes.
using TAskProc = std::function<bool(const QString& question)>;
// The question on standard error, the answer (j/ja/y/yes) from standard input;
// no answer (end of the input) is no.
bool AskOnTerminal(const QString& question);

// Runs the command line (a QCoreApplication must exist). The settings file is
// read, never written. `ask` answers the questions unless --yes is given.
int RunCommandLine(const QStringList& arguments, const QString& settingsFile, const TAskProc& ask = AskOnTerminal,
                   const QDateTime& now = QDateTime());

}  // namespace tabulo
