#include "HauptForm.h"

#include "Drucker.h"
#include "Icons.h"
#include "MonthBar.h"
#include "JahrWahl.h"
#include "MinMaxDlg.h"
#include "MinMaxScan.h"
#include "MonateWahl.h"
#include "MonthChart.h"
#include "Neueingabe.h"
#include "NimbarApp.h"
#include "NimbarSettings.h"
#include "ArchivExportDlg.h"
#include "KlimaForm.h"
#include "StartPlace.h"
#include "WetHinweis.h"
#include "Wetedit.h"
#include "Wetliste.h"
#include "YearWatcher.h"
#include "common/FormPlace.h"
#include "common/HListBox.h"
#include "common/MsgDialogs.h"
#include "common/Numbers.h"
#include "common/ProgramStart.h"
#include "common/ShellDirDlg.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/BatchMode.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "platform/Modal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <QVBoxLayout>
#include <cmath>

namespace nimbar {

using platform::TMsgDlgType;

namespace {

QToolButton* MakeTool(QWidget* parent, const QString& name, TToolIcon icon, const QString& hint)
{
    return NavButton(parent, name, icon, hint, TMonthBarKind::bkToolBar);
}

// A year typed into a year combo: any 16-bit year.
bool ParseYearText(const QString& text, int& year) { return common::ParseInteger(text, 0, 65535, year); }

}  // namespace

// ---------------------------------------------------------------------------
// Paint box

TGrafikFeld::TGrafikFeld(THauptForm* owner, QWidget* parent) : QWidget(parent), FOwner(owner)
{
    // Without tracking, Qt reports mouse moves just while a button is held down, and the readout
    // would not follow the pointer.
    setMouseTracking(true);
    // paintEvent covers the whole area itself, so Qt need not fill the background first.
    setAutoFillBackground(false);
    QFont f(QStringLiteral("Tahoma"), 8);
    f.setBold(true);
    setFont(f);
}

// The chart is drawn anew for each paint event, so the image fits the present month, size and
// pixel density. The white fill covers what the image might not reach. FChart carries its device
// pixel ratio, so drawImage puts it out at its logical size.
void TGrafikFeld::paintEvent(QPaintEvent*)
{
    FOwner->NeuGraf();
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, FOwner->FChart);
}

// An empty text from the main window means there is nothing to read out at this point and takes
// the hint away.
void TGrafikFeld::mouseMoveEvent(QMouseEvent* e)
{
    const QString text = FOwner->GrafikFeldMouseMove(e->position().toPoint());
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // A hint already showing keeps its place; only its text changes.
    if (!QToolTip::isVisible()) {
        // The place is taken once, when the hint appears, and then kept in FHintPos. In the upper
        // half of the screen it is moved up by 40: on a screen from 0 to 1080 a pointer at y = 500
        // gives 460, one at y = 600 stays at 600.
        FHintPos = e->globalPosition().toPoint();
        const QScreen* scr = screen();
        if (scr && FHintPos.y() <= scr->geometry().top() + scr->geometry().height() / 2)
            FHintPos.ry() -= 40;
    }
    QToolTip::showText(FHintPos, text, this);
}

void TGrafikFeld::leaveEvent(QEvent*) { QToolTip::hideText(); }

// ---------------------------------------------------------------------------
// Creation

THauptForm::THauptForm(const QString& dataFolder, QWidget* parent)
    : QMainWindow(parent), FDataOverride(dataFolder), FDrucker(std::make_unique<TDruckerListe>())
{
    // FormCreate runs here, within construction; what needs a shown window waits for FormShow,
    // which the first show event calls.
    setObjectName(QStringLiteral("HauptForm"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    FormCreate();
}

// Defined here, where Drucker.h is included: destroying the owned TDruckerListe needs its complete
// type.
THauptForm::~THauptForm() = default;

void THauptForm::CreateWindows()
{
    WetEditor = new TWetEditor(this);
    Neueingabe = new TNeueingabe(this);
    Liste = new TListe(this);
    WetEditor->ShowTable = [this](const QString& caption, const wetsub::TDatBufTyp& buffer, quint16 monat,
                                  quint16 jahr, quint16& tag) {
        Liste->setWindowTitle(caption);
        quint16 feld = Liste->NeuFeld;
        bool edit = false;
        Liste->ShowList(buffer, monat, jahr, tag, feld, edit);
    };
    MonateWahl = new TMonateWahl(this);
    WetHinweis = new TWetHinweis(this);
    ShellDirDialog = new common::TShellDirDialog(this);
    MinMaxDialog = new TMinMaxDialog(this);
    MinMaxDialog->MonatAnzeigen = [this](int jahr, int monat) { MonatAnzeigen(monat, jahr); };
    MinMaxDialog->HauptAnsicht = [this] { return TMinMaxHostView{FDatPath, Monat, Jahr}; };
    MinMaxDialog->MinMaxClosed = [this] { MinMaxClosed(); };
    JahrWahlDialog = new TJahrWahlDialog(this);
    KlimaForm = new TKlimaForm(this);
    KlimaForm->Drucken = [this](const TKlimaErgebnis& e) { KlimaDrucken(e); };
}

namespace {

// A year value: at least 70 pixels wide, so that the line does not move with
// each value, and always as wide as its text.
class TValueLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return QLabel::sizeHint().expandedTo(QSize(70, 0)); }
    QSize minimumSizeHint() const override { return QLabel::minimumSizeHint().expandedTo(QSize(70, 0)); }
};

}  // namespace

