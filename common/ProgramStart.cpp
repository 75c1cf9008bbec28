#include "common/ProgramStart.h"

#include "common/MsgDialogs.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/BatchMode.h"
#include "platform/Modal.h"
#include "common/StatWind.h"
#include "platform/VersionInfo.h"
#include "wetsub/WetSub.h"
#include "wetsub/YearSave.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace common {

namespace {

struct TOnceState {
    int Depth = 0;
    QSet<QString> Shown;
};

TOnceState& onceState()
{
    static TOnceState s;
    return s;
}

}  // namespace

TOnceYearMessages::TOnceYearMessages() { ++onceState().Depth; }

TOnceYearMessages::~TOnceYearMessages()
{
    if (--onceState().Depth == 0)
        onceState().Shown.clear();
}

void InstallProgramMessages(const QString& caption)
{
    wetsub::SetWetMessageProc([caption](const QString& text) {
        TOnceState& once = onceState();
        if (once.Depth > 0) {
            if (once.Shown.contains(text))
                return;
            once.Shown.insert(text);
        }
        InformAt(MousePos(), caption, text);
    });
    platform::SetErrorReporter([](const QString& text) { Error(text); });
    // A save that waits for another program's save of the same year says so
    // in a status window, which stays painted while it waits.
    wetsub::SetYearLockWaitProc([caption](const QString& text) {
        static QPointer<TStatusWindow> window;
        if (text.isEmpty()) {
            if (window)
                CloseStatusWindow(window);
            window = nullptr;
            return;
        }
        if (!window)
            window = ShowStatusWindow(QPoint(-1, -1), caption, text, false, 100);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

void StartProgram(QApplication& app, const QString& caption)
{
    platform::InstallGermanTranslations(app);
    platform::IgnoreFileSizeSignal();
    InstallProgramMessages(caption);
    // The installed desktop entry and icon carry the program's name, so that
    // the desktop groups its windows under the entry and title bars show the
    // icon; a program started from the build tree has no icon to find.
    const QString desktopName = QStringLiteral("de.quellwerk.") + QCoreApplication::applicationName();
    QGuiApplication::setDesktopFileName(desktopName);
    const QIcon icon = QIcon::fromTheme(desktopName);
    if (!icon.isNull())
        app.setWindowIcon(icon);
}

QString FileDialogTheme(const QString& currentDesktop, const QString& themeAsked)
{
    if (!themeAsked.isEmpty())
        return QString();
    const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive) ? QStringLiteral("xdgdesktopportal") : QString();
}

int RunProgram(int argc, char** argv, const TProgram& program)
{
    platform::IgnoreFileSizeSignal();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (program.IsCommandLine(args)) {
        // Standard error carries the job's German messages; the toolkit's
        // notes (a missing runtime folder, say) stay out of them.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                platform::BatchSay(text);
        });
        std::unique_ptr<QCoreApplication> app;
        if (program.CommandLineDraws) {
            // Fonts, not a display: a report job runs without one, whatever
            // platform the desktop's session names.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        app->setApplicationName(program.Name);
        app->setApplicationVersion(platform::ProgramVersion());
        platform::InstallGermanTranslations(*app);  // QCommandLineParser's own errors
        return program.RunCommandLine(app->arguments());
    }
    // Without a display the window's start would abort: a typo must not get
    // that far.
    if (const QString unknown = platform::UnknownWindowOption(args); !unknown.isEmpty())
        return platform::UsageError(QStringLiteral("Unbekannte Option: %1").arg(unknown), program.Name);

    // Message boxes and dialogs place themselves at the pointer; Wayland does
    // not let a window choose its position, so use X11 (XWayland) unless the
    // user asked for a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // When the portal's theme is not installed, Qt goes on to its own choice.
    if (const QString theme = FileDialogTheme(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                              qEnvironmentVariable("QT_QPA_PLATFORMTHEME"));
        !theme.isEmpty())
        qputenv("QT_QPA_PLATFORMTHEME", theme.toLatin1());
    platform::TApplication app(argc, argv, program.Title);
    app.setApplicationName(program.Name);
    app.setApplicationVersion(platform::ProgramVersion());
    StartProgram(app, program.Caption);
    const std::unique_ptr<QWidget> window = program.OpenWindow(app.arguments());
    return app.exec();
}

}  // namespace common
