#include "common/StatWind.h"

#include "common/MsgDialogs.h"
#include "common/PathFit.h"
#include "common/WinUtils.h"
#include "platform/Application.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace common {

namespace {

// 10 px margin + 421 px bar + 10 px margin; resizeEvent relies on the same 20 px.
constexpr int kClientWidth = 441;
constexpr int kButtonTop = 76;
constexpr int kButtonHeight = 25;

// The rows of the window from top to bottom: the form's pixel positions at
// the usual font, moved down and made higher where a larger font needs it.
struct TRows {
    int statusTop, labelHeight, progTop, barTop, buttonTop, buttonHeight, buttonWidth;
};

TRows rowsFor(const QLabel& label, const QPushButton& button)
{
    TRows r{};
    r.statusTop = 8;
    r.labelHeight = std::max(17, label.fontMetrics().height() + 2);
    r.progTop = std::max(29, r.statusTop + r.labelHeight + 4);
    r.barTop = std::max(52, r.progTop + r.labelHeight + 6);
    r.buttonTop = std::max(kButtonTop, r.barTop + 16 + 8);
    r.buttonHeight = std::max(kButtonHeight, button.sizeHint().height());
    r.buttonWidth = std::max(88, button.sizeHint().width());
    return r;
}

}  // namespace

TStatusWindow::TStatusWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Status"));

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    ProgLabel = new QLabel(this);
    ProgLabel->setObjectName(QStringLiteral("ProgLabel"));

    pbStatus = new TNewProgressBar(this);
    pbStatus->setObjectName(QStringLiteral("pbStatus"));
    pbStatus->SetBackColor(platform::RgbToColor(palette().color(QPalette::Active, QPalette::Highlight).rgb()));
    pbStatus->SetBarWidth(50);
    pbStatus->SetBorder(0);
    pbStatus->SetInterval(10);
    pbStatus->SetPosition(0);
    pbStatus->SetStyle(npsNormal);
    pbStatus->SetTransparent(false);

    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    const TRows r = rowsFor(*StatusLabel, *btnCancel);
    resize(kClientWidth, r.buttonTop + r.buttonHeight + 5);
    StatusLabel->setGeometry(10, r.statusTop, 421, r.labelHeight);
    ProgLabel->setGeometry(10, r.progTop, 421, r.labelHeight);
    pbStatus->setGeometry(10, r.barTop, 421, 16);
    btnCancel->setGeometry(0, r.buttonTop, r.buttonWidth, r.buttonHeight);
    centreCancelButton();
    connect(btnCancel, &QPushButton::clicked, this, platform::Guarded(this, &TStatusWindow::btnCancelClick));
}

void TStatusWindow::ShowStatus(const QPoint& APos, const QString& Titel, const QString& Stat, bool AllowBreak,
                               int AInterval)
{
    Stopped = false;
    const int w = width();
    if (AllowBreak) {
        resize(w, btnCancel->y() + btnCancel->height() + 5);
        btnCancel->show();
    } else {
        resize(w, btnCancel->y());
        btnCancel->hide();
    }
    const bool wasVisible = isVisible();
    if (!wasVisible || !Titel.isEmpty())
        setWindowTitle(Titel);
    // Wide enough for its caption, the bar and the labels following.
    const int need = CaptionWidth(*this, windowTitle());
    if (width() < need)
        resize(need, height());
    ProgLabel->clear();
    StatusLabel->setText(Stat);
    if (!wasVisible) {
        if (AInterval > 0) {
            pbStatus->SetStyle(npsContinuous);
            pbStatus->show();
            pbStatus->SetInterval(AInterval);
        } else if (AInterval < 0) {
            pbStatus->SetStyle(npsNormal);
            pbStatus->SetPosition(0);
            pbStatus->show();
        } else {
            pbStatus->hide();
        }
        PlaceDialog(this, APos, false);
        centreCancelButton();
    }
    if (wasVisible) {
        repaint();
        return;
    }
    const QSize placed = frameGeometry().size();
    show();
    // The frame of a window is known only once it is shown: fit it again with
    // its whole size.
    if (frameGeometry().size() != placed)
        PlaceDialog(this, APos, false);
}

void TStatusWindow::SetStatus(const QString& text)
{
    StatusLabel->setText(FitPathToWidth(text, StatusLabel->fontMetrics(), pbStatus->width()));
}

void TStatusWindow::SetInfo(const QString& text)
{
    ProgLabel->setText(FitPathToWidth(text, ProgLabel->fontMetrics(), pbStatus->width()));
}

void TStatusWindow::SetProgress(int value)
{
    // std::clamp requires low <= high, so the bounds are sorted in case Min exceeds Max. With a
    // range of 0..12, a value of 15 becomes 12.
    pbStatus->SetPosition(std::clamp(value, std::min(pbStatus->Min(), pbStatus->Max()),
                                     std::max(pbStatus->Min(), pbStatus->Max())));
}

void TStatusWindow::CloseWindow()
{
    // Must precede close(), which sends the close event before it returns; closeEvent would
    // otherwise ignore it.
    FCanClose = true;
    close();
}

void TStatusWindow::closeEvent(QCloseEvent* e)
{
    if (FCanClose)
        e->accept();
    else
        e->ignore();
}

void TStatusWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Anchored left and right.
    pbStatus->resize(width() - 20, pbStatus->height());
    StatusLabel->resize(width() - 20, StatusLabel->height());
    ProgLabel->resize(width() - 20, ProgLabel->height());
    centreCancelButton();
}

void TStatusWindow::keyPressEvent(QKeyEvent* e)
{
    // Esc is the cancel button's key while there is one.
    if (e->key() == Qt::Key_Escape && btnCancel->isVisible()) {
        // click() emits the clicked signal, so Esc sets Stopped by the same path as the mouse.
        btnCancel->click();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TStatusWindow::btnCancelClick() { Stopped = true; }

void TStatusWindow::centreCancelButton() { btnCancel->move((width() - btnCancel->width()) / 2, btnCancel->y()); }

TStatusWindow* ShowStatusWindow(const QPoint& APos, const QString& Titel, const QString& Stat, bool AllowBreak,
                                int AInterval)
{
    auto* w = new TStatusWindow(nullptr);
    w->ShowStatus(APos, Titel, Stat, AllowBreak, AInterval);
    QCoreApplication::processEvents();
    return w;
}

void CloseStatusWindow(TStatusWindow* window)
{
    if (!window)
        return;
    window->CloseWindow();
    // Deletion waits for the event loop, so this may be called while the window still handles an
    // event. The caller must drop its pointer.
    window->deleteLater();
}

}  // namespace common
