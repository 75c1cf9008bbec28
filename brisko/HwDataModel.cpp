/*
 * Feeds the grid from the month's records on request; only the column list and the edited texts
 * are kept here. Fill rebuilds the columns and forgets those texts within one model reset, which
 * is also how a view learns that SetData has swapped the array. ShowEdited then lays texts over
 * single cells, and data() looks there before it formats the record's own value.
 */
#include "brisko/HwDataModel.h"

#include "common/Numbers.h"

namespace brisko {

namespace {
// The row fills the upper 32 bits and the column the lower: row 2, column 3 gives 0x200000003, so
// no two cells share a key.
quint64 CellKey(int row, int column) { return quint64(quint32(row)) << 32 | quint32(column); }
}  // namespace

THwDataModel::THwDataModel(QObject* parent) : QAbstractTableModel(parent) { FColumns.push_back(diNone); }

void THwDataModel::Fill(const TAuswahl& shown)
{
    beginResetModel();
    FColumns.assign(1, diNone);
    for (int i = diTempI; i <= diDir; ++i)  // gusts and felt temperature are never shown
        if (shown[std::size_t(i)])
            FColumns.push_back(TDataIndex(i));
    FEdited.clear();
    endResetModel();
}

TDataIndex THwDataModel::Quantity(int column) const
{
    return column >= 0 && column < int(FColumns.size()) ? FColumns[std::size_t(column)] : diNone;
}

void THwDataModel::ShowEdited(int firstRow, int lastRow, int column, const QString& text)
{
    for (int r = firstRow; r <= lastRow; ++r)
        FEdited.insert(CellKey(r, column), text);
    emit dataChanged(index(firstRow, column), index(lastRow, column), {Qt::DisplayRole});
}

QString THwDataModel::ValueText(TDataIndex q, double v)
{
    const common::TVarProp& p = VarProps[q];
    if (!common::InRange(p, v))
        return QString();
    // The range test sees the full value; only the text is made from its single-precision form.
    return common::FormatNumber(double(float(v)), p.Decimal);
}

QString THwDataModel::StampText(double dt)
{
    wetsub::TDateTimeParts t;
    if (!wetsub::DecodeDateTime(dt, t))
        return QString();
    return QStringLiteral("%1 - %2:%3")
        .arg(t.Day, 2, 10, QLatin1Char('0'))
        .arg(t.Hour, 2, 10, QLatin1Char('0'))
        .arg(t.Minute, 2, 10, QLatin1Char('0'));
}

int THwDataModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Records(); }

int THwDataModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant THwDataModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Records())
        return {};
    // Element 0 is the record before the month, so row 0 shows element 1.
    const TDataRecord& r = (*FData)[std::size_t(index.row()) + 1];
    const int c = index.column();
    if (c == 0)
        return StampText(r.DateTime);
    // An edited text wins over the stored value, even one the range test would blank.
    if (!FEdited.isEmpty()) {
        const auto it = FEdited.constFind(CellKey(index.row(), c));
        if (it != FEdited.constEnd())
            return *it;
    }
    const TDataIndex q = Quantity(c);
    return ValueText(q, r.Val(q));
}

QVariant THwDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == 0)
        return QStringLiteral("Tag - Zeit");
    const TDataIndex q = Quantity(section);
    return q == diNone ? QVariant() : QVariant(VarProps[q].Name);
}

}  // namespace brisko
