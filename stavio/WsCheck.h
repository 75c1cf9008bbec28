#pragma once
// The commands that change the loaded month in memory, without the window:
// the data check with its clamping and jump test, the mean or sum of a
// measurement, copying the previous record and deleting records. The main
// window calls these and shows the outcome.
#include "stavio/WsData.h"

#include <QString>

#include <vector>

namespace stavio {

// The measurements of the table's columns 2, 3, ... in column order.
using TColumns = std::vector<TDataIndex>;
// The columns for a selection: diTempI .. diDir in order, those selected.
TColumns ColumnsOf(const TAuswahl& auswahl);

// The value the check puts in place of v: below Min it becomes Min; above
// Max it becomes Max, the wind speed 0 (its Min) instead.
double ClampValue(TDataIndex m, double v);

struct TCheckResult {
    bool Ran = false;        // the current row was a data row
    bool JumpFound = false;
    int Row = 0;             // the cell that becomes current
    int Column = 0;
};

// The data check from the cell right of (row, column) of the table (column 0
// the number, 1 the time, 2.. the measurements of `columns`), on to the end
// of the month: values out of range are clamped in monData; the first row
// with a jump larger than Delta against the record before (row 1: the
// carry-over record) stops the check, its first such column becoming
// current. Without a jump the current cell becomes column 1 of the last row.
TCheckResult CheckData(TDataArray& monData, int monCount, const TColumns& columns, int row, int column);

// "Summe Regen: 12,34 l/m²" for the rain, "Mittelwert Temp. 1: 7,3 °C"
// for the others, over records 1..monCount; a month without records has no
// mean: "Keine Datensätze vorhanden".
QString AverageText(const TDataArray& monData, int monCount, TDataIndex m);
inline const QString NoRecordsText = QStringLiteral("Keine Datensätze vorhanden");

// A value as a grid cell and the edit dialog show it: fixed point with the
// measurement's decimals, locale's decimal separator.
QString ValueText(TDataIndex m, double v);

// All 36 values (not the time stamp) of record row := those of record row - 1
// (row 1: the carry-over record). False for no data row.
bool CopyPrevious(TDataArray& monData, int monCount, int row);

// The question before deleting k records.
QString DeleteQuestion(int k);
// Deletes records top..bottom (1-based, clamped to the month) and returns the
// row that becomes current: current - k when current was below row k, else 1.
int DeleteRecords(TDataArray& monData, int& monCount, int top, int bottom, int current);

}  // namespace stavio
