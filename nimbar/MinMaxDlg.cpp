#include "MinMaxDlg.h"

#include "platform/Application.h"
#include "common/MsgDialogs.h"
#include "common/Numbers.h"
#include "common/FormPlace.h"
#include "common/WinUtils.h"
#include "platform/Folders.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace nimbar {

namespace {

// In calendar order: a month's place in the list plus 1 is its number, which Zeitraum and
// SetPeriod rely on. The texts are UTF-8 because of the umlaut in März.
const char* const MonthNames[12] = {"Januar", "Februar", "März", "April", "Mai", "Juni",
                                    "Juli", "August", "September", "Oktober", "November", "Dezember"};

constexpr int MinYear = 1900;
constexpr int MaxYear = 2100;

QComboBox* MonthList(QWidget* parent)
{
    auto* cb = new QComboBox(parent);
    for (const char* n : MonthNames)
        cb->addItem(QString::fromUtf8(n));
    return cb;
}

QSpinBox* YearEdit(QWidget* parent)
{
    auto* se = new QSpinBox(parent);
    se->setRange(MinYear, MaxYear);
    return se;
}

QLineEdit* DateEdit(QWidget* parent)
{
    auto* ed = new QLineEdit(parent);
    ed->setReadOnly(true);
    ed->setAlignment(Qt::AlignCenter);
    // Measured with a full date, the longest text MValueDateText makes for a four-digit year.
    ed->setFixedWidth(ed->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 16);
    ed->setToolTip(QStringLiteral("Doppelklick zeigt den Monat im Diagramm"));
    return ed;
}

QPushButton* ShowButton(QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("Anzeigen"), parent);
    // Enter in a year edit must not trigger a button of the window.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TLabeledValue::TLabeledValue(const QString& caption, const QString& unit, QWidget* parent)
    : QWidget(parent)
    , EditLabel(new QLabel(caption, this))
    , Edit(new QLineEdit(this))
    , UnitLabel(new QLabel(unit, this))
{
    Edit->setReadOnly(true);
    Edit->setAlignment(Qt::AlignRight);
    // Room for a sign, five digits and one decimal in the current font.
    Edit->setFixedWidth(Edit->fontMetrics().horizontalAdvance(QStringLiteral("-00000,0")) + 16);
    EditLabel->setBuddy(Edit);
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    g->addWidget(EditLabel, 0, 0, 1, 2);
    g->addWidget(Edit, 1, 0);
    g->addWidget(UnitLabel, 1, 1);
    g->setColumnStretch(0, 1);
}

TMinMaxDialog::TMinMaxDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("MinMaxDialog"));
    setWindowTitle(QStringLiteral("Auswertungen"));
    common::KeepCaptionReadable(*this);
    setModal(false);
    // The note on years that failed makes the window taller after it was
    // placed: it is placed again by its start rule, inside the work area.
    common::KeepInWorkArea(this, [](const QPoint& corner, const QSize& frame, const QRect& area) {
        return FitMinMaxPos(corner, frame, area);
    });

    // Zeitraum
    auto* gbZeit = new QGroupBox(QStringLiteral("Zeitraum"), this);
    cbVonMonat = MonthList(gbZeit);
    seVonJahr = YearEdit(gbZeit);
    cbBisMonat = MonthList(gbZeit);
    seBisJahr = YearEdit(gbZeit);
    leRain = new TLabeledValue(QStringLiteral("Niederschlag"), QStringLiteral("mm"), gbZeit);
    btnRefresh = new QToolButton(gbZeit);
    btnRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnRefresh->setToolTip(QStringLiteral("Zeitraum an Diagramm anpassen"));
    auto* gz = new QGridLayout(gbZeit);
    gz->addWidget(new QLabel(QStringLiteral("von:"), gbZeit), 0, 0);
    gz->addWidget(cbVonMonat, 0, 1);
    gz->addWidget(seVonJahr, 0, 2);
    gz->addWidget(new QLabel(QStringLiteral("bis:"), gbZeit), 1, 0);
    gz->addWidget(cbBisMonat, 1, 1);
    gz->addWidget(seBisJahr, 1, 2);
    gz->addWidget(leRain, 0, 4, 2, 1, Qt::AlignBottom);
    gz->addWidget(btnRefresh, 1, 5, Qt::AlignBottom);
    gz->setColumnMinimumWidth(3, 12);
    gz->setColumnStretch(3, 1);

    // Tageswerte: temperature and pressure extremes.
    auto* gbTag = new QGroupBox(QStringLiteral("Tageswerte"), this);
    leTagMinT = new TLabeledValue(QStringLiteral("min. Temperatur"), QStringLiteral("°C"), gbTag);
    leTagMaxT = new TLabeledValue(QStringLiteral("max. Temperatur"), QStringLiteral("°C"), gbTag);
    leTagMinP = new TLabeledValue(QStringLiteral("min. Luftdruck"), QStringLiteral("hPa"), gbTag);
    leTagMaxP = new TLabeledValue(QStringLiteral("max. Luftdruck"), QStringLiteral("hPa"), gbTag);
    edTagMinT = DateEdit(gbTag);
    edTagMaxT = DateEdit(gbTag);
    edTagMinP = DateEdit(gbTag);
    edTagMaxP = DateEdit(gbTag);
    sbTagMinT = ShowButton(gbTag);
    sbTagMaxT = ShowButton(gbTag);
    sbTagMinP = ShowButton(gbTag);
    sbMaxTagP = ShowButton(gbTag);
    auto* gt = new QGridLayout(gbTag);
    gt->setHorizontalSpacing(8);
    auto placeDay = [gt](int row, int col, TLabeledValue* le, QLineEdit* ed, QPushButton* sb) {
        gt->addWidget(le, row * 2, col, 1, 2);
        gt->addWidget(ed, row * 2 + 1, col);
        gt->addWidget(sb, row * 2 + 1, col + 1);
    };
    placeDay(0, 0, leTagMinT, edTagMinT, sbTagMinT);
    placeDay(0, 3, leTagMaxT, edTagMaxT, sbTagMaxT);
    placeDay(1, 0, leTagMinP, edTagMinP, sbTagMinP);
    placeDay(1, 3, leTagMaxP, edTagMaxP, sbMaxTagP);
    gt->setColumnMinimumWidth(2, 16);
    gt->setColumnStretch(2, 1);

    // Precipitation: day, month, year.
    auto rainGroup = [this](const QString& title, TLabeledValue*& le, QLineEdit*& ed, QPushButton*& sb) {
        auto* gb = new QGroupBox(title, this);
        le = new TLabeledValue(QStringLiteral("max. Niederschlag"), QStringLiteral("mm"), gb);
        ed = DateEdit(gb);
        sb = ShowButton(gb);
        auto* g = new QGridLayout(gb);
        g->addWidget(le, 0, 0, 1, 2);
        g->addWidget(ed, 1, 0);
        g->addWidget(sb, 1, 1);
        return gb;
    };
    auto* gbTagN = rainGroup(QStringLiteral("Tageswert"), leTagN, edTagN, sbTagN);
    auto* gbMonN = rainGroup(QStringLiteral("Monatswert"), leMonN, edMonN, sbMonN);
    auto* gbJahrN = rainGroup(QStringLiteral("Jahreswert"), leJahrN, edJahrN, sbJahrN);
    auto* rain = new QHBoxLayout;
    rain->addWidget(gbTagN);
    rain->addWidget(gbMonN);
    rain->addWidget(gbJahrN);

    meHinweis = new QPlainTextEdit(this);
    meHinweis->setReadOnly(true);
    meHinweis->setMaximumHeight(fontMetrics().lineSpacing() * 4);
    meHinweis->setStyleSheet(QStringLiteral("color: #b00000"));
    meHinweis->hide();

    OKBtn = new QPushButton(QStringLiteral("Schließen"), this);
    OKBtn->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);

    auto* top = new QVBoxLayout(this);
    top->addWidget(gbZeit);
    top->addWidget(gbTag);
    top->addLayout(rain);
    top->addWidget(meHinweis);
    top->addLayout(bottom);
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes through the window from top to bottom: the period, then each
    // result with its date and its "Anzeigen" button, the results in reading order.
    QWidget* const order[] = {cbVonMonat,      seVonJahr, cbBisMonat, seBisJahr,       leRain->Edit, btnRefresh,
                                    leTagMinT->Edit, edTagMinT, sbTagMinT,  leTagMaxT->Edit, edTagMaxT,    sbTagMaxT,
                                    leTagMinP->Edit, edTagMinP, sbTagMinP,  leTagMaxP->Edit, edTagMaxP,    sbMaxTagP,
                                    leTagN->Edit,    edTagN,    sbTagN,     leMonN->Edit,    edMonN,       sbMonN,
                                    leJahrN->Edit,   edJahrN,   sbJahrN,    meHinweis,       OKBtn};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(OKBtn, &QPushButton::clicked, this, platform::Guarded(this, &TMinMaxDialog::OKBtnClick));
    connect(cbVonMonat, &QComboBox::activated, this, platform::Guarded(this, &TMinMaxDialog::cbVonMonatCloseUp));
    connect(cbBisMonat, &QComboBox::activated, this, platform::Guarded(this, &TMinMaxDialog::cbBisMonatCloseUp));
    connect(seVonJahr, &QSpinBox::valueChanged, this, platform::Guarded(this, &TMinMaxDialog::seVonJahrChange));
    connect(seBisJahr, &QSpinBox::valueChanged, this, platform::Guarded(this, &TMinMaxDialog::seBisJahrChange));
    connect(btnRefresh, &QToolButton::clicked, this, platform::Guarded(this, &TMinMaxDialog::btnRefreshClick));

    // Each result: its "Anzeigen" button and a double-click on its date.
    for (const TResultView& r : ResultViews()) {
        r.Date->installEventFilter(this);
        connect(r.Button, &QPushButton::clicked, this,
                platform::Guarded([this, m = r.Value] { ShowResult(FResult.*m); }));
    }

    FResult = ResetResult();
    ShowResults();
    UpdateYearLabel();
    adjustSize();
}

