#pragma once
// Notices when other programs change the year files a window shows.
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace nimbar {

// Watches a few files and their folders. A save replaces a file by renaming a
// new one over it, which ends a watch on the old file: the folders' watches
// see the rename, and every notice re-arms the files' watches. A burst of
// notices (temporary file, backup, rename) becomes one `changed`.
class TYearWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr int SettleMs = 200;
    explicit TYearWatcher(QObject* parent = nullptr);

    // Replaces what is watched.
    void Watch(const QStringList& files);
    const QStringList& Files() const { return FFiles; }
    // `changed` once more after a while (the change could not be taken yet).
    void Retry(int ms = 500);

signals:
    void changed();

private:
    void Rearm();

    QFileSystemWatcher FWatcher;
    QTimer FSettle;
    QStringList FFiles;
};

}  // namespace nimbar
