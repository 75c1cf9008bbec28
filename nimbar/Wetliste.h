#pragma once
// The month table: all days of one month of an archive year, read-only, for
// picking a day.
#include "YearData.h"
#include "wetsub/WetSub.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

class QPushButton;
class QTableWidget;
class QWidget;

namespace nimbar {

// ---- window-free helpers of the table --------------------------------------

// The eight cells of a day's row: day, TMin, T, TMax, Druck, Regen, "S", Komm.
QStringList TableRow(int tag, const wetsub::TDatRecTyp& rec);

// ---- the window ------------------------------------------------------------

class TListe : public QDialog {
public:
    enum { ColCount = 8 };

    explicit TListe(QWidget* parent = nullptr);

    // Shows month Monat of Buffer modally (the caller sets the caption first).
    // Tag: the day the user last clicked (unchanged when none); Feld: the
    // column last clicked, kept from one call to the next; EditData: the table
    // was closed by a double-click.
    void ShowList(const wetsub::TDatBufTyp& Buffer, std::uint16_t Monat, std::uint16_t Jahr,
                  std::uint16_t& Tag, std::uint16_t& Feld, bool& EditData);

    std::uint16_t NeuTag = 1;
    std::uint16_t NeuFeld = 0;
    bool DKlick = false;

    QTableWidget* StringGrid = nullptr;
    QWidget* Panel = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "Ende"

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void GridClick(int row, int column);
    void EndeClick(int row, int column);  // double-click on a cell
    void Fill(const wetsub::TDatBufTyp& buffer, int monat, int jahr);
};

}  // namespace nimbar
