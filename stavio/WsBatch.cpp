#include "stavio/WsBatch.h"

#include "common/Numbers.h"
#include "platform/BatchMode.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "stavio/WsData.h"
#include "stavio/WsExport.h"
#include "stavio/WsMessages.h"
#include "stavio/WsSettings.h"
#include "wetsub/WetSub.h"
#include "wetsub/YearSave.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <QTime>

#include <exception>

namespace stavio {

namespace {

// The years a station file's time stamps can name.
constexpr int MinBatchYear = 1980;
constexpr int MaxBatchYear = 2107;

const QString kProgram = QStringLiteral("Stavio");

void Say(const QString& text) { platform::BatchSay(text); }

int Usage(const QString& text) { return platform::UsageError(text, kProgram); }

}  // namespace

bool IsBatchCall(const QStringList& arguments)
{
    // More than one folder is a usage error the command line names.
    return platform::NamesBatchOption(arguments, {QStringLiteral("export"), QStringLiteral("convert"),
                                                  QStringLiteral("station-dir"), QStringLiteral("archive"),
                                                  QStringLiteral("height"), QStringLiteral("rain-factor"),
                                                  QStringLiteral("day-start")}) ||
           platform::WindowOperands(arguments).size() > 1;
}

QString HandedStationFolder(const QStringList& arguments)
{
    const QStringList operands = platform::WindowOperands(arguments);
    return !IsBatchCall(arguments) && operands.size() == 1 ? platform::HandedFolder(operands.first()) : QString();
}

int RunCommandLine(const QStringList& arguments)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Wetterdaten prüfen: exportiert einen Monat der Stationsdaten ins Archiv oder\n"
        "wandelt eine Monatsdatei im alten Format in das Format WS4 um.\n"
        "Ohne Angabe gelten die Einstellungen der Datei Stavio.ini; sie wird nicht verändert.\n\n"
        "Rückgabewert: 0 erfolgreich, 1 nichts zu exportieren oder Datei bereits im Format WS4,\n"
        "2 Aufruf fehlerhaft oder Datei nicht lesbar bzw. nicht schreibbar. Meldungen erscheinen\n"
        "auf der Standardfehlerausgabe."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Zeigt diese Hilfe."));
    const QCommandLineOption exportOpt(QStringLiteral("export"),
                                       QStringLiteral("Exportiert den Monat JJJJ-MM in die Jahresdatei des Archivs."),
                                       QStringLiteral("JJJJ-MM"));
    const QCommandLineOption convertOpt(QStringLiteral("convert"),
                                        QStringLiteral("Schreibt den Monat JJJJ-MM im Format WS4 (Sicherung \"alt\")."),
                                        QStringLiteral("JJJJ-MM"));
    const QCommandLineOption stationOpt(QStringLiteral("station-dir"),
                                        QStringLiteral("Ordner der Stationsdaten (sonst \"DataPath\")."),
                                        QStringLiteral("ORDNER"));
    const QCommandLineOption archiveOpt(QStringLiteral("archive"),
                                        QStringLiteral("Ordner des Archivs (sonst \"Nimbardata\")."),
                                        QStringLiteral("ORDNER"));
    const QCommandLineOption heightOpt(QStringLiteral("height"),
                                       QStringLiteral("Höhe über NN in m (sonst \"PrsOffset\")."), QStringLiteral("M"));
    const QCommandLineOption rainOpt(QStringLiteral("rain-factor"),
                                     QStringLiteral("Regenkalibrierung in mm je Zählschritt (sonst \"RainCal\")."),
                                     QStringLiteral("F"));
    const QCommandLineOption dayOpt(QStringLiteral("day-start"),
                                    QStringLiteral("Export-Tageszeit (sonst \"SplitTime\", 07:00)."),
                                    QStringLiteral("HH:MM"));
    p.addOptions({help, exportOpt, convertOpt, stationOpt, archiveOpt, heightOpt, rainOpt, dayOpt});

    if (const auto done = platform::ParseBatchArguments(p, arguments, kProgram))
        return *done;
    if (!p.positionalArguments().isEmpty())
        return Usage(QStringLiteral("Unbekanntes Argument: ") + p.positionalArguments().first());
    if (p.isSet(exportOpt) == p.isSet(convertOpt))
        return Usage(QStringLiteral("Bitte genau eine der Angaben --export oder --convert machen."));

