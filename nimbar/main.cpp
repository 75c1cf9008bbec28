// Nimbar: the archive program. With --print-pdf it prints months to a PDF
// file without a window (see --help); otherwise it opens its main window, on
// the data folder named as the argument if there is one.
#include "DruckBatch.h"
#include "HauptForm.h"
#include "NimbarApp.h"
#include "common/ProgramStart.h"

int main(int argc, char** argv)
{
    common::TProgram p;
    p.Name = QStringLiteral("Nimbar");
    p.Title = QStringLiteral("Wetterdaten");
    p.Caption = QStringLiteral("Nimbar");
    p.IsCommandLine = nimbar::IsCommandLine;
    p.RunCommandLine = [](const QStringList& args) {
        return nimbar::RunCommandLine(args, nimbar::CommandLineSettingsFile());
    };
    p.CommandLineDraws = true;  // the charts need fonts
    p.OpenWindow = [](const QStringList& args) -> std::unique_ptr<QWidget> {
        auto form = nimbar::CreateNimbarWindows(args.size() > 1 ? args.at(1) : QString());
        nimbar::ShowMainWindow(*form);
        return form;
    };
    return common::RunProgram(argc, argv, p);
}
