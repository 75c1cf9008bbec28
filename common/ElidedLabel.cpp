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
    // Each line shortened on its own, so that a second message stays in view.
    QStringList lines = FFull.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (fm.horizontalAdvance(l) > room)
            l = fm.elidedText(l, Qt::ElideMiddle, room);
    setText(lines.join(QLatin1Char('\n')));
}

}  // namespace common
