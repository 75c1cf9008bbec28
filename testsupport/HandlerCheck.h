#pragma once
// Every handler a window connects goes through platform::Guarded, so that an
// exception of a command ends in the error box and never travels through
// Qt's frames. This reads a window unit's source and names each connect()
// and QTimer::singleShot() whose handler is not wrapped.
#include <QString>
#include <QStringList>

namespace testsupport {

// One entry "line N: connect(...)" per call whose last argument does not
// start with platform::Guarded( (comments and string literals are skipped).
QStringList UnguardedConnections(const QString& source);

}  // namespace testsupport
