#include "common/MsgDialogs.h"

#include "common/WinUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <memory>

namespace common {

namespace {

QScreen* monitorScreen(TDefaultMonitor monitor)
{
    QWidget* w = nullptr;
    switch (monitor) {
    case TDefaultMonitor::dmActiveForm:
        w = QApplication::activeWindow();
        break;
    case TDefaultMonitor::dmMainForm:
        for (QWidget* t : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(t) && t->isVisible()) {
                w = t;
                break;
            }
        if (!w)
            w = QApplication::activeWindow();
        break;
    case TDefaultMonitor::dmDesktop:
    case TDefaultMonitor::dmPrimary:
        break;
    }
    if (w && w->screen())
        return w->screen();
    return QGuiApplication::primaryScreen();
}

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

// The standard box, placed and widened for its title when it is shown (its
// final size is only known then).
class TPositionedBox : public QMessageBox {
public:
    QPoint FRequested{-1, -1};
    TDefaultMonitor FMonitor = TDefaultMonitor::dmActiveForm;
    QString FTitle;
    QPoint FPlaced;
    bool FCentred = false;

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        if (e->spontaneous())
            return;
        if (!FTitle.isEmpty()) {
            // Title bars commonly use a bold face; measure with it so the title fits.
            QFont f = font();
            f.setBold(true);
            const int need = QFontMetrics(f).horizontalAdvance(FTitle) + 50;
            if (width() < need)
                setFixedWidth(need);
        }
        place();
    }

private:
    void place()
    {
        const QSize size = this->size();
        FCentred = FRequested.x() < 0 && FRequested.y() < 0;
        if (FCentred) {
            QScreen* s = monitorScreen(FMonitor);
            FPlaced = s ? CentredIn(s->availableGeometry(), size) : QPoint(0, 0);
        } else {
            int x = FRequested.x();
            int y = FRequested.y();
            FitToWorkArea(x, y, size.height(), size.width());
            FPlaced = QPoint(x, y);
        }
        move(FPlaced);
    }
};

void setGermanCaptions(QMessageBox& box)
{
    for (QAbstractButton* b : box.buttons()) {
        const QString t = ButtonCaption(box.standardButton(b));
        if (!t.isEmpty())
            b->setText(t);
    }
}

}  // namespace

QString ButtonCaption(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return QStringLiteral("OK");
    case QMessageBox::Cancel: return QStringLiteral("Abbrechen");
    case QMessageBox::Yes: return QStringLiteral("&Ja");
    case QMessageBox::No: return QStringLiteral("&Nein");
    case QMessageBox::Abort: return QStringLiteral("&Abbrechen");
    case QMessageBox::Retry: return QStringLiteral("&Wiederholen");
    case QMessageBox::Ignore: return QStringLiteral("&Ignorieren");
    case QMessageBox::YesToAll: return QStringLiteral("Ja für &alle");
    case QMessageBox::NoToAll: return QStringLiteral("N&ein für alle");
    case QMessageBox::Help: return QStringLiteral("&Hilfe");
    case QMessageBox::Close: return QStringLiteral("&Schließen");
    case QMessageBox::Save: return QStringLiteral("&Speichern");
    case QMessageBox::SaveAll: return QStringLiteral("Alle speichern");
    case QMessageBox::Open: return QStringLiteral("Ö&ffnen");
    case QMessageBox::Discard: return QStringLiteral("&Verwerfen");
    case QMessageBox::Apply: return QStringLiteral("Ü&bernehmen");
    case QMessageBox::Reset: return QStringLiteral("&Zurücksetzen");
    case QMessageBox::RestoreDefaults: return QStringLiteral("&Standardwerte");
    default: break;
    }
    return QString();
}

