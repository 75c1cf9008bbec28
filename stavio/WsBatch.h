#pragma once
// Stavio without its window: "--export 2024-03" runs the export of the
// window, "--convert 2024-03" rewrites an old-format month in format 4. The
// settings file is read for what the options leave open and never written.
#include <QStringList>

namespace stavio {

// Whether the arguments (program name first) ask for the command line
// rather than the window: one of its options, --help or --version, or more
// than one operand. A single operand names the station folder for the window
// (see HandedStationFolder); Qt's own options belong to the window, any other
// option is a usage error before a window exists (common::RunProgram).
bool IsBatchCall(const QStringList& arguments);

// The station folder the window opens for this run, as the desktop hands it
// over (a folder, a file:// URL, a file in the folder); empty when none.
QString HandedStationFolder(const QStringList& arguments);

// Runs the command line (a QCoreApplication must exist); German messages go
// to standard error, the help to standard output. The exit status
// (platform::TBatchExit): 0 on success, 1 when there was nothing to do, 2 for
// a usage error or a file that could not be read or written.
int RunCommandLine(const QStringList& arguments);

}  // namespace stavio
