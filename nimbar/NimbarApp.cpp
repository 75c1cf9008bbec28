/*
 * Start-up helpers that settle the data folder, build the main window and show it;
 * CreateNimbarWindows comes before ShowMainWindow, which needs the form it returns.
 */
#include "NimbarApp.h"

#include "HauptForm.h"
#include "common/ProgramStart.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace nimbar {

QString DefaultDocPath()
{
    return platform::IncludeTrailingPathDelimiter(platform::DocumentsFolder()) + QStringLiteral("Wetter");
}

QString StoredDataFolder(const platform::TIniFile& ini, const QString& docPath)
{
    const QString stored =
        platform::ExistingFolder(ini.ReadString(QStringLiteral("Daten"), QStringLiteral("DatenPfad"), QString()));
    return stored.isEmpty() ? platform::IncludeTrailingPathDelimiter(docPath) : stored;
}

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