void THauptForm::FormCreate()
{
    LoadSettings();

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    setCentralWidget(central);

    BuildMenu();
    BuildTools();

    FGrafikBox = new QScrollArea(central);
    FGrafikBox->setObjectName(QStringLiteral("GrafikBox"));
    FGrafikBox->setFrameShape(QFrame::NoFrame);
    FGrafikBox->setWidgetResizable(false);
    FGrafikBox->setBackgroundRole(QPalette::Base);
    FGrafikFeld = new TGrafikFeld(this, FGrafikBox);
    FGrafikFeld->setObjectName(QStringLiteral("GrafikFeld"));
    FGrafikBox->setWidget(FGrafikFeld);
    FGrafikBox->viewport()->installEventFilter(this);
    v->addWidget(FGrafikBox, 1);

    auto* jw = new QWidget(central);
    jw->setObjectName(QStringLiteral("Jahreswerte"));
    jw->setFixedHeight(26);
    QFont f10(QStringLiteral("Tahoma"), 10);
    jw->setFont(f10);
    auto* h = new QHBoxLayout(jw);
    h->setContentsMargins(8, 0, 8, 0);
    h->addWidget(new QLabel(QStringLiteral("Jahreswerte: Temperatur-Mittelwert ="), jw));
    laTemp = new TValueLabel(jw);
    laTemp->setObjectName(QStringLiteral("laTemp"));
    laTemp->setStyleSheet(QStringLiteral("color: rgb(0,128,0);"));
    h->addWidget(laTemp);
    h->addSpacing(16);
    h->addWidget(new QLabel(QStringLiteral("Summe des Niederschlags ="), jw));
    laRain = new TValueLabel(jw);
    laRain->setObjectName(QStringLiteral("laRain"));
    laRain->setStyleSheet(QStringLiteral("color: rgb(0,0,255);"));
    h->addWidget(laRain);
    h->addStretch(1);
    laVJahr = new QLabel(jw);
    laVJahr->setObjectName(QStringLiteral("laVJahr"));
    laVJahr->setStyleSheet(QStringLiteral("color: rgb(0,128,128);"));
    laVJahr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(laVJahr);
    v->addWidget(jw);

    BuildStatusBar();

    // Caption and year combos.
    setWindowTitle(QStringLiteral("Wetterdaten anzeigen und bearbeiten (Vers. %1)").arg(FVersion));
    JahrWahl->SetIniFileName(FIniName);
    JahrWahl->Loaded();
    JahrWahl->SetText(QString::number(Jahr));
    JahrWahl->AddItem(QString::number(Jahr));
    VJahrWahl->SetIniFileName(FIniName);
    VJahrWahl->Loaded();
    const QStringList vjahre = VJahrWahl->HistoryList().Items();
    for (int i = vjahre.size() - 1; i >= 0; --i) {
        int y = 0;
        if (!ParseYearText(vjahre.at(i), y) || !QFileInfo::exists(FDatPath + wetsub::YearFileName(quint16(y))))
            VJahrWahl->DeleteItem(vjahre.at(i));
    }
    VJahrWahl->SetText(QString::number(FVJahr));
    // Nor do the year histories of a folder handed over go into the settings
    // (until the user chooses a data folder).
    if (FDatenAusArgument)
        StoreYearHistories(false);

    EnableCompare(false);

    // Chart: plot object, paper size and margins, chart size, page half.
    GrPlot = std::make_unique<winplot::TPlot>(&FGrCanvas);
    FDrucker->SetPortrait();
    ReadPrinterPage();
    SetboxSizes();
    FGrSize = FStSize;
    Anpassen1->setChecked(true);
    SetPageHalf(*GrPlot, FGrRand, FPrSize, false);

    Daten[dsMain].Loaded = false;
    Daten[dsComp].Loaded = false;
}

void THauptForm::BuildMenu()
{
    QMenuBar* mb = menuBar();
    auto add = [this](QMenu* m, const QString& name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::ApplicationShortcut);
        connect(a, &QAction::triggered, this, platform::Guarded(this, slot));
        return a;
    };
    QMenu* daten = mb->addMenu(QStringLiteral("&Daten"));
    add(daten, QStringLiteral("itmNeu"), QStringLiteral("&Neu"), Qt::Key_F4, &THauptForm::NeuesJahrClick);
    add(daten, QStringLiteral("itmBearbeiten"), QStringLiteral("&Bearbeiten"), Qt::Key_F3, &THauptForm::DataEdit);
    itmSave = add(daten, QStringLiteral("itmSave"), QStringLiteral("&Speichern"), Qt::Key_F2, &THauptForm::itmSaveClick);
    daten->addSeparator();
    add(daten, QStringLiteral("itmPfad"), QStringLiteral("&Datenverzeichnis ..."), QKeySequence(), &THauptForm::PfadSetzen);
    add(daten, QStringLiteral("itmCsvExport"), QStringLiteral("Als &CSV-Datei exportieren ..."), QKeySequence(),
        &THauptForm::CsvExportieren);
    daten->addSeparator();
    add(daten, QStringLiteral("itmEnde"), QStringLiteral("&Ende"), QKeySequence(), &THauptForm::EndeClick);

    mnuAnsicht = mb->addMenu(QStringLiteral("&Ansicht"));
    Anpassen1 = add(mnuAnsicht, QStringLiteral("Anpassen1"), QStringLiteral("&Anpassen"), Qt::Key_F5, &THauptForm::Anpassen1Click);
    N111 = add(mnuAnsicht, QStringLiteral("N111"), QStringLiteral("1 : &1"), Qt::Key_F6, &THauptForm::N111Click);
    N121 = add(mnuAnsicht, QStringLiteral("N121"), QStringLiteral("1 : &2"), Qt::Key_F7, &THauptForm::N121Click);
    N141 = add(mnuAnsicht, QStringLiteral("N141"), QStringLiteral("1 : &4"), Qt::Key_F8, &THauptForm::N141Click);
    for (QAction* a : {Anpassen1, N111, N121, N141})
        a->setCheckable(true);
    mnuAnsicht->addSeparator();
    add(mnuAnsicht, QStringLiteral("itmListe"), QStringLiteral("&Datentabelle ..."), QKeySequence(), &THauptForm::ListeAnzeigen);
    itmMinMax = add(mnuAnsicht, QStringLiteral("itmMinMax"), QStringLiteral("&Minima und Maxima ..."), QKeySequence(),
                    &THauptForm::itmMinMaxClick);
    itmMinMax->setCheckable(true);
    add(mnuAnsicht, QStringLiteral("itmKlima"), QStringLiteral("&Klimatabelle ..."), Qt::Key_F11, &THauptForm::KlimaAnzeigen);
    // Month and year steps from the keyboard. They belong to this window only
    // (the minima and maxima window has fields of its own), and a text field
    // keeps these keys for itself (eventFilter).
    mnuAnsicht->addSeparator();
    const struct {
        const char* name;
        const char* text;
        QKeySequence key;
        void (THauptForm::*slot)();
    } schritte[] = {
        {"itmMonatZur", "ein Monat &zurück", QKeySequence(Qt::Key_PageUp), &THauptForm::MonDecr},
        {"itmMonatVor", "ein Monat &vor", QKeySequence(Qt::Key_PageDown), &THauptForm::MonIncr},
        {"itmJahrZur", "ein Jahr zu&rück", QKeySequence(Qt::CTRL | Qt::Key_PageUp), &THauptForm::JahrDecr},
        {"itmJahrVor", "ein Jahr v&or", QKeySequence(Qt::CTRL | Qt::Key_PageDown), &THauptForm::JahrInc},
    };
    for (const auto& s : schritte)
        add(mnuAnsicht, QString::fromLatin1(s.name), QString::fromUtf8(s.text), s.key, s.slot)
            ->setShortcutContext(Qt::WindowShortcut);

    QMenu* druck = mb->addMenu(QStringLiteral("D&rucken"));
    add(druck, QStringLiteral("itmAktMonat"), QStringLiteral("&akt. Monat"), Qt::Key_F9, &THauptForm::Drucken);
    add(druck, QStringLiteral("itmJahr"), QStringLiteral("ganzes &Jahr"), QKeySequence(), &THauptForm::JahrDrucken);
    add(druck, QStringLiteral("itmMonate"), QStringLiteral("Mehrere &Monate ..."), QKeySequence(), &THauptForm::TeilDrucken);
    add(druck, QStringLiteral("itmDrucker"), QStringLiteral("&Druckereinstellung ..."), QKeySequence(), &THauptForm::DrEinstell);

    QAction* info = mb->addAction(QStringLiteral("&Info"));
    info->setObjectName(QStringLiteral("itmInfo"));
    info->setShortcut(Qt::Key_F1);
    info->setShortcutContext(Qt::ApplicationShortcut);
    connect(info, &QAction::triggered, this, platform::Guarded(this, &THauptForm::InfoMessage));
    addAction(info);
}

