#pragma once
// Nimbar without a window: months of a year printed to a PDF file from the
// command line, for a monthly report job. German messages on standard error;
// exit status 0 on success, 1 when the months hold nothing to print, 2 for a
// usage error, a year file that cannot be read or a PDF file that cannot be
// written.
#include <QString>
#include <QStringList>

namespace nimbar {

// Whether the arguments ask for the command line rather than the window: one
// of its options is given (a bare folder opens the window on it).
bool IsCommandLine(const QStringList& arguments);

// Runs the command line (a QGuiApplication must exist: the charts are drawn
// with its fonts). The settings file `settingsFile` is read, never written.
int RunCommandLine(const QStringList& arguments, const QString& settingsFile);

// The settings file the command line reads; no folder is created for it.
QString CommandLineSettingsFile();

}  // namespace nimbar
