#pragma once
// The read-only preview of the input file: its lines in a monospace font with
// a gutter of line numbers, as wide as the largest number needs. It keeps the
// lines as they were loaded and draws only those in view, so that a file of
// millions of lines shows at once (a text control would lay out every line
// first).
#include "tabulo/CsvImport.h"

#include <QAbstractScrollArea>
#include <QStringList>

namespace tabulo {

class TPreviewEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TPreviewEdit(QWidget* parent = nullptr);

    // Replaces the text by these lines.
    void SetLines(const QStringList& lines);
    void SetText(const TTextLines& lines);
    void SetText(TTextLines&& lines);
    void clear();
    // The lines on show (none when it is empty).
    const TTextLines& TextLines() const { return FLines; }
    QStringList Lines() const { return FLines.ToList(); }
    qsizetype LineCount() const { return FLines.size(); }
    bool isReadOnly() const { return true; }
    // Width of the number column; 0 without lines.
    int GutterWidth() const;
    QWidget* Gutter() const { return FGutter; }
    // The first line in view (0-based) and how many fit.
    qsizetype FirstVisibleLine() const;
    int VisibleLineCount() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class TLineGutter;
    void PaintGutter(QPaintEvent* e);
    void Relayout();
    int LineHeight() const;

    QWidget* FGutter;
    TTextLines FLines;
    qsizetype FLongest = 0;  // characters of the longest line
};

}  // namespace tabulo
