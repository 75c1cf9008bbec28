#include "testsupport/LayoutCheck.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

namespace testsupport {

namespace {

QString shortText(QString t)
{
    t.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    if (t.size() > 60)
        t = t.left(57) + QStringLiteral("...");
    return t;
}

QString textOf(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    return QString();
}

// "QLabel lblJahr "Jahr:" (40x16) in "Auswertungen"".
QString describe(const QWidget* w)
{
    QString d = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        d += QLatin1Char(' ') + w->objectName();
    const QString t = textOf(w);
    if (!t.isEmpty())
        d += QStringLiteral(" \"") + shortText(t) + QLatin1Char('"');
    d += QStringLiteral(" (%1x%2 at %3,%4)").arg(w->width()).arg(w->height()).arg(w->x()).arg(w->y());
    if (const QWidget* top = w->window(); top != w)
        d += QStringLiteral(" in \"") + top->windowTitle() + QLatin1Char('"');
    else
        d += QStringLiteral(" titled \"") + w->windowTitle() + QLatin1Char('"');
    return d;
}

QString sizeText(const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// The text a button or check box draws: mnemonics shown as underlines.
QSize mnemonicTextSize(const QFontMetrics& fm, const QString& text)
{
    return text.isEmpty() ? QSize() : fm.size(Qt::TextShowMnemonic, text);
}

void checkLabel(const QLabel* l, QStringList& faults)
{
    if (l->text().isEmpty() && l->pixmap().isNull())
        return;
    if (l->wordWrap()) {
        // A wrapping label needs its longest word across and all its lines down.
        const int needW = l->minimumSizeHint().width();
        const int needH = l->heightForWidth(l->width());
        if (l->width() < needW || (needH > 0 && l->height() < needH))
            faults << QStringLiteral("text does not fit: %1 needs %2 across and %3 down")
                          .arg(describe(l))
                          .arg(needW)
                          .arg(needH);
        return;
    }
    const QSize need = l->sizeHint();
    if (l->width() < need.width() || l->height() < need.height())
        faults << QStringLiteral("text does not fit: %1 needs %2").arg(describe(l), sizeText(need));
}

void checkPushButton(const QPushButton* b, QStringList& faults)
{
    if (b->text().isEmpty())
        return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    opt.features = QStyleOptionButton::None;
    if (b->isDefault() || b->autoDefault())
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (b->menu())
        opt.features |= QStyleOptionButton::HasMenu;
    const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    const QSize text = mnemonicTextSize(b->fontMetrics(), b->text());
    int needW = text.width() + b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b);
    int needH = text.height();
    if (!b->icon().isNull()) {
        needW += b->iconSize().width() + 4;
        needH = std::max(needH, b->iconSize().height());
    }
    if (b->menu())
        needW += b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b);
    if (contents.width() < needW || contents.height() < needH)
        faults << QStringLiteral("text does not fit: %1 needs contents of %2x%3, has %4")
                      .arg(describe(b))
                      .arg(needW)
                      .arg(needH)
                      .arg(sizeText(contents.size()));
}

// Check boxes, radio buttons and tool buttons size themselves to exactly
// their text and indicator: the size hint is what they need.
void checkByHint(const QWidget* w, QStringList& faults)
{
    const QSize need = w->sizeHint();
    if (w->width() < need.width() || w->height() < need.height())
        faults << QStringLiteral("text does not fit: %1 needs %2").arg(describe(w), sizeText(need));
}

QRect groupBoxTitle(const QGroupBox* g)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = Qt::Alignment(g->alignment());
    opt.subControls = QStyle::SC_GroupBoxFrame;
    if (!g->title().isEmpty())
        opt.subControls |= QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat())
        opt.features |= QStyleOptionFrame::Flat;
    QRect r = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    if (g->isCheckable())
        r |= g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, g);
    return r;
}

void checkGroupBox(const QGroupBox* g, QStringList& faults)
{
    if (g->title().isEmpty())
        return;
    const QRect title = groupBoxTitle(g);
    if (!g->rect().contains(title))
        faults << QStringLiteral("title does not fit: %1 needs %2 across from %3")
                      .arg(describe(g))
                      .arg(title.width())
                      .arg(title.x());
    for (const QObject* o : g->children()) {
        auto* c = qobject_cast<const QWidget*>(o);
        if (c && !c->isWindow() && c->isVisible() && c->geometry().intersects(title))
            faults << QStringLiteral("covers the title of %1: %2").arg(describe(g), describe(c));
    }
}

