// Tabulo: daily values from a delimited text file into the archive. With
// --import it runs without a window (see --help); otherwise it opens its window.
#include "common/ProgramStart.h"
#include "platform/Application.h"
#include "platform/Folders.h"
#include "tabulo/CsvBatch.h"
#include "tabulo/CsvConvMain.h"
#include "tabulo/CsvSettings.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (tabulo::IsCommandLine(args)) {
        // No display needed: the import runs from scripts too.
        QCoreApplication app(argc, argv);
        app.setApplicationName(QStringLiteral("Tabulo"));
        platform::InstallGermanTranslations(app);
        platform::IgnoreFileSizeSignal();
        return tabulo::RunCommandLine(app.arguments(), tabulo::ExistingCsvSettingsFile(platform::ProgramName()));
    }
    // Message boxes place themselves at the pointer; Wayland does not let a
    // window choose its position, so use X11 (XWayland) unless the user asked
    // for a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    platform::TApplication app(argc, argv, tabulo::CCFormCaption);
    app.setApplicationName(QStringLiteral("Tabulo"));
    common::StartProgram(app, tabulo::CCFormCaption);
    auto form = std::make_unique<tabulo::TCCForm>();
    // A CSV file from the desktop ("Öffnen mit"): this run only.
    form->SetRunFile(tabulo::RunFileArgument(app.arguments()));
    form->show();
    return app.exec();
}
