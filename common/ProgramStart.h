#pragma once
// What every program of the suite does first, in one routine.
#include <QString>

class QApplication;

namespace common {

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