QMessageBox::StandardButton ShowPositionedDialog(const QString& title, const QString& message, TMsgDlgType type,
                                                 TDefaultMonitor monitor, int timeout, const QPoint& pos,
                                                 QMessageBox::StandardButton defaultButton,
                                                 QMessageBox::StandardButtons buttons)
{
    if (buttons == QMessageBox::NoButton)
        buttons = QMessageBox::Ok;
    if (!(buttons & defaultButton))
        defaultButton = QMessageBox::NoButton;
    if (timeout < 0)
        timeout = 0;

    // Owned here, so the box is gone on every way out, exceptions included.
    auto box = std::make_unique<TPositionedBox>();
    box->FRequested = pos;
    box->FMonitor = monitor;
    box->FTitle = title;
    box->setIcon(iconOf(type));
    box->setTextFormat(Qt::PlainText);
    QString shown = message;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box->setText(shown);
    box->setStandardButtons(buttons);
    setGermanCaptions(*box);
    if (defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(defaultButton);
    box->setWindowTitle(title.isEmpty() ? QGuiApplication::applicationDisplayName() : title);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);

    if (platform::HasMessageHook()) {
        // Lay the box out without putting it on the screen, so the hook sees the
        // size and place the box would get.
        box->setAttribute(Qt::WA_DontShowOnScreen, true);
        box->show();
        platform::TMessageRecord rec;
        rec.type = type;
        rec.caption = box->windowTitle();
        rec.text = message;
        rec.buttons = buttons;
        rec.defaultButton = defaultButton;
        rec.pos = box->FPlaced;
        rec.size = box->size();
        rec.centred = box->FCentred;
        rec.timeout = timeout;
        box->hide();
        box.reset();
        return platform::CallMessageHook(rec);
    }

    QMessageBox::StandardButton pressed = QMessageBox::NoButton;
    bool finished = false;
    QObject::connect(box.get(), &QMessageBox::buttonClicked, box.get(),
                     [&](QAbstractButton* b) { pressed = box->standardButton(b); });
    QObject::connect(box.get(), &QDialog::finished, box.get(), [&](int) { finished = true; });

    if (timeout == 0) {
        box->exec();
        return pressed;
    }

    box->show();
    const int rounds = 10 * timeout;
    for (int i = 0; i < rounds && !finished; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (finished)
            break;
        QThread::msleep(100);
    }
    if (!finished) {
        box->hide();
        return QMessageBox::Ok;
    }
    return pressed;
}

QMessageBox::StandardButton MessageAt(const QString& title, const QString& message, TMsgDlgType type,
                                      TDefaultMonitor monitor, int timeout, const QPoint& pos,
                                      QMessageBox::StandardButtons buttons)
{
    QMessageBox::StandardButton def = QMessageBox::Retry;
    if (buttons & QMessageBox::Ok)
        def = QMessageBox::Ok;
    else if (buttons & QMessageBox::Yes)
        def = QMessageBox::Yes;
    return ShowPositionedDialog(title, message, type, monitor, timeout, pos, def, buttons);
}

bool ConfirmAt(const QPoint& pos, const QString& title, const QString& message, TDefaultMonitor monitor)
{
    return ShowPositionedDialog(title, message, TMsgDlgType::mtConfirmation, monitor, 0, pos, QMessageBox::Yes,
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void InformAt(const QPoint& pos, const QString& title, const QString& message, TDefaultMonitor monitor)
{
    ShowPositionedDialog(title, message, TMsgDlgType::mtInformation, monitor, 0, pos, QMessageBox::Ok,
                         QMessageBox::Ok);
}

void ErrorAt(const QPoint& pos, const QString& title, const QString& message, TDefaultMonitor monitor)
{
    ShowPositionedDialog(title, message, TMsgDlgType::mtError, monitor, 0, pos, QMessageBox::Ok, QMessageBox::Ok);
}

void Inform(const QString& message, TDefaultMonitor monitor)
{
    InformAt(CentredPos, QString(), message, monitor);
}

void Error(const QString& message, TDefaultMonitor monitor)
{
    ErrorAt(CentredPos, QString(), message, monitor);
}

}  // namespace common
