#include "Wetedit.h"

#include "Icons.h"
#include "MonthBar.h"
#include "Wetliste.h"
#include "YearData.h"
#include "common/ButtonRow.h"
#include "common/MsgDialogs.h"
#include "common/Numbers.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace nimbar {

// ---- helpers ----------------------------------------------------------------

int ClampDay(int tag, int monat, int jahr)
{
    // Day 31 asked for in April becomes 30; day 0 becomes 1.
    const int last = wetsub::DaysOfMonth(monat, jahr);
    if (tag < 1)
        return 1;
    return tag > last ? last : tag;
}

// Crosses a month's start to the previous month's last day: 1 May gives 30 April. The editor holds
// a single year, so 1 January stays where it is.
TEditPos DayBack(TEditPos p, int jahr)
{
    if (p.Tag > 1)
        --p.Tag;
    else if (p.Monat > 1) {
        // The month drops first, because the new day is the length of the month being entered.
        --p.Monat;
        p.Tag = wetsub::DaysOfMonth(p.Monat, jahr);
    }
    return p;
}

// Mirror of DayBack: 30 April gives 1 May, and 31 December stays.
TEditPos DayOn(TEditPos p, int jahr)
{
    if (p.Tag < wetsub::DaysOfMonth(p.Monat, jahr))
        ++p.Tag;
    else if (p.Monat < 12) {
        ++p.Monat;
        p.Tag = 1;
    }
    return p;
}

// Goes back five days inside the month, otherwise only to the month border: day 6 gives 1, but 5
// March gives the last day of February, with no counting across. In January, days 1 to 5 all give
// 1.
TEditPos FiveDaysBack(TEditPos p, int jahr)
{
    if (p.Tag >= 6)
        p.Tag -= 5;
    else if (p.Monat > 1) {
        --p.Monat;
        p.Tag = wetsub::DaysOfMonth(p.Monat, jahr);
    } else
        p.Tag = 1;
    return p;
}

// In a 31-day month 26 gives 31, while 27 and later give the first of the next month, again
// without counting across. In December the late days end at 31.
TEditPos FiveDaysOn(TEditPos p, int jahr)
{
    const int last = wetsub::DaysOfMonth(p.Monat, jahr);
    if (p.Tag < last - 4)
        p.Tag += 5;
    else if (p.Monat < 12) {
        ++p.Monat;
        p.Tag = 1;
    } else
        p.Tag = 31;
    return p;
}

// Switching windows or opening a popup or menu also takes the focus, but the user is expected back
// in the field; such reasons must not commit or reject half-typed text. The new-year dialog uses
// the same test.
bool IsLeaveReason(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

// The base class runs first, so the hook finds the line edit already in its focused state.
void TFieldEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (OnEnter)
        OnEnter();
}

// The reason is passed on unjudged; the receiver decides with IsLeaveReason whether the field was
// really left.
void TFieldEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (OnExit)
        OnExit(e->reason());
}