void THauptForm::BuildTools()
{
    QWidget* central = centralWidget();
    auto* paTools = new QWidget(central);
    paTools->setObjectName(QStringLiteral("paTools"));
    paTools->setFixedHeight(36);
    auto* h = new QHBoxLayout(paTools);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(2);

    auto* paEdit = new QWidget(paTools);
    paEdit->setObjectName(QStringLiteral("paEdit"));
    auto* he = new QHBoxLayout(paEdit);
    he->setContentsMargins(0, 0, 0, 0);
    he->setSpacing(1);
    DatNeu = MakeTool(paEdit, QStringLiteral("DatNeu"), TToolIcon::tiNeu, QStringLiteral("Neues Jahr anlegen"));
    DatBearb = MakeTool(paEdit, QStringLiteral("DatBearb"), TToolIcon::tiBearbeiten, QStringLiteral("Daten bearbeiten"));
    DatView = MakeTool(paEdit, QStringLiteral("DatView"), TToolIcon::tiTabelle, QStringLiteral("Daten ansehen"));
    DatDruck = MakeTool(paEdit, QStringLiteral("DatDruck"), TToolIcon::tiDrucken, QStringLiteral("Monatsgrafik drucken"));
    for (QToolButton* b : {DatNeu, DatBearb, DatView, DatDruck})
        he->addWidget(b);
    connect(DatNeu, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::NeuesJahrClick));
    connect(DatBearb, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::DataEdit));
    connect(DatView, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::ListeAnzeigen));
    connect(DatDruck, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::Drucken));
    h->addWidget(paEdit);
    h->addStretch(1);

    auto* paSelect = new QWidget(paTools);
    paSelect->setObjectName(QStringLiteral("paSelect"));
    auto* hs = new QHBoxLayout(paSelect);
    hs->setContentsMargins(0, 0, 0, 0);
    hs->setSpacing(1);
    const TMonthBar monate = MonthBar(paSelect, TMonthBarKind::bkToolBar);
    Januar = monate.Januar;
    QuartalZur = monate.QuartalZur;
    MonatZur = monate.MonatZur;
    MonatWahl = monate.MonatWahl;
    MonatVor = monate.MonatVor;
    QuartalVor = monate.QuartalVor;
    Dezember = monate.Dezember;
    JahrZur = MakeTool(paSelect, QStringLiteral("JahrZur"), TToolIcon::tiJahrZurueck, QStringLiteral("ein Jahr zurück"));
    JahrWahl = new common::THistoryCombo(paSelect);
    JahrWahl->setObjectName(QStringLiteral("JahrWahl"));
    JahrWahl->setToolTip(QStringLiteral("Jahr auswählen"));
    JahrWahl->SetIniSection(QStringLiteral("Jahre"));
    JahrWahl->SetMaxItems(15);
    JahrWahl->SetSorted(true);
    // The year combos are as wide as five digits whatever their lists hold, so
    // that nothing in the tool bar moves when a list changes.
    JahrWahl->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    JahrWahl->setMinimumContentsLength(5);
    JahrVor = MakeTool(paSelect, QStringLiteral("JahrVor"), TToolIcon::tiJahrVor, QStringLiteral("ein Jahr vor"));
    AktMonat = MakeTool(paSelect, QStringLiteral("AktMonat"), TToolIcon::tiHeute, QStringLiteral("aktueller Monat"));
    cbCompare = new QCheckBox(QStringLiteral("Vergleichsjahr"), paSelect);
    cbCompare->setObjectName(QStringLiteral("cbCompare"));
    VJahrZur = MakeTool(paSelect, QStringLiteral("VJahrZur"), TToolIcon::tiJahrZurueck, QStringLiteral("Vergleichsjahr zurück"));
    VJahrWahl = new common::THistoryCombo(paSelect);
    VJahrWahl->setObjectName(QStringLiteral("VJahrWahl"));
    VJahrWahl->setToolTip(QStringLiteral("Jahr auswählen"));
    VJahrWahl->SetIniSection(QStringLiteral("VJahre"));
    VJahrWahl->SetMaxItems(15);
    VJahrWahl->SetSorted(true);
    VJahrWahl->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    VJahrWahl->setMinimumContentsLength(5);
    VJahrVor = MakeTool(paSelect, QStringLiteral("VJahrVor"), TToolIcon::tiJahrVor, QStringLiteral("Vergleichsjahr vor"));
    hs->addLayout(monate.Layout);
    hs->addSpacing(10);
    for (QWidget* w : std::initializer_list<QWidget*>{JahrZur, JahrWahl, JahrVor, AktMonat})
        hs->addWidget(w);
    hs->addSpacing(10);
    for (QWidget* w : std::initializer_list<QWidget*>{cbCompare, VJahrZur, VJahrWahl, VJahrVor})
        hs->addWidget(w);
    h->addWidget(paSelect);
    h->addStretch(1);

    connect(Januar, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::JanuarClick));
    connect(QuartalZur, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::Mon3Zur));
    connect(MonatZur, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::MonDecr));
    connect(MonatVor, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::MonIncr));
    connect(QuartalVor, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::Mon3Vor));
    connect(Dezember, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::DezemberClick));
    connect(MonatWahl, qOverload<int>(&QComboBox::activated), this, platform::Guarded([this](int) { NeuerMonat(); }));
    connect(JahrZur, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::JahrDecr));
    connect(JahrVor, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::JahrInc));
    connect(JahrWahl, qOverload<int>(&QComboBox::activated), this, platform::Guarded([this](int) { AnderJahrClick(); }));
    connect(AktMonat, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::AktMonatClick));
    connect(cbCompare, &QCheckBox::clicked, this, platform::Guarded(this, &THauptForm::cbCompareClick));
    connect(VJahrZur, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::VJahrZurClick));
    connect(VJahrVor, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::VJahrVorClick));
    connect(VJahrWahl, qOverload<int>(&QComboBox::activated), this, platform::Guarded([this](int) { cbCompareClick(); }));
    connect(JahrWahl, &common::THistoryCombo::exited, this, platform::Guarded(this, &THauptForm::AnderJahrClick));
    connect(VJahrWahl, &common::THistoryCombo::exited, this, platform::Guarded(this, &THauptForm::cbCompareClick));
    JahrWahl->installEventFilter(this);
    VJahrWahl->installEventFilter(this);
    for (QWidget* feld : {static_cast<QWidget*>(JahrWahl->lineEdit()), static_cast<QWidget*>(VJahrWahl->lineEdit())})
        if (feld)
            feld->installEventFilter(this);
    MonatWahl->installEventFilter(this);

    auto* paGlobal = new QWidget(paTools);
    paGlobal->setObjectName(QStringLiteral("paGlobal"));
    auto* hg = new QHBoxLayout(paGlobal);
    hg->setContentsMargins(0, 0, 0, 0);
    KlimaView = MakeTool(paGlobal, QStringLiteral("KlimaView"), TToolIcon::tiKlima, QStringLiteral("Klimatabelle des Jahres"));
    MinMaxView = MakeTool(paGlobal, QStringLiteral("MinMaxView"), TToolIcon::tiMinMax, QStringLiteral("Minima und Maxima anzeigen"));
    MinMaxView->setCheckable(true);
    EndeBtn = MakeTool(paGlobal, QStringLiteral("EndeBtn"), TToolIcon::tiEnde, QStringLiteral("Programm beenden"));
    hg->addWidget(KlimaView);
    connect(KlimaView, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::KlimaAnzeigen));
    hg->addWidget(MinMaxView);
    hg->addWidget(EndeBtn);
    connect(MinMaxView, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::MinMaxViewClick));
    connect(EndeBtn, &QToolButton::clicked, this, platform::Guarded(this, &THauptForm::EndeClick));
    h->addWidget(paGlobal);

    static_cast<QVBoxLayout*>(central->layout())->addWidget(paTools);
}