// Reads the controls as they stand; the start may lie after the end, which callers detect by
// PeriodMonths being below 1.
TPeriod TMinMaxDialog::Zeitraum() const
{
    TPeriod p;
    p.VonMonat = cbVonMonat->currentIndex() + 1;
    p.VonJahr = seVonJahr->value();
    p.BisMonat = cbBisMonat->currentIndex() + 1;
    p.BisJahr = seBisJahr->value();
    return p;
}

void TMinMaxDialog::SetPeriod(const TPeriod& wanted)
{
    // The edits hold 1900..2100: a period reaching beyond is cut at the
    // first or last month of that range.
    TPeriod p = wanted;
    // With a length of 12 and an end in March 1900 the wanted start is April 1899. It becomes
    // January 1900, and Fmdiff drops to 3 below, so later moves of the end keep three months.
    if (p.VonJahr < MinYear) {
        p.VonMonat = 1;
        p.VonJahr = MinYear;
    }
    if (p.BisJahr > MaxYear) {
        p.BisMonat = 12;
        p.BisJahr = MaxYear;
    }
    // The former state is restored rather than set to true: PeriodFromEnd calls this with
    // CanChange already off and needs it to stay off.
    const bool old = CanChange;
    CanChange = false;
    cbVonMonat->setCurrentIndex(p.VonMonat - 1);
    seVonJahr->setValue(p.VonJahr);
    cbBisMonat->setCurrentIndex(p.BisMonat - 1);
    seBisJahr->setValue(p.BisJahr);
    CanChange = old;
    // A cut period: the length follows what is shown, so that the label and
    // later moves match the evaluated period.
    if (Zeitraum() != wanted && PeriodMonths(Zeitraum()) >= 1)
        Fmdiff = PeriodMonths(Zeitraum());
}

