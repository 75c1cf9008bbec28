#include "common/ControlSizes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>

#include <algorithm>

namespace common {

int EditWidthFor(const QLineEdit* edit, const QString& sample)
{
    // As QLineEdit measures its own hint, with the sample in place of its 17 x's.
    const QFontMetrics fm = edit->fontMetrics();
    const QMargins tm = edit->textMargins();
    constexpr int horizontalMargin = 2;  // QLineEdit's own, on each side
    const int w = fm.horizontalAdvance(sample) + 2 * horizontalMargin + tm.left() + tm.right() + 1;
    const int h = fm.height() + tm.top() + tm.bottom();
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    opt.features = QStyleOptionFrame::None;
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, h), edit).width();
}

void FixEditWidthFor(QLineEdit* edit, const QString& sample) { edit->setFixedWidth(EditWidthFor(edit, sample)); }

void FitButtonToText(QAbstractButton* button)
{
    const QStyle* st = button->style();
    const int margin = st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int frame = st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const QString text = QString(button->text()).remove(QLatin1Char('&'));
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 2 * margin + 2 * frame + 4);
}

void SizeStepperBeside(QWidget* stepper, const QWidget* edit)
{
    const int w = std::max(16, stepper->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, stepper));
    stepper->setFixedSize(w, edit->sizeHint().height());
}

QSize HeaderSectionSize(const QHeaderView* header, const QString& text)
{
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.state = QStyle::State_None;
    opt.text = text;
    opt.section = 0;
    opt.orientation = header->orientation();
    opt.textAlignment = header->defaultAlignment();
    opt.fontMetrics = header->fontMetrics();
    const QSize s = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header);
    // The text's own width with the style's margin on each side, at the least.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, header);
    return QSize(std::max(s.width(), header->fontMetrics().horizontalAdvance(text) + 2 * margin) + 1, s.height());
}

int HeaderSectionWidth(const QHeaderView* header, const QString& text) { return HeaderSectionSize(header, text).width(); }

int CellWidthFor(const QAbstractItemView* view, const QString& text)
{
    // As the view's delegates measure a cell of that text, and the grid line.
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.font = view->font();
    opt.fontMetrics = view->fontMetrics();
    opt.text = text;
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.textElideMode = Qt::ElideNone;
    const QSize s = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), view);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return std::max(s.width(), view->fontMetrics().horizontalAdvance(text) + 2 * margin) + 1;
}

int RowHeightFor(const QAbstractItemView* view, int least)
{
    // The text is drawn 2 pixels below the cell's top; a pixel more below it and the grid line.
    int h = std::max(least, view->fontMetrics().height() + 2 + 2);
    // The record numbers beside the rows, too.
    if (auto* t = qobject_cast<const QTableView*>(view); t && t->verticalHeader()->isVisibleTo(t))
        h = std::max(h, HeaderSectionSize(t->verticalHeader(), QStringLiteral("0")).height());
    return h;
}

}  // namespace common
