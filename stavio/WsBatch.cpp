/*
 * Tells a command line call from a window start and carries the call out for one month. RunBatch
 * checks the options while laying them over the stored or default settings, and loads the month
 * only after that, so a usage error ends before any station file is opened. The loaded month then
 * goes to ExportMonth or, when it is in the old format, to SaveMonth. Messages go through
 * TBatch::Say, and the outcome is returned as a TBatchExit value.
 */
#include "stavio/WsBatch.h"

#include "common/Numbers.h"
#include "platform/BatchMode.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "stavio/WsData.h"
#include "stavio/WsExport.h"
#include "stavio/WsSettings.h"
#include "wetsub/WetSub.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QTextStream>
#include <QTime>

#include <exception>

namespace stavio {

namespace {

// "2024-03" -> month 3, year 2024.
bool ParseMonth(const QString& text, int& month, int& year)
{
    // The anchors refuse anything around the month except outer blanks, which are trimmed;
    // "2024-3" passes like "2024-03".
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{1,2})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    year = m.captured(1).toInt();
    month = m.captured(2).toInt();
    // A record's packed time stamp counts its year in seven bits from 1980, hence 1980 to 2107.
    // month and year are already overwritten when this returns false, so callers must not use them
    // then.
    return month >= 1 && month <= 12 && year >= 1980 && year <= 2107;
}

struct TBatch {
    void Say(const QString& text) { platform::BatchSay(text); }

    // Returns the exit code so that a failed check can report and leave RunBatch in one statement.
    int Usage(const QString& text)
    {
        Say(text);
        Say(QStringLiteral("Hilfe: Stavio --help"));
        return beFailed;
    }
};

}  // namespace

namespace {

bool NamesFolder(const QStringList& arguments)
{
    // The size includes the program name. A single "/data/ws" names a folder and "--help" does
    // not; two folders do not either, so they reach RunBatch and are refused there as unknown
    // arguments.
    return arguments.size() == 2 && !arguments[1].isEmpty() && !arguments[1].startsWith(QLatin1Char('-'));
}

}  // namespace

bool IsBatchCall(const QStringList& arguments) { return arguments.size() > 1 && !NamesFolder(arguments); }

QString HandedStationFolder(const QStringList& arguments)
{
    return NamesFolder(arguments) ? platform::HandedFolder(arguments[1]) : QString();
}