void THauptForm::BuildStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar"));
    sb->setSizeGripEnabled(true);
    // The captions' panels grow with their text; the value panels have room
    // for about 40 and 32 characters of the font and shorten what is longer.
    const int average = sb->fontMetrics().averageCharWidth();
    const int widths[4] = {45, std::max(250, 40 * average), 60, std::max(200, 32 * average)};
    for (int i = 0; i < 4; ++i) {
        FStatus[i] = new QLabel(sb);
        if (i % 2 == 0)
            FStatus[i]->setMinimumWidth(widths[i]);
        else
            FStatus[i]->setFixedWidth(widths[i]);
        FStatus[i]->setFrameShape(QFrame::StyledPanel);
        sb->addWidget(FStatus[i]);
    }
    FStatus[0]->setText(QStringLiteral(" Pfad:"));
    FStatus[2]->setText(QStringLiteral(" Drucker:"));
}

// ---------------------------------------------------------------------------
// Settings

void THauptForm::LoadSettings()
{
    FPrgPath = platform::ProgramFolder();
    FPrgName = platform::ProgramName();
    FDocPath = DefaultDocPath();
    FDatPath = FDocPath;

    FVersInfo = platform::ReadVersionInfo(QStringLiteral("Nimbar"), QStringLiteral("Wetterdaten anzeigen und bearbeiten"));
    if (FVersInfo.Present) {
        FVersion = platform::DropLastVersionPart(FVersInfo.FileVersion);
        FVersInfo.Comments = QStringLiteral(" (Vers. ") + FVersion + QLatin1Char(')');
    } else {
        FVersInfo.InternalName = QStringLiteral("Nimbar");
        FVersion = QStringLiteral(" - Vers. 3.6");
        FVersInfo.LegalCopyright = QStringLiteral("© Quellwerk");
        FVersInfo.Comments.clear();
    }
    FProgVersName = FVersInfo.InternalName + FVersInfo.Comments;
    FProgVersDate = QLocale().toString(platform::ProgramFileDate().date(), QLocale::ShortFormat);

    FIniName = NimbarSettingsFile(FDatPath);
    FAppPath = QFileInfo(FIniName).absolutePath();

    const TNimbarSettings s = ReadNimbarSettings(platform::TIniFile(FIniName), FDocPath, QDate::currentDate());
    FPrtNdx = s.PrtIndex;
    FFormLeft = s.Form.Left;
    FFormTop = s.Form.Top;
    FFormWidth = s.Form.Width;
    FFormHeight = s.Form.Height;
    FWindowState = s.Form.State;
    FFormSized = s.FormSized;
    Jahr = s.Jahr;
    Monat = s.Monat;
    FVJahr = s.VJahr;
    FDatPath = s.DatPath;
    // A folder handed over on the command line (by the desktop, say) is for
    // this run only.
    const QString handed = platform::HandedFolder(FDataOverride);
    FDatenAusArgument = !handed.isEmpty();
    // It opens on the stored year when the folder holds it, else on the
    // newest year it holds.
    if (FDatenAusArgument) {
        FDatPath = handed;
        Jahr = YearForFolder(FDatPath, Jahr);
    }
    FmmPos = s.MinMaxPos;
    FmmVis = s.MinMaxVisible;

    FLTag = 1;
    FPJahr = Jahr;
}

void THauptForm::SaveSettings()
{
    TNimbarSettings s;
    s.PrtIndex = FPrtNdx;
    s.Form = common::FormPlaceOf(this);
    s.Jahr = Jahr;
    s.Monat = Monat;
    s.VJahr = FVJahr;
    s.DatPath = FDatPath;
    s.MinMaxPos = FmmPos;
    if (MinMaxDialog) {
        const common::TFormPlace mm = common::FormPlaceOf(MinMaxDialog);
        s.MinMaxPos = QPoint(mm.Left, mm.Top);
    }
    s.MinMaxVisible = FmmVis;
    platform::TIniFile ini(FIniName);
    WriteNimbarSettings(ini, s, !FDatenAusArgument);
    // Written here, in one go; a failure raises platform::EInOutError.
    ini.UpdateFile();
}

// ---------------------------------------------------------------------------
// Show and close