// A hook that returns true consumes the key. Without a hook, or when it returns false, the line
// edit handles the key as usual.
void TFieldEdit::keyPressEvent(QKeyEvent* e)
{
    if (OnKey && OnKey(e)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// ---- the window -------------------------------------------------------------

namespace {

// Speed buttons never take the focus: the field being edited keeps it.
QToolButton* SpeedButton(QWidget* parent, const char* name, const char* hint, TToolIcon icon)
{
    return NavButton(parent, QString::fromLatin1(name), icon, QString::fromUtf8(hint), TMonthBarKind::bkEditor);
}

// Only blanks and tabs at the front go, so a text of nothing else turns empty and counts as an
// emptied field in ValueFieldExit.
QString TrimLeadingBlanks(const QString& s)
{
    int i = 0;
    while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t')))
        ++i;
    return s.mid(i);
}

}  // namespace

TWetEditor::TWetEditor(QWidget* parent) : QDialog(parent, common::DialogFlags())
{
    FormCreate();
}

TWetEditor::~TWetEditor() = default;

void TWetEditor::FormCreate()
{
    setObjectName(QStringLiteral("WetEditor"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setWindowTitle(QStringLiteral("Daten für %1").arg(EdJahr));
    common::KeepCaptionReadable(*this);
    wetsub::ClearYear(EdJahr, ArbeitsBuffer);

    auto label = [this](const QString& text, QWidget* buddy = nullptr) {
        auto* l = new QLabel(text, this);
        if (buddy)
            l->setBuddy(buddy);
        return l;
    };
    auto field = [this](const char* name, int width) {
        auto* e = new TFieldEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(width);
        return e;
    };

    XTmin = field("XTmin", 64);
    XT = field("XT", 64);
    XTmax = field("XTmax", 64);
    XDruck = field("XDruck", 64);
    XRegen = field("XRegen", 64);
    XKomm = field("XKomm", 230);
    XKomm->setMinimumWidth(230);
    XKomm->setMaximumWidth(QWIDGETSIZE_MAX);
    XKomm->setMaxLength(wetsub::TKomm::MaxLen);
    XTag = field("XTag", 40);
    XTag->setAlignment(Qt::AlignCenter);
    cbSchnee = new QCheckBox(QStringLiteral("Schnee"), this);
    cbSchnee->setObjectName(QStringLiteral("cbSchnee"));

    const TMonthBar monate = MonthBar(this, TMonthBarKind::bkEditor);
    Januar = monate.Januar;
    QuartalZur = monate.QuartalZur;
    MonatZur = monate.MonatZur;
    MonatWahl = monate.MonatWahl;
    MonatVor = monate.MonatVor;
    QuartalVor = monate.QuartalVor;
    Dezember = monate.Dezember;

    ErsterTag = SpeedButton(this, "ErsterTag", "1. Tag", TToolIcon::tiErster);
    SpeedButton2 = SpeedButton(this, "SpeedButton2", "5 Tage zurück", TToolIcon::tiDoppeltZurueck);
    SpeedButton1 = SpeedButton(this, "SpeedButton1", "ein Tag zurück", TToolIcon::tiZurueck);
    SpeedButton3 = SpeedButton(this, "SpeedButton3", "ein Tag vor", TToolIcon::tiVor);
    SpeedButton4 = SpeedButton(this, "SpeedButton4", "5 Tage vor", TToolIcon::tiDoppeltVor);
    LetzterTag = SpeedButton(this, "LetzterTag", "letzter Tag", TToolIcon::tiLetzter);

    // No default button: Enter belongs to the fields; a focused button takes
    // it through eventFilter. A click leaves the focus in the field; the
    // button commits it itself.
    const common::TOkAbbruchRow knoepfe =
        common::OkAbbruchRow(this, QStringLiteral("Ende"), common::TOkRole::okFieldsKeepEnter);
    OKBtn = knoepfe.OK;
    CancelBtn = knoepfe.Abbruch;
    TabBtn = new QPushButton(QStringLiteral("Tabelle"), this);
    TabBtn->setObjectName(QStringLiteral("TabBtn"));
    OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    TabBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    TabBtn->setFocusPolicy(Qt::TabFocus);
    for (QPushButton* b : {OKBtn, CancelBtn, TabBtn}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(84);
    }

    // Layout: the values on the left, day and month navigation on the right,
    // the comment across, the buttons at the bottom.
    auto* werte = new QGridLayout;
    werte->setHorizontalSpacing(6);
    werte->setVerticalSpacing(6);
    struct TFieldRow {
        const char* text;
        QWidget* edit;
        const char* einheit;
    };
    const TFieldRow zeilen[] = {{"T(Min):", XTmin, "°C"},       {"T:", XT, "°C"},         {"T(Max):", XTmax, "°C"},
                             {"Luftdruck:", XDruck, "hPa"}, {"Niederschlag:", XRegen, "mm"}};
    int row = 0;
    for (const TFieldRow& z : zeilen) {
        werte->addWidget(label(QString::fromUtf8(z.text), z.edit), row, 0);
        werte->addWidget(z.edit, row, 1);
        werte->addWidget(label(QString::fromUtf8(z.einheit)), row, 2);
        ++row;
    }
    werte->addWidget(cbSchnee, 4, 3);
    werte->setColumnMinimumWidth(2, 28);
    werte->setColumnStretch(4, 1);

    auto navRow = [this](std::initializer_list<QWidget*> ws) {
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        for (QWidget* w : ws)
            h->addWidget(w);
        h->addStretch(1);
        return h;
    };
    auto* nav = new QVBoxLayout;
    nav->setSpacing(3);
    nav->addWidget(label(QStringLiteral("Tag:"), XTag));
    nav->addLayout(navRow({ErsterTag, SpeedButton2, SpeedButton1, XTag, SpeedButton3, SpeedButton4, LetzterTag}));
    nav->addSpacing(8);
    nav->addWidget(label(QStringLiteral("Monat:"), MonatWahl));
    monate.Layout->addStretch(1);
    nav->addLayout(monate.Layout);
    nav->addStretch(1);

    auto* oben = new QHBoxLayout;
    oben->addLayout(werte);
    oben->addSpacing(24);
    oben->addLayout(nav);

    auto* komm = new QHBoxLayout;
    komm->setSpacing(werte->horizontalSpacing());
    auto* kommLabel = label(QStringLiteral("Kommentar:"), XKomm);
    komm->addWidget(kommLabel);
    komm->addWidget(XKomm, 1);

    knoepfe.Layout->insertWidget(0, TabBtn);

    auto* haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(12, 12, 12, 10);
    haupt->setSpacing(10);
    haupt->addLayout(oben);
    haupt->addLayout(komm);
    haupt->addSpacing(4);
    haupt->addLayout(knoepfe.Layout);
    // The comment label lines up with the value labels.
    kommLabel->setMinimumWidth(werte->itemAtPosition(4, 0)->widget()->sizeHint().width());
    setFixedSize(sizeHint());

    setTabOrder(XTmin, XT);
    setTabOrder(XT, XTmax);
    setTabOrder(XTmax, XDruck);
    setTabOrder(XDruck, XRegen);
    setTabOrder(XRegen, cbSchnee);
    setTabOrder(cbSchnee, XKomm);
    setTabOrder(XKomm, XTag);
    setTabOrder(XTag, MonatWahl);
    setTabOrder(MonatWahl, TabBtn);
    setTabOrder(TabBtn, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    // Every field reports entering and leaving.
    for (TFieldEdit* f : {XTmin, XT, XTmax, XDruck, XRegen, XKomm, XTag}) {
        f->OnEnter = [this, f] { FFocusField = f; };
        f->OnExit = [this, f](Qt::FocusReason r) { FieldLeft(f, r); };
    }
    // The window sees every key first.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    connect(SpeedButton1, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::TagZur));
    connect(SpeedButton2, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::Tag5Zur));
    connect(SpeedButton3, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::TagVor));
    connect(SpeedButton4, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::Tag5Vor));
    connect(ErsterTag, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::ErsterTagClick));
    connect(LetzterTag, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::LetzterTagClick));
    connect(MonatZur, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::MonDec));
    connect(MonatVor, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::MonInc));
    connect(QuartalZur, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::Monat3Zur));
    connect(QuartalVor, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::Monat3Vor));
    connect(Januar, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::JanuarClick));
    connect(Dezember, &QToolButton::clicked, this, platform::Guarded(this, &TWetEditor::DezemberClick));
    connect(MonatWahl, &QComboBox::activated, this, platform::Guarded(this, &TWetEditor::NeuerMonat));
    connect(cbSchnee, &QCheckBox::toggled, this, platform::Guarded(this, &TWetEditor::cbSchneeClick));
    connect(OKBtn, &QPushButton::clicked, this, platform::Guarded(this, &TWetEditor::EndeEdit));
    connect(CancelBtn, &QPushButton::clicked, this, platform::Guarded(this, &TWetEditor::AbbruchEdit));
    connect(TabBtn, &QPushButton::clicked, this, platform::Guarded(this, &TWetEditor::ListBtnClick));
}

