#include "Drucker.h"

#include "platform/Modal.h"

#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace nimbar {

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
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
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
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
    } else {
        FPrinter->setOutputFormat(QPrinter::NativeFormat);
        FPrinter->setPrinterName(FNames.at(FIndex));
    }
    FPrinter->setPageSize(QPageSize(QPageSize::A4));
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
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
        FPrinter->setOutputFileName(file);
    }
    return true;
}

}  // namespace nimbar
