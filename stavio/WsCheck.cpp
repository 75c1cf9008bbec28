/*
 * Checks, summarises and edits the month's records in memory. Records are numbered from 1, with
 * the carry-over record at index 0, so row 1 also has a predecessor to compare with or copy from.
 * The array must therefore hold at least monCount + 1 entries, and columns 0 and 1 of the table
 * carry no measurement.
 */
#include "stavio/WsCheck.h"

#include "common/NumberText.h"

#include <algorithm>
#include <cmath>

namespace stavio {

TColumns ColumnsOf(const TAuswahl& auswahl)
{
    TColumns c;
    for (int i = diTempI; i <= diDir; ++i)
        if (auswahl.test(std::size_t(i)))
            c.push_back(TDataIndex(i));
    return c;
}

double ClampValue(TDataIndex m, double v)
{
    const common::TVarProp& p = VarProps[m];
    if (v < p.Min)
        v = p.Min;
    if (v > p.Max)
        v = m == diSpeed ? p.Min : p.Max;
    return v;
}

TCheckResult CheckData(TDataArray& monData, int monCount, const TColumns& columns, int row, int column)
{
    TCheckResult res;
    if (row < 1 || row > monCount || std::size_t(monCount) >= monData.size())
        return res;
    res.Ran = true;
    const int colCount = 2 + int(columns.size());
    int r = row;
    // Starting one cell to the right lets a repeated call go on behind the jump just found. With
    // three measurements colCount is 5, so from column 4 the check moves to column 2 of the next
    // row.
    int c = column + 1;
    if (c >= colCount) {
        ++r;
        c = 2;
    }
    c = std::max(c, 2);

    // What the inner loop needs of each column, looked up once.
    struct TCol {
        int Slot;
        double Min, Max, Delta, Above;
    };
    std::vector<TCol> cols;
    cols.reserve(columns.size());
    for (TDataIndex m : columns) {
        const common::TVarProp& p = VarProps[m];
        cols.push_back({m - diTempI, p.Min, p.Max, p.Delta, m == diSpeed ? p.Min : p.Max});
    }

    for (; r <= monCount; ++r, c = 2) {
        double* v = monData[std::size_t(r)].V;
        // In rows after the first one checked, the record before has already been clamped, so
        // jumps are measured between corrected values.
        const double* before = monData[std::size_t(r) - 1].V;
        int jump = 0;
        for (int k = c - 2; k < int(cols.size()); ++k) {
            const TCol& col = cols[std::size_t(k)];
            double x = v[col.Slot];
            if (x < col.Min)
                x = col.Min;
            if (x > col.Max)
                x = col.Above;
            v[col.Slot] = x;
            // Only the first jump is noted, but the loop runs on so that the rest of the row is
            // still clamped. A difference of exactly Delta is no jump.
            if (jump == 0 && std::fabs(x - before[col.Slot]) > col.Delta)
                jump = k + 2;
        }
        if (jump != 0) {
            res.JumpFound = true;
            res.Row = r;
            res.Column = jump;
            return res;
        }
    }
    // Also reached without any check when the start cell was the last one of the month.
    res.Row = monCount;
    res.Column = 1;
    return res;
}

QString ValueText(TDataIndex m, double v)
{
    const common::TVarProp& p = VarProps[m];
    return common::FormatFloat(v, common::ffFixed, p.Digits, p.Decimal);
}

QString AverageText(const TDataArray& monData, int monCount, TDataIndex m)
{
    if (monCount < 1 || std::size_t(monCount) >= monData.size())
        return NoRecordsText;
    double s = 0;
    for (int i = 1; i <= monCount; ++i)
        s += monData[std::size_t(i)].Val(m);
    const common::TVarProp& p = VarProps[m];
    if (m == diRain)
        return QStringLiteral("Summe ") + p.Name + QStringLiteral(": ") + ValueText(m, s) + QLatin1Char(' ') + p.VUnit;
    return QStringLiteral("Mittelwert ") + p.Name + QStringLiteral(": ") + ValueText(m, s / monCount) +
           QLatin1Char(' ') + p.VUnit;
}

bool CopyPrevious(TDataArray& monData, int monCount, int row)
{
    if (row < 1 || row > monCount || std::size_t(row) >= monData.size())
        return false;
    std::copy(std::begin(monData[std::size_t(row) - 1].V), std::end(monData[std::size_t(row) - 1].V),
              std::begin(monData[std::size_t(row)].V));
    return true;
}

QString DeleteQuestion(int k)
{
    return k == 1 ? QStringLiteral("Datensatz löschen?") : QString::number(k) + QStringLiteral(" Datensätze löschen?");
}

int DeleteRecords(TDataArray& monData, int& monCount, int top, int bottom, int current)
{
    top = std::max(top, 1);
    bottom = std::min(bottom, monCount);
    // Nothing to delete. The inner max keeps the upper bound at 1 for an empty month, as
    // std::clamp needs bounds in order.
    if (top > bottom)
        return std::clamp(current, 1, std::max(monCount, 1));
    const int k = bottom - top + 1;
    // The records behind the gap move down, while the array keeps its size; entries past the new
    // monCount are leftovers.
    std::move(monData.begin() + bottom + 1, monData.begin() + monCount + 1, monData.begin() + top);
    monCount -= k;
    // Deleting rows 3 to 5 gives k = 3: current row 7 becomes 4, while row 2 becomes 1.
    return current > k ? current - k : 1;
}

}  // namespace stavio
