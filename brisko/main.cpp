// Brisko: the HeavyWeather importer. With one of the export options it runs
// without a window (see --help); otherwise it opens its main window.
#include "brisko/HwBatch.h"
#include "brisko/HwDataMain.h"
#include "brisko/HwSettings.h"
#include "common/ProgramStart.h"
#include "platform/Application.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (brisko::IsCommandLine(args)) {
        // No display needed: a nightly job runs without one.
        QCoreApplication app(argc, argv);
        app.setApplicationName(QStringLiteral("Brisko"));
        platform::InstallGermanTranslations(app);
        platform::IgnoreFileSizeSignal();
        return brisko::RunCommandLine(app.arguments(), brisko::ExistingSettingsFile(platform::ProgramName()));
    }
    // Message boxes place themselves at the pointer; Wayland does not let a
    // window choose its position, so use X11 (XWayland) unless the user asked
    // for a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    platform::TApplication app(argc, argv, brisko::AppTitle);
    app.setApplicationName(QStringLiteral("Brisko"));
    common::StartProgram(app, QStringLiteral("Wetterdaten importieren"));
    auto form = std::make_unique<brisko::TfrmHwDataMain>();
    // A history file from the desktop (double click, "Öffnen mit"): this run only.
    form->SetRunFile(brisko::RunFileArgument(app.arguments()));
    form->show();
    return app.exec();
}
