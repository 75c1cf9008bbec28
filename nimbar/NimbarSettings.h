#pragma once
// Nimbar's settings file: what the main window reads at creation and writes
// when it closes, and what the command line reads (and never writes). The
// history lists of the year boxes and the folder dialog's section belong to
// those controls.
#include "common/StoredPlace.h"

#include <QDate>
#include <QPoint>
#include <QSize>
#include <QString>

namespace platform {
class TIniFile;
}

namespace nimbar {

// Smallest client area a stored size may give the main window.
inline constexpr QSize MinFormSize(200, 150);

struct TNimbarSettings {
    int PrtIndex = -1;              // Drucker/PrtIndex, -1 for the default printer
    common::TFormPlace Form{0, 0, 500, 400, 0};  // the main window
    bool FormSized = false;         // Form holds a Width and a Height of its own
    quint16 Jahr = 2000;
    quint16 Monat = 1;
    quint16 VJahr = 1999;           // the comparison year
    QString DatPath;                // the data folder, with a trailing delimiter
    QPoint MinMaxPos;               // the minima and maxima window's frame corner
    bool MinMaxVisible = true;
};

// The default data folder: the user's documents folder + "Wetter" (without
// a trailing delimiter).
QString DefaultDocPath();
// The data folder the settings name (Daten/DatenPfad), with a trailing
// delimiter. A stored folder that is gone (or whose name this system cannot
// spell) counts as not set: then `docPath`.
QString StoredDataFolder(const platform::TIniFile& ini, const QString& docPath);

// The settings file the window reads and writes, in the suite's settings
// folder (created when missing; `docPath` when it cannot be).
QString NimbarSettingsFile(const QString& docPath);

// Reads the settings. A damaged settings file must still give a usable
// window: every number is checked before anything computes with it, and what
// fails takes its default (`today`'s year and month, the year before it).
TNimbarSettings ReadNimbarSettings(const platform::TIniFile& ini, const QString& docPath, const QDate& today);
// Writes every key; the years, month and data folder only `withData` (a run on
// a folder handed over keeps those of the stored one). Nothing reaches the
// file before ini.UpdateFile().
void WriteNimbarSettings(platform::TIniFile& ini, const TNimbarSettings& s, bool withData);

}  // namespace nimbar