void THauptForm::showEvent(QShowEvent* e)
{
    // Qt sends a show event each time the window is shown again; FShown lets the start-up work run
    // just for the first one.
    QMainWindow::showEvent(e);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void THauptForm::FormShow()
{
    if (ShellDirDialog)
        ShellDirDialog->LoadFromIni(FIniName, QStringLiteral("Pfade"));

    // The frame's corner goes to the stored place, the client area gets the
    // stored size, both brought inside the work area of a screen that is there.
    // Without a stored size (a first start) the window takes two thirds of
    // the work area, with the minima and maxima window beside it when that
    // opens and has never been placed.
    common::TFormPlace place{FFormLeft, FFormTop, FFormWidth, FFormHeight, FWindowState};
    if (!FFormSized) {
        const QRect area = screen() ? screen()->availableGeometry() : QRect();
        const bool beside = FmmVis && FmmPos.x() == 0 && MinMaxDialog;
        if (!area.isEmpty())
            place = FirstStartPlace(area, common::ExpectedFrame(this), minimumSizeHint().expandedTo(MinFormSize),
                                    beside ? MinMaxDialog->size().grownBy(common::ExpectedFrame(MinMaxDialog)) : QSize());
    }
    common::RestoreFormPlace(this, place, true, MinFormSize);

    PrPlot = std::make_unique<winplot::TPlot>(&FPrCanvas);
    FDrucker->Select(FPrtNdx);
    FPrtNdx = FDrucker->Index();
    FPrtName = FDrucker->Name();

    UpdatePathPanel();
    UpdatePrinterPanel();

    // The first load may show messages, and the minima and maxima window opens
    // beside this one: both come once this window is on the screen. A window
    // that starts minimised is never exposed; a timer stands in for that.
    FStartPending = true;
    if (QWindow* w = windowHandle(); w && !isMinimized())
        w->installEventFilter(this);
    QTimer::singleShot(isMinimized() ? 0 : 2000, this, platform::Guarded(this, &THauptForm::FormShowOnScreen));
}

// Can be called by the timer of FormShow and by the one eventFilter starts on the expose event;
// FStartPending lets the first call through and ends the others.
void THauptForm::FormShowOnScreen()
{
    if (!FStartPending)
        return;
    // Cleared before the load, not after it: a message box runs an event loop, in which the second
    // timer could fire and start all this again.
    FStartPending = false;
    if (QWindow* w = windowHandle())
        w->removeEventFilter(this);

    // The minima and maxima window and the first load read the same files.
    const common::TOnceYearMessages once;
    PlaceMinMax();

    LoadYear(FDatPath, Jahr, dsMain, false);
    ShowMonat();
    RepaintChart();
}

// FClosed keeps a further close event from saving the settings a second time. The other windows
// are closed last, after FormClose has looked at whether the minima and maxima window is open.
void THauptForm::closeEvent(QCloseEvent* e)
{
    if (!FClosed) {
        FClosed = true;
        FormClose();
    }
    QMainWindow::closeEvent(e);
    QApplication::closeAllWindows();
}

void THauptForm::FormClose()
{
    // Has to be read before closeAllWindows closes that window; afterwards it would be stored as
    // hidden, and would not open at the next start.
    FmmVis = MinMaxDialog && MinMaxDialog->isVisible();
    // A settings folder that cannot be written shows the error box and does
    // not keep the program from closing.
    platform::RunGuarded([this] { SaveSettings(); });
}

namespace {

// A text shortened in the middle to the room of a status panel: its width
// without the frame and the indent a framed label keeps.
QString PanelText(const QLabel& panel, const QString& text)
{
    const QFontMetrics fm(panel.font());
    const int room = panel.contentsRect().width() - fm.horizontalAdvance(QLatin1Char('x'));
    return fm.horizontalAdvance(text) <= room ? text : fm.elidedText(text, Qt::ElideMiddle, room);
}

}  // namespace

void THauptForm::UpdatePathPanel()
{
    FStatus[1]->setText(PanelText(*FStatus[1], FDatPath));
    FStatus[1]->setToolTip(FDatPath);
}

void THauptForm::UpdatePrinterPanel()
{
    const QString orient = FDrucker->Orientation() == QPageLayout::Landscape ? QStringLiteral(" - QuerFormat")
                                                                              : QStringLiteral(" - Hochformat");
    FStatus[3]->setText(PanelText(*FStatus[3], FPrtName + orient));
    FStatus[3]->setToolTip(FPrtName + orient);
}

// ---------------------------------------------------------------------------
// Year slots

bool THauptForm::LoadYear(const QString& folder, int year, TDataSet slot, bool quiet)
{
    // Checked before the casts to 16 bits, which would turn a step below year 0 into 65535 and one
    // above 65535 into 0, and so load an unrelated year. Callers may therefore pass Jahr - 1 or
    // Jahr + 1 unchecked and go by the result.
    if (year < 0 || year > 65535)
        return false;
    // What killed saves of this year left behind.
    wetsub::RemoveStaleSaveFiles(folder + wetsub::YearFileName(quint16(year)));
    // A successful load changes the set of files in use, so the yearly values and the watched
    // files are both brought up to date. ShowYearValues does nothing for the print slot.
    if (ReadJahresDaten(folder, year, Daten[slot])) {
        ShowYearValues(slot);
        WatchYearFiles();
        return true;
    }
    // quiet is for a caller that just wants to know whether the year exists, as NeuesJahrClick
    // does; the result is false either way.
    if (!quiet)
        common::InformAt(common::MousePos(), QStringLiteral("Nimbar"),
                         QStringLiteral("Keine Daten für %1 in %2 gefunden!").arg(year).arg(common::MessagePath(folder)));
    return false;
}

void THauptForm::SaveYear()
{
    TJahresDaten& d = Daten[dsMain];
    if (!d.Loaded)
        return;
    const auto year = quint16(d.DatJahr);
    // Another program (an importer, a second Nimbar) may have written the file
    // since it was read: its changes are merged in field by field, and a value
    // both changed is asked about.
    bool merged = false;
    const bool written = wetsub::SaveChangedYear(
        d.DatName, year, d.Base, d.Stamp, d.DatenBuffer, wetsub::TBackup::Copy,
        [](const QString& question) { return common::ConfirmAt(common::MousePos(), QStringLiteral("Nimbar"), question); },
        [](const QString& question) { return common::ConfirmAt(common::MousePos(), QStringLiteral("Nimbar"), question); },
        &merged);
    if (written)
        d.EditedDays.reset();
    if (merged) {
        ShowYearValues(dsMain);
        RepaintChart();
        if (written)
            common::InformAt(common::MousePos(), QStringLiteral("Nimbar"),
                             QStringLiteral("Die Datei %1 wurde inzwischen von einem anderen Programm geändert; "
                                            "nur die hier bearbeiteten Werte wurden übernommen.")
                                 .arg(QFileInfo(d.DatName).fileName()));
    }
}

// The watcher is made at the first load and then gets the complete list of files again at each
// call. The print slot is left out, since it is loaded afresh before use.
void THauptForm::WatchYearFiles()
{
    if (!FYearWatcher) {
        FYearWatcher = new TYearWatcher(this);
        connect(FYearWatcher, &TYearWatcher::changed, this, platform::Guarded(this, &THauptForm::YearFilesChanged));
    }
    QStringList files;
    for (TDataSet s : {dsMain, dsComp})
        if (Daten[s].Loaded)
            files << Daten[s].DatName;
    FYearWatcher->Watch(files);
}

void THauptForm::YearFilesChanged()
{
    // Not under an open editor or table: they work on the year as it was;
    // the change is taken when they close.
    if ((WetEditor && WetEditor->isVisible()) || (Liste && Liste->isVisible()) || QApplication::activeModalWidget()) {
        FReloadPending = true;
        FYearWatcher->Retry();
        return;
    }
    FReloadPending = false;
    bool changed = false;
    for (TDataSet s : {dsMain, dsComp}) {
        TJahresDaten& d = Daten[s];
        if (!d.Loaded)
            continue;
        const wetsub::TYearStamp now = wetsub::YearFileStamp(d.DatName);
        // A save of this window gives the stamp it recorded: nothing to take.
        if (!now.Exists || now.SameContent(d.Stamp))
            continue;
        auto fresh = std::make_unique<wetsub::TDatBufTyp>();
        wetsub::TYearStamp freshStamp;
        if (!wetsub::ReadYearFileStamped(d.DatName, quint16(d.DatJahr), *fresh, freshStamp))
            continue;
        // Values edited here whose save failed stay edited (and are asked
        // about at the next save where the file changed them too).
        wetsub::MergeYear(d.Base, d.DatenBuffer, *fresh, d.DatJahr, nullptr);
        d.Stamp = freshStamp;
        ShowYearValues(s);
        changed = true;
    }
    if (changed)
        RepaintChart();
}

// The main year goes into the two fields on the left, the comparison year into one line with its
// number. Without a day that has a temperature there is no mean: the field stays empty, and the
// comparison line shortens to something like "2023: 712 mm".
void THauptForm::ShowYearValues(TDataSet slot)
{
    const TJahresDaten& d = Daten[slot];
    const TYearValues v = YearValues(d.DatenBuffer, d.DatJahr, d.FirstNextDay);
    const QString mean = v.TempTage > 0 ? common::FormatNumber(v.Mittel, 1) + QStringLiteral(" °C") : QString();
    const QString rain = common::FormatNumber(v.Regen, 0) + QStringLiteral(" mm");
    if (slot == dsMain) {
        laTemp->setText(mean);
        laRain->setText(rain);
    } else if (slot == dsComp) {
        QString t = QString::number(d.DatJahr) + QStringLiteral(": ");
        if (v.TempTage > 0)
            t += mean + QStringLiteral(" / ");
        t += rain;
        laVJahr->setText(t);
    }
}

// Clearing the file name is thus enough to keep the lists of this run out of the settings, and
// setting it again turns the storing back on.
void THauptForm::StoreYearHistories(bool store)
{
    // A history combo writes its list at destruction when it has a file name.
    const QString name = store ? FIniName : QString();
    JahrWahl->SetIniFileName(name);
    VJahrWahl->SetIniFileName(name);
}

void THauptForm::EnableCompare(bool on)
{
    VJahrZur->setEnabled(on);
    VJahrVor->setEnabled(on);
    VJahrWahl->setEnabled(on);
    laVJahr->setVisible(on);
}

void THauptForm::itmSaveClick()
{
    if (Daten[dsMain].Loaded)
        SaveYear();
}

// ---------------------------------------------------------------------------
// Chart

void THauptForm::SetboxSizes()
{
    if (!FGrafikBox)
        return;
    // With 2 pixels less than the box each way, the fitted chart needs no scroll bars: a box 640
    // wide gives 638. The lower limit of 1 keeps the size valid while the box is still tiny.
    FStSize = QPoint(std::max(1, FGrafikBox->width() - 2), std::max(1, FGrafikBox->height() - 2));
    // In the other zoom steps FGrSize stays as chosen; FStSize is kept up to date all the same,
    // ready for the next Anpassen1Click.
    if (Anpassen1 && Anpassen1->isChecked())
        FGrSize = FStSize;
    ApplyGrSize();
}

void THauptForm::ApplyGrSize()
{
    if (FGrafikFeld)
        FGrafikFeld->resize(std::max(1, FGrSize.x()), std::max(1, FGrSize.y()));
}

void THauptForm::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    SetboxSizes();
}

