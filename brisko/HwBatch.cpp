#include "brisko/HwBatch.h"

#include "brisko/HwExport.h"
#include "brisko/HwMessages.h"
#include "brisko/HwSettings.h"
#include "platform/BatchMode.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "wetsub/WetSub.h"
#include "wetsub/YearSave.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

#include <cstdio>

namespace brisko {

namespace {

using platform::exNothing;
using platform::exOk;
using platform::exUsage;

// Names without the leading dashes, as QCommandLineOption wants them. A new option belongs both in
// Describe and in the list in IsCommandLine, or giving it alone would not select the command line.
const QString OptMonth = QStringLiteral("export-month");
const QString OptYear = QStringLiteral("export-year");
const QString OptStation = QStringLiteral("station-file");
const QString OptHistory = QStringLiteral("history");
const QString OptArchive = QStringLiteral("archive");
const QString OptNoRain = QStringLiteral("no-rain");

// The years a history file's time stamps can name.
constexpr int MinBatchYear = 1980;
// Inclusive, and in step with PlausibleStamp, which accepts stamps from the start of 1980 up to,
// but not including, the start of 2108.
constexpr int MaxBatchYear = 2107;

void Say(const QString& text) { platform::BatchSay(text); }

bool ParseYear(const QString& text, int& year)
{
    const auto y = platform::ParseBatchYear(text, MinBatchYear, MaxBatchYear);
    if (y)
        year = *y;
    return y.has_value();
}

bool ParseMonth(const QString& text, int& year, int& month)
{
    const auto m = platform::ParseBatchMonth(text, MinBatchYear, MaxBatchYear);
    if (m) {
        year = m->Year;
        month = m->Month;
    }
    return bool(m);
}

QString MonthText(int month, int year) { return MonthName(month) + QLatin1Char(' ') + QString::number(year); }

void Describe(QCommandLineParser& p)
{
    p.setApplicationDescription(QStringLiteral(
        "Wetterdaten importieren: überträgt Monate der HeavyWeather-Datei \"history.dat\" ohne Fenster in die\n"
        "Jahresdateien des Archivs oder schreibt einen Monat als Stationsdatei.\n"
        "Ohne Befehl öffnet sich das Fenster.\n\n"
        "Die Einstellungsdatei (Brisko.ini) wird gelesen, aber nie geschrieben; --history, --archive und\n"
        "--no-rain haben Vorrang vor ihr.\n\n"
        "Rückgabewert: 0 erfolgreich, 1 nichts zu exportieren, 2 Aufruf fehlerhaft oder Datei nicht\n"
        "lesbar bzw. nicht schreibbar. Meldungen erscheinen auf der Standardfehlerausgabe."));
    p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Zeigt diese Hilfe an.")});
    p.addOption({OptMonth,
                 QStringLiteral("Exportiert einen Monat (z. B. 2024-03) in die Jahresdatei W<Jahr>.WDT."),
                 QStringLiteral("JJJJ-MM")});
    p.addOption({OptYear,
                 QStringLiteral("Exportiert alle Monate eines Jahres mit Daten; eine Zeile je Monat."),
                 QStringLiteral("JJJJ")});
    p.addOption({OptStation,
                 QStringLiteral("Schreibt einen Monat als Stationsdatei WS_MM_JJ.dat in den Stationspfad oder "
                                "nach AUSGABE (Datei oder Ordner, zusätzliches Argument)."),
                 QStringLiteral("JJJJ-MM")});
    p.addOption({OptHistory, QStringLiteral("Die HeavyWeather-Datei (statt \"HwData\" der Einstellungen)."),
                 QStringLiteral("DATEI")});
    p.addOption({OptArchive, QStringLiteral("Ordner der Jahresdateien (statt \"ExportPath\" der Einstellungen)."),
                 QStringLiteral("ORDNER")});
    // Has no value name, which makes it a plain switch for the parser; the other export options
    // each take a value.
    p.addOption({OptNoRain, QStringLiteral("Ohne Niederschläge exportieren.")});
    p.addPositionalArgument(QStringLiteral("AUSGABE"), QStringLiteral("Nur mit --station-file: Zieldatei oder -ordner."),
                            QStringLiteral("[AUSGABE]"));
}

// Reads the month from the history file; false after its message.
bool ReadMonth(THistoryReader& reader, const QString& datFile, int month, int year, TDataArray& mon,
               TDataArray& last)
{
    const THistoryResult res = reader.ReadHistoryMonth(datFile, month, year, mon, last);
    if (!res.Ok)
        Say(HistoryFailureText(datFile, res));
    return res.Ok;
}

}  // namespace

// The modifying options count as well: --history without a command ends in the usage message of
// RunCommandLine and opens no window.
bool IsCommandLine(const QStringList& arguments)
{
    return platform::NamesBatchOption(arguments, {OptMonth, OptYear, OptStation, OptHistory, OptArchive, OptNoRain});
}

int RunCommandLine(const QStringList& arguments, const QString& settingsFile)
{
    QCommandLineParser p;
    Describe(p);
    if (const auto done = platform::ParseBatchArguments(p, arguments, QStringLiteral("Brisko")))
        return *done;
    const int commands = int(p.isSet(OptMonth)) + int(p.isSet(OptYear)) + int(p.isSet(OptStation));
    if (commands != 1) {
        Say(commands == 0 ? QStringLiteral("Kein Befehl angegeben: --export-month, --export-year oder --station-file.")
                          : QStringLiteral("Nur ein Befehl je Aufruf: --export-month, --export-year oder --station-file."));
        return exUsage;
    }
    const QStringList extra = p.positionalArguments();
    if (extra.size() > (p.isSet(OptStation) ? 1 : 0)) {
        Say(QStringLiteral("Überzähliges Argument: %1").arg(extra.last()));
        return exUsage;
    }
    int year = 0, month = 0;
    if (p.isSet(OptYear) ? !ParseYear(p.value(OptYear), year)
                         : !ParseMonth(p.value(p.isSet(OptMonth) ? OptMonth : OptStation), year, month)) {
        Say(p.isSet(OptYear)
                ? QStringLiteral("Ungültiges Jahr \"%1\" (erwartet JJJJ, %2..%3).")
                      .arg(p.value(OptYear)).arg(MinBatchYear).arg(MaxBatchYear)
                : QStringLiteral("Ungültiger Monat \"%1\" (erwartet JJJJ-MM, Jahr %2..%3).")
                      .arg(p.value(p.isSet(OptMonth) ? OptMonth : OptStation)).arg(MinBatchYear).arg(MaxBatchYear));
        return exUsage;
    }

    // Settings: read only. The object writes nothing as nothing is changed.
    THwSettings s;
    bool expStored = false, wsStored = false;
    {
        const platform::TIniFile ini(settingsFile);
        s = ReadHwSettings(ini);
        expStored = ini.ValueExists(SectionData, QStringLiteral("ExportPath"));
        wsStored = ini.ValueExists(SectionData, QStringLiteral("WsPath"));
    }
    if (p.isSet(OptHistory)) {
        s.DatFile = QFileInfo(p.value(OptHistory)).absoluteFilePath();
        // Folders that are not set follow the history file, as in the window.
        const QString folder = platform::IncludeTrailingPathDelimiter(QFileInfo(s.DatFile).absolutePath());
        if (!expStored)
            s.ExpPath = folder;
        if (!wsStored)
            s.WsPath = folder;
    }
    if (p.isSet(OptArchive)) {
        const QString dir = p.value(OptArchive);
        if (!QFileInfo(dir).isDir()) {
            Say(QStringLiteral("Ordner: %1\nnicht gefunden!").arg(dir));
            return exUsage;
        }
        s.ExpPath = platform::IncludeTrailingPathDelimiter(dir);
    }
    if (p.isSet(OptNoRain))
        s.NoRain = true;

    wetsub::SetWetMessageProc([](const QString& text) { Say(text); });
    try {
        THistoryReader reader;
        TDataArray mon, last;
        const QString yearFile = s.ExpPath + wetsub::YearFileName(quint16(year));
        if (p.isSet(OptMonth)) {
            if (!ReadMonth(reader, s.DatFile, month, year, mon, last))
                return exUsage;
            if (!ExportMonth(yearFile, month, year, mon, last, s.NoRain)) {
                Say(TooFewRecordsText());
                return exNothing;
            }
            Say(MonthExportedText(MonthText(month, year), yearFile, QStringLiteral("\n")));
            return exOk;
        }
        if (p.isSet(OptYear)) {
            // An unreadable history file fails for every month: once is enough.
            if (!ReadMonth(reader, s.DatFile, 1, year, mon, last))
                return exUsage;
            bool failed = false;
            const int count = ExportYear(
                reader, s.DatFile, yearFile, year, s.NoRain,
                [&](int m) { Say(ExportingMonthText(MonthText(m, year))); },
                [&](const THistoryResult& r) {
                    if (!failed)
                        Say(HistoryFailureText(s.DatFile, r));
                    failed = true;
                });
            if (count == 0) {
                Say(NothingToExportText());
                return failed ? exUsage : exNothing;
            }
            Say(YearExportedText(count, year, yearFile, QStringLiteral("\n")));
            return failed ? exUsage : exOk;
        }
        // Station file.
        if (!ReadMonth(reader, s.DatFile, month, year, mon, last))
            return exUsage;
        if (mon.size() < 2) {
            Say(NothingToExportText());
            return exNothing;
        }
        QString out = extra.isEmpty() ? s.WsPath + StationFileName(month, year) : extra.first();
        if (!extra.isEmpty() && QFileInfo(out).isDir())
            out = platform::IncludeTrailingPathDelimiter(out) + StationFileName(month, year);
        QString question;
        if (!SaveStationFile(out, mon, [&](const QString& q) { question = q; return false; })) {
            // Nobody to answer the question: the data are not saved.
            Say(wetsub::NoBackupStatement(question) + QStringLiteral(" Die Daten wurden nicht gespeichert."));
            return exUsage;
        }
        Say(MonthExportedText(MonthText(month, year), out, QStringLiteral("\n")));
        return exOk;
    } catch (const platform::EInOutError& e) {
        Say(e.Message());
        return exUsage;
    }
}

}  // namespace brisko
