#include "DruckBatch.h"

#include "Drucker.h"
#include "KlimaBatch.h"
#include "MonatsDruck.h"
#include "NimbarSettings.h"
#include "YearData.h"
#include "platform/BatchMode.h"
#include "platform/CanvasQt.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "wetsub/WetSub.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <cerrno>
#include <memory>

namespace nimbar {

namespace {

using platform::exNothing;
using platform::exOk;
using platform::exUsage;

// Describe, IsCommandLine and RunCommandLine share these names, given without the leading dashes
// as QCommandLineOption expects them.
const QString OptPdf = QStringLiteral("print-pdf");
const QString OptYear = QStringLiteral("year");
const QString OptMonths = QStringLiteral("months");
const QString OptData = QStringLiteral("data");

void Say(const QString& text) { platform::BatchSay(text); }

void Describe(QCommandLineParser& p)
{
    p.setApplicationDescription(QStringLiteral(
        "Wetterdaten anzeigen und bearbeiten: druckt Monatsgrafiken eines Jahres ohne Fenster in eine PDF-Datei,\n"
        "zwei Monate je Blatt wie die Befehle des Menüs \"Drucken\" (ungerade Monate oben, gerade unten);\n"
        "schreibt die Klimatabelle eines Jahres als PDF- oder CSV-Datei (--climate-table) und die Tage des\n"
        "Archivs als CSV-Datei (--export-csv). Ausgabedateien entstehen ganz oder gar nicht.\n"
        "Ohne Option öffnet sich das Fenster; ein Ordner als Argument ist der Datenordner für diesen Lauf.\n\n"
        "Die Einstellungsdatei (Nimbar.ini) wird gelesen, aber nie geschrieben; --data hat Vorrang vor\n"
        "ihrem Datenordner.\n\n"
        "Rückgabewert: 0 erfolgreich, 1 keine Werte in den Monaten (Klimatabelle: keine Normalwerte im\n"
        "gewählten Zeitraum), 2 Aufruf fehlerhaft, Jahresdatei nicht lesbar oder Ausgabedatei nicht schreibbar. Meldungen erscheinen auf der Standardfehlerausgabe."));
    p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Zeigt diese Hilfe an.")});
    p.addOption({OptPdf, QStringLiteral("Schreibt den Ausdruck in die PDF-Datei DATEI."), QStringLiteral("DATEI")});
    p.addOption({OptYear, QStringLiteral("Das Jahr, dessen Monate gedruckt werden (Jahresdatei W<Jahr>.WDT)."),
                 QStringLiteral("JJJJ")});
    p.addOption({OptMonths,
                 QStringLiteral("Ein Monat (z. B. 4) oder ein Bereich (z. B. 3-5); ohne die Angabe das ganze Jahr."),
                 QStringLiteral("MONATE")});
    p.addOption({OptData, QStringLiteral("Ordner der Jahresdateien (statt \"DatenPfad\" der Einstellungen)."),
                 QStringLiteral("ORDNER")});
    DescribeKlimaOptions(p);
}

bool ParseYear(const QString& text, int& year)
{
    const auto y = platform::ParseBatchYear(text, 1, 65535);
    if (y)
        year = *y;
    return y.has_value();
}

// "M" or "M-N", months 1..12; false with the reason for anything else.
bool ParseMonths(const QString& text, int& m1, int& m2, QString& error)
{
    // The second group is optional: "4" captures one number and "3-5" two. Signs, lists and open
    // ranges such as "3-" do not match.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\s*(?:-\\s*(\\d{1,2})\\s*)?$"));
    const auto m = re.match(text);
    if (m.hasMatch()) {
        m1 = m.captured(1).toInt();
        // A single month becomes a range of one, so "4" gives m1 = m2 = 4 and the callers need no
        // special case.
        m2 = m.hasCaptured(2) ? m.captured(2).toInt() : m1;
        if (m1 >= 1 && m1 <= 12 && m2 >= 1 && m2 <= 12) {
            // "5-3" gets its own message here, while "0-3" or "13" drops through to the general
            // one below. m1 and m2 are already overwritten in these cases, so they are of use only
            // after a true result.
            if (m1 <= m2)
                return true;
            error = QStringLiteral("Ungültige Monate \"%1\": der erste Monat liegt nach dem letzten.").arg(text);
            return false;
        }
    }
    error = QStringLiteral("Ungültige Monate \"%1\" (erwartet einen Monat 1..12 oder einen Bereich wie 3-5).").arg(text);
    return false;
}

// Whether the chart of any of the months draws something: the precipitation
// recorded on a day belongs to the day before, so a month's own first day
// gives none and the next month's first day (or the next year's) gives its last.
bool HasValues(const TJahresDaten& d, int m1, int m2)
{
    for (int m = m1; m <= m2; ++m) {
        for (int day = 1; day <= wetsub::DaysOfMonth(m, d.DatJahr); ++day) {
            const wetsub::TDatRecTyp& r = d.DatenBuffer(m, day);
            // Precipitation is skipped on day 1 because it belongs to the month before. If the
            // only value of a year is rain recorded on 1 May, April has something to draw and May
            // has not.
            if (wetsub::TempPresent(r.TMin) || wetsub::TempPresent(r.T) || wetsub::TempPresent(r.TMax) ||
                wetsub::DruckPresent(r.Druck) || r.Schnee || (day > 1 && wetsub::RegenPresent(r.Regen)))
                return true;
        }
        // December has no month 13 in the buffer, so its last day's precipitation comes from
        // FirstNextDay.
        const wetsub::TDatRecTyp& next = m < 12 ? d.DatenBuffer(m + 1, 1) : d.FirstNextDay;
        if (wetsub::RegenPresent(next.Regen))
            return true;
    }
    return false;
}

QString MonthsText(int m1, int m2, int year)
{
    // The same wording results whether --months was left out or given as 1-12.
    if (m1 == 1 && m2 == 12)
        return QStringLiteral("das Jahr %1").arg(year);
    if (m1 == m2)
        return QStringLiteral("%1 %2").arg(MonthName(m1)).arg(year);
    // The two-argument arg fills %1 and %2 in one go, which leaves %3 as the lowest marker for the
    // year.
    return QStringLiteral("%1 bis %2 %3").arg(MonthName(m1), MonthName(m2)).arg(year);
}

QString WriteError(const QString& file, const QString& reason)
{
    return platform::IoErrorText(QStringLiteral("Schreiben"), file, reason);
}

}  // namespace

bool IsCommandLine(const QStringList& arguments)
{
    return platform::NamesBatchOption(arguments, QStringList{OptPdf, OptYear, OptMonths, OptData} + KlimaOptionNames());
}

QString CommandLineSettingsFile()
{
    return platform::SettingsFileName(platform::ExistingSettingsFolder(DefaultDocPath()), platform::ProgramName());
}

int RunCommandLine(const QStringList& arguments, const QString& settingsFile)
{
    QCommandLineParser p;
    Describe(p);
    if (const auto done = platform::ParseBatchArguments(p, arguments, QStringLiteral("Nimbar")))
        return *done;
    if (!p.positionalArguments().isEmpty()) {
        Say(QStringLiteral("Überzähliges Argument: %1").arg(p.positionalArguments().constFirst()));
        return exUsage;
    }
    if (NamesKlimaCommand(p)) {
        if (p.isSet(OptPdf) || p.isSet(OptYear) || p.isSet(OptMonths)) {
            Say(QStringLiteral("--print-pdf, --year und --months gehören nicht zu --climate-table oder --export-csv."));
            return exUsage;
        }
        return RunKlimaCommand(p, settingsFile);
    }
    if (!p.isSet(OptPdf) || p.value(OptPdf).isEmpty()) {
        Say(QStringLiteral("Keine Ausgabedatei angegeben: --print-pdf DATEI."));
        return exUsage;
    }
    if (!p.isSet(OptYear)) {
        Say(QStringLiteral("Kein Jahr angegeben: --year JJJJ."));
        return exUsage;
    }
    int year = 0;
    if (!ParseYear(p.value(OptYear), year)) {
        Say(QStringLiteral("Ungültiges Jahr \"%1\" (erwartet eine Jahreszahl 1..65535).").arg(p.value(OptYear)));
        return exUsage;
    }
    int m1 = 1, m2 = 12;
    if (p.isSet(OptMonths)) {
        QString error;
        if (!ParseMonths(p.value(OptMonths), m1, m2, error)) {
            Say(error);
            return exUsage;
        }
    }

    // The output is checked before anything is drawn; the write itself is
    // the final check.
    const QString out = QFileInfo(p.value(OptPdf)).absoluteFilePath();
    if (QFileInfo(out).isDir()) {
        Say(WriteError(out, platform::ErrnoText(EISDIR)));
        return exUsage;
    }
    if (!QFileInfo(QFileInfo(out).absolutePath()).isDir()) {
        Say(WriteError(out, platform::ErrnoText(ENOENT)));
        return exUsage;
    }

    QString folder;
    if (p.isSet(OptData)) {
        folder = platform::HandedFolder(p.value(OptData));
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            Say(QStringLiteral("Ordner: %1\nnicht gefunden!").arg(p.value(OptData)));
            return exUsage;
        }
    } else {
        // Read only: nothing is changed, so nothing is written.
        const platform::TIniFile ini(settingsFile);
        folder = StoredDataFolder(ini, DefaultDocPath());
    }

