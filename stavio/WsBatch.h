#pragma once
// Stavio without its window: "--export 2024-03" runs the export of the
// window, "--convert 2024-03" rewrites an old-format month in format 4. The
// settings file is read for what the options leave open and never written.
#include <QStringList>
#include <QTextStream>

namespace stavio {

enum TBatchExit { beOk = 0, beNothingToDo = 1, beFailed = 2 };

// Whether the arguments (program name first) ask for the command line
// rather than the window: any argument does.
bool IsBatchCall(const QStringList& arguments);

// Runs the command line; German messages go to err, the help to out.
// Returns 0 on success, 1 when there was nothing to do, 2 for a usage error
// or a file that could not be read or written.
int RunBatch(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace stavio
