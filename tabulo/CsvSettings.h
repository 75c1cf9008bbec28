#pragma once
// Tabulo's settings file, section "Config": what the window reads at creation
// and writes when it closes, and what the command line reads (and never writes).
#include "tabulo/CsvImport.h"

#include <QString>

namespace platform {
class TIniFile;
}

namespace tabulo {

inline const QString SectionConfig = QStringLiteral("Config");
// The rest of the layout (date column and form, missing marks, units,
// columns by name, the ready-made layout chosen); absent keys keep the
// neutral values, under which a file imports as with "Config" alone.
inline const QString SectionLayout = QStringLiteral("Layout");

struct TCsvSettings {
    QString DatPath;   // archive folder, with trailing delimiter
    QString LastFile;  // the input file last loaded
    common::TCsvFormatSettings ImpSettings{QChar(u'"'), QChar(u';'), QChar(u','), 0};
    TCols Cols = DefaultCols;
    TLayoutExtras Ext;
    QString Profile;  // the ready-made layout last chosen (empty: none)
};

// "Wetter" in the user's documents folder, with trailing delimiter.
QString DefaultDataPath();
// The system's decimal separator (its first character).
QChar SystemDecimalSeparator();

// Missing or damaged keys take their defaults: a character code outside
// 1..65535 (0..65535 for the quote character, 0 meaning none), a column
// outside 0..MaxColumn.
TCsvSettings ReadCsvSettings(const platform::TIniFile& ini);
void WriteCsvSettings(platform::TIniFile& ini, const TCsvSettings& s);

// The settings file the window uses: "Tabulo.ini" in the suite's settings
// folder (created when missing), else in the default archive folder.
QString CsvSettingsFile(const QString& programName);
// The same for reading only: nothing is created; the file in the suite's
// settings folder when that folder exists, else the one in the default
// archive folder.
QString ExistingCsvSettingsFile(const QString& programName);

}  // namespace tabulo
