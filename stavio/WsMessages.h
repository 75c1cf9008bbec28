#pragma once
// The texts Stavio shows for what its station files and the export did: the
// main window and the command line both take them from here, so that the
// readers' results carry only facts.
#include "stavio/WsData.h"
#include "stavio/WsExport.h"

#include <QString>
#include <QStringList>

namespace stavio {

// The format field's text of a loaded month: " WS (alt)", " WS 4", or empty.
QString FormatText(TDataFormat fmt);
// The record count label: "44640 Datensätze".
QString CountText(qint64 count);

// The error box of a load that failed ("Datei: …\r\nnicht gefunden!",
// "UnbekanntesFormat!", …); empty when the month was loaded.
QString LoadMessage(const TLoadResult& r);
// A month file larger than any can be, named with its size and the limit.
QString TooLargeText(const QString& fileName, qint64 size);

// The error box of a failed save (the system's error report); empty when saved.
QString SaveMessage(const TSaveResult& r);

// The export's error boxes, in the order they are shown, and the information
// box after writing (empty when nothing was written).
QStringList ExportErrors(const TExportResult& r);
QString ExportInfo(const TExportResult& r);

inline const QString NoDataText = QStringLiteral("Keine Daten gefunden!");
inline const QString NotConvertedText = QStringLiteral("Vormonat noch nicht konvertiert!");

}  // namespace stavio
