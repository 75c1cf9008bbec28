#pragma once
// A label for texts that name a path: each line shortened in the middle to the
// room it has (an ellipsis where the cut is), whole again when the room grows.
// The window decides what the tool tip says; text() is what is shown.
#include <QLabel>

namespace common {

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);
    void SetFullText(const QString& text);
    const QString& FullText() const { return FFull; }
    // Any width will do: the text is shortened to it.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void Fit();
    QString FFull;
};

}  // namespace common
