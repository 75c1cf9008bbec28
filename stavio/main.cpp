// Stavio: the station-data editor. With options it runs the command line
// (export, conversion) without a window; a single other argument is a
// station folder the window opens for this run.
#include "common/ProgramStart.h"
#include "stavio/WsBatch.h"
#include "stavio/WsDataMain.h"

int main(int argc, char** argv)
{
    common::TProgram p;
    p.Name = QStringLiteral("Stavio");
    p.Title = QStringLiteral("Wetterdaten bearbeiten");
    p.Caption = stavio::StationCaption;
    p.IsCommandLine = stavio::IsBatchCall;
    p.RunCommandLine = stavio::RunCommandLine;
    p.OpenWindow = [](const QStringList& args) -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<stavio::TfrmWsDataMain>();
        form->OpenFolderForRun(stavio::HandedStationFolder(args));
        form->show();
        return form;
    };
    return common::RunProgram(argc, argv, p);
}
