#include "platform/Application.h"

#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "platform/Modal.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>
#include <exception>

namespace platform {

TApplication::TApplication(int& argc, char** argv, const QString& title) : QApplication(argc, argv)
{
    // A property, not the display name: the platform would append that to
    // every window caption. Boxes without a title of their own show it.
    setProperty("ApplicationTitle", title);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentException();
    }
    // Reached only after an exception; Qt is told that the event was not handled.
    return false;
}

void InstallGermanTranslations(QCoreApplication& app)
{
    auto* t = new QTranslator(&app);
    if (t->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(t);
    else
        delete t;
}

void IgnoreFileSizeSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void ReportCurrentException()
{
    try {
        throw;
    } catch (const ESettingsWriteError& e) {
        if (e.TakeFirstReport())
            ReportError(e.Message());
    } catch (const EInOutError& e) {
        ReportError(e.Message());
    } catch (const std::exception& e) {
        ReportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("Unbekannter Fehler."));
    }
}

bool RunGuarded(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        ReportCurrentException();
    }
    return false;
}

}  // namespace platform
