/*
 * Maps the settings record to keys in two sections of an INI file and back, each key read with a
 * default of its own, so that a partly filled file still gives a usable record. The history file
 * is read first because its folder is the default of both export folders. Reading and writing take
 * the names of the selection keys from one helper and so stay in step. Finding the file is
 * separate and only tests for a folder and builds a name.
 */
#include "brisko/HwSettings.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace brisko {

namespace {

// The number is one above the index, padded to two digits: index 1 gives "ShowData02", index 10
// gives "ShowData11".
QString ShowDataKey(int index) { return QStringLiteral("ShowData%1").arg(index + 1, 2, 10, QLatin1Char('0')); }

// A stored folder with its trailing delimiter; empty stays empty.
QString WithDelimiter(const QString& path)
{
    return path.isEmpty() ? path : platform::IncludeTrailingPathDelimiter(path);
}

}  // namespace

QString DefaultHistoryFile()
{
    return platform::IncludeTrailingPathDelimiter(platform::DocumentsFolder()) + QStringLiteral("history.dat");
}

THwSettings ReadHwSettings(const platform::TIniFile& ini)
{
    THwSettings s;
    const QDate today = QDate::currentDate();
    s.DatFile = ini.ReadString(SectionData, QStringLiteral("HwData"), DefaultHistoryFile());
    // A relative HwData is resolved against the current directory here, so the default folders
    // come out absolute.
    const QString datFolder = QFileInfo(s.DatFile).absolutePath();
    s.ExpPath = WithDelimiter(ini.ReadString(SectionData, QStringLiteral("ExportPath"), datFolder));
    s.WsPath = WithDelimiter(ini.ReadString(SectionData, QStringLiteral("WsPath"), datFolder));
    s.NoRain = ini.ReadBool(SectionData, QStringLiteral("NoRain"), false);
    s.Month = ini.ReadInteger(SectionData, QStringLiteral("Month"), today.month(), 1, 12);
    s.Year = ini.ReadInteger(SectionData, QStringLiteral("Year"), today.year());
    for (int i = diTempI; i <= diChill; ++i)
        s.Auswahl[std::size_t(i)] = ini.ReadBool(SectionSelect, ShowDataKey(i), false);
    // An empty selection, as a file without these keys gives, becomes the full one, so at least
    // one value is selected after reading.
    if (s.Auswahl.none())
        for (int i = diTempI; i <= diChill; ++i)
            s.Auswahl.set(std::size_t(i));
    return s;
}

void WriteHwSettings(platform::TIniFile& ini, const THwSettings& s)
{
    ini.WriteString(SectionData, QStringLiteral("HwData"), s.DatFile);
    ini.WriteString(SectionData, QStringLiteral("ExportPath"), s.ExpPath);
    ini.WriteString(SectionData, QStringLiteral("WsPath"), s.WsPath);
    ini.WriteBool(SectionData, QStringLiteral("NoRain"), s.NoRain);
    ini.WriteInteger(SectionData, QStringLiteral("Month"), s.Month);
    ini.WriteInteger(SectionData, QStringLiteral("Year"), s.Year);
    for (int i = diTempI; i <= diDir; ++i)
        ini.WriteBool(SectionSelect, ShowDataKey(i), s.Auswahl[std::size_t(i)]);
}

QString ExistingSettingsFile(const QString& programName)
{
    const QString base = platform::AppDataFolder();
    if (!base.isEmpty()) {
        const QString folder = platform::IncludeTrailingPathDelimiter(base) + QStringLiteral("Quellwerk");
        if (QFileInfo(folder).isDir())
            return platform::SettingsFileName(folder, programName);
    }
    return platform::SettingsFileName(platform::ProgramFolder(), programName);
}

}  // namespace brisko