    const bool doExport = p.isSet(exportOpt);
    const QString monthText = p.value(doExport ? exportOpt : convertOpt);
    const auto parsed = platform::ParseBatchMonth(monthText, MinBatchYear, MaxBatchYear);
    if (!parsed)
        return Usage(QStringLiteral("Ungültiger Monat: \"") + monthText + QStringLiteral("\" (erwartet JJJJ-MM)"));
    const int month = parsed->Month, year = parsed->Year;

    // The settings as the window would read them; nothing is written back.
    const QString iniName = ExistingSettingsFile();
    TStavioSettings s = DefaultSettings();
    if (!iniName.isEmpty()) {
        const platform::TIniFile file(iniName);
        s = ReadSettings(file);
    }
    if (p.isSet(stationOpt))
        s.DatPath = platform::IncludeTrailingPathDelimiter(p.value(stationOpt));
    if (p.isSet(archiveOpt))
        s.ExpPath = platform::IncludeTrailingPathDelimiter(p.value(archiveOpt));
    else if (p.isSet(stationOpt) && iniName.isEmpty())
        s.ExpPath = s.DatPath;
    if (p.isSet(heightOpt)) {
        int h = 0;
        if (!common::ParseInteger(p.value(heightOpt), -1000, 10000, h))
            return Usage(QStringLiteral("Ungültige Höhe: \"") + p.value(heightOpt) + QStringLiteral("\""));
        s.POfs = h;
    }
    if (p.isSet(rainOpt)) {
        double f = 0;
        if (!common::ParseNumber(p.value(rainOpt), f) || !(f > 0 && f < 1000))
            return Usage(QStringLiteral("Ungültige Regenkalibrierung: \"") + p.value(rainOpt) + QStringLiteral("\""));
        s.RCal = f;
    }
    if (p.isSet(dayOpt)) {
        const QTime t = QTime::fromString(p.value(dayOpt).trimmed(), QStringLiteral("H:mm"));
        if (!t.isValid())
            return Usage(QStringLiteral("Ungültige Export-Tageszeit: \"") + p.value(dayOpt) +
                           QStringLiteral("\" (erwartet HH:MM)"));
        s.SplitTime = (t.hour() * 60 + t.minute()) / 1440.0;
    }

    wetsub::SetWetMessageProc([](const QString& text) { Say(text); });
    struct TRestore {
        ~TRestore() { wetsub::SetWetMessageProc({}); }
    } restore;

    try {
        TStationMonth m;
        m.RCal = s.RCal;
        const TLoadResult load = LoadMonth(m, s.DatPath, month, year);
        if (!load.Ok) {
            Say(LoadMessage(load));
            return platform::exFailed;
        }
        if (doExport) {
            TExportSettings es;
            es.DatPath = s.DatPath;
            es.ExpPath = s.ExpPath;
            es.POfs = s.POfs;
            es.SplitTime = s.SplitTime;
            const TExportResult r = ExportMonth(m.MonData, m.MonCount, month, year, es);
            for (const QString& e : ExportErrors(r))
                Say(e);
            switch (r.Status) {
            case TExportStatus::Written:
                Say(ExportInfo(r));
                return platform::exOk;
            case TExportStatus::NoData:
                return platform::exNothing;
            case TExportStatus::NoPrevious:
                return platform::exFailed;
            }
            return platform::exFailed;
        }
        if (m.DataFmt == dfWS4) {
            Say(QStringLiteral("Datei: ") + m.DataName + QStringLiteral("\nist bereits im Format WS4."));
            return platform::exNothing;
        }
        bool asked = false;
        const TSaveResult saved = SaveMonth(m, [&](const QString& question) {
            asked = true;
            Say(wetsub::NoBackupStatement(question));
            return false;  // nobody to ask: better not to save without the copy
        });
        if (!saved.Saved) {
            if (!asked)
                Say(SaveMessage(saved));
            return platform::exFailed;
        }
        Say(QStringLiteral("Daten für ") + MonthName(month) + QLatin1Char(' ') + QString::number(year) +
              QStringLiteral(" im Format WS4 gespeichert, das alte Format bleibt in\n") +
              BackupName(m.DataName, dfWS0) + QLatin1Char('.'));
        return platform::exOk;
    } catch (const platform::EInOutError& e) {
        Say(e.Message());
    } catch (const std::exception& e) {
        Say(QString::fromLocal8Bit(e.what()));
    }
    return platform::exFailed;
}

}  // namespace stavio
