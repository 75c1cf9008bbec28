#include "common/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

namespace common {

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::SetFullText(const QString& text)
{
    FFull = text;
    Fit();
}

QSize TElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("W…W")), QLabel::minimumSizeHint().height());
}

void TElidedLabel::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    Fit();
}

void TElidedLabel::changeEvent(QEvent* e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        Fit();
}

void TElidedLabel::Fit()
{
    const QFontMetrics fm = fontMetrics();
    const int room = contentsRect().width() - 2 * margin();
    setText(fm.horizontalAdvance(FFull) <= room ? FFull : fm.elidedText(FFull, Qt::ElideMiddle, room));
}

}  // namespace common
