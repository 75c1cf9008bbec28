#pragma once
// The printers the archive program can print on: the system's printers (CUPS
// through Qt) and a PDF printer that writes each job to a PDF file. Without any
// system printer the PDF printer is the default, so printing always works.
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QByteArray>
#include <functional>
#include <memory>

class QPrinter;

namespace nimbar {

// The page every job is laid out on, and the whole set-up of a PDF job: A4
// portrait as a PDF file. The PDF printer and the command line's print both
// use it, so that both write the same pages.
void UsePdfPage(QPrinter& printer);

// A PDF file written whole or not at all: the printer writes into a temporary
// file beside the target (a name no user chooses, see
// platform::TemporaryTemplate), and Commit checks that the file is whole,
// makes it durable and renames it over the target in one step. Dropped
// without Commit, or when Commit fails, it leaves the target as it was and
// removes its temporary file.
class TPdfDatei {
public:
    explicit TPdfDatei(const QString& target);
    ~TPdfDatei();
    TPdfDatei(const TPdfDatei&) = delete;
    TPdfDatei& operator=(const TPdfDatei&) = delete;
    // Where the printer is to write; empty when no file can be made beside
    // the target (Commit then gives the reason).
    QString PrintName() const;
    const QString& Target() const { return FTarget; }
    // Replaces the target by the printed file; empty, or the German reason
    // of the failure ("E/A-Fehler beim Schreiben von ...: <reason>.").
    QString Commit();
    // The same after the printer's own error state is checked.
    QString Commit(const QPrinter& printer);

private:
    QString FTarget;
    QByteArray FFinal;  // the file replaced (a link followed)
    QByteArray FTemp;   // empty once committed or when none could be made
    int FError = 0;     // why no temporary file could be made
};

class TDruckerListe {
public:
    TDruckerListe();
    ~TDruckerListe();

    static QString PdfPrinterName();  // "PDF-Datei"

    const QStringList& Names() const { return FNames; }
    int Count() const { return FNames.size(); }
    int DefaultIndex() const { return FDefault; }
    int Index() const { return FIndex; }
    // -1 or an index outside the list selects the default printer.
    void Select(int index);
    QString Name() const { return FNames.value(FIndex); }
    bool IsPdf() const { return FIndex == FNames.size() - 1; }
    QPageLayout::Orientation Orientation() const;
    void SetPortrait();
    QPrinter& Printer() { return *FPrinter; }

    // Asked once per job on the PDF printer for the file to write (proposal:
    // data folder + job title + ".pdf"); an empty answer cancels the job.
    std::function<QString(const QString& proposal)> AskPdfFileName;
    // Prepares the printer for a job; false when the user cancelled.
    bool BeginJob(const QString& title, const QString& folder);
    // After the painter has ended: the PDF printer's file goes in place; a
    // failure, or a printer in its error state, raises platform::EInOutError.
    // AbortJob leaves no file behind.
    void EndJob();
    void AbortJob();

private:
    QStringList FNames;
    int FDefault = 0;
    int FIndex = 0;
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<TPdfDatei> FPdf;
};

}  // namespace nimbar