// Neither loads nor stores the year: it edits what ArbeitsBuffer holds and returns true when that
// is to be saved. LTag and Monat receive the last shown day, except after a cancel that does not
// end in saving; then the caller's position stays as it was.
bool TWetEditor::StartEdit(std::uint16_t& LTag, std::uint16_t& Monat, std::uint16_t Jahr)
{
    EdMonat = static_cast<std::uint16_t>(std::clamp<int>(Monat, 1, 12));
    EdJahr = Jahr;
    // Taken over as given; ShowDay clamps it to the month when the dialog appears.
    EdTag = LTag;
    XKommRet = false;
    DataChange = false;

    const int r = platform::ExecDialog(*this);
    // Cancelling with changes is the one result that leads to the question; a yes makes it count
    // like a normal end, position included.
    bool speichern = r == erChanged;
    if (r == erCancelledChanged)
        speichern = common::ShowPositionedDialog(QStringLiteral("Warnung"),
                                                 QStringLiteral("Es wurden Daten geändert. Sollen sie gespeichert werden?"),
                                                 platform::TMsgDlgType::mtConfirmation,
                                                 common::TDefaultMonitor::dmActiveForm, 0, common::MousePos(),
                                                 QMessageBox::No, QMessageBox::Yes | QMessageBox::No) ==
                    QMessageBox::Yes;
    if (r == erUnchanged || r == erChanged || speichern) {
        LTag = EdTag;
        Monat = EdMonat;
    }
    return speichern;
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. Starting afresh then would clear DataChange, and earlier edits would no longer count
// as changes.
void TWetEditor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        InitEditor();
}

