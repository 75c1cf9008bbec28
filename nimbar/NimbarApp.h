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

// Routes the year file's messages and unexpected errors into the suite's boxes
// (the message part of the start-up routine).
void InstallNimbarMessages();

// Shows the main window as the program starts it: the windows that read year
// files on the way (the minima and maxima window, the shown year and its
// neighbours) report a faulty file once between them.
void ShowMainWindow(THauptForm& form);

}  // namespace nimbar
