// Stavio: the station-data editor. With options it runs the command line
// (export, conversion) without a window; a single other argument is a
// station folder the window opens for this run.
#include "common/ProgramStart.h"
#include "platform/Application.h"
#include "stavio/WsBatch.h"
#include "stavio/WsDataMain.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (stavio::IsBatchCall(args)) {
        QCoreApplication app(argc, argv);
        platform::InstallGermanTranslations(app);  // QCommandLineParser's own errors
        return stavio::RunBatch(app.arguments());
    }
    // Boxes and dialogs place themselves at the pointer, which Wayland does not allow.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    platform::TApplication app(argc, argv, QStringLiteral("Wetterdaten bearbeiten"));
    app.setApplicationName(QStringLiteral("Stavio"));
    common::StartProgram(app, stavio::StationCaption);
    stavio::TfrmWsDataMain form;
    form.OpenFolderForRun(stavio::HandedStationFolder(args));
    form.show();
    return app.exec();
}
