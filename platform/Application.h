#pragma once
// The programs' application object: an exception thrown out of an event handler
// ends that command and is shown in an error box; the program goes on.
#include <QApplication>

namespace platform {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv, const QString& title);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Sets the German translations of Qt's own texts (buttons of standard boxes).
void InstallGermanTranslations(QCoreApplication& app);

}  // namespace platform
