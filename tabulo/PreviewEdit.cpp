#include "tabulo/PreviewEdit.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tabulo {

class TLineGutter : public QWidget {
public:
    explicit TLineGutter(TPreviewEdit* edit) : QWidget(edit), FEdit(edit) { setObjectName(QStringLiteral("gutter")); }
    QSize sizeHint() const override { return QSize(FEdit->GutterWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* e) override { FEdit->PaintGutter(e); }

private:
    TPreviewEdit* FEdit;
};

namespace {

constexpr int TextMargin = 4;  // left of the text, as a text control keeps it

}  // namespace

TPreviewEdit::TPreviewEdit(QWidget* parent) : QAbstractScrollArea(parent), FGutter(new TLineGutter(this))
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(8);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    Relayout();
}

void TPreviewEdit::SetLines(const QStringList& lines) { SetText(TTextLines::FromList(lines)); }

void TPreviewEdit::SetText(const TTextLines& lines) { SetText(TTextLines(lines)); }

void TPreviewEdit::SetText(TTextLines&& lines)
{
    FLines = std::move(lines);
    // The widest line, by characters: the font is monospace. One pass over
    // the line starts, no text is measured.
    FLongest = 0;
    for (qsizetype i = 0; i < FLines.size(); ++i)
        FLongest = std::max(FLongest, FLines[i].size());
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    Relayout();
    viewport()->update();
    FGutter->update();
}

void TPreviewEdit::clear() { SetText(TTextLines()); }

int TPreviewEdit::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int TPreviewEdit::GutterWidth() const
{
    const qsizetype n = LineCount();
    if (n == 0)
        return 0;
    // 9 lines need one digit, 10 need two, 1000 need four: 6 pixels plus four times the width of a
    // 9.
    const int digits = int(QString::number(n).size());
    return 6 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

qsizetype TPreviewEdit::FirstVisibleLine() const { return verticalScrollBar()->value(); }

int TPreviewEdit::VisibleLineCount() const { return std::max(1, viewport()->height() / LineHeight()); }

QSize TPreviewEdit::sizeHint() const
{
    // Room for some lines; the window gives the preview whatever is left.
    const int frame = 2 * frameWidth();
    return QSize(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 60 + frame, LineHeight() * 8 + frame);
}

void TPreviewEdit::Relayout()
{
    const int w = GutterWidth();
    if (viewportMargins().left() != w)
        setViewportMargins(w, 0, 0, 0);
    // Beside the viewport only: the horizontal scroll bar below stays free.
    const QRect vp = viewport()->geometry();
    FGutter->setGeometry(QRect(contentsRect().left(), vp.top(), w, vp.height()));
    FGutter->setVisible(w > 0);
    // Vertical: one step a line; the last page ends with the last line.
    QScrollBar* v = verticalScrollBar();
    const int page = VisibleLineCount();
    v->setRange(0, int(std::clamp<qsizetype>(LineCount() - page, 0, std::numeric_limits<int>::max())));
    v->setPageStep(page);
    v->setSingleStep(1);
    // Horizontal in pixels.
    QScrollBar* h = horizontalScrollBar();
    const qint64 textWidth = qint64(fontMetrics().horizontalAdvance(QLatin1Char('0'))) * FLongest + 2 * TextMargin;
    h->setRange(0, int(std::clamp<qint64>(textWidth - viewport()->width(), 0, std::numeric_limits<int>::max())));
    h->setPageStep(viewport()->width());
    h->setSingleStep(fontMetrics().horizontalAdvance(QLatin1Char('0')));
}

void TPreviewEdit::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    Relayout();
}

void TPreviewEdit::scrollContentsBy(int, int)
{
    viewport()->update();
    FGutter->update();
}

void TPreviewEdit::keyPressEvent(QKeyEvent* e)
{
    QScrollBar* v = verticalScrollBar();
    if (e->key() == Qt::Key_Home && (e->modifiers() & Qt::ControlModifier))
        v->setValue(v->minimum());
    else if (e->key() == Qt::Key_End && (e->modifiers() & Qt::ControlModifier))
        v->setValue(v->maximum());
    else
        QAbstractScrollArea::keyPressEvent(e);
}

void TPreviewEdit::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    p.setFont(font());
    p.setPen(palette().color(QPalette::Text));
    const int lh = LineHeight();
    const int ascent = fontMetrics().ascent();
    const qsizetype first = FirstVisibleLine() + e->rect().top() / lh;
    const qsizetype last = std::min(LineCount() - 1, FirstVisibleLine() + e->rect().bottom() / lh);
    const int x = TextMargin - horizontalScrollBar()->value();
    const int cw = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
    const qsizetype skip = std::max(0, horizontalScrollBar()->value() / cw - 1);
    const qsizetype span = viewport()->width() / cw + 3;
    for (qsizetype i = first; i <= last; ++i) {
        const int y = int(i - FirstVisibleLine()) * lh;
        const QStringView line = FLines[i];
        if (!line.contains(QLatin1Char('\t'))) {
            // Only the part in view: a line may be very long.
            if (skip < line.size())
                p.drawText(x + int(skip) * cw, y + ascent, line.sliced(skip, std::min(span, line.size() - skip)).toString());
            continue;
        }
        QString text = line.toString();
        // Tabs to the next multiple of eight, as an editor shows them.
        if (text.contains(QLatin1Char('\t'))) {
            QString expanded;
            for (QChar c : text)
                if (c == u'\t')
                    expanded += QString(8 - expanded.size() % 8, QLatin1Char(' '));
                else
                    expanded += c;
            text = expanded;
        }
        p.drawText(x, y + ascent, text);
    }
}

void TPreviewEdit::PaintGutter(QPaintEvent* e)
{
    QPainter p(FGutter);
    p.fillRect(e->rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.setFont(font());
    const int lh = LineHeight();
    const int w = FGutter->width() - 3;
    const qsizetype first = FirstVisibleLine() + e->rect().top() / lh;
    const qsizetype last = std::min(LineCount() - 1, FirstVisibleLine() + e->rect().bottom() / lh);
    for (qsizetype i = first; i <= last; ++i)
        p.drawText(0, int(i - FirstVisibleLine()) * lh, w, lh, Qt::AlignRight, QString::number(i + 1));
}

}  // namespace tabulo
