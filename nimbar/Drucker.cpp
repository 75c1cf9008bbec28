#include "Drucker.h"

#include "platform/IoError.h"
#include "platform/Modal.h"
#include "platform/PosixFile.h"

#include <QFile>
#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace nimbar {

void UsePdfPage(QPrinter& printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
}

TPdfDatei::TPdfDatei(const QString& target) : FTarget(target) {}

QString TPdfDatei::PrintName() const { return FDir.isValid() ? FDir.filePath(QStringLiteral("Ausdruck.pdf")) : QString(); }

QString TPdfDatei::Commit()
{
    const auto failed = [this](const QString& reason) {
        return platform::IoErrorText(QStringLiteral("Schreiben"), FTarget, reason);
    };
    if (!FDir.isValid())
        return failed(FDir.errorString());
    QFile printed(PrintName());
    if (!printed.open(QIODevice::ReadOnly))
        return failed(printed.errorString());
    const QByteArray bytes = printed.readAll();
    if (printed.error() != QFileDevice::NoError)
        return failed(printed.errorString());
    if (const int err = platform::WriteAtomically(platform::WriteTarget(FTarget), bytes))
        return failed(platform::ErrnoText(err));
    return QString();
}

QString TDruckerListe::PdfPrinterName() { return QStringLiteral("PDF-Datei"); }

TDruckerListe::TDruckerListe() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    const QString def = QPrinterInfo::defaultPrinterName();
    for (const QString& n : QPrinterInfo::availablePrinterNames())
        FNames << n;
    FNames << PdfPrinterName();
    FDefault = def.isEmpty() ? FNames.size() - 1 : std::max<int>(0, FNames.indexOf(def));
    AskPdfFileName = [](const QString& proposal) {
        QFileDialog dlg(nullptr, QStringLiteral("Ausdruck als PDF-Datei speichern"), proposal,
                        QStringLiteral("PDF-Dateien (*.pdf)"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("pdf"));
        dlg.selectFile(proposal);
        if (platform::ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().constFirst();
    };
    Select(-1);
}

TDruckerListe::~TDruckerListe() = default;

void TDruckerListe::Select(int index)
{
    FIndex = (index < 0 || index >= FNames.size()) ? FDefault : index;
    if (IsPdf()) {
        UsePdfPage(*FPrinter);
    } else {
        FPrinter->setOutputFormat(QPrinter::NativeFormat);
        FPrinter->setPrinterName(FNames.at(FIndex));
        FPrinter->setPageSize(QPageSize(QPageSize::A4));
    }
}

QPageLayout::Orientation TDruckerListe::Orientation() const { return FPrinter->pageLayout().orientation(); }

void TDruckerListe::SetPortrait() { FPrinter->setPageOrientation(QPageLayout::Portrait); }

bool TDruckerListe::BeginJob(const QString& title, const QString& folder)
{
    FPrinter->setDocName(title);
    if (IsPdf()) {
        const QString file = AskPdfFileName ? AskPdfFileName(folder + title + QStringLiteral(".pdf")) : QString();
        if (file.isEmpty())
            return false;
        FPdf = std::make_unique<TPdfDatei>(file);
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
        FPrinter->setOutputFileName(FPdf->PrintName());
    }
    return true;
}

void TDruckerListe::EndJob()
{
    const std::unique_ptr<TPdfDatei> pdf = std::move(FPdf);
    if (!pdf)
        return;
    const QString error = pdf->Commit();
    if (!error.isEmpty())
        throw platform::EInOutError(error);
}

void TDruckerListe::AbortJob() { FPdf.reset(); }

}  // namespace nimbar
