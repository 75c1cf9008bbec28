#include "KlimaBatch.h"

#include "ArchivCsv.h"
#include "Drucker.h"
#include "KlimaGrafik.h"
#include "KlimaTabelle.h"
#include "NimbarSettings.h"
#include "YearData.h"
#include "platform/BatchMode.h"
#include "platform/CanvasQt.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "wetsub/WetSub.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include <cerrno>

namespace nimbar {

namespace {

using platform::exNothing;
using platform::exOk;
using platform::exUsage;

const QString OptClimate = QStringLiteral("climate-table");
const QString OptPdf = QStringLiteral("pdf");
const QString OptCsv = QStringLiteral("csv");
const QString OptNormals = QStringLiteral("normals");
const QString OptExport = QStringLiteral("export-csv");
const QString OptFrom = QStringLiteral("from");
const QString OptTo = QStringLiteral("to");
const QString OptDecimal = QStringLiteral("decimal");
const QString OptData = QStringLiteral("data");

void Say(const QString& text) { platform::BatchSay(text); }

QString WriteError(const QString& file, const QString& reason)
{
    return platform::IoErrorText(QStringLiteral("Schreiben"), file, reason);
}

bool ParseYear(const QString& text, int& year)
{
    const auto y = platform::ParseBatchYear(text, 1, 65535);
    if (y)
        year = *y;
    return y.has_value();
}

// "JJJJ-MM", as every command line of the suite reads it.
bool ParseMonth(const QString& text, int& jahr, int& monat)
{
    const auto m = platform::ParseBatchMonth(text, 1, 65535);
    if (!m)
        return false;
    jahr = m->Year;
    monat = m->Month;
    return true;
}

// The output file, absolute; empty after saying why it cannot be written.
QString Output(const QString& given)
{
    const QString out = QFileInfo(given).absoluteFilePath();
    if (QFileInfo(out).isDir()) {
        Say(WriteError(out, platform::ErrnoText(EISDIR)));
        return QString();
    }
    if (!QFileInfo(QFileInfo(out).absolutePath()).isDir()) {
        Say(WriteError(out, platform::ErrnoText(ENOENT)));
        return QString();
    }
    return out;
}

bool Decimal(const QCommandLineParser& p, QChar& dec)
{
    dec = QLatin1Char(',');
    if (!p.isSet(OptDecimal))
        return true;
    const QString d = p.value(OptDecimal).trimmed();
    if (d != QLatin1String(",") && d != QLatin1String(".")) {
        Say(QStringLiteral("Ungültiger Dezimaltrenner \"%1\" (, oder .).").arg(p.value(OptDecimal)));
        return false;
    }
    dec = d.at(0);
    return true;
}

// The data folder: --data, else the settings' (read only).
bool DataFolder(const QCommandLineParser& p, const platform::TIniFile& ini, QString& folder)
{
    if (p.isSet(OptData)) {
        folder = platform::HandedFolder(p.value(OptData));
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            Say(QStringLiteral("Ordner: %1\nnicht gefunden!").arg(p.value(OptData)));
            return false;
        }
        return true;
    }
    folder = StoredDataFolder(ini, DefaultDocPath());
    return true;
}

QString MonatJahr(int monat, int jahr) { return MonthName(monat) + QLatin1Char(' ') + QString::number(jahr); }

int RunClimateTable(const QCommandLineParser& p, const platform::TIniFile& ini)
{
    int jahr = 0;
    if (!ParseYear(p.value(OptClimate), jahr)) {
        Say(QStringLiteral("Ungültiges Jahr \"%1\" (erwartet eine Jahreszahl 1..65535).").arg(p.value(OptClimate)));
        return exUsage;
    }
    const bool pdf = p.isSet(OptPdf), csv = p.isSet(OptCsv);
    if (pdf == csv) {
        Say(pdf ? QStringLiteral("Nur eine Ausgabe: --pdf DATEI oder --csv DATEI.")
                : QStringLiteral("Keine Ausgabedatei angegeben: --pdf DATEI oder --csv DATEI."));
        return exUsage;
    }
    if (p.value(pdf ? OptPdf : OptCsv).isEmpty()) {
        Say(QStringLiteral("Keine Ausgabedatei angegeben: --pdf DATEI oder --csv DATEI."));
        return exUsage;
    }
    QChar dec;
    if (!Decimal(p, dec))
        return exUsage;
    if (pdf && p.isSet(OptDecimal)) {
        Say(QStringLiteral("--decimal gilt nur für --csv."));
        return exUsage;
    }
    TKlimaEinstellung e = ReadKlimaEinstellung(ini);
    if (p.isSet(OptNormals) && !ParseNormalPeriod(p.value(OptNormals), e.NormalVon, e.NormalBis)) {
        Say(QStringLiteral("Ungültiger Zeitraum \"%1\" für --normals (erwartet JJJJ-JJJJ, z. B. 1991-2020).")
                .arg(p.value(OptNormals)));
        return exUsage;
    }
    const QString out = Output(p.value(pdf ? OptPdf : OptCsv));
    if (out.isEmpty())
        return exUsage;
    QString folder;
    if (!DataFolder(p, ini, folder))
        return exUsage;

    wetsub::SetWetMessageProc([](const QString& text) { Say(text); });
    const TKlimaErgebnis r = BerechneKlima(folder, jahr, e.NormalVon, e.NormalBis);
    if (!r.Gefunden) {
        Say(QStringLiteral("Keine Daten für %1 in %2 gefunden!").arg(jahr).arg(QDir::toNativeSeparators(folder)));
        return exUsage;
    }
    if (r.Normale.Leer() && e.NormalVon > 0) {
        Say(QStringLiteral("Keine Normalwerte: %1–%2 hat in %3 kein Jahr mit vollständigen Monaten; es wurde nichts "
                           "geschrieben.")
                .arg(e.NormalVon)
                .arg(e.NormalBis)
                .arg(QDir::toNativeSeparators(folder)));
        return exNothing;
    }

    if (csv) {
        try {
            SchreibeAusgabe(out, KlimaCsv(KlimaZeilen(r.Jahr, r.Normale), dec));
        } catch (const platform::EInOutError& err) {
            Say(err.Message());
            return exUsage;
        }
    } else {
        // The page of the window's print command, on the PDF printer.
        QPrinter printer(QPrinter::HighResolution);
        UsePdfPage(printer);
        UseKlimaPage(printer);
        printer.setDocName(QStringLiteral("Klima %1").arg(jahr));
        TPdfDatei file(out);
        printer.setOutputFileName(file.PrintName());
        platform::TQtCanvas canvas;
        winplot::TPlot plot(&canvas);
        QPainter painter;
        if (file.PrintName().isEmpty()) {  // no file can be made beside the target: Commit says why
            Say(file.Commit());
            return exUsage;
        }
        if (!painter.begin(&printer)) {
            Say(WriteError(out, QStringLiteral("Die PDF-Ausgabe kann nicht begonnen werden")));
            return exUsage;
        }
        canvas.Attach(&painter);
        DruckeKlimaSeite(plot, printer, r);
        canvas.Detach();
        painter.end();
        if (const QString error = file.Commit(printer); !error.isEmpty()) {
            Say(error);
            return exUsage;
        }
    }
    const QString normale = r.Normale.Leer() ? QStringLiteral("ohne Normalwerte: kein Jahr mit vollständigen Monaten")
                                             : NormaleText(r.Normale);
    Say(QStringLiteral("Klimatabelle %1 (%2) wurde nach\n%3 geschrieben.")
            .arg(jahr)
            .arg(normale, QDir::toNativeSeparators(out)));
    return exOk;
}

int RunExport(const QCommandLineParser& p, const platform::TIniFile& ini)
{
    if (p.value(OptExport).isEmpty()) {
        Say(QStringLiteral("Keine Ausgabedatei angegeben: --export-csv DATEI."));
        return exUsage;
    }
    TPeriod period;
    for (const auto& [opt, jahr, monat] : {std::tuple{OptFrom, &period.VonJahr, &period.VonMonat},
                                           std::tuple{OptTo, &period.BisJahr, &period.BisMonat}}) {
        if (!p.isSet(opt)) {
            Say(QStringLiteral("Kein Zeitraum angegeben: --from JJJJ-MM --to JJJJ-MM."));
            return exUsage;
        }
        if (!ParseMonth(p.value(opt), *jahr, *monat)) {
            Say(QStringLiteral("Ungültiger Monat \"%1\" für --%2 (erwartet JJJJ-MM, z. B. 2024-03).")
                    .arg(p.value(opt), opt));
            return exUsage;
        }
    }
    if (PeriodMonths(period) < 1) {
        Say(QStringLiteral("Ungültiger Zeitraum: %1 liegt nach %2.")
                .arg(MonatJahr(period.VonMonat, period.VonJahr), MonatJahr(period.BisMonat, period.BisJahr)));
        return exUsage;
    }
    QChar dec;
    if (!Decimal(p, dec))
        return exUsage;
    const QString out = Output(p.value(OptExport));
    if (out.isEmpty())
        return exUsage;
    QString folder;
    if (!DataFolder(p, ini, folder))
        return exUsage;
    wetsub::SetWetMessageProc([](const QString& text) { Say(text); });
    const TArchivCsv csv = ArchivCsv(folder, period, dec);
    const QString range =
        QStringLiteral("%1 bis %2").arg(MonatJahr(period.VonMonat, period.VonJahr), MonatJahr(period.BisMonat, period.BisJahr));
    if (csv.FehlendeJahre.size() == period.BisJahr - period.VonJahr + 1) {
        Say(QStringLiteral("Keine Daten für %1 in %2 gefunden; es wurde nichts geschrieben.")
                .arg(range, QDir::toNativeSeparators(folder)));
        return exNothing;
    }
    try {
        SchreibeAusgabe(out, csv.Text);
    } catch (const platform::EInOutError& err) {
        Say(err.Message());
        return exUsage;
    }
    QString text = QStringLiteral("%1 Tage (%2) wurden nach\n%3 geschrieben.")
                       .arg(csv.Tage)
                       .arg(range, QDir::toNativeSeparators(out));
    if (!csv.FehlendeJahre.isEmpty()) {
        QStringList jahre;
        for (int y : csv.FehlendeJahre)
            jahre << QString::number(y);
        text += QStringLiteral("\nOhne Jahresdatei (Tage ohne Werte): ") + jahre.join(QStringLiteral(", "));
    }
    Say(text);
    return exOk;
}

}  // namespace

