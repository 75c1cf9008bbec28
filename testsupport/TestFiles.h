#pragma once
// Files as tests look at them.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

// The whole content of a file; empty when it cannot be read (or is missing).
inline QByteArray FileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace testsupport