int RunBatch(const QStringList& arguments)
{
    TBatch b;
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Wetterdaten prüfen: exportiert einen Monat der Stationsdaten ins Archiv oder\n"
        "wandelt eine Monatsdatei im alten Format in das Format WS4 um.\n"
        "Ohne Angabe gelten die Einstellungen der Datei Stavio.ini; sie wird nicht verändert."));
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

    // parse() only reports an error, whereas process() would end the program itself; this way the
    // error text and exit code 2 come from Usage.
    if (!p.parse(arguments))
        return b.Usage(QStringLiteral("Fehler in der Befehlszeile: ") + p.errorText());
    // Tested before the checks below so that --help works without a month or a command.
    if (p.isSet(help)) {
        QTextStream(stdout) << p.helpText();
        return beOk;
    }
    if (!p.positionalArguments().isEmpty())
        return b.Usage(QStringLiteral("Unbekanntes Argument: ") + p.positionalArguments().first());
    // Equal flags mean that both commands were given or neither; past this line exactly one is
    // set, which the choice of monthText relies on.
    if (p.isSet(exportOpt) == p.isSet(convertOpt))
        return b.Usage(QStringLiteral("Bitte genau eine der Angaben --export oder --convert machen."));

    const bool doExport = p.isSet(exportOpt);
    int month = 0, year = 0;
    const QString monthText = p.value(doExport ? exportOpt : convertOpt);
    if (!ParseMonth(monthText, month, year))
        return b.Usage(QStringLiteral("Ungültiger Monat: \"") + monthText + QStringLiteral("\" (erwartet JJJJ-MM)"));

    // The settings as the window would read them; nothing is written back.
    const QString iniName = ExistingSettingsFile();
    // The defaults stay in force when there is no settings file.
    TStavioSettings s = DefaultSettings();
    if (!iniName.isEmpty()) {
        const platform::TIniFile file(iniName);
        s = ReadSettings(file);
    }
    if (p.isSet(stationOpt))
        s.DatPath = platform::IncludeTrailingPathDelimiter(p.value(stationOpt));
    // With neither an archive option nor a settings file, the export goes into the given station
    // folder instead of the default archive. When a settings file exists, its archive stays in
    // force even if --station-dir is given.
    if (p.isSet(archiveOpt))
        s.ExpPath = platform::IncludeTrailingPathDelimiter(p.value(archiveOpt));
    else if (p.isSet(stationOpt) && iniName.isEmpty())
        s.ExpPath = s.DatPath;
    if (p.isSet(heightOpt)) {
        int h = 0;
        if (!common::ParseInteger(p.value(heightOpt), -1000, 10000, h))
            return b.Usage(QStringLiteral("Ungültige Höhe: \"") + p.value(heightOpt) + QStringLiteral("\""));
        s.POfs = h;
    }
    if (p.isSet(rainOpt)) {
        double f = 0;
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // as well.
        if (!common::ParseNumber(p.value(rainOpt), f) || !(f > 0 && f < 1000))
            return b.Usage(QStringLiteral("Ungültige Regenkalibrierung: \"") + p.value(rainOpt) + QStringLiteral("\""));
        s.RCal = f;
    }
    if (p.isSet(dayOpt)) {
        // The single H also admits "7:00" without a leading zero.
        const QTime t = QTime::fromString(p.value(dayOpt).trimmed(), QStringLiteral("H:mm"));
        if (!t.isValid())
            return b.Usage(QStringLiteral("Ungültige Export-Tageszeit: \"") + p.value(dayOpt) +
                           QStringLiteral("\" (erwartet HH:MM)"));
        // The time is kept as a fraction of a day: 07:00 gives 420 / 1440, about 0.2917.
        s.SplitTime = (t.hour() * 60 + t.minute()) / 1440.0;
    }

    // The handler holds a reference to b, so it must not stay installed after this function
    // returns.
    wetsub::SetWetMessageProc([&b](const QString& text) { b.Say(text); });
    // Locals are destroyed in reverse order, so restore removes the handler while b still exists,
    // on each return below and when an exception passes.
    struct TRestore {
        ~TRestore() { wetsub::SetWetMessageProc({}); }
    } restore;

    try {
        TStationMonth m;
        // Must be set before LoadMonth, which uses the factor to turn the old format's rain
        // counter into millimetres while reading.
        m.RCal = s.RCal;
        const TLoadResult load = LoadMonth(m, s.DatPath, month, year);
        if (!load.Ok) {
            b.Say(load.Message);
            return beFailed;
        }
        if (doExport) {
            TExportSettings es;
            es.DatPath = s.DatPath;
            es.ExpPath = s.ExpPath;
            es.POfs = s.POfs;
            es.SplitTime = s.SplitTime;
            const TExportResult r = ExportMonth(m.MonData, m.MonCount, month, year, es);
            // Errors are reported whatever the status, so a written export can still come with
            // messages.
            for (const QString& e : r.Errors)
                b.Say(e);
            switch (r.Status) {
            case TExportStatus::Written:
                b.Say(r.Info);
                return beOk;
            case TExportStatus::NoData:
                return beNothingToDo;
            case TExportStatus::NoPrevious:
                return beFailed;
            }
            // Reached only if Status holds none of the values listed in the switch.
            return beFailed;
        }
        // Stops before SaveMonth, which would otherwise make a "bak" copy and rewrite a file that
        // needs no conversion.
        if (m.DataFmt == dfWS4) {
            b.Say(QStringLiteral("Datei: ") + m.DataName + QStringLiteral("\nist bereits im Format WS4."));
            return beNothingToDo;
        }
        // Tells a refused save from a failed write: after a refusal SaveMonth leaves Message
        // empty, and the callback has already printed the reason.
        bool asked = false;
        const TSaveResult saved = SaveMonth(m, [&](const QString& question) {
            asked = true;
            // Only the question's first line is printed, since the rest would wait for an answer
            // nobody can give.
            b.Say(question.section(QStringLiteral("\r\n"), 0, 0));
            return false;  // nobody to ask: better not to save without the copy
        });
        if (!saved.Saved) {
            if (!asked)
                b.Say(saved.Message);
            return beFailed;
        }
        // SaveMonth has already set DataFmt to dfWS4, so the old format is passed explicitly;
        // m.DataFmt would yield the "bak" name instead of "alt".
        b.Say(QStringLiteral("Daten für ") + MonthName(month) + QLatin1Char(' ') + QString::number(year) +
              QStringLiteral(" im Format WS4 gespeichert, das alte Format bleibt in\n") +
              BackupName(m.DataName, dfWS0) + QLatin1Char('.'));
        return beOk;
    } catch (const platform::EInOutError& e) {
        b.Say(e.Message());
    } catch (const std::exception& e) {
        b.Say(QString::fromLocal8Bit(e.what()));
    }
    // Both handlers end here, so an exception from loading, exporting or saving becomes a message
    // and exit code 2.
    return beFailed;
}

}  // namespace stavio
