#include "common/PathText.h"

namespace common {

namespace {

constexpr QChar kDelim = QLatin1Char('/');
const QString kDots = QStringLiteral(".../");

}  // namespace

void CutLeadingFolder(QString& folder)
{
    if (folder == kDelim) {
        folder.clear();
        return;
    }
    const bool lead = folder.startsWith(kDelim);
    if (lead)
        folder.remove(0, 1);
    // What an earlier step left (only that: a hidden folder also starts with ".").
    if (folder.startsWith(kDots))
        folder.remove(0, kDots.size());
    // The first remaining folder ends here: anna/Daten/ becomes .../Daten/, and a leading
    // delimiter taken off above goes back in front afterwards.
    const qsizetype i = folder.indexOf(kDelim);
    if (i >= 0)
        folder = kDots + folder.mid(i + 1);
    else
        folder.clear();
    if (lead)
        folder.prepend(kDelim);
}

QString FitPathToWidth(const QString& path, const std::function<double(const QString&)>& textWidth, double width)
{
    QString result = path;
    const qsizetype cut = path.lastIndexOf(kDelim) + 1;
    QString folder = path.left(cut);
    const QString name = path.mid(cut);
    QString drive;
#ifdef Q_OS_WIN
    if (folder.size() >= 2 && folder.at(1) == QLatin1Char(':')) {
        drive = folder.left(2);
        folder.remove(0, 2);
    }
#endif
    const QString rootDots = kDelim + kDots;
    while ((!folder.isEmpty() || !drive.isEmpty()) && textWidth(result) > width) {
        // From "/.../" the drive and the leading delimiter go in one step, so C:/.../a.dat becomes
        // .../a.dat; the next pass empties the folder text and leaves a.dat.
        if (folder == rootDots) {
            drive.clear();
            folder = kDots;
        } else if (folder.isEmpty()) {
            drive.clear();
        } else {
            CutLeadingFolder(folder);
        }
        result = drive + folder + name;
    }
    return result;
}

}  // namespace common
