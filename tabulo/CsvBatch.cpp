#include "tabulo/CsvBatch.h"

#include "platform/BatchMode.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "tabulo/CsvImport.h"
#include "tabulo/CsvProfiles.h"
#include "tabulo/CsvSettings.h"
#include "wetsub/YearSave.h"

#include <algorithm>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

#include <cstdio>

namespace tabulo {

namespace {

const QString OptImport = QStringLiteral("import");
const QString OptArchive = QStringLiteral("archive");
const QString OptDelimiter = QStringLiteral("delimiter");
const QString OptQuote = QStringLiteral("quote");
const QString OptDecimal = QStringLiteral("decimal");
const QString OptFirstLine = QStringLiteral("first-line");
const QString OptColumns = QStringLiteral("columns");
const QString OptDryRun = QStringLiteral("dry-run");
const QString OptYes = QStringLiteral("yes");
const QString OptDateColumn = QStringLiteral("date-column");
const QString OptDateForm = QStringLiteral("date-form");
const QString OptPivot = QStringLiteral("pivot");
const QString OptMissing = QStringLiteral("missing");
const QString OptUnits = QStringLiteral("units");
const QString OptStationPressure = QStringLiteral("station-pressure");
const QString OptRainNextDay = QStringLiteral("rain-next-day");
const QString OptAllowYears = QStringLiteral("allow-years");
const QString OptProfile = QStringLiteral("profile");

void Say(const QString& text) { platform::BatchSay(text); }

void Describe(QCommandLineParser& p)
{
    p.setApplicationDescription(QStringLiteral(
        "Tabulo: Tageswerte aus einer Csv- oder Textdatei in das Wetterarchiv importieren.\n"
        "Ohne --import öffnet sich das Fenster. Das Format der Datei kommt aus den Einstellungen\n"
        "(Tabulo.ini, Abschnitte \"Config\" und \"Layout\") oder aus einer Vorlage (--profile),\n"
        "die Optionen ersetzen es für diesen Aufruf; die Einstellungen werden nur gelesen.\n"
        "Rückgabewert: 0 importiert, 1 Analyse fehlgeschlagen oder nichts gespeichert,\n"
        "2 falscher Aufruf oder Datei nicht les- oder schreibbar."));
    p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Diese Hilfe anzeigen.")});
    p.addOption({OptImport, QStringLiteral("Die zu importierende Datei."), QStringLiteral("DATEI")});
    p.addOption({OptArchive, QStringLiteral("Verzeichnis mit Wetterdaten (statt \"DataPath\")."),
                 QStringLiteral("VERZ")});
    p.addOption({OptDelimiter, QStringLiteral("Spaltentrenner: ein Zeichen, tab oder space."), QStringLiteral("Z")});
    p.addOption({OptQuote, QStringLiteral("Feldbegrenzer: ein Zeichen oder none."), QStringLiteral("Z")});
    p.addOption({OptDecimal, QStringLiteral("Dezimaltrenner: , oder ."), QStringLiteral("Z")});
    p.addOption({OptFirstLine, QStringLiteral("Daten einlesen ab Zeile N (1..%1).").arg(MaxFirstLine),
                 QStringLiteral("N")});
    p.addOption({OptColumns,
                 QStringLiteral("Spalten von min. Temp., mittlerer Temp., max. Temp., Niederschlag, Luftdruck "
                                "(0 = nicht importieren, bis %1; oder Namen aus der Kopfzeile).")
                     .arg(MaxColumn),
                 QStringLiteral("MIN,MIT,MAX,REGEN,DRUCK")});
    p.addOption({OptProfile,
                 QStringLiteral("Vorlage: dwd-kl, noaa-daily, meteostat-daily oder cumulus-dayfile (die übrigen "
                                "Optionen ersetzen ihre Angaben)."),
                 QStringLiteral("NAME")});
    p.addOption({OptDateColumn, QStringLiteral("Spalte des Datums (Nummer oder Name aus der Kopfzeile; sonst 1)."),
                 QStringLiteral("N")});
    p.addOption({OptDateForm,
                 QStringLiteral("Form des Datums: Regeln (Vorgabe), JJJJMMTT, TT.MM.JJJJ, TT/MM/JJJJ, TT-MM-JJJJ, "
                                "MM/TT/JJJJ, JJJJ-MM-TT, oder eine davon mit JJ (zweistelliges Jahr)."),
                 QStringLiteral("FORM")});
    p.addOption({OptPivot,
                 QStringLiteral("Zweistellige Jahre: das Jahr von JAHR bis JAHR+99 (sonst das Jahr höchstens "
                                "50 Jahre vor oder nach heute)."),
                 QStringLiteral("JAHR")});
    p.addOption({OptMissing,
                 QStringLiteral("Texte für fehlende Werte, durch Kommas getrennt (leer = leeres Feld), "
                                "z. B. -999,NA,leer."),
                 QStringLiteral("LISTE")});
    p.addOption({OptUnits,
                 QStringLiteral("Einheiten von Temperatur (C, F, K), Niederschlag (mm, in, 0.1mm) und Luftdruck "
                                "(hPa, inHg, mmHg, kPa), z. B. F,in,hPa."),
                 QStringLiteral("T,R,P")});
    p.addOption({OptStationPressure, QStringLiteral("Der Luftdruck ist der der Station (gültig 500..1100 hPa).")});
    p.addOption({OptRainNextDay, QStringLiteral("Der Niederschlag eines Datums gehört zum Archivtag danach.")});
    p.addOption({OptAllowYears,
                 QStringLiteral("Auch Daten über mehr als 200 Jahre oder außerhalb 1700..2100 importieren.")});
    p.addOption({OptDryRun, QStringLiteral("Die Analyse ausgeben (Zeitraum, verwendbare Spalten) und den Import durchgehen, ohne zu "
                                           "schreiben; der Exit-Status ist der, den --yes hätte.")});
    p.addOption({OptYes, QStringLiteral("Beide Fragen des Imports mit Ja beantworten.")});
}

// Writes c only on success; after false the caller's character is as it was. An empty text and one
// longer than a single UTF-16 unit are refused.
bool ParseChar(const QString& text, bool allowNone, QChar& c)
{
    // The words are tested before the length. "none" gives the null character, which stands for no
    // quoting in the window as well; for the delimiter allowNone is false, so "none" falls through
    // to the length test and fails with its four characters.
    if (text == QLatin1String("tab"))
        c = QChar(u'\t');
    else if (text == QLatin1String("space"))
        c = QChar(u' ');
    else if (allowNone && text == QLatin1String("none"))
        c = QChar();
    else if (text.size() == 1)
        c = text[0];
    else
        return false;
    return true;
}

// Overwrites v even when it returns false: text that is no number gives 0, and a number out of
// range is stored as read. With lo = 1 the text "0" sets v to 0 and fails, so the caller must drop
// the value then, as RunCommandLine does by returning.
bool ParseInt(const QString& text, int lo, int hi, int& v)
{
    bool ok = false;
    v = text.trimmed().toInt(&ok);
    return ok && v >= lo && v <= hi;
}

QString Report(const QString& file, qsizetype lineCount, const TAnalysis& a, const TCsvLayout& layout)
{
    QString r = QStringLiteral("Importdatei: %1 (%2 Zeilen)\n").arg(file).arg(lineCount);
    r += QStringLiteral("Daten einlesen ab Zeile: %1\n").arg(a.FirstLine);
    r += QStringLiteral("Datum von: %1 bis: %2\n").arg(DateText(a.DMin), DateText(a.DMax));
    if (a.DateCol != 1 || layout.Ext.Date != TDateSpec())
        r += QStringLiteral("Datum in Spalte %1, Form %2\n").arg(a.DateCol).arg(DateFormName(layout.Ext.Date));
    for (int q = 0; q < QuantityCount; ++q) {
        r += QStringLiteral("%1 Spalte %2").arg(QuantityLabel(q)).arg(a.NamedCols[q]);
        if (!a.Values[q].isEmpty())
            r += QStringLiteral(", Wert \"%1\"").arg(a.Values[q]);
        if (!layout.Ext.Units.IsDefault() && a.HasValue[q])
            r += QStringLiteral(" = %1").arg(ConvertedText(a, q));
        else if (a.IsMissing[q])
            r += QStringLiteral(" (fehlt)");
        r += a.Usable[q] ? QStringLiteral(": Übernehmen\n") : QStringLiteral(": nicht übernehmen\n");
    }
    return r;
}

}  // namespace

bool IsCommandLine(const QStringList& arguments)
{
    return platform::NamesBatchOption(arguments, {OptImport, OptArchive, OptDelimiter, OptQuote, OptDecimal,
                                                  OptFirstLine, OptColumns, OptDryRun, OptYes, OptDateColumn,
                                                  OptDateForm, OptPivot, OptMissing, OptUnits, OptStationPressure,
                                                  OptRainNextDay, OptAllowYears, OptProfile});
}

bool AskOnTerminal(const QString& question)
{
    {
        // The prompt has no line end, so it is flushed explicitly; otherwise it might not be
        // visible while fgets waits.
        QTextStream err(stderr);
        err << question << QStringLiteral(" [j/n] ") << Qt::flush;
    }
    char buf[64];
    if (!std::fgets(buf, sizeof buf, stdin))
        return false;
    // Trimming removes the line end that fgets keeps, so "JA" and Enter become "ja" and count as
    // yes. Every other text, an empty line included, is a no.
    const QString a = QString::fromLocal8Bit(buf).trimmed().toLower();
    return a == QLatin1String("j") || a == QLatin1String("ja") || a == QLatin1String("y") || a == QLatin1String("yes");
}

int RunCommandLine(const QStringList& arguments, const QString& settingsFile, const TAskProc& ask,
                   const QDateTime& now)
{
    QCommandLineParser p;
    Describe(p);
    if (const auto done = platform::ParseBatchArguments(p, arguments, QStringLiteral("Tabulo")))
        return *done;
    if (!p.positionalArguments().isEmpty()) {
        Say(QStringLiteral("Überzähliges Argument: %1").arg(p.positionalArguments().first()));
        return exUsage;
    }
    if (!p.isSet(OptImport) || p.value(OptImport).isEmpty()) {
        Say(QStringLiteral("Keine Importdatei angegeben: --import DATEI."));
        return exUsage;
    }

    // Settings: read only; nothing is changed, so the object writes nothing.
    TCsvSettings s;
    {
        const platform::TIniFile ini(settingsFile);
        s = ReadCsvSettings(ini);
    }
    const TProfile* profile = nullptr;
    if (p.isSet(OptProfile)) {
        profile = FindProfile(p.value(OptProfile));
        if (!profile) {
            QStringList names;
            for (const TProfile& pr : Profiles())
                names << pr.Name;
            Say(QStringLiteral("Unbekannte Vorlage \"%1\" (%2).").arg(p.value(OptProfile), names.join(QStringLiteral(", "))));
            return exUsage;
        }
    }
    // The options are checked before the file is read; they are applied
    // after the layout (the stored one or the profile's, fitted to the file).
    TCsvLayout opt;
    if (p.isSet(OptDelimiter) && !ParseChar(p.value(OptDelimiter), false, opt.Settings.ColSeparator)) {
        Say(QStringLiteral("Ungültiger Spaltentrenner \"%1\" (ein Zeichen, tab oder space).").arg(p.value(OptDelimiter)));
        return exUsage;
    }
    if (p.isSet(OptQuote) && !ParseChar(p.value(OptQuote), true, opt.Settings.QuoteChar)) {
        Say(QStringLiteral("Ungültiger Feldbegrenzer \"%1\" (ein Zeichen oder none).").arg(p.value(OptQuote)));
        return exUsage;
    }
    if (p.isSet(OptDecimal)) {
        const QString d = p.value(OptDecimal);
        if (d != QLatin1String(",") && d != QLatin1String(".")) {
            Say(QStringLiteral("Ungültiger Dezimaltrenner \"%1\" (, oder .).").arg(d));
            return exUsage;
        }
        opt.Settings.DecSeparator = d[0];
    }
    if (p.isSet(OptFirstLine) && !ParseInt(p.value(OptFirstLine), 1, MaxFirstLine, opt.FirstLine)) {
        Say(QStringLiteral("Ungültige erste Zeile \"%1\" (1..%2).").arg(p.value(OptFirstLine)).arg(MaxFirstLine));
        return exUsage;
    }
    std::array<QString, QuantityCount> colNames;
    if (p.isSet(OptColumns)) {
        const QStringList parts = p.value(OptColumns).split(QLatin1Char(','));
        bool ok = parts.size() == QuantityCount;
        for (int q = 0; ok && q < QuantityCount; ++q) {
            const QString part = parts[q].trimmed();
            if (!part.isEmpty() && !part[0].isDigit() && part[0] != u'-' && part[0] != u'+')
                colNames[q] = part;  // a name of the header line
            else
                ok = ParseInt(part, 0, MaxColumn, opt.Cols[q]);
        }
        if (!ok) {
            Say(QStringLiteral("Ungültige Spalten \"%1\" (fünf Zahlen 0..%2 oder Namen, durch Kommas getrennt).")
                    .arg(p.value(OptColumns))
                    .arg(MaxColumn));
            return exUsage;
        }
    }
    QString dateColName;
    if (p.isSet(OptDateColumn)) {
        const QString v = p.value(OptDateColumn).trimmed();
        if (!v.isEmpty() && !v[0].isDigit() && v[0] != u'-' && v[0] != u'+') {
            dateColName = v;
        } else if (!ParseInt(v, 1, MaxColumn, opt.Ext.DateCol)) {
            Say(QStringLiteral("Ungültige Spalte des Datums \"%1\" (1..%2 oder ein Name).").arg(v).arg(MaxColumn));
            return exUsage;
        }
    }
    if (p.isSet(OptDateForm) && !ParseDateForm(p.value(OptDateForm), opt.Ext.Date)) {
        Say(QStringLiteral("Ungültige Form des Datums \"%1\" (Regeln, JJJJMMTT, TT.MM.JJJJ, TT/MM/JJJJ, TT-MM-JJJJ, "
                           "MM/TT/JJJJ, JJJJ-MM-TT oder mit JJ).")
                .arg(p.value(OptDateForm)));
        return exUsage;
    }
    if (p.isSet(OptPivot) && !ParseInt(p.value(OptPivot), 1, 9900, opt.Ext.Date.Pivot)) {
        Say(QStringLiteral("Ungültiges Jahr für zweistellige Jahre \"%1\" (1..9900).").arg(p.value(OptPivot)));
        return exUsage;
    }
    if (p.isSet(OptMissing))
        opt.Ext.Missing = ParseMissingMarks(p.value(OptMissing));
    if (p.isSet(OptUnits) && !ParseUnits(p.value(OptUnits), opt.Ext.Units)) {
        Say(QStringLiteral("Ungültige Einheiten \"%1\" (Temperatur C, F oder K, Niederschlag mm, in oder 0.1mm, "
                           "Luftdruck hPa, inHg, mmHg oder kPa, durch Kommas getrennt).")
                .arg(p.value(OptUnits)));
        return exUsage;
    }
    const QString file = QFileInfo(p.value(OptImport)).absoluteFilePath();
    if (!QFileInfo::exists(file)) {
        Say(QStringLiteral("Datei nicht gefunden: %1").arg(file));
        return exUsage;
    }
    if (p.isSet(OptArchive)) {
        const QString dir = p.value(OptArchive);
        if (!QFileInfo(dir).isDir()) {
            Say(QStringLiteral("Verzeichnis nicht gefunden: %1").arg(dir));
            return exUsage;
        }
        s.DatPath = platform::IncludeTrailingPathDelimiter(QFileInfo(dir).absoluteFilePath());
    } else if (!p.isSet(OptDryRun) && !QFileInfo(s.DatPath).isDir()) {
        Say(QStringLiteral("Verzeichnis nicht gefunden: %1").arg(s.DatPath));
        return exUsage;
    }

    const QDateTime clock = now.isValid() ? now : QDateTime::currentDateTime();
    wetsub::SetWetMessageProc([](const QString& text) { Say(text); });
    try {
        const TTextLines lines = LoadText(file, MaxBatchBytes, MaxBatchLines);
        TCsvLayout layout;
        if (profile) {
            layout = ProfileLayout(*profile, lines);
        } else {
            layout.Settings = s.ImpSettings;
            layout.Cols = s.Cols;
            layout.Ext = s.Ext;
        }
        if (p.isSet(OptDelimiter))
            layout.Settings.ColSeparator = opt.Settings.ColSeparator;
        if (p.isSet(OptQuote))
            layout.Settings.QuoteChar = opt.Settings.QuoteChar;
        if (p.isSet(OptDecimal))
            layout.Settings.DecSeparator = opt.Settings.DecSeparator;
        if (p.isSet(OptFirstLine))
            layout.FirstLine = opt.FirstLine;
        if (p.isSet(OptColumns)) {
            layout.Cols = opt.Cols;
            layout.Ext.ColNames = colNames;
        }
        if (p.isSet(OptDateColumn)) {
            layout.Ext.DateCol = opt.Ext.DateCol;
            layout.Ext.DateColName = dateColName;
        }
        if (p.isSet(OptDateForm)) {
            const int pivot = layout.Ext.Date.Pivot;
            layout.Ext.Date = opt.Ext.Date;
            layout.Ext.Date.Pivot = pivot;
        }
        if (p.isSet(OptPivot))
            layout.Ext.Date.Pivot = opt.Ext.Date.Pivot;
        if (p.isSet(OptMissing))
            layout.Ext.Missing = opt.Ext.Missing;
        if (p.isSet(OptUnits))
            layout.Ext.Units = opt.Ext.Units;
        if (p.isSet(OptStationPressure))
            layout.Ext.StationPressure = true;
        if (p.isSet(OptRainNextDay))
            layout.Ext.RainNextDay = true;

        const TAnalysis a = AnalyseLines(lines, layout, clock);
        if (!a.Ok) {
            Say(lines.isEmpty()            ? QStringLiteral("Die Datei enthält keine Zeilen: %1").arg(file)
                : !a.MissingName.isEmpty() ? NoColumnText(file, a.FirstLine - 1, a.MissingName)
                                           : a.Error);
            return exNothing;
        }
        const bool dryRun = p.isSet(OptDryRun);
        if (dryRun)
            QTextStream(stdout) << Report(file, lines.size(), a, layout) << Qt::flush;
        // No column holds a number (a decimal separator other than the file's,
        // say): an import would only rewrite the years as they are and report
        // success.
        if (std::all_of(a.Cols.begin(), a.Cols.end(), [](qint32 c) { return c == 0; })) {
            Say(QStringLiteral("Keine Spalte enthält in Zeile %1 eine Zahl (Dezimaltrenner \"%2\"): nichts importiert.")
                    .arg(a.FirstLine)
                    .arg(layout.Settings.DecSeparator));
            return exNothing;
        }
        if (YearsNeedConfirmation(a) && !p.isSet(OptAllowYears)) {
            Say(QStringLiteral("Die Daten reichen vom %1 bis %2 (%3 Jahresdateien); ohne --allow-years wird nichts "
                               "importiert.")
                    .arg(DateText(a.SeenMin), DateText(a.SeenMax), QLocale().toString(YearFileCount(a))));
            return exNothing;
        }
        if (dryRun) {
            // The values taken as the import takes them, nothing written: what
            // stops the import (a value that cannot be converted, a year file
            // that cannot be read) stops the dry run alike.
            TCsvImport imp(s.DatPath, layout, a);
            imp.ReadYears();
            imp.ApplyFile(file, clock, MaxBatchBytes);
            if (!imp.RejectedText().isEmpty())
                Say(imp.RejectedText());
            return exOk;
        }
        const bool yes = p.isSet(OptYes);
        if (!yes && !ask(ImportQuestion(a.DMin, a.DMax))) {
            Say(QStringLiteral("Nichts importiert."));
            return exNothing;
        }
        TCsvImport imp(s.DatPath, layout, a);
        imp.ReadYears();
        const qint64 applied = imp.ApplyFile(file, clock, MaxBatchBytes);
        if (!yes && !ask(SaveQuestion())) {
            Say(QStringLiteral("Nichts gespeichert."));
            return exNothing;
        }
        // Without a backup only when the user says so; --yes does not cover it.
        imp.Save([&](const QString& question) { return !yes && ask(question); });
        Say(ImportedText(imp, applied));
        if (!imp.RejectedText().isEmpty())
            Say(imp.RejectedText());
        return exOk;
    } catch (const EBadValue& e) {
        Say(e.Message());
        return exNothing;
    } catch (const platform::EInOutError& e) {
        Say(e.Message());
        return exUsage;
    }
}

}  // namespace tabulo