void THauptForm::NeuGraf()
{
    // Draws the whole chart into FChart, called by RepaintChart and by each paint event. Without
    // GrPlot the image is left white.
    const QSize sz(std::max(1, FGrSize.x()), std::max(1, FGrSize.y()));
    // Drawn at the screen's pixel density: at a device pixel ratio of 2 the
    // chart has twice the pixels each way, so its lines and glyphs stay sharp.
    const qreal dpr = FGrafikFeld ? FGrafikFeld->devicePixelRatioF() : devicePixelRatioF();
    // FGrSize is in logical pixels, the image in device pixels: 638 x 398 at a ratio of 1.5 gives
    // 957 x 597. The image is made anew just when this size or the ratio changes.
    const QSize pixels = (QSizeF(sz) * dpr).toSize();
    if (FChart.size() != pixels || FChart.devicePixelRatio() != dpr) {
        FChart = QImage(pixels, QImage::Format_RGB32);
        FChart.setDevicePixelRatio(dpr);
    }
    FChart.fill(Qt::white);
    if (!GrPlot)
        return;
    QPainter p(&FChart);
    p.setRenderHint(QPainter::Antialiasing, false);
    FGrCanvas.Attach(&p);
    // The size is given in logical pixels, because the painter scales by the image's device pixel
    // ratio itself; device pixels here would enlarge the chart twice.
    GrPlot->SetScreenWindow(winplot::shNoMargin, {sz.width(), sz.height()});
    // The comparison year is drawn first, so the main year lies on top. The two flags that are
    // both set for a single year are divided between the two calls. Both are given the main
    // window's Monat and Jahr.
    if (cbCompare->isChecked() && Daten[dsComp].Loaded) {
        DrawMonth(*GrPlot, Daten[dsComp], false, true, Monat, Jahr, false);
        DrawMonth(*GrPlot, Daten[dsMain], true, false, Monat, Jahr, false);
    } else {
        DrawMonth(*GrPlot, Daten[dsMain], true, true, Monat, Jahr, false);
    }
    // The canvas holds a pointer to the local painter and must let go of it before the method
    // ends.
    FGrCanvas.Detach();
}

// update() just asks for a paint event, which comes later. NeuGraf is also called directly, so
// that FChart and the mapping of GrPlot already fit the new state when the method returns.
void THauptForm::RepaintChart()
{
    ApplyGrSize();
    if (FGrafikFeld) {
        FGrafikFeld->update();
        NeuGraf();
    }
}

QString THauptForm::GrafikFeldMouseMove(QPoint pos)
{
    // The empty text makes the paint box hide its hint.
    if (!GrPlot || FChart.isNull() || !Daten[dsMain].Loaded)
        return QString();
    // Map the plot field onto the chart's pixels again, on a painter that draws nothing.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter p(&scratch);
    FGrCanvas.Attach(&p);
    // The logical size is the one NeuGraf drew with: an image 957 pixels wide at a ratio of 1.5
    // gives 638 again. With another size the pointer would be matched to the wrong place in the
    // chart.
    const QSize logical = FChart.deviceIndependentSize().toSize();
    GrPlot->SetScreenWindow(winplot::shNoMargin, {logical.width(), logical.height()});
    const QString text = ReadoutText(FChart, pos, *GrPlot, Daten[dsMain], Monat);
    FGrCanvas.Detach();
    return text;
}

// ---------------------------------------------------------------------------
// Navigation

void THauptForm::ShowMonat()
{
    // The combo counts from 0, Monat from 1: July, month 7, is entry 6.
    MonatWahl->setCurrentIndex(Monat - 1);
}

void THauptForm::ShowJahr()
{
    JahrWahl->SetText(QString::number(Jahr));
}

// Jahr is a 16-bit value, but Jahr + schritt is computed as an int; from year 0 a step back gives
// -1, which LoadYear refuses. YearAfterStep settles the year from the old one, the step and
// whether the load succeeded.
void THauptForm::LoadYearStep(int schritt)
{
    Jahr = quint16(YearAfterStep(Jahr, schritt, LoadYear(FDatPath, Jahr + schritt, dsMain, false)));
    ShowJahr();
}

// Shared by the month buttons and keys: the function handed over works out the new month and by
// how many years to move. If it returns month 1 and Jahre 1, January is set and the following year
// loaded; with Jahre 0 no file is read.
void THauptForm::StepMonth(TMonthStep (*step)(int))
{
    const TMonthStep s = step(Monat);
    Monat = quint16(s.Monat);
    if (s.Jahre != 0)
        LoadYearStep(s.Jahre);
    RepaintChart();
    ShowMonat();
}

void THauptForm::MonIncr() { StepMonth(MonthOn); }

void THauptForm::MonDecr() { StepMonth(MonthBack); }

void THauptForm::Mon3Vor() { StepMonth(QuarterOn); }

void THauptForm::Mon3Zur() { StepMonth(QuarterBack); }

void THauptForm::JanuarClick() { StepMonth(ToJanuary); }

void THauptForm::DezemberClick() { StepMonth(ToDecember); }