QStringList KlimaOptionNames() { return {OptClimate, OptPdf, OptCsv, OptNormals, OptExport, OptFrom, OptTo, OptDecimal}; }

void DescribeKlimaOptions(QCommandLineParser& p)
{
    p.addOption({OptClimate, QStringLiteral("Schreibt die Klimatabelle des Jahres JJJJ (mit --pdf oder --csv)."),
                 QStringLiteral("JJJJ")});
    p.addOption({OptPdf, QStringLiteral("Die Klimatabelle als PDF-Seite (A4 quer, wie \"Drucken\" im Fenster)."),
                 QStringLiteral("DATEI")});
    p.addOption({OptCsv, QStringLiteral("Die Klimatabelle als CSV-Datei (UTF-8, ';')."), QStringLiteral("DATEI")});
    p.addOption({OptNormals,
                 QStringLiteral("Normalwerte nur aus diesen Jahren (ohne die Angabe: der Zeitraum der Einstellungen,\n"
                                "sonst alle Jahre des Archivs)."),
                 QStringLiteral("JJJJ-JJJJ")});
    p.addOption({OptExport, QStringLiteral("Schreibt die Tage des Archivs als CSV-Datei (mit --from und --to)."),
                 QStringLiteral("DATEI")});
    p.addOption({OptFrom, QStringLiteral("Erster Monat der CSV-Ausgabe."), QStringLiteral("JJJJ-MM")});
    p.addOption({OptTo, QStringLiteral("Letzter Monat der CSV-Ausgabe."), QStringLiteral("JJJJ-MM")});
    p.addOption({OptDecimal, QStringLiteral("Dezimaltrenner der CSV-Ausgaben: , (Vorgabe) oder ."), QStringLiteral("Z")});
}

