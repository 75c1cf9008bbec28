#pragma once
// Nimbar's command line for the climate table and the archive as CSV:
//   --climate-table JJJJ (--pdf DATEI | --csv DATEI) [--data ORDNER] [--normals JJJJ-JJJJ] [--decimal , | .]
//   --export-csv DATEI --from JJJJ-MM --to JJJJ-MM [--data ORDNER] [--decimal , | .]
// The options join the print command line's parser (DruckBatch); exit
// statuses as there: 0 written, 1 nothing to write (no day of the period in
// the archive, a chosen normals period without a complete month), 2 a usage
// error, a year file that cannot be read or an output that cannot be
// written. An output file is whole or absent.
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace nimbar {

// The option names (for telling the command line from the window).
QStringList KlimaOptionNames();
void DescribeKlimaOptions(QCommandLineParser& p);
// Whether the parsed options ask for one of these commands.
bool NamesKlimaCommand(const QCommandLineParser& p);
// Runs it; `dataFolder` is the folder the settings name (used without --data),
// `settingsFile` is read for the stored normals period, never written.
int RunKlimaCommand(const QCommandLineParser& p, const QString& settingsFile);

}  // namespace nimbar