void THauptForm::NeuerMonat()
{
    // The index is -1 when no entry is selected; then the month stays as it was.
    const int i = MonatWahl->currentIndex();
    if (i >= 0 && i < 12)
        Monat = quint16(i + 1);
    RepaintChart();
}

void THauptForm::AktMonatClick()
{
    const QDate today = QDate::currentDate();
    Monat = quint16(today.month());
    // Jahr changes just when the current year could be loaded, so the number shown keeps matching
    // the data in the main slot.
    if (LoadYear(FDatPath, today.year(), dsMain, false))
        Jahr = quint16(today.year());
    RepaintChart();
    ShowMonat();
    ShowJahr();
}

void THauptForm::JahrDecr()
{
    LoadYearStep(-1);
    // The focus leaves a year field this way. There Page Up and Page Down belong to the field,
    // while on the month combo they step the months again.
    MonatWahl->setFocus();
    RepaintChart();
}

void THauptForm::JahrInc()
{
    LoadYearStep(+1);
    MonatWahl->setFocus();
    RepaintChart();
}

void THauptForm::AnderJahrClick()
{
    int y = 0;
    // The year is taken over and put into the list after its file has been read; text that is no
    // valid year, or a year without data, leaves Jahr and the list unchanged.
    if (ParseYearText(JahrWahl->currentText(), y) && LoadYear(FDatPath, y, dsMain, false)) {
        Jahr = quint16(y);
        JahrWahl->AddItem(QString::number(y));
        ShowJahr();
    }
    RepaintChart();
}

void THauptForm::JahrEingabe()
{
    AnderJahrClick();
    MonatWahl->setFocus();
}

// Called from the minima and maxima window. The load comes first, so without data for that year
// the month and year shown stay as they are. Month 0 selects January.
void THauptForm::MonatAnzeigen(int m, int j)
{
    if (!LoadYear(FDatPath, j, dsMain, false))
        return;
    Jahr = quint16(j);
    Monat = quint16(m == 0 ? 1 : std::clamp(m, 1, 12));
    ShowJahr();
    ShowMonat();
    RepaintChart();
}

// Serves the check box, a choice in the comparison combo, leaving it and Enter in it. Unchecking
// does not empty the slot; NeuGraf looks at the box and leaves the comparison year out.
void THauptForm::cbCompareClick()
{
    EnableCompare(cbCompare->isChecked());
    if (cbCompare->isChecked()) {
        int y = 0;
        if (ParseYearText(VJahrWahl->currentText(), y) && LoadYear(FDatPath, y, dsComp, false)) {
            FVJahr = quint16(y);
            VJahrWahl->AddItem(QString::number(y));
            VJahrWahl->SetText(QString::number(y));
        }
    }
    RepaintChart();
}

void THauptForm::CompareYearStep(int schritt)
{
    // Same rule as LoadYearStep, but for the comparison slot: the sum is an int, and LoadYear
    // refuses a year outside 0 to 65535.
    FVJahr = quint16(YearAfterStep(FVJahr, schritt, LoadYear(FDatPath, FVJahr + schritt, dsComp, false)));
    VJahrWahl->SetText(QString::number(FVJahr));
    RepaintChart();
}

void THauptForm::VJahrZurClick() { CompareYearStep(-1); }

void THauptForm::VJahrVorClick() { CompareYearStep(+1); }

