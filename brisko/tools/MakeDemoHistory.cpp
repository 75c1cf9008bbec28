// Writes the demo history file from the demo archive's year file:
//   brisko_demo_history <archive folder> <history file>
//   brisko_demo_history --check <archive folder> <history file>   (exit 1 when they differ)
#include "brisko/HwDemo.h"
#include "wetsub/BinRecords.h"
#include "wetsub/WetSub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

// Exit code 0 means written or equal, 1 that the check found a difference, 2 that arguments, year
// file or writing failed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool check = !args.isEmpty() && args.first() == QLatin1String("--check");
    if (check)
        args.removeFirst();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "Aufruf: brisko_demo_history [--check] <Archivordner> <Verlaufsdatei>\n";
        return 2;
    }
    const QString yearFile = QDir(args.at(0)).filePath(wetsub::YearFileName(brisko::DemoYear));
    wetsub::TDatBufTyp buf;
    if (!wetsub::ReadYearFile(yearFile, brisko::DemoYear, buf)) {
        err << "Datei: " << yearFile << "\nkann nicht gelesen werden!\n";
        return 2;
    }
    // Both modes build the same bytes first, so the check compares with exactly what a normal run
    // would write.
    const QByteArray bytes =
        brisko::DemoHistoryBytes(buf, brisko::DemoYear, brisko::DemoFirstMonth, brisko::DemoLastMonth);
    if (check) {
        QFile f(args.at(1));
        // A history file that cannot be opened counts as different and gives 1, not 2.
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes) {
            err << args.at(1) << " ist nicht, was der Konverter aus " << yearFile << " macht.\n";
            return 1;
        }
        return 0;
    }
    try {
        // A failed write arrives as an exception; caught here, it becomes a message and an exit
        // code instead of ending the program abnormally.
        wetsub::WriteFileAtomic(args.at(1), bytes);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 2;
    }
    return 0;
}
