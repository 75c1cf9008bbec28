/*
 * Shows lines of text read-only and paints their numbers in a child widget laid over the left
 * viewport margin. Setting text keeps the given lines beside the document; another change to the
 * document drops them, and the next request rebuilds them from the plain text. Changes of content
 * or size recompute the margin, while update requests scroll or repaint the number column, whose
 * paint event calls back into the view.
 */
#include "tabulo/PreviewEdit.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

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

TPreviewEdit::TPreviewEdit(QWidget* parent) : QPlainTextEdit(parent), FGutter(new TLineGutter(this))
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(8);
    setFont(f);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateGutterWidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& r, int dy) { UpdateGutter(r, dy); });
    // Going from no text to one line leaves the block count at 1, so blockCountChanged stays
    // silent; this signal catches the step from a hidden gutter to one digit.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { UpdateGutterWidth(); });
    // Any change but SetText's own: the kept lines are no longer the text.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (!FSetting)
            FLinesValid = false;
    });
    UpdateGutterWidth();
}

void TPreviewEdit::SetLines(const QStringList& lines) { SetText(TTextLines::FromList(lines)); }

void TPreviewEdit::SetText(const TTextLines& lines)
{
    FSetting = true;
    setPlainText(lines.Text());
    FSetting = false;
    FLines = lines;
    FLinesValid = true;
}

const TTextLines& TPreviewEdit::TextLines() const
{
    static const TTextLines None;
    if (document()->isEmpty())
        return None;
    if (!FLinesValid) {
        FLines = TTextLines::FromList(toPlainText().split(QLatin1Char('\n')));
        FLinesValid = true;
    }
    return FLines;
}

// An empty document still has one block, so blockCount() alone would give 1 for no text.
qsizetype TPreviewEdit::LineCount() const { return document()->isEmpty() ? 0 : blockCount(); }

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

void TPreviewEdit::UpdateGutterWidth()
{
    const int w = GutterWidth();
    // New margins lay the viewport out again, which can lead back here through resizeEvent; an
    // unchanged width ends that round.
    if (viewportMargins().left() != w)
        setViewportMargins(w, 0, 0, 0);
    const QRect cr = contentsRect();
    FGutter->setGeometry(QRect(cr.left(), cr.top(), w, cr.height()));
    FGutter->setVisible(w > 0);
}

void TPreviewEdit::UpdateGutter(const QRect& rect, int dy)
{
    // On vertical scrolling the painted numbers are moved by dy, and just the uncovered strip is
    // painted anew.
    if (dy)
        FGutter->scroll(0, dy);
    else
        FGutter->update(0, rect.y(), FGutter->width(), rect.height());
}

void TPreviewEdit::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    UpdateGutterWidth();
}

void TPreviewEdit::PaintGutter(QPaintEvent* e)
{
    QPainter p(FGutter);
    p.fillRect(e->rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.setFont(font());
    QTextBlock block = firstVisibleBlock();
    // Block geometry is in content coordinates; contentOffset() turns it into those of the
    // viewport, which starts at the same height as the gutter.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    const int w = FGutter->width() - 3;
    while (block.isValid() && top <= e->rect().bottom()) {
        if (block.isVisible() && bottom >= e->rect().top())
            p.drawText(0, top, w, fontMetrics().height(), Qt::AlignRight, QString::number(block.blockNumber() + 1));
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}

}  // namespace tabulo