QSize headerSectionNeed(const QHeaderView* h, int logical)
{
    const QAbstractItemModel* m = h->model();
    const QString text = m->headerData(logical, h->orientation(), Qt::DisplayRole).toString();
    const QVariant deco = m->headerData(logical, h->orientation(), Qt::DecorationRole);
    if (text.isEmpty() && !deco.isValid())
        return QSize();
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.state = QStyle::State_None;
    opt.section = logical;
    opt.orientation = h->orientation();
    opt.text = text;
    QFont font = h->font();
    const QVariant f = m->headerData(logical, h->orientation(), Qt::FontRole);
    if (f.isValid() && f.canConvert<QFont>())
        font = f.value<QFont>();
    opt.fontMetrics = QFontMetrics(font);
    if (deco.canConvert<QIcon>())
        opt.icon = deco.value<QIcon>();
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() == logical)
        opt.sortIndicator = h->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                           : QStyleOptionHeader::SortUp;
    return h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h);
}

// Header sections: along the header each section must hold its text; across
// it the header itself must (its height for columns, its width for rows).
void checkHeader(const QHeaderView* h, const QString& viewName, QStringList& faults)
{
    if (!h->model() || !h->isVisible())
        return;
    const bool horizontal = h->orientation() == Qt::Horizontal;
    const int extent = horizontal ? h->viewport()->width() : h->viewport()->height();
    for (int logical = 0; logical < h->count(); ++logical) {
        if (h->isSectionHidden(logical) || h->sectionSize(logical) <= 0)
            continue;
        const int pos = h->sectionViewportPosition(logical);
        // Only what is on the screen: a long list's rows out of sight are
        // not laid out yet.
        if (!horizontal && (pos + h->sectionSize(logical) <= 0 || pos >= extent))
            continue;
        const QSize need = headerSectionNeed(h, logical);
        if (need.isEmpty())
            continue;
        const int along = horizontal ? need.width() : need.height();
        const int across = horizontal ? need.height() : need.width();
        const int acrossHas = horizontal ? h->height() : h->width();
        if (h->sectionSize(logical) < along || acrossHas < across)
            faults << QStringLiteral("header text does not fit: %1 section %2 \"%3\" of %4 is %5x%6, needs %7")
                          .arg(horizontal ? QStringLiteral("column") : QStringLiteral("row"))
                          .arg(logical)
                          .arg(shortText(h->model()->headerData(logical, h->orientation()).toString()))
                          .arg(viewName)
                          .arg(horizontal ? h->sectionSize(logical) : acrossHas)
                          .arg(horizontal ? acrossHas : h->sectionSize(logical))
                          .arg(sizeText(need));
    }
}

// The style option a view gives its delegate (the view's own routine for it is
// protected): font, alignment and sizes as the view draws its items.
QStyleOptionViewItem viewItemOption(const QAbstractItemView* v)
{
    QStyleOptionViewItem opt;
    opt.initFrom(v);
    opt.state &= ~QStyle::State_MouseOver;
    opt.font = v->font();
    opt.fontMetrics = v->fontMetrics();
    opt.decorationSize = v->iconSize().isValid()
                             ? v->iconSize()
                             : QSize(v->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, v),
                                     v->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, v));
    opt.decorationPosition = QStyleOptionViewItem::Left;
    opt.decorationAlignment = Qt::AlignCenter;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.textElideMode = v->textElideMode();
    opt.showDecorationSelected = v->style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, v);
    if (auto* t = qobject_cast<const QTableView*>(v))
        if (t->wordWrap())
            opt.features |= QStyleOptionViewItem::WrapText;
    if (auto* t = qobject_cast<const QTreeView*>(v))
        if (t->wordWrap())
            opt.features |= QStyleOptionViewItem::WrapText;
    if (auto* l = qobject_cast<const QListView*>(v))
        if (l->wordWrap())
            opt.features |= QStyleOptionViewItem::WrapText;
    return opt;
}

