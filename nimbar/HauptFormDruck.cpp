// The main window's printing commands (THauptForm, HauptForm.h): the current
// month, a whole year, a range of months, and the printer set-up.
#include "Drucker.h"
#include "DruckerWahl.h"
#include "HauptForm.h"
#include "JahrWahl.h"
#include "KlimaGrafik.h"
#include "MonateWahl.h"
#include "MonatsDruck.h"
#include "MonthChart.h"
#include "WetHinweis.h"
#include "common/MsgDialogs.h"
#include "common/WinUtils.h"
#include "platform/IoError.h"
#include "platform/Modal.h"

#include <QApplication>
#include <QDate>
#include <QPainter>
#include <QPrinter>

namespace nimbar {

// Sets up a print job in a fixed order: FDrucker opens it, the painter starts on its printer, and
// then FPrCanvas gets the running painter. The caller owns the painter and must keep it alive
// until EndPrintJob. On false neither the painter nor the canvas has been touched, so the caller
// simply returns.
bool THauptForm::BeginPrintJob(const QString& title, QPainter& painter)
{
    if (!FDrucker->BeginJob(title, FDatPath))
        return false;
    if (!painter.begin(&FDrucker->Printer()))
        throw platform::EInOutError(QStringLiteral("Der Drucker \"%1\" kann nicht drucken.").arg(FPrtName));
    FPrCanvas.Attach(&painter);
    return true;
}

void THauptForm::EndPrintJob(QPainter& painter, bool done)
{
    // The canvas lets go first, so it holds no pointer to a painter that has ended or gone out of
    // scope.
    FPrCanvas.Detach();
    if (done) {
        painter.end();
        FDrucker->EndJob();
    } else {
        // A stopped job prints nothing, not even the months already drawn.
        FDrucker->Printer().abort();
        // The abort has to come before this, because ending the painter on a printer that is still
        // active completes the document.
        painter.end();
        FDrucker->AbortJob();
    }
}

void THauptForm::Drucken()
{
    if (!common::ConfirmAt(common::MousePos(), QStringLiteral("Nimbar"),
                           QStringLiteral("Soll der aktuelle Monat ausgedruckt werden ?")))
        return;
    QPainter painter;
    // The month is padded to two digits: year 2024 and month 3 give the title "Wetter 2024-03".
    if (!BeginPrintJob(QStringLiteral("Wetter %1-%2").arg(Jahr).arg(Monat, 2, 10, QLatin1Char('0')), painter))
        return;
    DruckeMonat(*PrPlot, {FGrRand, FPrSize}, Daten[dsMain], Jahr, Monat, false);
    EndPrintJob(painter, true);
}

void THauptForm::JahrDrucken()
{
    // The dialog works on a copy, so FPJahr changes only after it was accepted and is then the
    // proposal for the next call.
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
    // Proposes the months up to today for the current year and all twelve otherwise: in May that
    // is 1 to 5 for this year, 1 to 12 for an earlier one.
    quint16 m2 = Jahr == today.year() ? quint16(today.month()) : quint16(12);
    if (MonateWahl->GetMonate(Jahr, m1, m2))
        MonateDrucken(Daten[dsMain], Jahr, m1, m2);
}

void THauptForm::MonateDrucken(TJahresDaten& ADaten, int AJahr, int Monat1, int Monat2)
{
    // Events are processed while printing, so the main window is disabled to keep its commands
    // from running in the middle of the job.
    setEnabled(false);
    // The destructor undoes this on each way out: after the last month, after a cancelled file
    // name and when an exception is thrown.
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
    const bool done = DruckeMonate(*PrPlot, FDrucker->Printer(), {FGrRand, FPrSize}, ADaten, AJahr, Monat1, Monat2,
                                   [this](int m) {
                                       // Catches a stop requested before this call, for example
                                       // during the event processing above, so that no further
                                       // month is announced.
                                       if (WetHinweis->Abbruch)
                                           return false;
                                       WetHinweis->SetHinweis2(QStringLiteral("Monat: ") + MonthName(m));
                                       WetHinweis->repaint();
                                       // A click on "Abbruch" takes effect here.
                                       QApplication::processEvents();
                                       return !WetHinweis->Abbruch;
                                   });
    EndPrintJob(painter, done);
}

void THauptForm::KlimaDrucken(const TKlimaErgebnis& e)
{
    // One landscape page; the charts' jobs go on in portrait.
    QPrinter& printer = FDrucker->Printer();
    UseKlimaPage(printer);
    struct TPortrait {
        TDruckerListe* d;
        ~TPortrait() { d->SetPortrait(); }
    } portrait{FDrucker.get()};
    QPainter painter;
    if (!BeginPrintJob(QStringLiteral("Klima %1").arg(e.Jahr.Jahr), painter))
        return;
    DruckeKlimaSeite(*PrPlot, printer, e);
    EndPrintJob(painter, true);
}

void THauptForm::DrEinstell()
{
    TDruckerWahl dlg(this);
    int index = FDrucker->Index();
    QPageSize page = FDrucker->Printer().pageLayout().pageSize();
    if (!dlg.Execute(FDrucker->Names(), index, page))
        return;
    SelectPrinter(index);
    // The paper chosen for this printer: the half pages follow its size.
    if (!FDrucker->Printer().pageLayout().pageSize().isEquivalentTo(page)) {
        FDrucker->Printer().setPageSize(page);
        FDrucker->SetPortrait();
        ReadPrinterPage();
        SetPageHalf(*GrPlot, FGrRand, FPrSize, false);
        RepaintChart();
    }
}

void THauptForm::SelectPrinter(int index)
{
    if (index == FPrtNdx)
        return;
    FDrucker->Select(index);
    // The index is read back from FDrucker, so FPrtNdx holds what the list reports as chosen, not
    // what was asked for.
    FPrtNdx = FDrucker->Index();
    // Portrait is set before the page is read, since the orientation decides which side of the
    // paper is the width. The screen plot is laid out from the same margins and page size, which
    // is why the chart is repainted.
    FDrucker->SetPortrait();
    ReadPrinterPage();
    SetPageHalf(*GrPlot, FGrRand, FPrSize, false);
    RepaintChart();
    FPrtName = FDrucker->Name();
    UpdatePrinterPanel();
}

}  // namespace nimbar
