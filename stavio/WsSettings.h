#pragma once
// The settings of Stavio ("Stavio.ini"): folders, calibration, the month
// shown and the measurements shown. The window reads them when it is created
// and writes them when it goes; the command line only reads them.
#include "stavio/WsData.h"
#include "stavio/WsExport.h"

#include <QString>

namespace platform {
class TIniFile;
}

namespace stavio {

struct TStavioSettings {
    QString DatPath;     // with a trailing delimiter
    QString ExpPath;     // with a trailing delimiter
    int POfs = 0;
    double RCal = 0.36;
    double SplitTime = DefaultSplitTime;
    int Month = 1;
    int Year = 2000;
    TAuswahl Auswahl;
};

// diTempI, diTemp1, diTemp2, diHumI, diHum1, diHum2, diPrs, diRain, diSpeed, diDir.
TAuswahl DefaultAuswahl();
// "ShowData02" .. "ShowData37" for diTempI .. diDir.
QString ShowDataKey(TDataIndex m);

// Every default: the data folder "Wetter" in the documents folder, the
// archive folder the same, height 0, rain factor 0.36, 07:00, the month and
// year of today, the default selection.
TStavioSettings DefaultSettings();
// Reads every key; missing or unreadable entries give their defaults (the
// data folder "Wetter" in the documents folder, the month and year of today).
TStavioSettings ReadSettings(const platform::TIniFile& ini);
void WriteSettings(platform::TIniFile& ini, const TStavioSettings& s);

// The settings file: "Stavio.ini" (after the program's name) in the suite's
// settings folder, created when missing, else in the program's folder.
QString SettingsFile();
// The same name without creating anything: for readers that must not write.
QString ExistingSettingsFile();

}  // namespace stavio
