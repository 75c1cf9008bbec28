// The main window's printing commands (THauptForm, HauptForm.h): the current
// month, a whole year, a range of months, and the printer set-up.
#include "Drucker.h"
#include "HauptForm.h"
#include "JahrWahl.h"
#include "MonateWahl.h"
#include "MonthChart.h"
#include "WetHinweis.h"
#include "common/MsgDialogs.h"
#include "common/WinUtils.h"
#include "platform/IoError.h"
#include "platform/Modal.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace nimbar {

bool THauptForm::BeginPrintJob(const QString& title, QPainter& painter)
{
    if (!FDrucker->BeginJob(title, FDatPath))
        return false;
    if (!painter.begin(&FDrucker->Printer()))
        throw platform::EInOutError(QStringLiteral("Der Drucker \"%1\" kann nicht drucken.").arg(FPrtName));
    FPrCanvas.Attach(&painter);
    return true;
}

void THauptForm::Drucken()
{
    if (!common::ConfirmAt(common::MousePos(), QStringLiteral("Nimbar"),
                           QStringLiteral("Soll der aktuelle Monat ausgedruckt werden ?")))
        return;
    QPainter painter;
    if (!BeginPrintJob(QStringLiteral("Wetter %1-%2").arg(Jahr).arg(Monat, 2, 10, QLatin1Char('0')), painter))
        return;
    SetPageHalf(*PrPlot, FGrRand, FPrSize, false);
    PrPlot->SetPrintWindow(winplot::shMargin);
    DrawMonth(*PrPlot, Daten[dsMain], true, true, Monat, Jahr, true);
    FPrCanvas.Detach();
    painter.end();
}

void THauptForm::JahrDrucken()
{
    quint16 j = FPJahr;
    if (!JahrWahlDialog->Execute(j))
        return;
    FPJahr = j;
    if (LoadYear(FDatPath, FPJahr, dsPrint, false))
        MonateDrucken(Daten[dsPrint], FPJahr, 1, 12);
}

void THauptForm::TeilDrucken()
{
    const QDate today = QDate::currentDate();
    quint16 m1 = 1;
    quint16 m2 = Jahr == today.year() ? quint16(today.month()) : quint16(12);
    if (MonateWahl->GetMonate(Jahr, m1, m2))
        MonateDrucken(Daten[dsMain], Jahr, m1, m2);
}

void THauptForm::MonateDrucken(TJahresDaten& ADaten, int AJahr, int Monat1, int Monat2)
{
    setEnabled(false);
    struct TEnable {
        THauptForm* f;
        TWetHinweis* h;
        ~TEnable()
        {
            f->setEnabled(true);
            h->close();
        }
    } restore{this, WetHinweis};

    WetHinweis->setWindowTitle(QStringLiteral("Drucken"));
    WetHinweis->SetHinweis1(FPrtName + QLatin1Char('\n') + QStringLiteral("Ausdruck für das Jahr %1").arg(AJahr));
    WetHinweis->show();
    WetHinweis->Activate();
    QApplication::processEvents();

    QPainter painter;
    if (!BeginPrintJob(QStringLiteral("Wetter %1").arg(AJahr), painter))
        return;
    QPrinter& printer = FDrucker->Printer();
    for (int m = Monat1; m <= Monat2; ++m) {
        if (WetHinweis->Abbruch)
            break;
        WetHinweis->SetHinweis2(QStringLiteral("Monat: ") + MonthName(m));
        WetHinweis->repaint();
        QApplication::processEvents();
        if (WetHinweis->Abbruch)
            break;
        const bool lower = m % 2 == 0;
        SetPageHalf(*PrPlot, FGrRand, FPrSize, lower);
        PrPlot->SetPrintWindow(winplot::shMargin);
        DrawMonth(*PrPlot, ADaten, true, !lower, m, AJahr, true);
        if (lower && m < 12 && m < Monat2)
            printer.newPage();
    }
    FPrCanvas.Detach();
    if (WetHinweis->Abbruch) {
        // A stopped job prints nothing, not even the months already drawn.
        printer.abort();
        painter.end();
        if (FDrucker->IsPdf())
            QFile::remove(printer.outputFileName());
    } else {
        painter.end();
    }
}

void THauptForm::DrEinstell()
{
    QPrinter& printer = FDrucker->Printer();
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("Druckereinstellung"));
    if (platform::ExecDialog(dlg) != QDialog::Accepted)
        return;
    const int index = printer.outputFormat() == QPrinter::PdfFormat ? FDrucker->Count() - 1
                                                                    : FDrucker->Names().indexOf(printer.printerName());
    SelectPrinter(index);
}

void THauptForm::SelectPrinter(int index)
{
    if (index == FPrtNdx)
        return;
    FDrucker->Select(index);
    FPrtNdx = FDrucker->Index();
    FDrucker->SetPortrait();
    ReadPrinterPage();
    SetPageHalf(*GrPlot, FGrRand, FPrSize, false);
    RepaintChart();
    FPrtName = FDrucker->Name();
    UpdatePrinterPanel();
}

}  // namespace nimbar