// Keeps the length and computes the start: 12 months ending in March 2020 begin in April 2019. The
// label comes after SetPeriod, which may shorten Fmdiff, and a single scan follows once all
// controls are set.
void TMinMaxDialog::PeriodFromEnd(int Monat, int Jahr)
{
    CanChange = false;
    SetPeriod(PeriodEndingAt(Monat, Jahr, Fmdiff));
    UpdateYearLabel();
    CanChange = true;
    ScanPeriod();
}

void TMinMaxDialog::ShowData(const QString& APath, int Monat, int Jahr)
{
    // The scan appends the file name directly to this path, hence the delimiter at its end. An
    // empty path stays empty.
    FDPath = APath.isEmpty() ? APath : platform::IncludeTrailingPathDelimiter(APath);
    // Evaluated before show, so that the window appears with its results filled in.
    PeriodFromEnd(Monat, Jahr);
    if (!isVisible())
        show();
}

// The end stays and the length is counted anew: May 2019 to March 2020 gives 11. A start after the
// end gives a length below 1; the scan then reads no file and ShowResults explains why.
void TMinMaxDialog::StartChanged()
{
    Fmdiff = PeriodMonths(Zeitraum());
    ScanPeriod();
    UpdateYearLabel();
}

// The end moved: the start follows so that the period keeps its length.
void TMinMaxDialog::EndMoved()
{
    // The end is read first, since SetPeriod overwrites the controls. With a length of 12, moving
    // the end to June 2020 puts the start at July 2019.
    const TPeriod z = Zeitraum();
    SetPeriod(PeriodEndingAt(z.BisMonat, z.BisJahr, Fmdiff));
    UpdateYearLabel();
    ScanPeriod();
}

