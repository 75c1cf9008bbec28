#include "common/MsgDialogs.h"

#include "common/FormPlace.h"
#include "common/WinUtils.h"
#include "platform/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOption>
#include <QThread>
#include <algorithm>
#include <memory>

namespace common {

namespace {

// Picks the screen of a reference window. Without such a window, and for dmDesktop and dmPrimary,
// the primary screen is used, which can be null when there is no screen at all.
QScreen* monitorScreen(TDefaultMonitor monitor)
{
    QWidget* w = nullptr;
    switch (monitor) {
    case TDefaultMonitor::dmActiveForm:
        w = QApplication::activeWindow();
        break;
    case TDefaultMonitor::dmMainForm:
        // Takes the first visible main window; the inner break leaves only this loop. With no main
        // window showing, the active window stands in.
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

// The room a caption needs, inside a layout that sets its window's size.
class TCaptionStrut : public QSpacerItem {
public:
    TCaptionStrut() : QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed) {}
};

// Makes `layout` at least `width` wide (its margins included) with an item
// of its own across all its columns.
void reserveWidth(QLayout& layout, int width)
{
    TCaptionStrut* strut = nullptr;
    for (int i = 0; i < layout.count() && !strut; ++i)
        strut = dynamic_cast<TCaptionStrut*>(layout.itemAt(i));
    const QMargins m = layout.contentsMargins();
    const int inner = std::max(0, width - m.left() - m.right());
    if (strut && strut->sizeHint().width() == inner)
        return;
    if (!strut) {
        strut = new TCaptionStrut;
        if (auto* grid = qobject_cast<QGridLayout*>(&layout))
            grid->addItem(strut, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
        else
            layout.addItem(strut);
    }
    strut->changeSize(inner, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout.invalidate();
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
        // The box fixes its own size from its layout whenever that changes:
        // the caption's width goes into the layout.
        if (!windowTitle().isEmpty() && layout()) {
            reserveWidth(*layout(), CaptionWidth(*this, windowTitle()));
            QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
        }
        place();
    }

private:
    void place()
    {
        const QSize size = this->size();
        // Only two negative coordinates mean centring. (-1, 200) counts as a real position and is
        // fitted to the work area like any other.
        FCentred = FRequested.x() < 0 && FRequested.y() < 0;
        if (FCentred) {
            QScreen* s = monitorScreen(FMonitor);
            FPlaced = s ? CentredIn(s->availableGeometry(), size) : QPoint(0, 0);
        } else {
            int x = FRequested.x();
            int y = FRequested.y();
            // Adjusts x and y in place. Note that the height is passed before the width.
            FitToWorkArea(x, y, size.height(), size.width());
            FPlaced = QPoint(x, y);
        }
        move(FPlaced);
    }
};

// Works on the buttons the box already has, so it must run after setStandardButtons. A button
// without a caption in ButtonCaption keeps Qt's own text.
void setGermanCaptions(QMessageBox& box)
{
    for (QAbstractButton* b : box.buttons()) {
        const QString t = ButtonCaption(box.standardButton(b));
        if (!t.isEmpty())
            b->setText(t);
    }
}

// Marks of MessagePath: a word joiner between the characters of a path keeps
// the box from breaking the line inside it (Qt breaks after "/" and "-"), and a
// no-break space stands for a blank of the path.
constexpr char16_t kWordJoiner = 0x2060;
constexpr char16_t kNoBreakSpace = 0x00A0;

// The widest single word the standard box shows unbroken on `screen`: it breaks
// a word anywhere once the box would get wider than min(screen width - 480,
// 1000) pixels (the whole screen on small screens); the icon and the margins
// take about 150 of them.
int unbrokenWordWidth(const QScreen* screen)
{
    // A 1920 pixel wide work area gives min(1440, 1000) = 1000 and so 850 for the word; 1280 gives
    // 800 and 650. No screen counts as 1024, giving 874. The result never drops below 120.
    const int sw = screen ? screen->availableGeometry().width() : 1024;
    const int box = sw <= 1024 ? sw : std::min(sw - 480, 1000);
    return std::max(120, box - 150);
}

}  // namespace

QString ApplicationTitle()
{
    // The property wins as soon as it is set, even to an empty string. The qApp test allows calls
    // made before the application object exists.
    const QVariant title = qApp ? qApp->property("ApplicationTitle") : QVariant();
    return title.isValid() ? title.toString() : QGuiApplication::applicationDisplayName();
}

int TitleBarHeight(const QWidget& window)
{
    // The frame the window manager drew, when the window has one: its top is
    // the title bar and the border, the bottom the border alone.
    const QMargins frame = FrameMargins(&window);
    int bar = frame.top() - frame.bottom();
    if (bar <= 0) {
        QStyleOptionTitleBar opt;
        opt.initFrom(&window);
        bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, &window);
    }
    // A bar holds at least a line of its font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return std::max(bar, QFontMetrics(font).height() + 6);
}

int CaptionWidth(const QWidget& window, const QString& title)
{
    // Title bars commonly use a bold face, often the platform's title font;
    // measure with the wider of the two so the title fits.
    QFont own = window.font();
    own.setBold(true);
    QFont bar = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    bar.setBold(true);
    const int text = std::max(QFontMetrics(own).horizontalAdvance(title), QFontMetrics(bar).horizontalAdvance(title));
    // Beside the title the bar holds the window's icon and up to three
    // buttons, each about as wide as the bar is high.
    return text + std::max(50, 4 * TitleBarHeight(window) + 16);
}

void FitCaption(QWidget& window)
{
    // A caption wider than the screen gets the screen's width and no more.
    int need = CaptionWidth(window, window.windowTitle());
    if (const QScreen* s = window.screen())
        need = std::min(need, s->availableGeometry().width() - 40);
    // A layout that fixes the window's size would undo any width given here:
    // the caption's width becomes part of the layout.
    if (QLayout* l = window.layout(); l && l->sizeConstraint() == QLayout::SetFixedSize) {
        reserveWidth(*l, need);
        l->activate();
        return;
    }
    if (window.width() >= need)
        return;
    if (window.minimumWidth() == window.maximumWidth())
        window.setFixedWidth(need);
    else
        window.resize(need, window.height());
}

namespace {

class TCaptionFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() == QEvent::Show || e->type() == QEvent::WindowTitleChange) && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            // A window of fixed size takes the size its content has now (a
            // title set or a font changed since it was made), then its caption's.
            if (e->type() == QEvent::Show && w->minimumSize() == w->maximumSize() && w->layout()) {
                w->layout()->activate();
                w->setFixedSize(w->size().expandedTo(w->sizeHint()));
            }
            FitCaption(*w);
        }
        return false;
    }
};

}  // namespace

