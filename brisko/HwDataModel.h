#pragma once
// The grid's model over the loaded month: rows are MonData's records 1..n,
// the vertical header their numbers, column 0 the time stamp "dd - hh:nn",
// the other columns the displayed quantities. Cells are computed when the
// view asks for them, so a month of one-minute records (44,640) opens at once.
#include "brisko/HwData.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <vector>

namespace brisko {

class THwDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit THwDataModel(QObject* parent = nullptr);

    // The array shown; it must outlive the model or be replaced.
    void SetData(const TDataArray* data) { FData = data; }
    // Grid set-up and fill in one step: the columns of `shown` among
    // diTempI..diDir, every row from the data, cells edited since forgotten.
    void Fill(const TAuswahl& shown);
    // The quantity of a column; diNone for the time column.
    TDataIndex Quantity(int column) const;
    const std::vector<TDataIndex>& Quantities() const { return FColumns; }

    // After an edit: the rows' cells of the column show `text` until the next
    // Fill, whatever the range test would say.
    void ShowEdited(int firstRow, int lastRow, int column, const QString& text);

    // The text of a value cell: empty outside the quantity's range.
    static QString ValueText(TDataIndex q, double v);
    // "05 - 14:30".
    static QString StampText(double dt);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int Records() const { return FData && FData->size() > 1 ? int(FData->size()) - 1 : 0; }

    const TDataArray* FData = nullptr;
    std::vector<TDataIndex> FColumns;  // FColumns[0] is diNone (the time column)
    QHash<quint64, QString> FEdited;   // (row, column) -> text
};

}  // namespace brisko
