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

const QString NameKeys[QuantityCount] = {QStringLiteral("MinTempName"), QStringLiteral("TempName"),
                                         QStringLiteral("MaxTempName"), QStringLiteral("RainName"),
                                         QStringLiteral("PressName")};

TLayoutExtras ReadExtras(const platform::TIniFile& ini)
{
    const QString& S = SectionLayout;
    TLayoutExtras e;
    e.DateCol = ini.ReadInteger(S, QStringLiteral("DateCol"), 1, 1, MaxColumn);
    e.DateColName = ini.ReadString(S, QStringLiteral("DateColName"), QString()).trimmed();
    for (int q = 0; q < QuantityCount; ++q)
        e.ColNames[q] = ini.ReadString(S, NameKeys[q], QString()).trimmed();
    TDateSpec spec;
    if (ParseDateForm(ini.ReadString(S, QStringLiteral("DateForm"), QString()), spec))
        e.Date = spec;
    const int pivot = ini.ReadInteger(S, QStringLiteral("CenturyPivot"), 0);
    e.Date.Pivot = pivot >= 1 && pivot <= 9900 ? pivot : 0;
    e.Missing = ParseMissingMarks(ini.ReadString(S, QStringLiteral("MissingMarks"), QString()));
    TUnits units;
    if (ParseUnits(ini.ReadString(S, QStringLiteral("Units"), QString()), units))
        e.Units = units;
    e.StationPressure = ini.ReadBool(S, QStringLiteral("StationPressure"), false);
    e.RainNextDay = ini.ReadBool(S, QStringLiteral("RainNextDay"), false);
    return e;
}

void WriteExtras(platform::TIniFile& ini, const TLayoutExtras& e)
{
    const QString& S = SectionLayout;
    ini.WriteInteger(S, QStringLiteral("DateCol"), e.DateCol);
    ini.WriteString(S, QStringLiteral("DateColName"), e.DateColName);
    for (int q = 0; q < QuantityCount; ++q)
        ini.WriteString(S, NameKeys[q], e.ColNames[q]);
    ini.WriteString(S, QStringLiteral("DateForm"), DateFormName(e.Date));
    ini.WriteInteger(S, QStringLiteral("CenturyPivot"), e.Date.Pivot);
    ini.WriteString(S, QStringLiteral("MissingMarks"), MissingMarksText(e.Missing));
    ini.WriteString(S, QStringLiteral("Units"), UnitsText(e.Units));
    ini.WriteBool(S, QStringLiteral("StationPressure"), e.StationPressure);
    ini.WriteBool(S, QStringLiteral("RainNextDay"), e.RainNextDay);
}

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
    s.DatPath = platform::IncludeTrailingPathDelimiter(path.isEmpty() ? DefaultDataPath() : path);
    s.LastFile = ini.ReadString(SectionConfig, QStringLiteral("LastFile"), QString());
    s.ImpSettings.ColSeparator = ReadChar(ini, QStringLiteral("ColSeparator"), QChar(u';'), 1);
    s.ImpSettings.QuoteChar = ReadChar(ini, QStringLiteral("QuoteCharacter"), QChar(u'"'), 0);
    s.ImpSettings.DecSeparator = ReadChar(ini, QStringLiteral("DecSeparator"), SystemDecimalSeparator(), 1);
    for (int q = 0; q < QuantityCount; ++q)
        s.Cols[q] = ini.ReadInteger(SectionConfig, ColKeys[q], DefaultCols[q], 0, MaxColumn);
    s.Ext = ReadExtras(ini);
    s.Profile = ini.ReadString(SectionLayout, QStringLiteral("Profile"), QString()).trimmed();
    return s;
}

void WriteCsvSettings(platform::TIniFile& ini, const TCsvSettings& s)
{
    ini.WriteString(SectionConfig, QStringLiteral("DataPath"), s.DatPath);
    ini.WriteString(SectionConfig, QStringLiteral("LastFile"), s.LastFile);
    ini.WriteInteger(SectionConfig, QStringLiteral("ColSeparator"), s.ImpSettings.ColSeparator.unicode());
    ini.WriteInteger(SectionConfig, QStringLiteral("QuoteCharacter"), s.ImpSettings.QuoteChar.unicode());
    ini.WriteInteger(SectionConfig, QStringLiteral("DecSeparator"), s.ImpSettings.DecSeparator.unicode());
    for (int q = 0; q < QuantityCount; ++q)
        ini.WriteInteger(SectionConfig, ColKeys[q], s.Cols[q]);
    WriteExtras(ini, s.Ext);
    ini.WriteString(SectionLayout, QStringLiteral("Profile"), s.Profile);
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