bool THauptForm::eventFilter(QObject* o, QEvent* e)
{
    if (FStartPending && o == windowHandle() && e->type() == QEvent::Expose && windowHandle()->isExposed()) {
        // Let the window paint itself first.
        QTimer::singleShot(0, this, platform::Guarded(this, &THauptForm::FormShowOnScreen));
        return false;
    }
    if (FGrafikBox && o == FGrafikBox->viewport() && e->type() == QEvent::Resize) {
        SetboxSizes();
        return false;
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // Page Up/Down step months and years, except in a year field, which
        // keeps the keys as a text field does.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) &&
            (o == JahrWahl || o == VJahrWahl || o == JahrWahl->lineEdit() || o == VJahrWahl->lineEdit())) {
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && o == JahrWahl) {
            JahrEingabe();
            return true;
        }
        if (enter && o == VJahrWahl) {
            cbCompareClick();
            return true;
        }
        if (enter && o == MonatWahl) {
            ShowMonat();
            return false;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

// ---------------------------------------------------------------------------
// Zoom

QPoint THauptForm::WindowFieldSize() const
{
    // The edges may come in either order, depending on the direction of the axes, so the absolute
    // differences are taken.
    const platform::TRect& w = GrPlot->WindField;
    return QPoint(std::abs(w.Right - w.Left), std::abs(w.Bottom - w.Top));
}

void THauptForm::ReadPrinterPage()
{
    // Needs GrPlot, and fills FPrSize and FGrRand. The margins are asked for portrait, in keeping
    // with SetPortrait, which FormCreate calls just before.
    GrPlot->GetPaperSize(FDrucker->Printer().pageLayout(), FPrSize.X, FPrSize.Y);
    GrPlot->GetDefMargins(QPageLayout::Portrait, FGrRand);
}

void THauptForm::ResetChecked(QMenu* menu)
{
    // Clears the mark of each checkable entry in the menu; the caller then sets the one that
    // applies.
    for (QAction* a : menu->actions())
        if (a->isCheckable())
            a->setChecked(false);
    // The minima and maxima item shares the menu with the zoom items; its mark
    // follows the window, not the zoom.
    if (itmMinMax && menu == itmMinMax->parent())
        itmMinMax->setChecked(MinMaxView->isChecked());
}

// Sets the size before the repaint, because ApplyGrSize and NeuGraf both work from FGrSize.
void THauptForm::Zoom(QAction* item, QPoint size)
{
    FGrSize = size;
    ResetChecked(mnuAnsicht);
    // Set explicitly, because Qt has already toggled the entry by the time its slot runs: choosing
    // the active zoom step again would otherwise leave it without a mark.
    item->setChecked(true);
    RepaintChart();
}

void THauptForm::Anpassen1Click() { Zoom(Anpassen1, FStSize); }

void THauptForm::N111Click() { Zoom(N111, WindowFieldSize()); }

void THauptForm::N121Click()
{
    // Half of the full size each way: a window field of 1600 x 1200 is shown as 800 x 600, and by
    // N141Click as 400 x 300.
    const QPoint w = WindowFieldSize();
    Zoom(N121, QPoint(w.x() / 2, w.y() / 2));
}

void THauptForm::N141Click()
{
    const QPoint w = WindowFieldSize();
    Zoom(N141, QPoint(w.x() / 4, w.y() / 4));
}

// ---------------------------------------------------------------------------
// Commands

void THauptForm::NeuesJahrClick()
{
    const quint16 neu = Neueingabe->GetJahr(quint16(Jahr + 1));
    if (neu == 0)
        return;
    bool proceed = true;
    // The existing year is read into the print slot (loaded afresh before every
    // print), so that nothing shown changes before the user has answered.
    if (neu == Jahr || LoadYear(FDatPath, neu, dsPrint, true)) {
        const bool gelesen = neu != Jahr;
        const auto answer = common::ShowPositionedDialog(
            QStringLiteral("Warnung"), QStringLiteral("Für dieses Jahr gibt es bereits Daten!\nSollen sie gelöscht werden?"),
            TMsgDlgType::mtConfirmation, common::TDefaultMonitor::dmActiveForm, 0, common::MousePos(), QMessageBox::No,
            QMessageBox::Yes | QMessageBox::No);
        proceed = answer == QMessageBox::Yes;
        if (gelesen)
            Daten[dsMain] = Daten[dsPrint];
        Jahr = neu;
    }
    if (proceed) {
        FLTag = 1;
        Monat = 1;
        wetsub::ClearYear(neu, WetEditor->ArbeitsBuffer);
        if (WetEditor->StartEdit(FLTag, Monat, neu)) {
            Jahr = neu;
            TJahresDaten& d = Daten[dsMain];
            // The new year replaces every value of a file of that year: its
            // base is what the slot read from that file, or a year of
            // missing days when there was none.
            if (!d.Loaded || d.DatName != FDatPath + wetsub::YearFileName(neu)) {
                wetsub::ClearYear(neu, d.Base);
                d.Stamp = wetsub::TYearStamp();
            }
            d.DatenBuffer = WetEditor->ArbeitsBuffer;
            wetsub::ReadLastPreviousDay(FDatPath, neu, d.LastPreviousDay);
            wetsub::ReadFirstNextDay(FDatPath, neu, d.FirstNextDay);
            d.DatName = FDatPath + wetsub::YearFileName(neu);
            d.DatJahr = neu;
            d.Loaded = true;
            // The new year replaces every day of a file of that year.
            d.EditedDays.set();
            SaveYear();
            WatchYearFiles();
        }
    }
    ShowJahr();
    ShowYearValues(dsMain);
    ShowMonat();
    RepaintChart();
}

void THauptForm::DataEdit()
{
    if (!Daten[dsMain].Loaded)
        return;
    // The editor works on a copy, so an edit that is cancelled leaves the slot as it was.
    WetEditor->ArbeitsBuffer = Daten[dsMain].DatenBuffer;
    if (WetEditor->StartEdit(FLTag, Monat, Jahr)) {
        TJahresDaten& d = Daten[dsMain];
        // The slot is not reloaded while the editor is open: it still holds
        // the year the editor started from.
        wetsub::MarkChangedDays(d.DatenBuffer, WetEditor->ArbeitsBuffer, d.DatJahr, d.EditedDays);
        d.DatenBuffer = WetEditor->ArbeitsBuffer;
        SaveYear();
    }
    // A change of the file that was put off while the editor was open is taken now, after the
    // save.
    if (FReloadPending)
        YearFilesChanged();
    ShowYearValues(dsMain);
    RepaintChart();
    ShowMonat();
}

void THauptForm::ListeAnzeigen()
{
    Liste->setWindowTitle(QStringLiteral("Wetterdaten für %1/%2").arg(MonthName(Monat)).arg(Jahr));
    // The table can ask for the editor by setting edit. FLTag is handed to the table and then to
    // the editor, so both work with the same day.
    quint16 feld = Liste->NeuFeld;
    bool edit = false;
    Liste->ShowList(Daten[dsMain].DatenBuffer, Monat, Jahr, FLTag, feld, edit);
    if (edit)
        DataEdit();
}

void THauptForm::KlimaAnzeigen() { KlimaForm->ShowYear(FDatPath, Jahr, FIniName); }

void THauptForm::CsvExportieren() { ArchivCsvExportieren(this, FDatPath, Jahr); }

void THauptForm::PfadSetzen()
{
    QString dir = FDatPath;
    if (ShellDirDialog->Execute(QStringLiteral("Verzeichnis für Wetterdaten"), true, true, true, FDocPath, dir)) {
        // The separator at the end is required: file names are made by appending the year's name
        // directly to FDatPath.
        FDatPath = platform::IncludeTrailingPathDelimiter(dir);
        // A folder the user chose is stored, also in a run on a folder handed over.
        if (FDatenAusArgument) {
            FDatenAusArgument = false;
            // The histories get their file name back, so they are stored again together with the
            // new folder.
            StoreYearHistories(true);
        }
        UpdatePathPanel();
        LoadYear(FDatPath, Jahr, dsMain, false);
        RepaintChart();
    }
}

void THauptForm::InfoMessage()
{
    const QString text = FProgVersName + QStringLiteral(" - ") + FProgVersDate + QLatin1Char('\n') +
                         FVersInfo.LegalCopyright + QLatin1Char('\n') +
                         QStringLiteral("Kontakt: Quellwerk, wetter@quellwerk.example");
    common::InformAt(common::MousePosOffset(QPoint(25, 50)), QStringLiteral("Nimbar"), text);
}

// close() leads through closeEvent, so the settings are saved on this way out as well.
void THauptForm::EndeClick() { close(); }

// ---------------------------------------------------------------------------
// Minima and maxima window

void THauptForm::ShowMinMax(bool show)
{
    if (!MinMaxDialog)
        return;
    // Showing hands over the folder, month and year that apply now; closing is skipped when the
    // window is not open.
    if (show)
        MinMaxDialog->ShowData(FDatPath, Monat, Jahr);
    else if (MinMaxDialog->isVisible())
        MinMaxDialog->close();
}

void THauptForm::PlaceMinMax()
{
    if (!MinMaxDialog)
        return;
    // The tool panel spans the client width, so this lands near the window's right edge.
    const QPoint local(EndeBtn->mapTo(EndeBtn->parentWidget()->parentWidget(), QPoint(0, 0)).x() - 200,
                       FGrafikBox->mapTo(this, QPoint(0, 0)).y() + 10);
    QPoint proposal = mapToGlobal(local);
    // Beside this window where the work area has room, rather than over the chart.
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    if (const auto p = BesidePlace(frameGeometry(), MinMaxDialog->size().grownBy(common::ExpectedFrame(MinMaxDialog)), area))
        proposal = *p;
    MinMaxDialog->PlaceAtStart(FmmPos, proposal);
    MinMaxView->setChecked(FmmVis);
    itmMinMax->setChecked(FmmVis);
    ShowMinMax(FmmVis);
    // It opens beside the main window and in front of it.
    if (FmmVis)
        MinMaxDialog->raise();
}

void THauptForm::MinMaxViewClick()
{
    // The checkable button has already changed its state when clicked arrives, so its present
    // state is the one wanted.
    itmMinMax->setChecked(MinMaxView->isChecked());
    ShowMinMax(MinMaxView->isChecked());
}

void THauptForm::itmMinMaxClick()
{
    // The button holds the valid state: it is flipped, and the menu entry, which Qt has already
    // toggled by itself, is set to match. The two cannot drift apart this way.
    MinMaxView->setChecked(!MinMaxView->isChecked());
    itmMinMax->setChecked(MinMaxView->isChecked());
    ShowMinMax(MinMaxView->isChecked());
}

// Called when the minima and maxima window reports that it was closed. Just the marks are taken
// back; the window itself needs no further call.
void THauptForm::MinMaxClosed()
{
    MinMaxView->setChecked(false);
    itmMinMax->setChecked(false);
}

}  // namespace nimbar
