#include "NimbarApp.h"

#include "HauptForm.h"
#include "JahrWahl.h"
#include "MinMaxDlg.h"
#include "MonateWahl.h"
#include "Neueingabe.h"
#include "WetHinweis.h"
#include "Wetedit.h"
#include "Wetliste.h"
#include "common/MsgDialogs.h"
#include "common/ProgramStart.h"
#include "common/ShellDirDlg.h"
#include "common/WinUtils.h"
#include "platform/Modal.h"
#include "wetsub/WetSub.h"

namespace nimbar {

std::unique_ptr<THauptForm> CreateNimbarWindows(const QString& dataFolder)
{
    auto form = std::make_unique<THauptForm>(dataFolder);
    THauptForm* f = form.get();
    f->WetEditor = new TWetEditor(f);
    f->Neueingabe = new TNeueingabe(f);
    f->Liste = new TListe(f);
    f->WetEditor->ListeZeigen = [f](const QString& caption, const wetsub::TDatBufTyp& buffer, quint16 monat,
                                    quint16 jahr, quint16& tag) {
        f->Liste->setWindowTitle(caption);
        quint16 feld = f->Liste->NeuFeld;
        bool edit = false;
        f->Liste->ShowList(buffer, monat, jahr, tag, feld, edit);
    };
    f->MonateWahl = new TMonateWahl(f);
    f->WetHinweis = new TWetHinweis(f);
    f->ShellDirDialog = new common::TShellDirDialog(f);
    f->MinMaxDialog = new TMinMaxDialog(f);
    f->MinMaxDialog->MonatAnzeigen = [f](int jahr, int monat) { f->MonatAnzeigen(monat, jahr); };
    f->MinMaxDialog->HauptAnsicht = [f] { return TMinMaxHostView{f->DatPath(), f->Monat, f->Jahr}; };
    f->MinMaxDialog->MinMaxClosed = [f] { f->MinMaxClosed(); };
    f->JahrWahlDialog = new TJahrWahlDialog(f);
    return form;
}

void InstallNimbarMessages() { common::InstallProgramMessages(QStringLiteral("Nimbar")); }

void ShowMainWindow(THauptForm& form)
{
    const common::TOnceYearMessages once;
    form.show();
}

}  // namespace nimbar
