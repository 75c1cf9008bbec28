#include "NimbarSettings.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace nimbar {

namespace {
const QString kDaten = QStringLiteral("Daten");
const QString kMinMax = QStringLiteral("MinMax");
}  // namespace

QString DefaultDocPath()
{
    return platform::IncludeTrailingPathDelimiter(platform::DocumentsFolder()) + QStringLiteral("Wetter");
}

QString StoredDataFolder(const platform::TIniFile& ini, const QString& docPath)
{
    const QString stored = platform::ExistingFolder(ini.ReadString(kDaten, QStringLiteral("DatenPfad"), QString()));
    return stored.isEmpty() ? platform::IncludeTrailingPathDelimiter(docPath) : stored;
}

QString NimbarSettingsFile(const QString& docPath)
{
    return platform::SettingsFileName(platform::SettingsFolder(docPath), platform::ProgramName());
}

TNimbarSettings ReadNimbarSettings(const platform::TIniFile& ini, const QString& docPath, const QDate& today)
{
    TNimbarSettings s;
    s.PrtIndex = ini.ReadInteger(QStringLiteral("Drucker"), QStringLiteral("PrtIndex"), -1, -1, 65535);
    s.Form = common::ReadFormPlace(ini, QStringLiteral("Form"), common::pkAll, {0, 0, 500, 400, 0}, MinFormSize);
    s.FormSized = ini.ValueExists(QStringLiteral("Form"), QStringLiteral("Width")) &&
                  ini.ValueExists(QStringLiteral("Form"), QStringLiteral("Height"));
    s.Jahr = quint16(ini.ReadInteger(kDaten, QStringLiteral("Jahr"), today.year(), 1, 65535));
    s.Monat = quint16(ini.ReadInteger(kDaten, QStringLiteral("Monat"), today.month(), 1, 12));
    s.VJahr = quint16(ini.ReadInteger(kDaten, QStringLiteral("VergleichsJahr"), s.Jahr - 1, 1, 65535));
    s.DatPath = StoredDataFolder(ini, docPath);
    const common::TFormPlace mm = common::ReadFormPlace(ini, kMinMax, common::pkPosition, {});
    s.MinMaxPos = QPoint(mm.Left, mm.Top);
    s.MinMaxVisible = ini.ReadBool(kMinMax, QStringLiteral("Visible"), true);
    return s;
}

void WriteNimbarSettings(platform::TIniFile& ini, const TNimbarSettings& s, bool withData)
{
    ini.WriteInteger(QStringLiteral("Drucker"), QStringLiteral("PrtIndex"), s.PrtIndex);
    // Left and Top are the frame's corner, Width and Height the client area's
    // size; a maximised window keeps its normal place.
    common::WriteFormPlace(ini, QStringLiteral("Form"), common::pkAll, s.Form);
    if (withData) {
        ini.WriteInteger(kDaten, QStringLiteral("Jahr"), s.Jahr);
        ini.WriteInteger(kDaten, QStringLiteral("Monat"), s.Monat);
        ini.WriteInteger(kDaten, QStringLiteral("VergleichsJahr"), s.VJahr);
        ini.WriteString(kDaten, QStringLiteral("DatenPfad"), s.DatPath);
    }
    common::WriteFormPlace(ini, kMinMax, common::pkPosition, {s.MinMaxPos.x(), s.MinMaxPos.y(), 0, 0, 0});
    ini.WriteBool(kMinMax, QStringLiteral("Visible"), s.MinMaxVisible);
}

}  // namespace nimbar