void KeepCaptionReadable(QWidget& window, bool now)
{
    window.installEventFilter(new TCaptionFitter(&window));
    if (now)
        FitCaption(window);
}

Qt::WindowFlags DialogFlags()
{
    // CustomizeWindowHint switches off the default decorations, so only the hints listed here
    // apply and there are no minimise or maximise buttons.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

Qt::WindowFlags TitleOnlyFlags() { return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint; }

// Shortens a too wide path in the middle, then marks it. Measuring comes first, on the unmarked
// text. "a b" becomes a, joiner, no-break space, joiner, b; MessageText takes the marks out again.
QString MessagePath(const QString& path)
{
    const QFontMetrics fm(QApplication::font("QMessageBox"));
    const int limit = unbrokenWordWidth(monitorScreen(TDefaultMonitor::dmActiveForm));
    const QString shown = fm.horizontalAdvance(path) > limit ? fm.elidedText(path, Qt::ElideMiddle, limit) : path;
    QString marked;
    marked.reserve(shown.size() * 2);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        marked += c == QLatin1Char(' ') ? QChar(kNoBreakSpace) : c;
        // Between the halves of a surrogate pair nothing may be inserted.
        if (i + 1 < shown.size() && !c.isHighSurrogate())
            marked += QChar(kWordJoiner);
    }
    return marked;
}

// Undoes the marks of MessagePath but cannot restore an elided middle. No-break spaces that were
// in the message from the start also become ordinary blanks.
QString MessageText(const QString& message)
{
    QString plain = message;
    plain.remove(QChar(kWordJoiner));
    plain.replace(QChar(kNoBreakSpace), QLatin1Char(' '));
    return plain;
}

// "&" marks the access key. Yes and YesToAll use different keys (J and A), as do No and NoToAll (N
// and E), so they can share a box. An empty result means there is no caption for that button.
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

namespace {
// The function-local static is created on first use, so SetBoxPause works even during static
// initialisation. While it is empty, the timed loop really sleeps.
TBoxPause& BoxPause()
{
    static TBoxPause pause;
    return pause;
}
}  // namespace

void SetBoxPause(TBoxPause pause) { BoxPause() = std::move(pause); }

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
    box->setWindowTitle(title.isEmpty() ? ApplicationTitle() : title);
    box->setWindowFlags(DialogFlags() | Qt::WindowStaysOnTopHint);

    if (platform::HasMessageHook()) {
        // Lay the box out without putting it on the screen, so the hook sees the
        // size and place the box would get.
        box->setAttribute(Qt::WA_DontShowOnScreen, true);
        box->show();
        platform::TMessageRecord rec;
        rec.type = type;
        rec.caption = box->windowTitle();
        rec.text = MessageText(message);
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
                     platform::Guarded([&](QAbstractButton* b) { pressed = box->standardButton(b); }));
    QObject::connect(box.get(), &QDialog::finished, box.get(), platform::Guarded([&](int) { finished = true; }));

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
        if (BoxPause())
            BoxPause()(100);
        else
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
    // The default is Ok if present, otherwise Yes, otherwise Retry. With Ok and Yes both offered,
    // Ok wins.
    QMessageBox::StandardButton def = QMessageBox::Retry;
    if (buttons & QMessageBox::Ok)
        def = QMessageBox::Ok;
    else if (buttons & QMessageBox::Yes)
        def = QMessageBox::Yes;
    return ShowPositionedDialog(title, message, type, monitor, timeout, pos, def, buttons);
}

bool ConfirmAt(const QPoint& pos, const QString& title, const QString& message, TDefaultMonitor monitor)
{
    // Any result other than Yes counts as a refusal, including a box closed without a button. The
    // timeout of 0 means the question waits for the user and never gets the timeout's Ok.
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
    // The empty title makes the box show ApplicationTitle().
    InformAt(CentredPos, QString(), message, monitor);
}

void Error(const QString& message, TDefaultMonitor monitor)
{
    ErrorAt(CentredPos, QString(), message, monitor);
}

}  // namespace common
