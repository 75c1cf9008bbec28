/*
 * Loads and stores the settings through an INI object and finds the file they belong in.
 * ReadSettings starts from DefaultSettings and replaces value by value, with range checks, so the
 * caller gets a usable set even from an empty file. WriteSettings uses the same keys, and
 * ShowDataKey names the selection entries for both. SettingsFile is the path for a caller that may
 * create the folder, ExistingSettingsFile the one for a caller that only reads.
 */
#include "stavio/WsSettings.h"

#include "common/Numbers.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>

namespace stavio {

namespace {

const QString Data = QStringLiteral("Data");
const QString Select = QStringLiteral("Select");

// Any text ParseNumber refuses gives def, whatever it may have left in v.
double ReadFloat(const platform::TIniFile& ini, const QString& key, double def)
{
    double v = def;
    if (!common::ParseNumber(ini.ReadString(Data, key, QString()), v))
        return def;
    return v;
}

QString ProgramIniName()
{
    const QString name = platform::ProgramName();
    return name.isEmpty() ? QStringLiteral("Stavio") : name;
}

}  // namespace

TAuswahl DefaultAuswahl()
{
    TAuswahl a;
    for (TDataIndex m : {diTempI, diTemp1, diTemp2, diHumI, diHum1, diHum2, diPrs, diRain, diSpeed, diDir})
        a.set(std::size_t(m));
    return a;
}

QString ShowDataKey(TDataIndex m)
{
    // The key number is the ordinal plus one, so ordinal 1 is "ShowData02". Another offset would
    // assign the stored selections to the wrong measurements.
    return QStringLiteral("ShowData%1").arg(int(m) + 1, 2, 10, QLatin1Char('0'));
}

TStavioSettings DefaultSettings()
{
    TStavioSettings s;
    s.DatPath = platform::IncludeTrailingPathDelimiter(platform::IncludeTrailingPathDelimiter(platform::DocumentsFolder()) +
                                                       QStringLiteral("Wetter"));
    s.ExpPath = s.DatPath;
    const QDate today = QDate::currentDate();
    s.Month = today.month();
    // The same limits as for the Year key in ReadSettings, so the default itself is in range when
    // the clock is not.
    s.Year = std::clamp(today.year(), 1990, 2030);
    s.Auswahl = DefaultAuswahl();
    return s;
}

TStavioSettings ReadSettings(const platform::TIniFile& ini)
{
    TStavioSettings s = DefaultSettings();
    const QString defPath = platform::ExcludeTrailingPathDelimiter(s.DatPath);
    s.DatPath = platform::IncludeTrailingPathDelimiter(ini.ReadString(Data, QStringLiteral("DataPath"), defPath));
    // The archive folder falls back to the data folder just read, not to the built-in one, so
    // DataPath has to be read first.
    s.ExpPath = platform::IncludeTrailingPathDelimiter(ini.ReadString(Data, QStringLiteral("Nimbardata"), s.DatPath));
    s.POfs = ini.ReadInteger(Data, QStringLiteral("PrsOffset"), 0, -1000, 10000);
    s.RCal = ReadFloat(ini, QStringLiteral("RainCal"), 0.36);
    // Written as a negation so that NaN, which fails both comparisons, also ends at the default.
    if (!(s.RCal > 0 && s.RCal < 1000))
        s.RCal = 0.36;
    s.SplitTime = ReadFloat(ini, QStringLiteral("SplitTime"), DefaultSplitTime);
    // A fraction of a day: 0 is allowed as midnight, 1 would already be the next day.
    if (!(s.SplitTime >= 0 && s.SplitTime < 1))
        s.SplitTime = DefaultSplitTime;
    s.Month = ini.ReadInteger(Data, QStringLiteral("Month"), s.Month, 1, 12);
    s.Year = ini.ReadInteger(Data, QStringLiteral("Year"), s.Year, 1990, 2030);
    s.Auswahl.reset();
    // A missing key counts as off, even for a measurement of the default selection: a file with a
    // single key switched on shows that measurement alone.
    for (int i = diTempI; i <= diDir; ++i)
        s.Auswahl.set(std::size_t(i), ini.ReadBool(Select, ShowDataKey(TDataIndex(i)), false));
    // A selection stored with everything off therefore comes back as the default one.
    if (s.Auswahl.none())
        s.Auswahl = DefaultAuswahl();
    return s;
}

void WriteSettings(platform::TIniFile& ini, const TStavioSettings& s)
{
    ini.WriteString(Data, QStringLiteral("DataPath"), s.DatPath);
    ini.WriteString(Data, QStringLiteral("Nimbardata"), s.ExpPath);
    ini.WriteInteger(Data, QStringLiteral("PrsOffset"), s.POfs);
    // QString::number writes a decimal point in every locale. Fifteen digits keep 0.36 as "0.36",
    // where 17 could show the binary remainder.
    ini.WriteString(Data, QStringLiteral("RainCal"), QString::number(s.RCal, 'g', 15));
    ini.WriteString(Data, QStringLiteral("SplitTime"), QString::number(s.SplitTime, 'g', 15));
    ini.WriteInteger(Data, QStringLiteral("Month"), s.Month);
    ini.WriteInteger(Data, QStringLiteral("Year"), s.Year);
    for (int i = diTempI; i <= diDir; ++i)
        ini.WriteBool(Select, ShowDataKey(TDataIndex(i)), s.Auswahl.test(std::size_t(i)));
}

QString SettingsFile()
{
    return platform::SettingsFileName(platform::SettingsFolder(platform::ProgramFolder()), ProgramIniName());
}

QString ExistingSettingsFile()
{
    const QString base = platform::AppDataFolder();
    // With an empty base the path would start at the root of the file system.
    if (!base.isEmpty()) {
        const QString name = platform::SettingsFileName(base + QStringLiteral("/Quellwerk"), ProgramIniName());
        if (QFileInfo(name).isFile())
            return name;
    }
    const QString own = platform::SettingsFileName(platform::ProgramFolder(), ProgramIniName());
    // The empty string tells the caller that there is no settings file in either place.
    return QFileInfo(own).isFile() ? own : QString();
}

}  // namespace stavio
