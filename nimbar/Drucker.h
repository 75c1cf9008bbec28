#pragma once
// The printers the archive program can print on: the system's printers (CUPS
// through Qt) and a PDF printer that writes each job to a PDF file. Without any
// system printer the PDF printer is the default, so printing always works.
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;

namespace nimbar {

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

private:
    QStringList FNames;
    int FDefault = 0;
    int FIndex = 0;
    std::unique_ptr<QPrinter> FPrinter;
};

}  // namespace nimbar
