// Nimbar: the archive program. With --print-pdf it prints months to a PDF
// file without a window (see --help); otherwise it opens its main window, on
// the data folder named as the argument if there is one.
#include "DruckBatch.h"
#include "HauptForm.h"
#include "NimbarApp.h"
#include "common/ProgramStart.h"
#include "platform/Application.h"
#include "platform/BatchMode.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (nimbar::IsCommandLine(args)) {
        // The charts need fonts, not a display: a report job runs without one.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Standard error carries the job's German messages; the toolkit's
        // notes (a missing runtime folder, say) stay out of them.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                platform::BatchSay(text);
        });
        QApplication app(argc, argv);
        app.setApplicationName(QStringLiteral("Nimbar"));
        platform::InstallGermanTranslations(app);
        platform::IgnoreFileSizeSignal();
        return nimbar::RunCommandLine(app.arguments(), nimbar::CommandLineSettingsFile());
    }
    // Message boxes and dialogs place themselves at the pointer; Wayland does not
    // let a window choose its position, so use X11 (XWayland) unless the user
    // asked for a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    platform::TApplication app(argc, argv, QStringLiteral("Wetterdaten"));
    app.setApplicationName(QStringLiteral("Nimbar"));
    common::StartProgram(app, QStringLiteral("Nimbar"));
    const QStringList rest = app.arguments();
    const QString dataFolder = rest.size() > 1 ? rest.at(1) : QString();
    auto form = nimbar::CreateNimbarWindows(dataFolder);
    nimbar::ShowMainWindow(*form);
    return app.exec();
}
