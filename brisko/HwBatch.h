#pragma once
// Brisko without a window: the exports from the command line, for a nightly
// job. German messages on standard error; exit status 0 on success, 1 when
// there was nothing to export, 2 for a usage error or a file that cannot be
// read or written.
#include "platform/BatchMode.h"
#include <QStringList>

namespace brisko {

// Whether the arguments ask for the command line rather than the window: one
// of the command-line options is given.
bool IsCommandLine(const QStringList& arguments);

// The history file a desktop hands over to open in the window: the first
// argument that is no option, a path or a "file:" URL, made absolute. Empty
// when there is none.
inline QString RunFileArgument(const QStringList& arguments) { return platform::HandedFileArgument(arguments); }

// Runs the command line (a QCoreApplication must exist). The settings file
// named `settingsFile` is read, never written.
int RunCommandLine(const QStringList& arguments, const QString& settingsFile);

}  // namespace brisko
