// Stavio: the station-data editor. With arguments it runs the command line
// (export, conversion) without a window.
#include "platform/Application.h"
#include "stavio/WsBatch.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCoreApplication app(argc, argv);
    platform::InstallGermanTranslations(app);  // QCommandLineParser's own errors
    QTextStream out(stdout);
    QTextStream err(stderr);
    return stavio::RunBatch(app.arguments(), out, err);
}
