/*
 * Maps the import's paths, characters and columns to keys of one settings section and back, and
 * names the settings file. Characters are stored as their UTF-16 code numbers, a semicolon as 59.
 * Reading supplies a default for each key, and both directions must use the same key names.
 */
#include "tabulo/CsvSettings.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <QLocale>

namespace tabulo {

namespace {

// The upper bound fits one char16_t. Separators pass 1 as lo, while the quote character passes 0,
// the null character that makes NextField split without quoting.
QChar ReadChar(const platform::TIniFile& ini, const QString& key, QChar def, int lo)
{
    return QChar(char16_t(ini.ReadInteger(SectionConfig, key, def.unicode(), lo, 0xFFFF)));
}

// Indexed by quantity, so the order must follow TQuantity; a swap would exchange the stored
// columns.
const QString ColKeys[QuantityCount] = {QStringLiteral("MinTempCol"), QStringLiteral("TempCol"),
                                        QStringLiteral("MaxTempCol"), QStringLiteral("RainCol"),
                                        QStringLiteral("PressCol")};

}  // namespace

QString DefaultDataPath()
{
    return platform::IncludeTrailingPathDelimiter(platform::IncludeTrailingPathDelimiter(platform::DocumentsFolder()) +
                                                  QStringLiteral("Wetter"));
}

QChar SystemDecimalSeparator()
{
    const QString d = QLocale::system().decimalPoint();
    return d.isEmpty() ? QChar(u'.') : d[0];
}

TCsvSettings ReadCsvSettings(const platform::TIniFile& ini)
{
    TCsvSettings s;
    const QString path = ini.ReadString(SectionConfig, QStringLiteral("DataPath"), DefaultDataPath());
    // The default given to ReadString does not cover a stored but empty path, so that case is
    // caught here. Both ways end in a delimiter.
    s.DatPath = platform::IncludeTrailingPathDelimiter(path.isEmpty() ? DefaultDataPath() : path);
    s.LastFile = ini.ReadString(SectionConfig, QStringLiteral("LastFile"), QString());
    s.ImpSettings.ColSeparator = ReadChar(ini, QStringLiteral("ColSeparator"), QChar(u';'), 1);
    s.ImpSettings.QuoteChar = ReadChar(ini, QStringLiteral("QuoteCharacter"), QChar(u'"'), 0);
    // Without a stored value the decimal separator follows the system's locale, not the comma that
    // TCsvLayout starts with.
    s.ImpSettings.DecSeparator = ReadChar(ini, QStringLiteral("DecSeparator"), SystemDecimalSeparator(), 1);
    for (int q = 0; q < QuantityCount; ++q)
        s.Cols[q] = ini.ReadInteger(SectionConfig, ColKeys[q], DefaultCols[q], 0, MaxColumn);
    return s;
}

void WriteCsvSettings(platform::TIniFile& ini, const TCsvSettings& s)
{
    ini.WriteString(SectionConfig, QStringLiteral("DataPath"), s.DatPath);
    ini.WriteString(SectionConfig, QStringLiteral("LastFile"), s.LastFile);
    ini.WriteInteger(SectionConfig, QStringLiteral("ColSeparator"), s.ImpSettings.ColSeparator.unicode());
    // A null quote character is written as 0 and read back as no quoting.
    ini.WriteInteger(SectionConfig, QStringLiteral("QuoteCharacter"), s.ImpSettings.QuoteChar.unicode());
    ini.WriteInteger(SectionConfig, QStringLiteral("DecSeparator"), s.ImpSettings.DecSeparator.unicode());
    for (int q = 0; q < QuantityCount; ++q)
        ini.WriteInteger(SectionConfig, ColKeys[q], s.Cols[q]);
}

QString CsvSettingsFile(const QString& programName)
{
    return platform::SettingsFileName(platform::SettingsFolder(platform::ExcludeTrailingPathDelimiter(DefaultDataPath())),
                                      programName);
}

// Tests only whether the folder is there, not the file, and otherwise names a file in the default
// data folder. Unlike CsvSettingsFile it does not go through SettingsFolder.
QString ExistingCsvSettingsFile(const QString& programName)
{
    const QString base = platform::AppDataFolder();
    if (!base.isEmpty()) {
        const QString folder = platform::IncludeTrailingPathDelimiter(base) + QStringLiteral("Quellwerk");
        if (QFileInfo(folder).isDir())
            return platform::SettingsFileName(folder, programName);
    }
    return platform::SettingsFileName(platform::ExcludeTrailingPathDelimiter(DefaultDataPath()), programName);
}

}  // namespace tabulo