    wetsub::SetWetMessageProc([](const QString& text) { Say(text); });
    auto daten = std::make_unique<TJahresDaten>();
    if (!ReadJahresDaten(folder, year, *daten)) {
        Say(QStringLiteral("Keine Daten für %1 in %2 gefunden!").arg(year).arg(QDir::toNativeSeparators(folder)));
        return exUsage;
    }
    if (!HasValues(*daten, m1, m2)) {
        Say(QStringLiteral("Keine Werte für %1 in %2; es wurde nichts gedruckt.")
                .arg(MonthsText(m1, m2, year), QDir::toNativeSeparators(daten->DatName)));
        return exNothing;
    }

    // The same printer set-up and routine as the print commands of the window.
    QPrinter printer(QPrinter::HighResolution);
    UsePdfPage(printer);
    printer.setDocName(QStringLiteral("Wetter %1").arg(year));
    TPdfDatei pdf(out);
    printer.setOutputFileName(pdf.PrintName());
    platform::TQtCanvas canvas;
    winplot::TPlot plot(&canvas);
    const TDruckSeite seite = DruckSeite(plot, printer);
    QPainter painter;
    if (pdf.PrintName().isEmpty()) {  // no file can be made beside the target: Commit says why
        Say(pdf.Commit());
        return exUsage;
    }
    if (!painter.begin(&printer)) {
        Say(WriteError(out, QStringLiteral("Die PDF-Ausgabe kann nicht begonnen werden")));
        return exUsage;
    }
    canvas.Attach(&painter);
    DruckeMonate(plot, printer, seite, *daten, year, m1, m2, [](int m) {
        Say(QStringLiteral("Monat: ") + MonthName(m));
        return true;
    });
    canvas.Detach();
    painter.end();
    if (const QString error = pdf.Commit(printer); !error.isEmpty()) {
        Say(error);
        return exUsage;
    }
    const int sheets = DruckSeiten(m1, m2);
    Say(QStringLiteral("Ausdruck für %1 (%2 %3) wurde nach\n%4 geschrieben.")
            .arg(MonthsText(m1, m2, year))
            .arg(sheets)
            .arg(sheets == 1 ? QStringLiteral("Seite") : QStringLiteral("Seiten"))
            .arg(QDir::toNativeSeparators(out)));
    return exOk;
}

}  // namespace nimbar
