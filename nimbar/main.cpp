#include "HauptForm.h"
#include "NimbarApp.h"
#include "common/ProgramStart.h"
#include "platform/Application.h"

#include <QStringList>

int main(int argc, char** argv)
{
    // Message boxes and dialogs place themselves at the pointer; Wayland does not
    // let a window choose its position, so use X11 (XWayland) unless the user
    // asked for a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    platform::TApplication app(argc, argv, QStringLiteral("Wetterdaten"));
    app.setApplicationName(QStringLiteral("Nimbar"));
    common::StartProgram(app, QStringLiteral("Nimbar"));
    const QStringList args = app.arguments();
    const QString dataFolder = args.size() > 1 ? args.at(1) : QString();
    auto form = nimbar::CreateNimbarWindows(dataFolder);
    nimbar::ShowMainWindow(*form);
    return app.exec();
}
