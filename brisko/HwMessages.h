#pragma once
// Brisko's texts made from what its window-free routines report: the error box
// of a history file that cannot be read, the record count label, the question
// when a station file's backup cannot be made, and what the exports did.
#include "brisko/HwData.h"

#include <QString>

namespace brisko {

// The caption of Brisko's message boxes.
inline const QString HistoryCaption = QStringLiteral("Wetterdaten importieren");

// Why the month of `fileName` could not be read (the result is not Ok):
// "Datei: " + name + CR LF + "nicht gefunden!" or "kann nicht geöffnet
// werden!", or the system's reason for a failed read.
QString HistoryFailureText(const QString& fileName, const THistoryResult& res);

// The record count label: "1488 Sätze".
QString RecordCountText(int count);

// The question when the backup copy of a station file cannot be made, with
// the backup's name and the reason on the middle line.
QString StationNoBackupQuestion(const QString& backupName, const QString& reason);

// The exports' texts, shared by the window and the command line. `month`
// names month and year as shown ("März 2024"); `lineBreak` is what stands
// before the file name (the window's boxes and a terminal differ).
QString MonthExportedText(const QString& month, const QString& file, const QString& lineBreak);
QString YearExportedText(int months, int year, const QString& file, const QString& lineBreak);
// The year export's progress: "Monat: März 2024".
QString ExportingMonthText(const QString& month);
QString TooFewRecordsText();
QString NothingToExportText();

}  // namespace brisko
