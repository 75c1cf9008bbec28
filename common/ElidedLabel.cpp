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
    // The label's own measure of the shortened text can exceed the room by a
    // rounded pixel or two; shorten a little further until it agrees.
    for (int give = 0; give <= 4; ++give) {
        // Each line shortened on its own, so that a second message stays in view.
        QStringList lines = FFull.split(QLatin1Char('\n'));
        for (QString& l : lines)
            if (fm.horizontalAdvance(l) > room - give)
                l = fm.elidedText(l, Qt::ElideMiddle, room - give);
        setText(lines.join(QLatin1Char('\n')));
        if (sizeHint().width() <= width())
            return;
    }
}

}  // namespace common