void TMinMaxDialog::cbVonMonatCloseUp()
{
    if (CanChange)
        StartChanged();
}

void TMinMaxDialog::seVonJahrChange()
{
    // Year changes in a hidden window start no scan; ShowData evaluates before it shows the
    // window.
    if (CanChange && isVisible())
        StartChanged();
}

void TMinMaxDialog::cbBisMonatCloseUp()
{
    if (CanChange)
        EndMoved();
}

void TMinMaxDialog::seBisJahrChange()
{
    if (CanChange && isVisible())
        EndMoved();
}

void TMinMaxDialog::btnRefreshClick()
{
    if (!HauptAnsicht)
        return;
    const TMinMaxHostView v = HauptAnsicht();
    // Without a folder from the main window the previous one stays in use.
    if (!v.DatPath.isEmpty())
        FDPath = platform::IncludeTrailingPathDelimiter(v.DatPath);
    PeriodFromEnd(v.Monat, v.Jahr);
}

void TMinMaxDialog::btShowClick()
{
    ScanPeriod();
}

// Must run after each change of Fmdiff. From 13 months on a period is sure to touch two calendar
// years, and the caption then says that the largest yearly sum is shown.
void TMinMaxDialog::UpdateYearLabel()
{
    leJahrN->EditLabel->setText(Fmdiff < 13 ? QStringLiteral("Niederschlag") : QStringLiteral("max. Niederschlag"));
}

void TMinMaxDialog::ScanPeriod()
{
    // The namespace is needed: inside the class the plain name means this method, which takes no
    // arguments.
    FResult = nimbar::ScanPeriod(FDPath, Zeitraum());
    ShowResults();
}

