// Stavio: the station-data editor. With arguments it runs the command line
// (export, conversion) without a window.
#include "common/ProgramStart.h"
#include "platform/Application.h"
#include "stavio/WsBatch.h"
#include "stavio/WsDataMain.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (stavio::IsBatchCall(args)) {
        QCoreApplication app(argc, argv);
        platform::InstallGermanTranslations(app);  // QCommandLineParser's own errors
        QTextStream out(stdout);
        QTextStream err(stderr);
        return stavio::RunBatch(app.arguments(), out, err);
    }
    // Boxes and dialogs place themselves at the pointer, which Wayland does not allow.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    platform::TApplication app(argc, argv, QStringLiteral("Wetterdaten bearbeiten"));
    app.setApplicationName(QStringLiteral("Stavio"));
    common::StartProgram(app, stavio::StationCaption);
    stavio::TfrmWsDataMain form;
    form.show();
    return app.exec();
}
