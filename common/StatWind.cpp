#include "common/StatWind.h"

#include "common/PathFit.h"
#include "common/WinUtils.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace common {

namespace {

constexpr int kClientWidth = 441;
constexpr int kButtonTop = 76;
constexpr int kButtonHeight = 25;

}  // namespace

TStatusWindow::TStatusWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Status"));
    resize(kClientWidth, kButtonTop + kButtonHeight + 5);

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setGeometry(10, 8, 421, 17);
    ProgLabel = new QLabel(this);
    ProgLabel->setObjectName(QStringLiteral("ProgLabel"));
    ProgLabel->setGeometry(10, 29, 421, 17);

    pbStatus = new TNewProgressBar(this);
    pbStatus->setObjectName(QStringLiteral("pbStatus"));
    pbStatus->setGeometry(10, 52, 421, 16);
    pbStatus->SetBackColor(platform::RgbToColor(palette().color(QPalette::Active, QPalette::Highlight).rgb()));
    pbStatus->SetBarWidth(50);
    pbStatus->SetBorder(0);
    pbStatus->SetInterval(10);
    pbStatus->SetPosition(0);
    pbStatus->SetStyle(npsNormal);
    pbStatus->SetTransparent(false);

    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(0, kButtonTop, 88, kButtonHeight);
    centreCancelButton();
    connect(btnCancel, &QPushButton::clicked, this, &TStatusWindow::btnCancelClick);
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
    pbStatus->SetPosition(std::clamp(value, std::min(pbStatus->Min(), pbStatus->Max()),
                                     std::max(pbStatus->Min(), pbStatus->Max())));
}

void TStatusWindow::CloseWindow()
{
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
    pbStatus->resize(width() - 20, pbStatus->height());  // anchored left and right
    centreCancelButton();
}

void TStatusWindow::keyPressEvent(QKeyEvent* e)
{
    // Esc is the cancel button's key while there is one.
    if (e->key() == Qt::Key_Escape && btnCancel->isVisible()) {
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
    window->deleteLater();
}

}  // namespace common