void TMinMaxDialog::ShowResults()
{
    leRain->Edit->setText(common::FormatFixedNumber(FResult.Summe, 1));
    leTagMinT->Edit->setText(common::FormatFixedNumber(FResult.dmint.Wert, 1));
    leTagMaxT->Edit->setText(common::FormatFixedNumber(FResult.dmaxt.Wert, 1));
    leTagMinP->Edit->setText(common::FormatFixedNumber(FResult.dminp.Wert, 0));
    leTagMaxP->Edit->setText(common::FormatFixedNumber(FResult.dmaxp.Wert, 0));
    leTagN->Edit->setText(common::FormatFixedNumber(FResult.dmaxn.Wert, 1));
    leMonN->Edit->setText(common::FormatFixedNumber(FResult.mmaxn.Wert, 1));
    leJahrN->Edit->setText(common::FormatFixedNumber(FResult.ymaxn.Wert, 1));

    // Dates and buttons go through ResultViews; the period's total is not among them, as it has no
    // date.
    for (const TResultView& r : ResultViews()) {
        const TMValue& v = FResult.*r.Value;
        r.Date->setText(MValueDateText(v));
        // Nothing found: there is no month to show.
        r.Button->setEnabled(v.Jahr != 0);
    }

    // A reversed period replaces this note. Nothing is lost by that, because the scan returned
    // before it tried any year.
    QString note = FailedYearsNote(FResult.FehlerJahre);
    if (PeriodMonths(Zeitraum()) < 1)
        note = QStringLiteral("Der Beginn des Zeitraums liegt nach seinem Ende.");
    meHinweis->setPlainText(note);
    meHinweis->setVisible(!note.isEmpty());
}

// The year is checked although the button is disabled without a result, because a double-click on
// the empty date field also leads here.
void TMinMaxDialog::ShowResult(const TMValue& v)
{
    if (v.Jahr != 0 && MonatAnzeigen)
        MonatAnzeigen(v.Jahr, v.Monat);
}

// The single table that ties a date field and its button to a value; the connections, ShowResults
// and eventFilter all walk through it. A new dated result needs a row here, or its button stays
// without effect.
std::vector<TMinMaxDialog::TResultView> TMinMaxDialog::ResultViews() const
{
    return {{edTagMinT, sbTagMinT, &TMinMaxResult::dmint}, {edTagMaxT, sbTagMaxT, &TMinMaxResult::dmaxt},
            {edTagMinP, sbTagMinP, &TMinMaxResult::dminp}, {edTagMaxP, sbMaxTagP, &TMinMaxResult::dmaxp},
            {edTagN, sbTagN, &TMinMaxResult::dmaxn},       {edMonN, sbMonN, &TMinMaxResult::mmaxn},
            {edJahrN, sbJahrN, &TMinMaxResult::ymaxn}};
}

// Watches the date fields, as QLineEdit has no signal for a double-click. Returning true keeps the
// event from the field, which would otherwise select text; other events go on to QDialog.
bool TMinMaxDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (const TResultView& r : ResultViews()) {
            if (r.Date == watched) {
                ShowResult(FResult.*r.Value);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMinMaxDialog::OKBtnClick()
{
    // Ends in done, by way of QDialog's close handling and reject.
    close();
}

// Esc, the title bar and the close button all pass through here, which makes it the one place to
// report closing. The base call comes first, so the window is already hidden when MinMaxClosed
// runs; the callback stays last, so that nothing in this method follows it.
void TMinMaxDialog::done(int r)
{
    QDialog::done(r);
    if (MinMaxClosed)
        MinMaxClosed();
}

void TMinMaxDialog::PlaceAtStart(const QPoint& mmPos, const QPoint& proposal)
{
    const QPoint p = mmPos.x() == 0 ? proposal : mmPos;
    QScreen* screen = common::ScreenNearest(p);
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    // The place is the frame's corner, so the frame counts to the window's size.
    common::MoveFrameTo(this, FitMinMaxPos(p, frameGeometry().size(), area));
}

QPoint FitMinMaxPos(const QPoint& pos, const QSize& size, const QRect& screen)
{
    // In 64 bits: a stored place may lie anywhere.
    auto fit = [](qint64 v, qint64 len, qint64 start, qint64 extent) -> int {
        if (v < start)
            return int(start + 10);
        // A window nearly as large as the screen still starts on it.
        if (v + len > start + extent)
            return int(std::max(start, start + extent - len - 10));
        return int(v);
    };
    return QPoint(fit(pos.x(), size.width(), screen.left(), screen.width()),
                  fit(pos.y(), size.height(), screen.top(), screen.height()));
}

}  // namespace nimbar
