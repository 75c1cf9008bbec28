#pragma once
// Running a program's command line as a nightly job runs it: in its own
// process, without a display, with the settings and home folders the test
// gives, and reading what it says.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

struct TBatchRun {
    int exitCode = -1;  // -1: the program crashed or did not end in time
    QString err;
    QString out;
};

// The environment of a job: no display, and a platform name that does not
// exist, so that a command line that tries to open a window fails.
inline QProcessEnvironment JobEnvironment(const QString& configHome, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none-at-all"));
    return env;
}

inline TBatchRun RunBatch(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                          const QByteArray& input = QByteArray(), int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    TBatchRun r;
    if (!p.waitForFinished(timeoutMs))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

}  // namespace testsupport