void TWetEditor::InitEditor()
{
    setWindowTitle(QStringLiteral("Daten für %1").arg(EdJahr));
    ShowDay();
    DataChange = false;
    FocusField(XTmin);
}

// Refills the fields from the current record after clamping month and day and storing both back:
// day 31 taken from March to April becomes 30, and stays 30 on returning to March. Uncommitted
// text is overwritten, so callers commit first. setText also resets a line edit's modified flag,
// which is why isModified later means that the user has typed.
void TWetEditor::ShowDay()
{
    EdMonat = static_cast<std::uint16_t>(std::clamp<int>(EdMonat, 1, 12));
    EdTag = static_cast<std::uint16_t>(ClampDay(EdTag, EdMonat, EdJahr));
    const wetsub::TDatRecTyp& d = ArbeitsBuffer(EdMonat, EdTag);
    // setChecked below emits toggled when the state differs; this flag stops cbSchneeClick from
    // taking that for input.
    FFilling = true;
    XTag->setText(QString::number(EdTag));
    MonatWahl->setCurrentIndex(EdMonat - 1);
    XTmin->setText(ValueText(d.TMin, wetsub::TempPresent, 1));
    XT->setText(ValueText(d.T, wetsub::TempPresent, 1));
    XTmax->setText(ValueText(d.TMax, wetsub::TempPresent, 1));
    XDruck->setText(ValueText(d.Druck, wetsub::DruckPresent, 0));
    XRegen->setText(ValueText(d.Regen, wetsub::RegenPresent, 1));
    cbSchnee->setChecked(d.Schnee);
    XKomm->setText(d.Komm.ToString());
    FFilling = false;
}

void TWetEditor::FocusField(QWidget* w)
{
    // The field that had the focus has been dealt with; its focus-out must
    // not act again (and not on the day now shown).
    FFocusField = nullptr;
    w->setFocus(Qt::OtherFocusReason);
    if (auto* f = dynamic_cast<TFieldEdit*>(w)) {
        f->selectAll();
        // Set here too, because setFocus on a field that already has the focus sends no focus-in
        // event and OnEnter would not run.
        FFocusField = f;
    }
}

void TWetEditor::Eingabefehler(TFieldEdit* feld)
{
    // The earlier state is put back rather than simply cleared: TakeFocusedField may have set
    // FRuhig already and still rely on it after this call.
    const bool ruhig = FRuhig;
    FRuhig = true;  // focus changes around the box are no leaving
    common::ErrorAt(feld->mapToGlobal(QPoint(0, feld->height())), QStringLiteral("Nimbar"),
                    QStringLiteral("Eingabefehler!"));
    FocusField(feld);
    FRuhig = ruhig;
}

