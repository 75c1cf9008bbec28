#pragma once
// Brisko's settings file: what the window reads at creation and writes when
// it closes, and what the command line reads (and never writes).
#include "brisko/HwData.h"

#include <QString>

namespace platform {
class TIniFile;
}

namespace brisko {

inline const QString SectionData = QStringLiteral("Data");
inline const QString SectionSelect = QStringLiteral("Select");

struct THwSettings {
    QString DatFile;  // the history file
    QString ExpPath;  // folder of the year files, with trailing delimiter (may be empty)
    QString WsPath;   // folder of the station files, with trailing delimiter (may be empty)
    bool NoRain = false;
    int Month = 1;    // as stored, 1..12 or the current month
    int Year = 2000;  // as stored, or the current year; the window brings it into its range
    TAuswahl Auswahl;
};

// The default history file: "history.dat" in the user's documents folder.
QString DefaultHistoryFile();

// Reads the settings; missing or damaged keys take their defaults ("Month"
// outside 1..12 the current month, a "Year" that is no number the current
// year). ShowData02..11 fill Auswahl; none true gives diTempI..diChill.
THwSettings ReadHwSettings(const platform::TIniFile& ini);
// Writes every key but the history of the file combo, ShowData02..09 only.
void WriteHwSettings(platform::TIniFile& ini, const THwSettings& s);

// The settings file of program `programName` for reading only: the one in the
// suite's settings folder when that folder is there, else the one in the
// program folder. Nothing is created.
QString ExistingSettingsFile(const QString& programName);

}  // namespace brisko