// Every cell (or list entry) the viewport shows must hold its text.
void checkCells(const QAbstractItemView* v, QStringList& faults)
{
    const QAbstractItemModel* m = v->model();
    if (!m)
        return;
    if (auto* l = qobject_cast<const QListView*>(v); l && l->viewMode() != QListView::ListMode)
        return;
    const QModelIndex root = v->rootIndex();
    const QRect port = v->viewport()->rect();
    const QModelIndex first = v->indexAt(QPoint(1, 1));
    const int rows = m->rowCount(root);
    int columns = m->columnCount(root);
    if (auto* l = qobject_cast<const QListView*>(v))
        columns = std::min(columns, l->modelColumn() + 1);
    const int firstColumn = qobject_cast<const QListView*>(v) ? qobject_cast<const QListView*>(v)->modelColumn() : 0;
    const bool isList = qobject_cast<const QListView*>(v) != nullptr;
    int reported = 0;
    for (int r = first.isValid() ? first.row() : 0; r < rows && reported < 5; ++r) {
        bool anyShown = false;
        bool below = false;
        for (int c = firstColumn; c < columns && reported < 5; ++c) {
            const QModelIndex idx = m->index(r, c, root);
            const QRect cell = v->visualRect(idx);
            if (cell.isEmpty())
                continue;
            if (cell.top() >= port.bottom()) {
                below = true;
                break;
            }
            if (!cell.intersects(port))
                continue;
            anyShown = true;
            const QString text = idx.data(Qt::DisplayRole).toString();
            if (text.isEmpty() && !idx.data(Qt::DecorationRole).isValid())
                continue;
            QStyleOptionViewItem opt = viewItemOption(v);
            opt.rect = cell;
            const QAbstractItemDelegate* d = v->itemDelegateForIndex(idx);
            const QSize need = d ? d->sizeHint(opt, idx) : QSize();
            // A list sizes its entries to their text and scrolls sideways:
            // an entry is readable when it ends inside the list.
            const bool pastEdge = isList && cell.right() > port.right();
            if (cell.width() < need.width() || cell.height() < need.height() || pastEdge) {
                faults << QStringLiteral("cell text does not fit: row %1 column %2 \"%3\" of %4 is %5, needs %6%7")
                              .arg(r)
                              .arg(c)
                              .arg(shortText(text))
                              .arg(describe(v))
                              .arg(sizeText(cell.size()))
                              .arg(sizeText(need))
                              .arg(pastEdge ? QStringLiteral(" inside the list") : QString());
                ++reported;
            }
        }
        if (below || (!anyShown && r > (first.isValid() ? first.row() : 0)))
            break;
    }
}

void checkComboBox(const QComboBox* c, QStringList& faults)
{
    const QFontMetrics fm = c->fontMetrics();
    if (c->minimumSizeHint().height() > c->height())
        faults << QStringLiteral("too low for its font: %1 needs %2 down")
                      .arg(describe(c))
                      .arg(c->minimumSizeHint().height());
    if (c->isEditable())
        return;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    for (int i = 0; i < c->count(); ++i) {
        int need = fm.horizontalAdvance(c->itemText(i));
        if (!c->itemIcon(i).isNull())
            need += c->iconSize().width() + 4;
        if (field.width() < need) {
            faults << QStringLiteral("entry does not fit: \"%1\" of %2 needs %3 across, has %4")
                          .arg(shortText(c->itemText(i)), describe(c))
                          .arg(need)
                          .arg(field.width());
            break;
        }
    }
}

void checkSpinBox(const QAbstractSpinBox* s, QStringList& faults)
{
    if (s->minimumSizeHint().height() > s->height())
        faults << QStringLiteral("too low for its font: %1 needs %2 down")
                      .arg(describe(s))
                      .arg(s->minimumSizeHint().height());
    const QLineEdit* e = s->findChild<const QLineEdit*>();
    if (!e)
        return;
    // The edit's own margins (2 on each side) and room for the cursor.
    const int need = s->fontMetrics().horizontalAdvance(s->text()) + 5;
    const QMargins m = e->textMargins();
    const int has = e->contentsRect().width() - m.left() - m.right();
    if (has < need)
        faults << QStringLiteral("text does not fit: %1 needs %2 across in its field, has %3")
                      .arg(describe(s))
                      .arg(need)
                      .arg(has);
}

void checkLineEdit(const QLineEdit* e, QStringList& faults)
{
    if (qobject_cast<const QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<const QComboBox*>(e->parentWidget()))
        return;
    const int need = e->minimumSizeHint().height();
    if (e->height() < need)
        faults << QStringLiteral("too low for its font: %1 needs %2 down").arg(describe(e)).arg(need);
}

// Children a widget arranges over or beside each other on purpose.
bool ignoredChild(const QWidget* c)
{
    return c->isWindow() || !c->isVisible() || qobject_cast<const QRubberBand*>(c) ||
           qobject_cast<const QSizeGrip*>(c) || qobject_cast<const QMenu*>(c);
}

// Content that scrolls may lie beyond its parent.
bool scrolls(const QWidget* parent)
{
    const QWidget* pp = parent->parentWidget();
    if (auto* a = qobject_cast<const QAbstractScrollArea*>(pp))
        if (a->viewport() == parent)
            return true;
    return parent->objectName().startsWith(QLatin1String("qt_scrollarea_"));
}