// Commits a value field to the current record. A field that matches none of the tests is taken as
// XRegen, so XTag and XKomm must not be passed. An emptied temperature or pressure field stores
// its missing marker, emptied precipitation 0.0; unreadable text leaves the stored value alone and
// gives false.
bool TWetEditor::ValueFieldExit(TFieldEdit* feld)
{
    wetsub::TDatRecTyp& d = ArbeitsBuffer(EdMonat, EdTag);
    double* wert = nullptr;
    double leer = 0.0;
    if (feld == XTmin) {
        wert = &d.TMin;
        leer = wetsub::MissingTemp;
    } else if (feld == XT) {
        wert = &d.T;
        leer = wetsub::MissingTemp;
    } else if (feld == XTmax) {
        wert = &d.TMax;
        leer = wetsub::MissingTemp;
    } else if (feld == XDruck) {
        wert = &d.Druck;
        leer = wetsub::MissingDruck;
    } else {
        wert = &d.Regen;
        leer = 0.0;  // an emptied precipitation field means a dry day
    }
    bool ok = true;
    const QString text = TrimLeadingBlanks(feld->text());
    // An untouched field is not parsed again, so walking through the fields does not count as a
    // change; the empty precipitation field below is the exception.
    if (feld->isModified()) {
        DataChange = true;
        double v = 0.0;
        if (text.isEmpty())
            *wert = leer;
        else if (common::ParseNumber(text, v))
            *wert = v;
        else
            ok = false;
    } else if (feld == XRegen && text.isEmpty()) {
        // Passing through the field of a day without a value records a dry day.
        *wert = 0.0;
        DataChange = true;
    }
    // Puts the stored value back on screen, also after unreadable text. It runs before the error
    // box, whose FocusField call then selects the restored text.
    ShowDay();
    if (!ok)
        Eingabefehler(feld);
    return ok;
}

// Stores the comment and, if Enter set XKommRet, goes on to the next day: from 30 April to 1 May
// with XTmin focused, from 31 December to the Ende button. The result is always true, as no
// comment is unreadable.
bool TWetEditor::XKommExit()
{
    // The comment is written before EdTag or EdMonat moves, otherwise it would land in the
    // following day.
    if (XKomm->isModified()) {
        DataChange = true;
        ArbeitsBuffer(EdMonat, EdTag).Komm = XKomm->text();  // keeps the first 29 characters
    }
    QWidget* ziel = nullptr;
    if (XKommRet) {
        // One Enter advances one day; if the flag stayed set, the next plain leaving of the
        // comment would advance again.
        XKommRet = false;
        if (EdTag < wetsub::DaysOfMonth(EdMonat, EdJahr)) {
            ++EdTag;
            ziel = XTmin;
        } else if (EdMonat == 12) {
            ziel = OKBtn;
        } else {
            ++EdMonat;
            EdTag = 1;
            ziel = XTmin;
        }
    }
    ShowDay();
    if (ziel)
        FocusField(ziel);
    return true;
}

// Limits the typed number in two stages: here to what the cast can hold, then in ShowDay to the
// month. 40 typed in April sets EdTag to 40, and ShowDay turns it into 30.
bool TWetEditor::NeuerTag()
{
    bool ok = false;
    const qlonglong n = XTag->text().trimmed().toLongLong(&ok, 10);
    if (!ok) {
        ShowDay();  // the day number shown again, so that leaving is possible
        Eingabefehler(XTag);
        return false;
    }
    // Out-of-range numbers are clamped, not wrapped: -1 gives day 1.
    EdTag = static_cast<std::uint16_t>(std::clamp<qlonglong>(n, 0, 65535));
    ShowDay();
    return true;
}

// Commits a field when the focus really leaves it. Nothing happens while FRuhig is set, for a mere
// window switch, or when the field is no longer registered because its text was already dealt
// with.
void TWetEditor::FieldLeft(TFieldEdit* feld, Qt::FocusReason reason)
{
    if (FRuhig || !IsLeaveReason(reason) || FFocusField != feld)
        return;
    // Cleared before the commit, so that focus changes the commit itself causes cannot commit the
    // same field twice.
    FFocusField = nullptr;
    if (feld == XKomm)
        XKommExit();
    else if (feld == XTag) {
        // After a valid day, entry starts at XTmin wherever the focus was heading; after an error,
        // Eingabefehler has already returned it to XTag.
        if (NeuerTag())
            FocusField(XTmin);
    } else
        ValueFieldExit(feld);
}

// Commits the field that still holds the focus, for actions that do not move it. False means the
// entry was unreadable and the action must be dropped. With the focus elsewhere there is nothing
// to do, as a field commits when it is left.
bool TWetEditor::TakeFocusedField()
{
    QWidget* w = focusWidget();
    auto* feld = dynamic_cast<TFieldEdit*>(w);
    if (!feld)
        return true;
    const bool ruhig = FRuhig;
    // Focus events during the commit must not reach FieldLeft, which would commit once more.
    FRuhig = true;
    bool ok = true;
    if (feld == XKomm) {
        // Committing for a button or shortcut must not also advance the day as Enter does.
        XKommRet = false;
        ok = XKommExit();
    } else if (feld == XTag)
        ok = NeuerTag();
    else
        ok = ValueFieldExit(feld);
    FRuhig = ruhig;
    // The field keeps the focus, so it is registered again; otherwise text typed next would not be
    // committed on leaving.
    FFocusField = feld;
    return ok;
}

