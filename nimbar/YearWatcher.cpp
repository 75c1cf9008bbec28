/*
 * Every notice restarts one single-shot timer, and its timeout first sets the watches anew and
 * then emits `changed`, so the next save is already covered while a listener reads the files.
 * Watch swaps the list and sets the watches at once, without a signal.
 */
#include "YearWatcher.h"

#include <QFileInfo>
#include <QSet>

namespace nimbar {

TYearWatcher::TYearWatcher(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("YearWatcher"));
    FSettle.setSingleShot(true);
    FSettle.setInterval(SettleMs);
    // start(ms) also changes the timer's interval, so SettleMs is named again; a bare start()
    // after Retry(500) would wait 500 ms.
    const auto notice = [this] { FSettle.start(SettleMs); };
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, notice);
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, notice);
    connect(&FSettle, &QTimer::timeout, this, [this] {
        Rearm();
        emit changed();
    });
}

void TYearWatcher::Watch(const QStringList& files)
{
    FFiles = files;
    FFiles.removeDuplicates();
    Rearm();
}

// Shares the timer with the notices: one arriving 100 ms after Retry(500) moves the signal to 300
// ms.
void TYearWatcher::Retry(int ms) { FSettle.start(ms); }

void TYearWatcher::Rearm()
{
    QSet<QString> folders;
    for (const QString& f : FFiles)
        folders.insert(QFileInfo(f).absolutePath());
    const QStringList dirs = FWatcher.directories();
    for (const QString& d : dirs)
        if (!folders.contains(d))
            FWatcher.removePath(d);
    for (const QString& d : folders)
        if (!FWatcher.directories().contains(d) && QFileInfo(d).isDir())
            FWatcher.addPath(d);
    // A file's watch follows the file it was set on; after a rename over the
    // name it must be set again on the new one.
    if (!FWatcher.files().isEmpty())
        FWatcher.removePaths(FWatcher.files());
    for (const QString& f : FFiles)
        if (QFileInfo(f).isFile())
            FWatcher.addPath(f);
}

}  // namespace nimbar
