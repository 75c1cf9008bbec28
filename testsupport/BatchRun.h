#pragma once
// Running a program's command line as a nightly job runs it: in its own
// process, without a display, with the settings and home folders the test
// gives, and reading what it says.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace testsupport {

struct TBatchRun {
    int exitCode = -1;  // -1: the program crashed or did not end in time
    QString err;
    QString out;
};

// A program of this build: bin/<name> beside the tests' folders.
inline QString ProgramFile(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absoluteFilePath(name);
}

// The environment of a job: no display, and a platform name that does not
// exist, so that a command line that tries to open a window fails; the German
// locale, so that the system's own error texts in the messages are German
// however the test itself was started (LANG=C by hand, say).
inline QProcessEnvironment JobEnvironment(const QString& configHome, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none-at-all"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
    return env;
}

// Runs the job; with `fileSizeLimit` > 0 under that limit of the size of a
// file it writes, in bytes (as `ulimit -f` sets it).
inline TBatchRun RunBatch(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                          const QByteArray& input = QByteArray(), int timeoutMs = 60000, qint64 fileSizeLimit = 0)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (fileSizeLimit > 0)
        p.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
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