void checkSiblings(const QWidget* parent, QStringList& faults)
{
    QList<const QWidget*> kids;
    for (const QObject* o : parent->children())
        if (auto* c = qobject_cast<const QWidget*>(o); c && !ignoredChild(c))
            kids << c;
    const bool mayExceed = scrolls(parent);
    for (qsizetype i = 0; i < kids.size(); ++i) {
        const QRect gi = kids[i]->geometry();
        if (!mayExceed && !parent->isWindow() && !parent->rect().contains(gi) && !gi.isEmpty())
            faults << QStringLiteral("sticks out of its parent %1: %2").arg(describe(parent), describe(kids[i]));
        else if (!mayExceed && parent->isWindow() && !parent->rect().contains(gi) && !gi.isEmpty())
            faults << QStringLiteral("sticks out of the window: %1").arg(describe(kids[i]));
        if (mayExceed)
            continue;
        for (qsizetype j = i + 1; j < kids.size(); ++j)
            if (gi.intersects(kids[j]->geometry()))
                faults << QStringLiteral("controls overlap: %1 and %2").arg(describe(kids[i]), describe(kids[j]));
    }
}

void checkWidget(const QWidget* w, QStringList& faults)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        checkLabel(l, faults);
    else if (auto* b = qobject_cast<const QPushButton*>(w))
        checkPushButton(b, faults);
    else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        checkByHint(w, faults);
    else if (auto* t = qobject_cast<const QToolButton*>(w); t && !t->text().isEmpty() &&
                                                             t->toolButtonStyle() != Qt::ToolButtonIconOnly)
        checkByHint(w, faults);
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        checkGroupBox(g, faults);
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        checkComboBox(c, faults);
    else if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        checkSpinBox(s, faults);
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        checkLineEdit(e, faults);
    else if (auto* v = qobject_cast<const QAbstractItemView*>(w); v && !qobject_cast<const QHeaderView*>(w)) {
        if (auto* t = qobject_cast<const QTableView*>(v)) {
            checkHeader(t->horizontalHeader(), describe(v), faults);
            checkHeader(t->verticalHeader(), describe(v), faults);
        } else if (auto* t = qobject_cast<const QTreeView*>(v)) {
            checkHeader(t->header(), describe(v), faults);
        }
        checkCells(v, faults);
    }
}

void walk(const QWidget* w, QStringList& faults)
{
    checkWidget(w, faults);
    checkSiblings(w, faults);
    for (const QObject* o : w->children())
        if (auto* c = qobject_cast<const QWidget*>(o); c && !c->isWindow() && c->isVisible())
            walk(c, faults);
}

}  // namespace

namespace {

// A title bar shows the caption beside the window's icon and up to three
// buttons, each about a square of the bar's height, in a bold face (the
// window's own or the platform's title font, whichever is wider). The bar's
// height is the frame the window manager drew, else the style's.
void captionFault(const QWidget& top, QStringList& faults)
{
    const QString title = top.windowTitle();
    if (!top.isWindow() || title.isEmpty() || (top.windowFlags() & Qt::FramelessWindowHint) ||
        (top.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect g = top.geometry();
    // A frame not known yet (or being redrawn) is none.
    QRect f = top.frameGeometry();
    if (!f.contains(g))
        f = g;
    int bar = (g.top() - f.top()) - (f.bottom() - g.bottom());
    if (bar <= 0) {
        QStyleOptionTitleBar opt;
        opt.initFrom(&top);
        bar = top.style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, &top);
    }
    QFont own = top.font();
    own.setBold(true);
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int text = std::max(QFontMetrics(own).horizontalAdvance(title), QFontMetrics(titleFont).horizontalAdvance(title));
    const int need = text + 4 * bar;
    if (f.width() < need)
        faults << QStringLiteral("caption cut: %1 is %2 wide, its caption with icon and three buttons needs %3")
                      .arg(describe(&top))
                      .arg(f.width())
                      .arg(need);
}

// With QW_SCREENSHOT_DIR set (scripts/screenshots.sh runs the layout tests
// under a real window manager), each window checked is also kept as a
// picture of the screen where its frame lies, title bar included:
// <dir>/<program>-<caption>.png, numbered when the same window comes again.
void keepScreenshot(const QWidget& top)
{
    const QString dir = qEnvironmentVariable("QW_SCREENSHOT_DIR");
    QScreen* screen = top.screen();
    if (dir.isEmpty() || !screen || !top.isVisible())
        return;
    // The window manager draws the frame after the window is mapped.
    QTest::qWait(300);
    const QRect frame = top.frameGeometry().intersected(screen->geometry());
    const QRect at = frame.translated(-screen->geometry().topLeft());
    const QPixmap shot = screen->grabWindow(0, at.x(), at.y(), at.width(), at.height());
    QString name = top.windowTitle().isEmpty() ? top.objectName() : top.windowTitle();
    if (name.isEmpty())
        name = QString::fromLatin1(top.metaObject()->className());
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9ÄÖÜäöüß._ -]+"));
    name = QCoreApplication::applicationName() + QLatin1Char('-') + name.replace(unsafe, QStringLiteral("_")).trimmed();
    QDir().mkpath(dir);
    QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    for (int n = 2; QFile::exists(path); ++n)
        path = QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name).arg(n));
    if (!shot.save(path))
        qWarning("could not keep the screenshot %s", qPrintable(path));
}

}  // namespace

