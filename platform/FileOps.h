#pragma once
// Deleting a folder tree for good and moving a file or folder to the trash,
// without any window: the folder dialog uses them, and so can any program.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// German text for a system error number, for the messages of this unit: the
// general ones (platform::ErrnoText) where they fit an entry being removed.
QString SystemErrorText(int err);

// Outcome of DeleteFolderTree.
struct TDeleteResult {
    int folders = 0;       // folders removed (the chosen one included)
    int files = 0;         // files and links removed
    int failures = 0;      // entries that could not be removed
    QString firstFailure;  // what went wrong first, for the user
    QStringList failureTexts;  // the first failures (at most MaxFailureTexts), each "<path>: <reason>"
    bool refused = false;  // the folder is protected and was not touched
    static constexpr int MaxFailureTexts = 20;
};

// Deletes a folder with everything below it: in each folder first the
// subfolders, then the files; a folder is removed when everything in it was.
// The walk goes from one open folder to the next and never leaves the tree:
// symbolic links are removed as links, never followed (also a link chosen as
// the folder itself, or one swapped in for a folder meanwhile); a folder on
// which anything is mounted (another file system or a bind mount of the same)
// is left alone and reported, so are entries that cannot be removed; their
// parent folders stay, everything else goes. The file-system root, the user's
// home folder and its ancestors are refused, and so is a folder that is itself
// a mount point.
TDeleteResult DeleteFolderTree(const QString& folder);
// The failures of a delete, one a line, at most `maxShown` of them and then
// "… und N weitere".
QString DeleteFailureLines(const TDeleteResult& r, int maxShown = 5);

// For tests: called with the path of each folder after its entries were read
// and before the walk descends into its subfolders.
void SetDeleteTreeHook(std::function<void(const QString& folder)> hook);
// For tests: tell mounts apart by device and mount table only, as on systems
// whose statx gives no mount ID.
void SetStatxMountIdDisabled(bool disabled);

// Outcome of MoveToTrash.
struct TTrashResult {
    bool ok = false;
    QString trashFolder;  // the trash used: $XDG_DATA_HOME/Trash or one at the top of another volume
    QString trashedName;  // name below files/ (the info file adds ".trashinfo")
    QString error;        // German reason when not ok
};

// Moves a file, link or folder into the trash as freedesktop.org's Trash
// standard lays it out: the home trash when it lies on the same volume, else the
// trash at the top of the item's volume ($topdir/.Trash/$uid when an
// administrator provided $topdir/.Trash, else $topdir/.Trash-$uid). The item
// is only ever renamed, never copied, so a failure leaves it where it was.
// The file-system root, the user's home folder and its ancestors are refused,
// and so is a folder that is, or holds, a mount point (a bind mount moved
// into the trash would later be emptied with the data it shows).
TTrashResult MoveToTrash(const QString& path);

// "Path=" value of a trash info file: the bytes of the path in the local 8-bit
// encoding, percent-encoded except '/' and the unreserved characters.
QByteArray TrashInfoPathValue(const QString& path);
// Whole contents of a trash info file for `path` deleted at `when` (local time).
QByteArray TrashInfoText(const QString& path, const QDateTime& when);

}  // namespace platform
