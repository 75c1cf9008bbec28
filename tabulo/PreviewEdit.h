#pragma once
// The read-only preview of the input file: a plain text view in a monospace
// font with a gutter of line numbers, as wide as the largest number needs.
#include "tabulo/CsvImport.h"

#include <QPlainTextEdit>
#include <QStringList>

namespace tabulo {

class TPreviewEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TPreviewEdit(QWidget* parent = nullptr);

    // Replaces the text by these lines.
    void SetLines(const QStringList& lines);
    void SetText(const TTextLines& lines);
    // The lines the view holds now (none when it is empty): those it was
    // given, kept beside the document (its own text would turn a no-break
    // space into a space), until the text is changed otherwise.
    const TTextLines& TextLines() const;
    QStringList Lines() const { return TextLines().ToList(); }
    qsizetype LineCount() const;
    // Width of the number column; 0 without lines.
    int GutterWidth() const;
    QWidget* Gutter() const { return FGutter; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TLineGutter;
    void PaintGutter(QPaintEvent* e);
    void UpdateGutterWidth();
    void UpdateGutter(const QRect& rect, int dy);

    QWidget* FGutter;
    mutable TTextLines FLines;
    mutable bool FLinesValid = true;
    bool FSetting = false;
};

}  // namespace tabulo
