#pragma once
// What every program of the suite does first, in one routine.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QApplication;
class QWidget;

namespace common {

// What a program hands to RunProgram.
struct TProgram {
    QString Name;     // "Brisko": the application's and the desktop entry's name
    QString Title;    // the application's title (platform::TApplication)
    QString Caption;  // the caption of the year file's messages
    // Whether the arguments (program name first) ask for the command line.
    std::function<bool(const QStringList& arguments)> IsCommandLine;
    // Runs the command line and gives its exit status (platform::TBatchExit).
    std::function<int(const QStringList& arguments)> RunCommandLine;
    // The command line draws (with fonts, on the offscreen platform): a
    // QApplication instead of a QCoreApplication.
    bool CommandLineDraws = false;
    // Creates the windows and shows the main window; it lives until the end.
    std::function<std::unique_ptr<QWidget>(const QStringList& arguments)> OpenWindow;
};

// The whole of a program's main(): a write past the file-size limit fails with
// a message instead of ending the program; arguments that ask for the command
// line run it without a display (German messages on standard error, the
// toolkit's notes left out); an argument beginning with "-" that is no option
// is a usage error (exit status 2) before any window exists; otherwise the
// application with StartProgram, the main window and the event loop.
int RunProgram(int argc, char** argv, const TProgram& program);

// The platform theme to ask Qt for, so that the file dialogs are the
// desktop's own where Qt would not find them by itself: on KDE Plasma (Qt 6
// has no Plasma integration there) the desktop portal's. `currentDesktop` is
// XDG_CURRENT_DESKTOP, `themeAsked` QT_QPA_PLATFORMTHEME; empty: leave the
// choice to Qt (GNOME and other GTK desktops get GTK's dialogs through the
// gtk3 theme, sandboxes the portal's, a theme the user named stays).
QString FileDialogTheme(const QString& currentDesktop, const QString& themeAsked);

// German texts of Qt's own boxes; a write past the file-size limit fails with
// a message instead of ending the program; the year file's messages in a box
// at the mouse pointer with the program's caption; unexpected errors in the
// centred error box; the desktop entry's name and, when installed, the
// program's icon for its windows.
void StartProgram(QApplication& app, const QString& caption);

// The message part of StartProgram alone (tests of windows use it).
void InstallProgramMessages(const QString& caption);

// While one exists, a message of the year file that was shown already is not
// shown again: at start several windows read the same files, and a faulty
// file is reported once, not once per window.
class TOnceYearMessages {
public:
    TOnceYearMessages();
    ~TOnceYearMessages();
    TOnceYearMessages(const TOnceYearMessages&) = delete;
    TOnceYearMessages& operator=(const TOnceYearMessages&) = delete;
};

}  // namespace common
