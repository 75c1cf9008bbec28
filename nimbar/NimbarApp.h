#pragma once
// Creates the archive program's windows in their fixed order.
#include <QString>
#include <memory>

namespace nimbar {

class THauptForm;

// The main window first, then the day editor, the new-year dialog, the month
// table, the month-range dialog, the progress window, the folder dialog, the
// minima and maxima window and the year dialog. All exist before the main window
// is shown; they belong to the main window.
std::unique_ptr<THauptForm> CreateNimbarWindows(const QString& dataFolder = QString());

// Routes the year file's messages and unexpected errors into the suite's boxes.
void InstallNimbarMessages();

}  // namespace nimbar