// Shows another day without committing, so the focused field must have been taken beforehand.
// Without a target the focus stays on the widget that had it, or goes to XTmin if there was none.
void TWetEditor::GoTo(const TEditPos& p, QWidget* ziel)
{
    EdTag = static_cast<std::uint16_t>(p.Tag);
    EdMonat = static_cast<std::uint16_t>(std::clamp(p.Monat, 1, 12));
    QWidget* vorher = focusWidget();
    ShowDay();
    if (!ziel)
        ziel = vorher ? vorher : XTmin;
    FocusField(ziel);
}

// Takes a step function instead of a finished position because the commit can itself change the
// day: with 10 typed over the day number, one day on gives 11.
void TWetEditor::GoTo(const std::function<TEditPos(TEditPos)>& schritt, QWidget* ziel)
{
    if (!TakeFocusedField())
        return;
    GoTo(schritt(TEditPos{EdTag, EdMonat}), ziel);
}

// No target is named, so the focus stays in the same field and one kind of value can be followed
// from day to day.
void TWetEditor::TagZur()
{
    GoTo([this](TEditPos p) { return DayBack(p, EdJahr); }, nullptr);
}

void TWetEditor::TagVor()
{
    GoTo([this](TEditPos p) { return DayOn(p, EdJahr); }, nullptr);
}

// Unlike the single-day steps, the larger jumps start again at the first value field.
void TWetEditor::Tag5Zur()
{
    GoTo([this](TEditPos p) { return FiveDaysBack(p, EdJahr); }, XTmin);
}

void TWetEditor::Tag5Vor()
{
    GoTo([this](TEditPos p) { return FiveDaysOn(p, EdJahr); }, XTmin);
}

void TWetEditor::ErsterTagClick()
{
    GoTo([](TEditPos p) { return TEditPos{1, p.Monat}; }, XTmin);
}

void TWetEditor::LetzterTagClick()
{
    GoTo([this](TEditPos p) { return TEditPos{wetsub::DaysOfMonth(p.Monat, EdJahr), p.Monat}; }, XTmin);
}

// Month moves keep the day number; showing clamps it to the month's length.
void TWetEditor::MonDec()
{
    GoTo([](TEditPos p) { return TEditPos{p.Tag, std::max(p.Monat - 1, 1)}; }, XTmin);
}

void TWetEditor::MonInc()
{
    GoTo([](TEditPos p) { return TEditPos{p.Tag, std::min(p.Monat + 1, 12)}; }, XTmin);
}

// Shortened near the start of the year: from February, max(2 - 3, 1) gives January.
void TWetEditor::Monat3Zur()
{
    GoTo([](TEditPos p) { return TEditPos{p.Tag, std::max(p.Monat - 3, 1)}; }, XTmin);
}

// From October, min(10 + 3, 12) gives December; the year is not left.
void TWetEditor::Monat3Vor()
{
    GoTo([](TEditPos p) { return TEditPos{p.Tag, std::min(p.Monat + 3, 12)}; }, XTmin);
}

void TWetEditor::JanuarClick()
{
    GoTo([](TEditPos p) { return TEditPos{p.Tag, 1}; }, XTmin);
}

void TWetEditor::DezemberClick()
{
    GoTo([](TEditPos p) { return TEditPos{p.Tag, 12}; }, XTmin);
}

// The list index counts from 0, the month from 1. If the focused field is refused, its commit has
// already run ShowDay, which sets the list back to the month still being edited.
void TWetEditor::NeuerMonat(int index)
{
    GoTo([index](TEditPos p) { return TEditPos{p.Tag, index + 1}; }, XTmin);
}

// The check box has no leaving step: a click goes straight into the record. The comparison keeps
// DataChange untouched when the record already has that state.
void TWetEditor::cbSchneeClick()
{
    if (FFilling)
        return;
    wetsub::TDatRecTyp& d = ArbeitsBuffer(EdMonat, EdTag);
    if (cbSchnee->isChecked() != d.Schnee) {
        d.Schnee = cbSchnee->isChecked();
        DataChange = true;
    }
}

