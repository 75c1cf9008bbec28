/*
 * Runs one import from the command line without a window. RunCommandLine reads the stored
 * settings, lays the options over a copy of them, analyses the file and then either prints a
 * report or hands the layout and the accepted columns to a TCsvImport. Options and paths are
 * checked before the file is loaded, the analysis must succeed before an import object is made,
 * and Save comes only after both questions have been answered with yes. Once the options are
 * parsed, the ways out return one of the exit codes of the header.
 */
#include "tabulo/CsvBatch.h"

#include "platform/BatchMode.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "tabulo/CsvImport.h"
#include "tabulo/CsvSettings.h"
#include "wetsub/YearSave.h"

#include <algorithm>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace tabulo {

namespace {

// Three places must agree on these names: the declarations in Describe, the list in IsCommandLine
// and the look-ups in RunCommandLine. A new option has to be entered in all three.
const QString OptImport = QStringLiteral("import");
const QString OptArchive = QStringLiteral("archive");
const QString OptDelimiter = QStringLiteral("delimiter");
const QString OptQuote = QStringLiteral("quote");
const QString OptDecimal = QStringLiteral("decimal");
const QString OptFirstLine = QStringLiteral("first-line");
const QString OptColumns = QStringLiteral("columns");
const QString OptDryRun = QStringLiteral("dry-run");
const QString OptYes = QStringLiteral("yes");

void Say(const QString& text) { platform::BatchSay(text); }

// Must run before the arguments are parsed. The ranges in the help text come from MaxFirstLine and
// MaxColumn, the same constants the checks in RunCommandLine use, so help and check stay in step.
void Describe(QCommandLineParser& p)
{
    p.setApplicationDescription(QStringLiteral(
        "Tabulo: Tageswerte aus einer Csv- oder Textdatei in das Wetterarchiv importieren.\n"
        "Ohne --import öffnet sich das Fenster. Das Format der Datei kommt aus den Einstellungen\n"
        "(Tabulo.ini, Abschnitt \"Config\"), die Optionen ersetzen es für diesen Aufruf; die\n"
        "Einstellungen werden nur gelesen. Spalte 1 enthält das Datum.\n"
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
                                "(0 = nicht importieren, bis %1).")
                     .arg(MaxColumn),
                 QStringLiteral("MIN,MIT,MAX,REGEN,DRUCK")});
    p.addOption({OptDryRun, QStringLiteral("Nur die Analyse ausgeben (Zeitraum, verwendbare Spalten), nichts schreiben.")});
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

// The column number printed is the one asked for in the layout, while the ending tells what the
// analysis made of it. A column can therefore appear with its number and still be marked as not
// taken over.
QString Report(const QString& file, qsizetype lineCount, const TAnalysis& a, const TCsvLayout& layout)
{
    QString r = QStringLiteral("Importdatei: %1 (%2 Zeilen)\n").arg(file).arg(lineCount);
    r += QStringLiteral("Daten einlesen ab Zeile: %1\n").arg(a.FirstLine);
    r += QStringLiteral("Datum von: %1 bis: %2\n").arg(DateText(a.DMin), DateText(a.DMax));
    for (int q = 0; q < QuantityCount; ++q) {
        r += QStringLiteral("%1 Spalte %2").arg(QuantityLabel(q)).arg(layout.Cols[q]);
        if (!a.Values[q].isEmpty())
            r += QStringLiteral(", Wert \"%1\"").arg(a.Values[q]);
        r += a.Usable[q] ? QStringLiteral(": Übernehmen\n") : QStringLiteral(": nicht übernehmen\n");
    }
    return r;
}

}  // namespace