bool NamesKlimaCommand(const QCommandLineParser& p)
{
    for (const QString& o : KlimaOptionNames())
        if (p.isSet(o))
            return true;
    return false;
}

int RunKlimaCommand(const QCommandLineParser& p, const QString& settingsFile)
{
    const bool climate = p.isSet(OptClimate), exp = p.isSet(OptExport);
    if (climate && exp) {
        Say(QStringLiteral("--climate-table und --export-csv schließen einander aus."));
        return exUsage;
    }
    if (!climate && !exp) {
        Say(QStringLiteral("Fehlt: --climate-table JJJJ oder --export-csv DATEI."));
        return exUsage;
    }
    const bool fremd = climate ? (p.isSet(OptFrom) || p.isSet(OptTo))
                               : (p.isSet(OptPdf) || p.isSet(OptCsv) || p.isSet(OptNormals));
    if (fremd) {
        Say(climate ? QStringLiteral("--from und --to gehören zu --export-csv.")
                    : QStringLiteral("--pdf, --csv und --normals gehören zu --climate-table."));
        return exUsage;
    }
    // Read only: the command line never writes the settings.
    const platform::TIniFile ini(settingsFile);
    return climate ? RunClimateTable(p, ini) : RunExport(p, ini);
}

}  // namespace nimbar
