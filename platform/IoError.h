#pragma once
// An unexpected input/output failure. It ends the command that ran into it and
// reaches the user as an error box (see TApplication).
#include <QString>
#include <stdexcept>

namespace platform {

class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// "E/A-Fehler ..." text for a failed operation on a file, with the system's reason.
QString IoErrorText(const QString& action, const QString& fileName, const QString& reason);

// The German reason for a system error number (errno), without a full stop.
QString ErrnoText(int error);

// The reason given for a name that is there but is no regular file (a device,
// a pipe, a socket): no reader or writer of the archive takes it.
QString NotRegularFileText();

}  // namespace platform