void TWetEditor::EndeEdit()
{
    if (!TakeFocusedField())
        return;
    // Read only after the commit above, which may itself have set DataChange.
    done(DataChange ? erChanged : erUnchanged);
}

void TWetEditor::AbbruchEdit()
{
    // A typed value is committed first, so that the question below covers it.
    if (!TakeFocusedField())
        return;
    // Two codes for cancelling: only erCancelledChanged makes StartEdit ask about saving.
    done(DataChange ? erCancelledChanged : erCancelled);
}

// The title bar's close box works as "Abbruch": changes are not dropped
// without the save question.
void TWetEditor::reject() { AbbruchEdit(); }

// The table works on the same ArbeitsBuffer, so the focused text is committed before it opens and
// the record is read again afterwards. Without a ShowTable handler the day is merely shown afresh.
void TWetEditor::ListBtnClick()
{
    if (!TakeFocusedField())
        return;
    if (ShowTable) {
        // A local copy goes in and its value is taken back as the current day; ShowDay then clamps
        // it to the month.
        std::uint16_t tag = EdTag;
        ShowTable(QStringLiteral("Wetterdaten für %1/%2").arg(MonthName(EdMonat)).arg(EdJahr), ArbeitsBuffer,
                    EdMonat, EdJahr, tag);
        EdTag = tag;
    }
    ShowDay();
    FocusField(XTmin);
}

// Handles the window's shortcuts ahead of the focused widget; true means the key is used up and
// that widget does not get it.
bool TWetEditor::FormKeyDown(QKeyEvent* e)
{
    const int key = e->key();
    if (e->modifiers() & Qt::ControlModifier) {
        // Because this runs before the line edit, Ctrl with an arrow changes the day instead of
        // jumping by a word.
        if (key == Qt::Key_Left) {
            TagZur();
            return true;
        }
        if (key == Qt::Key_Right) {
            TagVor();
            return true;
        }
        // Ctrl keys do nothing else here, but the edit fields keep the usual
        // clipboard and undo keys.
        for (auto k : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                       QKeySequence::Redo, QKeySequence::SelectAll})
            if (e->matches(k))
                return false;
        return true;
    }
    switch (key) {
    case Qt::Key_PageUp:
        MonDec();
        return true;
    case Qt::Key_PageDown:
        MonInc();
        return true;
    case Qt::Key_Escape:
        AbbruchEdit();
        return true;
    default:
        return false;
    }
}

// Looks at key presses for widgets of this window only. The month list's popup is a window of its
// own, so its keys pass through. Shortcuts are tried first, then Enter.
bool TWetEditor::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || !obj->isWidgetType() || static_cast<QWidget*>(obj)->window() != this)
        return QDialog::eventFilter(obj, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (FormKeyDown(k))
        return true;
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (!enter)
        return false;
    // Enter walks the chain of fields; as a character it is swallowed.
    QWidget* naechstes = nullptr;
    if (obj == XTmin)
        naechstes = XT;
    else if (obj == XT)
        naechstes = XTmax;
    else if (obj == XTmax)
        naechstes = XDruck;
    else if (obj == XDruck)
        naechstes = XRegen;
    else if (obj == XRegen)
        naechstes = cbSchnee;
    else if (obj == cbSchnee)
        naechstes = XKomm;
    else if (obj == XTag)
        naechstes = XTmin;
    else if (obj == XKomm) {
        XKommRet = true;
        // XKommExit is called directly here, so the focus-out that follows must find the field
        // unregistered and not store it again.
        FFocusField = nullptr;
        XKommExit();
        return true;
    }
    // With no default button in the window, this is what lets Enter press the focused one.
    if (auto* b = qobject_cast<QPushButton*>(obj)) {
        b->click();
        return true;
    }
    if (naechstes) {
        // The Tab reason counts as leaving, so this call commits the old field through FieldLeft
        // before it returns.
        naechstes->setFocus(Qt::TabFocusReason);
        // If that commit failed, the focus is back in the old field; the test keeps the next field
        // from being selected without having it.
        if (auto* f = dynamic_cast<TFieldEdit*>(naechstes); f && f->hasFocus())
            f->selectAll();
        return true;
    }
    return false;
}

}  // namespace nimbar
