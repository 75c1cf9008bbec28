#include "NimbarApp.h"

#include "HauptForm.h"
#include "common/ProgramStart.h"

namespace nimbar {

std::unique_ptr<THauptForm> CreateNimbarWindows(const QString& dataFolder)
{
    auto form = std::make_unique<THauptForm>(dataFolder);
    // A separate step, so the form is fully constructed before the other windows are made.
    form->CreateWindows();
    return form;
}

void InstallNimbarMessages() { common::InstallProgramMessages(QStringLiteral("Nimbar")); }

void ShowMainWindow(THauptForm& form)
{
    // Lives until show() has returned, so it covers the files read while showing.
    const common::TOnceYearMessages once;
    form.show();
}

}  // namespace nimbar
