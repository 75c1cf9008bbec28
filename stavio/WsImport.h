#pragma once
// Records from another station file merged into the loaded month, without
// the window: reading the file's records of the month, the list the user
// chooses from, and the merge in time order.
#include "stavio/WsData.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace stavio {

using TSelArray = std::vector<int>;  // indices into ImpData

enum class TImportStatus { Ok, CannotOpen, NotWs4, NoneInMonth };

inline const QString ImportNotWs4Text = QStringLiteral("Für den Import wird nur das Format WS4 unterstützt!");
inline const QString ImportNoneText = QStringLiteral("Keine Daten für den aktuellen Monat gefunden!");

struct TImportRead {
    TImportStatus Status = TImportStatus::Ok;
    QString Message;  // the error box's text when not Ok
};

// Reads a format-4 file and keeps in impData the records of month/year, in
// file order.
TImportRead ReadImportFile(const QString& fileName, int month, int year, TDataArray& impData);

// "dd - hh:nn" of a time stamp, as the table and the list show it.
QString StampText(double dt);
// One list entry per record of impData.
QStringList ImportList(const TDataArray& impData);

struct TMergeResult {
    int Inserted = 0;
    int Replaced = 0;
    int Dropped = 0;
};

// Merges the chosen records in list order: each counts as present when the
// last record not later than it (record 0, the carry-over record, when none
// is) lies less than 299 seconds from it, and then replaces that record with
// overwrite or is dropped; otherwise it is inserted after that record.
TMergeResult MergeRecords(TStationMonth& m, const TDataArray& impData, const TSelArray& sel, bool overwrite);

}  // namespace stavio