QStringList LayoutFaults(const QWidget& top)
{
    // What the event loop does before the user sees a change: each layout
    // that changed tells its parent's, one round for each level.
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList faults;
    if (!top.isVisible()) {
        faults << QStringLiteral("not shown: %1").arg(describe(&top));
        return faults;
    }
    if (const QScreen* s = top.screen()) {
        const QRect area = s->availableGeometry();
        // A frame the window manager has not reported yet is none.
        QRect frame = top.frameGeometry();
        if (!frame.contains(top.geometry()))
            frame = top.geometry();
        if (!area.contains(frame))
            faults << QStringLiteral("window outside the screen: %1, frame %2x%3 at %4,%5, screen %6x%7 at %8,%9")
                          .arg(describe(&top))
                          .arg(frame.width())
                          .arg(frame.height())
                          .arg(frame.x())
                          .arg(frame.y())
                          .arg(area.width())
                          .arg(area.height())
                          .arg(area.x())
                          .arg(area.y());
    }
    captionFault(top, faults);
    walk(&top, faults);
    keepScreenshot(top);
    return faults;
}

void ShowForLayout(QWidget& w)
{
    w.show();
    if (!QTest::qWaitForWindowExposed(&w, 2000))
        qWarning("window \"%s\" was not exposed", qPrintable(w.windowTitle()));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

namespace {

// Windows that set a font of their own would not see a larger application
// font: their fonts grow by the same factor when they are polished, and again
// whenever the code sets a new one.
class TFontScaler : public QObject {
public:
    TFontScaler(double factor, QObject* parent) : QObject(parent), FFactor(factor) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() != QEvent::Polish && e->type() != QEvent::FontChange) || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->testAttribute(Qt::WA_SetFont))
            return false;
        const QFont now = w->font();
        const QVariant scaled = w->property(kScaledFont);
        if (scaled.isValid() && scaled.value<QFont>() == now)
            return false;
        // A font made from the (grown) font around it, as a bold variant of
        // it, has grown already.
        const QFont around = w->parentWidget() && !w->isWindow() ? w->parentWidget()->font() : QApplication::font();
        if (now.pointSizeF() > 0 && qFuzzyCompare(now.pointSizeF(), around.pointSizeF()))
            return false;
        if (now.pixelSize() > 0 && now.pixelSize() == around.pixelSize())
            return false;
        QFont f = now;
        if (f.pointSizeF() > 0)
            f.setPointSizeF(f.pointSizeF() * FFactor);
        else if (f.pixelSize() > 0)
            f.setPixelSize(qRound(f.pixelSize() * FFactor));
        w->setProperty(kScaledFont, f);
        w->setFont(f);
        return false;
    }

private:
    static constexpr const char* kScaledFont = "qwLayoutCheckScaledFont";
    double FFactor;
};

}  // namespace

double ScaleApplicationFont(double factor)
{
    if (factor <= 0 || qFuzzyCompare(factor, 1.0))
        return 1.0;
    qApp->installEventFilter(new TFontScaler(factor, qApp));
    QFont f = QApplication::font();
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * factor);
    else
        f.setPixelSize(qRound(f.pixelSize() * factor));
    QApplication::setFont(f);
    return factor;
}

double ScaleApplicationFontFromEnvironment()
{
    bool ok = false;
    const double factor = qEnvironmentVariable("QW_FONT_SCALE").toDouble(&ok);
    return ok ? ScaleApplicationFont(factor) : 1.0;
}

void UseOffscreenScreen(const QString& folder, int width, int height)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    bool ok = false;
    double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || scale <= 0)
        scale = 1;
    const QString config = folder + QStringLiteral("/screen.json");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QStringLiteral(R"({"screens": [{"name": "Bildschirm", "x": 0, "y": 0, "width": %1, "height": %2,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(qRound(width * scale))
                .arg(qRound(height * scale))
                .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
}

}  // namespace testsupport