bool IsCommandLine(const QStringList& arguments)
{
    return platform::NamesBatchOption(arguments, {OptImport, OptArchive, OptDelimiter, OptQuote, OptDecimal, OptFirstLine, OptColumns, OptDryRun, OptYes});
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
    // A value here means that the run is already decided, and it is the exit code; without one, p
    // holds the parsed options.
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
    // Each option replaces one part of the stored layout, and an option left out keeps the stored
    // value. The first line is not among the values copied here: it stays as TCsvLayout starts it
    // unless --first-line is given.
    TCsvLayout layout;
    layout.Settings = s.ImpSettings;
    layout.Cols = s.Cols;
    // isSet has to come first: value() of an option not given is empty, and ParseChar would refuse
    // that as invalid.
    if (p.isSet(OptDelimiter) && !ParseChar(p.value(OptDelimiter), false, layout.Settings.ColSeparator)) {
        Say(QStringLiteral("Ungültiger Spaltentrenner \"%1\" (ein Zeichen, tab oder space).").arg(p.value(OptDelimiter)));
        return exUsage;
    }
    if (p.isSet(OptQuote) && !ParseChar(p.value(OptQuote), true, layout.Settings.QuoteChar)) {
        Say(QStringLiteral("Ungültiger Feldbegrenzer \"%1\" (ein Zeichen oder none).").arg(p.value(OptQuote)));
        return exUsage;
    }
    if (p.isSet(OptDecimal)) {
        const QString d = p.value(OptDecimal);
        if (d != QLatin1String(",") && d != QLatin1String(".")) {
            Say(QStringLiteral("Ungültiger Dezimaltrenner \"%1\" (, oder .).").arg(d));
            return exUsage;
        }
        layout.Settings.DecSeparator = d[0];
    }
    if (p.isSet(OptFirstLine) && !ParseInt(p.value(OptFirstLine), 1, MaxFirstLine, layout.FirstLine)) {
        Say(QStringLiteral("Ungültige erste Zeile \"%1\" (1..%2).").arg(p.value(OptFirstLine)).arg(MaxFirstLine));
        return exUsage;
    }
    // The five numbers follow the order of the quantities: "2,3,4,0,5" takes the minimum from
    // column 2, the mean from 3, the maximum from 4, no rain, and the pressure from 5. Empty parts
    // are kept by split, so "2,,4,0,5" passes the count and fails at the second number.
    if (p.isSet(OptColumns)) {
        const QStringList parts = p.value(OptColumns).split(QLatin1Char(','));
        bool ok = parts.size() == QuantityCount;
        // A wrong count keeps the loop from running at all, so parts is not read past its end; the
        // first bad number stops it.
        for (int q = 0; ok && q < QuantityCount; ++q)
            ok = ParseInt(parts[q], 0, MaxColumn, layout.Cols[q]);
        if (!ok) {
            Say(QStringLiteral("Ungültige Spalten \"%1\" (fünf Zahlen 0..%2, durch Kommas getrennt).")
                    .arg(p.value(OptColumns))
                    .arg(MaxColumn));
            return exUsage;
        }
    }
    const QString file = QFileInfo(p.value(OptImport)).absoluteFilePath();
    if (!QFileInfo::exists(file)) {
        Say(QStringLiteral("Datei nicht gefunden: %1").arg(file));
        return exUsage;
    }
    // A folder given by option must exist even for a dry run. The stored one is checked only when
    // something is to be written, since a dry run returns before s.DatPath is used. Unlike the
    // window, a missing folder is not created here.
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

    // Taken once, so that analysis and import work with the same time even if a question stays
    // open past midnight.
    const QDateTime clock = now.isValid() ? now : QDateTime::currentDateTime();
    wetsub::SetWetMessageProc([](const QString& text) { Say(text); });
    try {
        // The window calls LoadText without these limits. ApplyFile below gets the byte limit
        // again because it is given the file name, not these lines.
        const TTextLines lines = LoadText(file, MaxBatchBytes, MaxBatchLines);
        const TAnalysis a = AnalyseLines(lines, layout, clock);
        if (!a.Ok) {
            Say(lines.isEmpty() ? QStringLiteral("Die Datei enthält keine Zeilen: %1").arg(file) : a.Error);
            return exNothing;
        }
        // The report goes to standard output, apart from the messages. This exit lies before the
        // column check, so a dry run returns exOk even when no column is usable.
        if (p.isSet(OptDryRun)) {
            QTextStream(stdout) << Report(file, lines.size(), a, layout);
            return exOk;
        }
        // No column holds a number (a decimal separator other than the file's,
        // say): an import would only rewrite the years as they are and report
        // success.
        if (std::all_of(a.Cols.begin(), a.Cols.end(), [](qint32 c) { return c == 0; })) {
            Say(QStringLiteral("Keine Spalte enthält in Zeile %1 eine Zahl (Dezimaltrenner \"%2\"): nichts importiert.")
                    .arg(layout.FirstLine)
                    .arg(layout.Settings.DecSeparator));
            return exNothing;
        }
        // With --yes the callback is not called at all: the first two questions are skipped as
        // agreed, and the one put by Save is answered with no.
        const bool yes = p.isSet(OptYes);
        if (!yes && !ask(ImportQuestion(a.DMin, a.DMax))) {
            Say(QStringLiteral("Nichts importiert."));
            return exNothing;
        }
        // Gets a.Cols, the columns the analysis accepted, not layout.Cols, the ones asked for.
        // Reading and applying come before the second question; a no there drops the object
        // without Save having run.
        TCsvImport imp(s.DatPath, layout, a.Cols, a.DMin, a.DMax);
        imp.ReadYears();
        const qint64 applied = imp.ApplyFile(file, clock, MaxBatchBytes);
        if (!yes && !ask(SaveQuestion())) {
            Say(QStringLiteral("Nichts gespeichert."));
            return exNothing;
        }
        // Without a backup only when the user says so; --yes does not cover it.
        imp.Save([&](const QString& question) { return !yes && ask(question); });
        // A span of years is named by its two ends: with 2019 as first and 2021 as last year the
        // text names those two files and not the one for 2020.
        Say(QStringLiteral("%1 Zeilen importiert, gespeichert: %2")
                .arg(applied)
                .arg(imp.FirstYear() == imp.LastYear()
                         ? imp.YearFile(imp.FirstYear())
                         : QStringLiteral("%1 bis %2").arg(imp.YearFile(imp.FirstYear()),
                                                            wetsub::YearFileName(std::uint16_t(imp.LastYear())))));
        return exOk;
    } catch (const platform::EInOutError& e) {
        // An I/O error from any step of the block ends here, from loading the file to Save.
        Say(e.Message());
        return exUsage;
    }
}

}  // namespace tabulo
