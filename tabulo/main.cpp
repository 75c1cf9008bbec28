// Tabulo: daily values from a delimited text file into the archive. With
// --import it runs without a window (see --help); otherwise it opens its window.
#include "common/ProgramStart.h"
#include "platform/Folders.h"
#include "tabulo/CsvBatch.h"
#include "tabulo/CsvConvMain.h"
#include "tabulo/CsvSettings.h"

int main(int argc, char** argv)
{
    common::TProgram p;
    p.Name = QStringLiteral("Tabulo");
    p.Title = tabulo::CCFormCaption;
    p.Caption = tabulo::CCFormCaption;
    p.IsCommandLine = tabulo::IsCommandLine;
    p.RunCommandLine = [](const QStringList& args) {
        return tabulo::RunCommandLine(args, tabulo::ExistingCsvSettingsFile(platform::ProgramName()));
    };
    p.OpenWindow = [](const QStringList& args) -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<tabulo::TCCForm>();
        // A CSV file from the desktop ("Öffnen mit"): this run only.
        form->SetRunFile(tabulo::RunFileArgument(args));
        form->show();
        return form;
    };
    return common::RunProgram(argc, argv, p);
}
