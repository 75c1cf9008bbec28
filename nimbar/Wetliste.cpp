#include "Wetliste.h"

#include "common/MsgDialogs.h"
#include "common/Numbers.h"
#include "platform/Application.h"
#include "platform/Modal.h"

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace nimbar {

namespace {

constexpr int kRowHeight = 20;
// Widths of the columns before the comment, which takes the rest (360 in all).
constexpr int kColWidths[TListe::ColCount - 1] = {40, 60, 60, 60, 60, 60, 20};

// Numbers stand right-aligned, so that with the column's fixed decimals their
// decimal separators line up; the snow mark is centred, the comment left.
Qt::Alignment ColumnAlignment(int column)
{
    if (column <= 5)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (column == 6)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

QStringList TableRow(int tag, const wetsub::TDatRecTyp& rec)
{
    // Pressure comes before precipitation here, unlike the record order.
    return {QString::number(tag),
            ValueText(rec.TMin, wetsub::TempPresent, 1),
            ValueText(rec.T, wetsub::TempPresent, 1),
            ValueText(rec.TMax, wetsub::TempPresent, 1),
            ValueText(rec.Druck, wetsub::DruckPresent, 0),
            ValueText(rec.Regen, wetsub::RegenPresent, 1),
            rec.Schnee ? QStringLiteral("S") : QString(),
            rec.Komm.ToString()};
}

TListe::TListe(QWidget* parent) : QDialog(parent)
{
    // No close box: the table is left with "Ende" (or a double-click).
    setWindowFlags(common::TitleOnlyFlags());
    setObjectName(QStringLiteral("Liste"));
    common::KeepCaptionReadable(*this);
    resize(560, 520);

    StringGrid = new QTableWidget(0, ColCount, this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setHorizontalHeaderLabels({QStringLiteral("Tag"), QStringLiteral("T(min)/°C"),
                                           QStringLiteral("T/°C"), QStringLiteral("T(max)/°C"),
                                           QStringLiteral("p/hPa"), QStringLiteral("N/mm"), QString(),
                                           QStringLiteral("Komm.")});
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid->setWordWrap(false);
    StringGrid->setCornerButtonEnabled(false);
    QHeaderView* rows = StringGrid->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(kRowHeight);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* cols = StringGrid->horizontalHeader();
    cols->setSectionsClickable(false);
    cols->setHighlightSections(false);
    cols->setSectionResizeMode(QHeaderView::Fixed);
    cols->setStretchLastSection(true);
    cols->setMinimumSectionSize(kColWidths[6]);
    cols->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < ColCount; ++c)
        StringGrid->horizontalHeaderItem(c)->setTextAlignment(ColumnAlignment(c));

    Panel = new QWidget(this);
    auto* panelLayout = new QHBoxLayout(Panel);
    panelLayout->setContentsMargins(8, 6, 8, 6);
    BitBtn1 = new QPushButton(QStringLiteral("Ende"), Panel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    panelLayout->addStretch();
    panelLayout->addWidget(BitBtn1);
    panelLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(StringGrid, 1);
    layout->addWidget(Panel);

    connect(BitBtn1, &QPushButton::clicked, this, platform::Guarded(this, &QDialog::accept));
    connect(StringGrid, &QTableWidget::cellClicked, this, platform::Guarded(this, &TListe::GridClick));
    // Moving through the table with the keys picks the day as a click does.
    connect(StringGrid, &QTableWidget::currentCellChanged, this,
            platform::Guarded([this](int row, int column, int, int) { GridClick(row, column); }));
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this, platform::Guarded(this, &TListe::EndeClick));
    // The double-click from the keyboard: F3, the main window's key for editing.
    auto* bearbeiten = new QAction(this);
    bearbeiten->setObjectName(QStringLiteral("itmTagBearbeiten"));
    bearbeiten->setShortcut(Qt::Key_F3);
    bearbeiten->setShortcutContext(Qt::WindowShortcut);
    addAction(bearbeiten);
    connect(bearbeiten, &QAction::triggered, this,
            platform::Guarded([this] { EndeClick(StringGrid->currentRow(), StringGrid->currentColumn()); }));
}

void TListe::Fill(const wetsub::TDatBufTyp& buffer, int monat, int jahr)
{
    const int tage = wetsub::DaysOfMonth(monat, jahr);  // 0 for a month outside 1..12
    StringGrid->clearContents();
    StringGrid->setRowCount(tage);
    for (int tag = 1; tag <= tage; ++tag) {
        const QStringList zeile = TableRow(tag, buffer(monat, tag));
        for (int c = 0; c < ColCount; ++c) {
            auto* item = new QTableWidgetItem(zeile.at(c));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setTextAlignment(ColumnAlignment(c));
            StringGrid->setItem(tag - 1, c, item);
        }
    }
}

void TListe::ShowList(const wetsub::TDatBufTyp& Buffer, std::uint16_t Monat, std::uint16_t Jahr,
                      std::uint16_t& Tag, std::uint16_t& Feld, bool& EditData)
{
    NeuTag = Tag;
    Feld = NeuFeld;
    DKlick = false;
    {
        // Filling and placing the selection is no pick of the user's.
        const QSignalBlocker block(StringGrid);
        Fill(Buffer, Monat, Jahr);
        // A day past the month's end (31 for February) selects the last row;
        // the day handed back stays as it was unless the user picks one.
        const int rows = StringGrid->rowCount();
        if (rows > 0)
            StringGrid->setCurrentCell(std::clamp(int(NeuTag), 1, rows) - 1,
                                       std::min(int(NeuFeld), int(ColCount) - 1));
    }
    platform::ExecDialog(*this);
    Tag = NeuTag;
    Feld = NeuFeld;
    EditData = DKlick;
}

void TListe::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TListe::FormShow()
{
    // The table's fixed column widths; a header text wider than its column in
    // the font at hand widens that column so that it stays readable.
    const QFontMetrics fm(StringGrid->horizontalHeader()->font());
    int fest = 0;
    for (int c = 0; c < ColCount - 1; ++c) {
        const int text = fm.horizontalAdvance(StringGrid->horizontalHeaderItem(c)->text()) + 10;
        const int w = std::max(kColWidths[c], text);
        StringGrid->setColumnWidth(c, w);
        fest += w;
    }
    StringGrid->setColumnWidth(ColCount - 1, std::max(StringGrid->viewport()->width() - fest, kColWidths[6]));
    if (StringGrid->currentRow() >= 0)
        StringGrid->scrollToItem(StringGrid->currentItem());
    StringGrid->setFocus(Qt::OtherFocusReason);
}

void TListe::GridClick(int row, int column)
{
    if (row < 0 || column < 0)
        return;
    NeuTag = std::uint16_t(row + 1);
    NeuFeld = std::uint16_t(column);
}

void TListe::EndeClick(int row, int column)
{
    GridClick(row, column);
    DKlick = true;
    accept();
}

}  // namespace nimbar
