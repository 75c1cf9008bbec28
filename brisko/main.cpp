// Brisko: the HeavyWeather importer. With one of the export options it runs
// without a window (see --help); otherwise it opens its main window.
#include "brisko/HwBatch.h"
#include "brisko/HwDataMain.h"
#include "brisko/HwSettings.h"
#include "common/ProgramStart.h"
#include "platform/Folders.h"

int main(int argc, char** argv)
{
    common::TProgram p;
    p.Name = QStringLiteral("Brisko");
    p.Title = brisko::AppTitle;
    p.Caption = QStringLiteral("Wetterdaten importieren");
    p.IsCommandLine = brisko::IsCommandLine;
    p.RunCommandLine = [](const QStringList& args) {
        return brisko::RunCommandLine(args, brisko::ExistingSettingsFile(platform::ProgramName()));
    };
    p.OpenWindow = [](const QStringList& args) -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<brisko::TfrmHwDataMain>();
        // A history file from the desktop (double click, "Öffnen mit"): this run only.
        form->SetRunFile(brisko::RunFileArgument(args));
        form->show();
        return form;
    };
    return common::RunProgram(argc, argv, p);
}
