#include "tabulo/CsvConvMain.h"

#include "common/ElidedLabel.h"
#include "common/Indicators.h"
#include "common/MsgDialogs.h"
#include "common/NumberEd.h"
#include "common/ShellDirDlg.h"
#include "common/WinUtils.h"
#include "platform/Application.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "platform/VersionInfo.h"
#include "tabulo/CsvProfiles.h"
#include "tabulo/CsvSettings.h"
#include "tabulo/PreviewEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QSpinBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tabulo {

using platform::Guarded;

namespace {

// The parent's style supplies the icon and the parent owns the button. There is no caption, so the
// tool tip is the only text that explains it.
QToolButton* GlyphButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setFixedSize(26, 24);
    return b;
}

// Radio buttons with the same parent exclude each other in Qt, so the group box passed here is
// what forms the group. Giving a button another parent would take it out of the choice.
QRadioButton* Radio(QWidget* parent, const QString& name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

// A read-only field at least `width` wide, and wide enough for `sample` in
// its font (frame and text margins: 10 pixels), whatever the font.
QLineEdit* ValueField(QWidget* parent, const QString& name, int width, const QString& sample)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    // For a width of 52, a sample measuring 40 pixels leaves the field at 52, while one of 60
    // pixels makes it 70.
    e->setFixedWidth(std::max(width, e->fontMetrics().horizontalAdvance(sample) + 10));
    e->setFocusPolicy(Qt::ClickFocus);  // shown values: Tab goes from setting to setting
    return e;
}

// Message boxes of a control appear at its bottom-right corner.
QPoint BottomRightOf(const QWidget* w) { return w->mapToGlobal(QPoint(w->width(), w->height())); }

// Used as endings of object names: index 0 gives reMinT, udMinT, siMinT, edMinT and cbMinT. The
// order must match that of QuantityLabel and of the arrays in the analysis, as the same index q
// runs through all of them.
const char* const QuantityNames[QuantityCount] = {"MinT", "Temp", "MaxT", "Rain", "Press"};

}  // namespace

// The name of the settings file must be stored before FormCreate, which puts in the default when
// it is empty. FormCreate fills only members; the controls get the stored values in FormShow, at
// the first show.
TCCForm::TCCForm(const QString& iniName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CCForm"));
    setWindowTitle(CCFormCaption);
    FIniName = iniName;
    BuildControls();
    ShellDirDialog = new common::TShellDirDialog(this);
    FormCreate();
}

TCCForm::~TCCForm()
{
    // The controls go after this object's part: a field losing the focus
    // then must not reach its handlers.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void TCCForm::BuildControls()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(5);

    // Archive folder and the commands.
    auto* top = new QHBoxLayout;
    auto* laPath = new QLabel(QStringLiteral("Verzeichnis mit Wetterdaten:"), this);
    edtDatPath = new QLineEdit(this);
    edtDatPath->setObjectName(QStringLiteral("edtDatPath"));
    edtDatPath->setReadOnly(true);
    edtDatPath->setFocusPolicy(Qt::ClickFocus);  // set through btnExpPath
    laPath->setBuddy(edtDatPath);
    btnExpPath = GlyphButton(this, QStringLiteral("btnExpPath"), QStyle::SP_DirOpenIcon,
                             QStringLiteral("Verzeichnis mit Wetterdaten"));
    bbConvert = new QPushButton(QStringLiteral("Importieren"), this);
    bbConvert->setObjectName(QStringLiteral("bbConvert"));
    bbConvert->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btnInfo = GlyphButton(this, QStringLiteral("btnInfo"), QStyle::SP_MessageBoxInformation, QStringLiteral("Info"));
    btnClose = GlyphButton(this, QStringLiteral("btnClose"), QStyle::SP_DialogCloseButton, QStringLiteral("Beenden"));
    top->addWidget(laPath);
    top->addWidget(edtDatPath, 1);
    top->addWidget(btnExpPath);
    top->addSpacing(8);
    top->addWidget(bbConvert);
    top->addWidget(btnInfo);
    top->addWidget(btnClose);
    v->addLayout(top);

    // The layout on the left, the columns on the right.
    auto* mid = new QHBoxLayout;
    mid->setSpacing(4);
    auto* left = new QGridLayout;
    left->setSpacing(4);

    gbDelim = new QGroupBox(QStringLiteral("Spaltentrenner"), this);
    gbDelim->setObjectName(QStringLiteral("gbDelim"));
    {
        auto* g = new QGridLayout(gbDelim);
        g->setContentsMargins(6, 2, 6, 4);
        g->setVerticalSpacing(1);
        rbTab = Radio(gbDelim, QStringLiteral("rbTab"), QStringLiteral("Tab"));
        rbSpace = Radio(gbDelim, QStringLiteral("rbSpace"), QStringLiteral("Leerzeichen"));
        rbSemi = Radio(gbDelim, QStringLiteral("rbSemi"), QStringLiteral("Semikolon"));
        rbComma = Radio(gbDelim, QStringLiteral("rbComma"), QStringLiteral("Komma"));
        rbSlash = Radio(gbDelim, QStringLiteral("rbSlash"), QStringLiteral("Schrägstrich"));
        rbOtherDel = Radio(gbDelim, QStringLiteral("rbOtherDel"), QStringLiteral("Andere"));
        edDelim = new QLineEdit(gbDelim);
        edDelim->setObjectName(QStringLiteral("edDelim"));
        edDelim->setFixedWidth(22);
        g->addWidget(rbTab, 0, 0);
        g->addWidget(rbSpace, 1, 0);
        g->addWidget(rbSemi, 2, 0);
        g->addWidget(rbComma, 0, 1);
        g->addWidget(rbSlash, 1, 1);
        auto* h = new QHBoxLayout;
        h->addWidget(rbOtherDel);
        h->addWidget(edDelim);
        h->addStretch();
        g->addLayout(h, 2, 1);
    }
    gbQuote = new QGroupBox(QStringLiteral("Feldbegrenzer"), this);
    gbQuote->setObjectName(QStringLiteral("gbQuote"));
    {
        auto* g = new QGridLayout(gbQuote);
        g->setContentsMargins(6, 2, 6, 4);
        g->setVerticalSpacing(1);
        rbNoQuote = Radio(gbQuote, QStringLiteral("rbNoQuote"), QStringLiteral("Kein"));
        rbQuote = Radio(gbQuote, QStringLiteral("rbQuote"), QStringLiteral("Anführungsz."));
        rbOtherQuote = Radio(gbQuote, QStringLiteral("rbOtherQuote"), QStringLiteral("Andere"));
        edQuote = new QLineEdit(gbQuote);
        edQuote->setObjectName(QStringLiteral("edQuote"));
        edQuote->setFixedWidth(22);
        g->addWidget(rbNoQuote, 0, 0);
        g->addWidget(rbQuote, 1, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(rbOtherQuote);
        h->addWidget(edQuote);
        h->addStretch();
        g->addLayout(h, 2, 0);
    }
    rgDecimal = new QGroupBox(QStringLiteral("Dezimaltrenner"), this);
    rgDecimal->setObjectName(QStringLiteral("rgDecimal"));
    {
        auto* g = new QVBoxLayout(rgDecimal);
        g->setContentsMargins(6, 2, 6, 4);
        g->setSpacing(1);
        rbPoint = Radio(rgDecimal, QStringLiteral("rbPoint"), QStringLiteral("Punkt"));
        rbDecComma = Radio(rgDecimal, QStringLiteral("rbDecComma"), QStringLiteral("Komma"));
        g->addWidget(rbPoint);
        g->addWidget(rbDecComma);
        g->addStretch();
    }
    gbLine = new QGroupBox(QStringLiteral("Daten einlesen ab"), this);
    gbLine->setObjectName(QStringLiteral("gbLine"));
    {
        auto* h = new QHBoxLayout(gbLine);
        h->setContentsMargins(6, 2, 6, 4);
        h->setSpacing(2);
        auto* la = new QLabel(QStringLiteral("Zeile:"), gbLine);
        reLine = new common::TRangeEdit(gbLine);
        reLine->setObjectName(QStringLiteral("reLine"));
        reLine->SetMinValue(1);
        reLine->SetMaxValue(MaxFirstLine);
        reLine->SetValue(1);
        reLine->setFixedWidth(56);
        la->setBuddy(reLine);
        udLine = new common::TNumUpDown(gbLine);
        udLine->setObjectName(QStringLiteral("udLine"));
        udLine->SetAssociate(reLine);
        h->addWidget(la);
        h->addWidget(reLine);
        h->addWidget(udLine);
        h->addStretch();
    }
    left->addWidget(gbDelim, 0, 0, 1, 2);
    left->addWidget(gbQuote, 1, 0);
    left->addWidget(rgDecimal, 1, 1);
    left->addWidget(gbLine, 2, 0, 1, 2);
    mid->addLayout(left);

    gbColumns = new QGroupBox(QStringLiteral("Spalten"), this);
    gbColumns->setObjectName(QStringLiteral("gbColumns"));
    {
        auto* g = new QGridLayout(gbColumns);
        g->setContentsMargins(6, 2, 6, 4);
        g->setHorizontalSpacing(3);
        g->setVerticalSpacing(2);
        auto* laFrom = new QLabel(QStringLiteral("Datum von:"), gbColumns);
        edDateFrom = ValueField(gbColumns, QStringLiteral("edDateFrom"), 74, QStringLiteral("00.00.0000"));
        auto* laTo = new QLabel(QStringLiteral("bis:"), gbColumns);
        edDateTo = ValueField(gbColumns, QStringLiteral("edDateTo"), 74, QStringLiteral("00.00.0000"));
        g->addWidget(laFrom, 0, 0);
        auto* dates = new QHBoxLayout;
        dates->setSpacing(4);
        dates->addWidget(edDateFrom);
        dates->addWidget(laTo);
        dates->addWidget(edDateTo);
        dates->addStretch();
        g->addLayout(dates, 0, 1, 1, 5);
        for (int q = 0; q < QuantityCount; ++q) {
            const QString n = QString::fromLatin1(QuantityNames[q]);
            laQuantity[q] = new QLabel(QuantityLabel(q), gbColumns);
            reCol[q] = new common::TRangeEdit(gbColumns);
            reCol[q]->setObjectName(QStringLiteral("re") + n);
            reCol[q]->SetMinValue(0);
            reCol[q]->SetMaxValue(MaxColumn);
            reCol[q]->setFixedWidth(36);
            laQuantity[q]->setBuddy(reCol[q]);
            udCol[q] = new common::TNumUpDown(gbColumns);
            udCol[q]->setObjectName(QStringLiteral("ud") + n);
            udCol[q]->SetAssociate(reCol[q]);
            // A column of its own in the grid: without a width the layout would give it none.
            udCol[q]->setFixedWidth(16);
            siCol[q] = new common::TSpotIndicator(gbColumns);
            siCol[q]->setObjectName(QStringLiteral("si") + n);
            siCol[q]->SetColorOff(platform::clLime);
            siCol[q]->SetColorOn(platform::clRed);
            siCol[q]->setFixedSize(16, 16);
            edCol[q] = ValueField(gbColumns, QStringLiteral("ed") + n, 52, QStringLiteral(" 1000,00"));
            cbCol[q] = new QCheckBox(QStringLiteral("Übernehmen"), gbColumns);
            cbCol[q]->setObjectName(QStringLiteral("cb") + n);
            const int row = q + 1;
            g->addWidget(laQuantity[q], row, 0);
            g->addWidget(reCol[q], row, 1);
            g->addWidget(udCol[q], row, 2);
            g->addWidget(siCol[q], row, 3);
            g->addWidget(edCol[q], row, 4);
            g->addWidget(cbCol[q], row, 5);
            edConv[q] = ValueField(gbColumns, QStringLiteral("edConv") + n, 60, QStringLiteral("-100,0 °C"));
            edConv[q]->setToolTip(QStringLiteral("Wert im Archiv (%1)").arg(ArchiveUnit(q)));
            g->addWidget(edConv[q], row, 6);
            cbxName[q] = new QComboBox(gbColumns);
            cbxName[q]->setObjectName(QStringLiteral("cbxName") + n);
            cbxName[q]->setToolTip(QStringLiteral("Spalte nach dem Namen in der Kopfzeile"));
            cbxName[q]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            cbxName[q]->setMinimumContentsLength(5);
            // As wide as the longest header name: the window grows rather than cut one.
            cbxName[q]->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
            g->addWidget(cbxName[q], row, 7);
        }
        g->setColumnStretch(8, 1);
    }
    mid->addWidget(gbColumns, 1);
    v->addLayout(mid);

    // The rest of the layout: a ready-made one, the date, missing marks, units.
    gbFormat = new QGroupBox(QStringLiteral("Datum, Fehlwerte und Einheiten"), this);
    gbFormat->setObjectName(QStringLiteral("gbFormat"));
    {
        auto* g = new QVBoxLayout(gbFormat);
        g->setContentsMargins(6, 2, 6, 4);
        g->setSpacing(2);
        auto* r1 = new QHBoxLayout;
        r1->setSpacing(4);
        auto* laProfile = new QLabel(QStringLiteral("Vorlage:"), gbFormat);
        cbxProfile = new QComboBox(gbFormat);
        cbxProfile->setObjectName(QStringLiteral("cbxProfile"));
        cbxProfile->addItem(QStringLiteral("keine"), QString());
        for (const TProfile& pr : Profiles())
            cbxProfile->addItem(pr.Name + QStringLiteral(" – ") + pr.Title, pr.Name);
        laProfile->setBuddy(cbxProfile);
        auto* laDate = new QLabel(QStringLiteral("Datum in Spalte:"), gbFormat);
        reDateCol = new common::TRangeEdit(gbFormat);
        reDateCol->setObjectName(QStringLiteral("reDateCol"));
        reDateCol->SetMinValue(1);
        reDateCol->SetMaxValue(MaxColumn);
        reDateCol->SetValue(1);
        reDateCol->setFixedWidth(std::max(36, reDateCol->fontMetrics().horizontalAdvance(QStringLiteral("999")) + 14));
        laDate->setBuddy(reDateCol);
        udDateCol = new common::TNumUpDown(gbFormat);
        udDateCol->setObjectName(QStringLiteral("udDateCol"));
        udDateCol->SetAssociate(reDateCol);
        udDateCol->setFixedSize(16, reDateCol->sizeHint().height());
        cbxDateName = new QComboBox(gbFormat);
        cbxDateName->setObjectName(QStringLiteral("cbxDateName"));
        cbxDateName->setToolTip(QStringLiteral("Spalte des Datums nach dem Namen in der Kopfzeile"));
        cbxDateName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        cbxDateName->setMinimumContentsLength(5);
        cbxDateName->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        auto* laForm = new QLabel(QStringLiteral("Form:"), gbFormat);
        cbxDateForm = new QComboBox(gbFormat);
        cbxDateForm->setObjectName(QStringLiteral("cbxDateForm"));
        for (bool two : {false, true})
            for (int f = two ? 1 : 0; f < DateFormCount; ++f) {
                TDateSpec spec;
                spec.Form = TDateForm(f);
                spec.TwoDigitYear = two;
                cbxDateForm->addItem(f == dfRules ? QStringLiteral("Regeln (Standard)") : DateFormName(spec),
                                     DateFormName(spec));
            }
        laForm->setBuddy(cbxDateForm);
        auto* laPivot = new QLabel(QStringLiteral("JJ ab:"), gbFormat);
        sePivot = new QSpinBox(gbFormat);
        sePivot->setObjectName(QStringLiteral("sePivot"));
        sePivot->setRange(0, 9900);
        sePivot->setSpecialValueText(QStringLiteral("±50 Jahre"));
        // Qt's hint leaves the cursor no room beside the special text.
        sePivot->setMinimumWidth(sePivot->sizeHint().width() + sePivot->fontMetrics().averageCharWidth());
        sePivot->setToolTip(QStringLiteral("Zweistellige Jahre: das Jahr ab diesem Jahr (oder höchstens 50 Jahre vor "
                                           "oder nach heute)"));
        laPivot->setBuddy(sePivot);
        r1->addWidget(laDate);
        r1->addWidget(reDateCol);
        r1->addWidget(udDateCol);
        r1->addWidget(cbxDateName);
        r1->addSpacing(8);
        r1->addWidget(laForm);
        r1->addWidget(cbxDateForm);
        r1->addWidget(laPivot);
        r1->addWidget(sePivot);
        r1->addStretch();
        auto* r3 = new QHBoxLayout;
        r3->setSpacing(4);
        auto* r2 = new QHBoxLayout;
        r2->setSpacing(4);
        auto* laMissing = new QLabel(QStringLiteral("Fehlwerte:"), gbFormat);
        edMissing = new QLineEdit(gbFormat);
        edMissing->setObjectName(QStringLiteral("edMissing"));
        edMissing->setToolTip(QStringLiteral("Texte für fehlende Werte, durch Kommas getrennt (leer = leeres Feld)"));
        edMissing->setMinimumWidth(edMissing->fontMetrics().horizontalAdvance(QStringLiteral("-9999,NA,leer")) + 12);
        laMissing->setBuddy(edMissing);
        auto* laUnits = new QLabel(QStringLiteral("Einheiten:"), gbFormat);
        auto unitBox = [&](const QString& name, int q) {
            auto* c = new QComboBox(gbFormat);
            c->setObjectName(name);
            c->addItems(UnitNames(q));
            c->setToolTip(QuantityName(q));
            return c;
        };
        cbxTempUnit = unitBox(QStringLiteral("cbxTempUnit"), qnTemp);
        cbxRainUnit = unitBox(QStringLiteral("cbxRainUnit"), qnRain);
        cbxPressUnit = unitBox(QStringLiteral("cbxPressUnit"), qnPress);
        laUnits->setBuddy(cbxTempUnit);
        cbStationPressure = new QCheckBox(QStringLiteral("Luftdruck der Station"), gbFormat);
        cbStationPressure->setObjectName(QStringLiteral("cbStationPressure"));
        cbRainNextDay = new QCheckBox(QStringLiteral("Niederschlag am Folgetag"), gbFormat);
        cbRainNextDay->setObjectName(QStringLiteral("cbRainNextDay"));
        r3->addWidget(laMissing);
        r3->addWidget(edMissing);
        r3->addSpacing(8);
        r3->addWidget(laUnits);
        r3->addWidget(cbxTempUnit);
        r3->addWidget(cbxRainUnit);
        r3->addWidget(cbxPressUnit);
        r3->addStretch();
        r2->addWidget(laProfile);
        r2->addWidget(cbxProfile);
        r2->addSpacing(8);
        r2->addWidget(cbStationPressure);
        r2->addWidget(cbRainNextDay);
        r2->addStretch();
        g->addLayout(r2);
        g->addLayout(r1);
        g->addLayout(r3);
    }
    v->addWidget(gbFormat);

    // The input file and its preview, which takes the extra room.
    auto* fileRow = new QHBoxLayout;
    // A long file name is shortened in its middle; the tip names the file whole.
    laCsvName = new common::TElidedLabel(this);
    laCsvName->setObjectName(QStringLiteral("laCsvName"));
    laCsvName->SetFullText(QStringLiteral("Importdatei:"));
    btnDataFile = GlyphButton(this, QStringLiteral("btnDataFile"), QStyle::SP_DialogOpenButton,
                              QStringLiteral("Csv-Datei auswählen"));
    bbPreview = GlyphButton(this, QStringLiteral("bbPreview"), QStyle::SP_BrowserReload, QStringLiteral("Aktualisieren"));
    fileRow->addWidget(laCsvName, 1);
    fileRow->addWidget(btnDataFile);
    fileRow->addWidget(bbPreview);
    v->addLayout(fileRow);
    mePreview = new TPreviewEdit(this);
    mePreview->setObjectName(QStringLiteral("mePreview"));
    v->addWidget(mePreview, 1);
    // One line; a deep archive folder is shortened there and named whole in the tip.
    laStatus = new common::TElidedLabel(this);
    laStatus->setObjectName(QStringLiteral("laStatus"));
    v->addWidget(laStatus);

    connect(btnExpPath, &QToolButton::clicked, this, Guarded(this, &TCCForm::btnExpPathClick));
    connect(btnDataFile, &QToolButton::clicked, this, Guarded(this, &TCCForm::btnDataFileClick));
    connect(bbConvert, &QPushButton::clicked, this, Guarded(this, &TCCForm::bbConvertClick));
    connect(btnInfo, &QToolButton::clicked, this, Guarded(this, &TCCForm::btnInfoClick));
    connect(btnClose, &QToolButton::clicked, this, Guarded(this, &TCCForm::btnCloseClick));
    connect(rbTab, &QRadioButton::clicked, this, Guarded([this] { DelimiterClick(QChar(u'\t')); }));
    connect(rbSpace, &QRadioButton::clicked, this, Guarded([this] { DelimiterClick(QChar(u' ')); }));
    connect(rbSemi, &QRadioButton::clicked, this, Guarded([this] { DelimiterClick(QChar(u';')); }));
    connect(rbComma, &QRadioButton::clicked, this, Guarded([this] { DelimiterClick(QChar(u',')); }));
    connect(rbSlash, &QRadioButton::clicked, this, Guarded([this] { DelimiterClick(QChar(u'/')); }));
    connect(rbOtherDel, &QRadioButton::clicked, this, Guarded(this, &TCCForm::rbOtherDelClick));
    connect(edDelim, &QLineEdit::textEdited, this, Guarded(this, &TCCForm::rbOtherDelClick));
    connect(rbNoQuote, &QRadioButton::clicked, this, Guarded([this] { QuoteClick(QChar()); }));
    connect(rbQuote, &QRadioButton::clicked, this, Guarded([this] { QuoteClick(QChar(u'"')); }));
    connect(rbOtherQuote, &QRadioButton::clicked, this, Guarded(this, &TCCForm::rbOtherQuoteClick));
    connect(edQuote, &QLineEdit::textEdited, this, Guarded(this, &TCCForm::rbOtherQuoteClick));
    connect(rbPoint, &QRadioButton::clicked, this, Guarded(this, &TCCForm::rgDecimalClick));
    connect(rbDecComma, &QRadioButton::clicked, this, Guarded(this, &TCCForm::rgDecimalClick));
    // Typed values are analysed once finished (a pause, Enter, leaving the
    // field): a message about the half-typed "1" of "15" would take the "5".
    FTypingTimer = new QTimer(this);
    FTypingTimer->setSingleShot(true);
    FTypingTimer->setInterval(TypingPause);
    connect(FTypingTimer, &QTimer::timeout, this, Guarded(this, &TCCForm::reSettingsChange));
    for (common::TRangeEdit* e : {reLine, reCol[0], reCol[1], reCol[2], reCol[3], reCol[4], reDateCol}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, Guarded(this, &TCCForm::FieldChanged));
        connect(e, &QLineEdit::editingFinished, this, Guarded(this, &TCCForm::FieldFinished));
    }
    for (int q = 0; q < QuantityCount; ++q) {
        // A number typed decides over a name chosen before.
        connect(reCol[q], &QLineEdit::textEdited, this, [this, q] {
            FExt.ColNames[q].clear();
            cbxName[q]->setCurrentIndex(0);
        });
        connect(cbxName[q], &QComboBox::activated, this, Guarded([this, q] { NameChosen(q); }));
    }
    connect(reDateCol, &QLineEdit::textEdited, this, [this] {
        FExt.DateColName.clear();
        cbxDateName->setCurrentIndex(0);
    });
    connect(cbxDateName, &QComboBox::activated, this, Guarded(this, &TCCForm::DateNameChosen));
    connect(cbxProfile, &QComboBox::activated, this,
            Guarded([this] { ApplyProfile(cbxProfile->currentData().toString()); }));
    for (QComboBox* c : {cbxDateForm, cbxTempUnit, cbxRainUnit, cbxPressUnit})
        connect(c, &QComboBox::activated, this, Guarded(this, &TCCForm::FormatChange));
    connect(sePivot, &QSpinBox::editingFinished, this, Guarded(this, &TCCForm::FormatChange));
    connect(edMissing, &QLineEdit::editingFinished, this, Guarded(this, &TCCForm::FormatChange));
    connect(cbStationPressure, &QCheckBox::clicked, this, Guarded(this, &TCCForm::FormatChange));
    connect(cbRainNextDay, &QCheckBox::clicked, this, Guarded(this, &TCCForm::FormatChange));
    connect(bbPreview, &QToolButton::clicked, this, Guarded(this, &TCCForm::reSettingsChange));

    resize(std::max(593, sizeHint().width()), std::max(464, sizeHint().height()));
}

// ---------------------------------------------------------------------------
// Settings

void TCCForm::FormCreate()
{
    if (FIniName.isEmpty())
        FIniName = CsvSettingsFile(platform::ProgramName());
    FAppPath = QFileInfo(FIniName).absolutePath();
    const platform::TVersionInfo vi = platform::ReadVersionInfo(QStringLiteral("Tabulo"), CCFormCaption);
    FProgVersName = vi.Present ? vi.InternalName + QStringLiteral(" (Vers. ") +
                                     platform::DropLastVersionPart(vi.FileVersion) + QLatin1Char(')')
                               : QStringLiteral("Tabulo");
    FProgVersDate = QLocale().toString(platform::ProgramFileDate().date(), QLocale::ShortFormat);
    FVersInfo = vi.LegalCopyright;

    TCsvSettings s;
    {
        const platform::TIniFile ini(FIniName);
        s = ReadCsvSettings(ini);
    }
    FDatPath = s.DatPath;
    FLastFile = s.LastFile;
    FStoredLastFile = s.LastFile;
    FImpSettings = s.ImpSettings;
    FCols = s.Cols;
    FExt = s.Ext;
    FProfile = FindProfile(s.Profile) ? s.Profile : QString();
    // A missing archive folder is made now; one that cannot be made shows up at the import.
    QDir().mkpath(FDatPath);
}

void TCCForm::FormShow()
{
    FShowing = true;
    edtDatPath->setText(FDatPath);
    const char16_t d = FImpSettings.ColSeparator.unicode();
    QRadioButton* delim = d == 9 ? rbTab : d == 32 ? rbSpace : d == 44 ? rbComma : d == 47 ? rbSlash
                        : d == 59 ? rbSemi : rbOtherDel;
    delim->setChecked(true);
    edDelim->setText(delim == rbOtherDel ? QString(FImpSettings.ColSeparator) : QString());
    edDelim->setVisible(delim == rbOtherDel);
    if (FImpSettings.DecSeparator == QLatin1Char(','))
        rbDecComma->setChecked(true);
    else if (FImpSettings.DecSeparator == QLatin1Char('.'))
        rbPoint->setChecked(true);
    const char16_t qc = FImpSettings.QuoteChar.unicode();
    QRadioButton* quote = qc == 0 ? rbNoQuote : qc == 34 ? rbQuote : rbOtherQuote;
    quote->setChecked(true);
    edQuote->setText(quote == rbOtherQuote ? QString(FImpSettings.QuoteChar) : QString());
    edQuote->setVisible(quote == rbOtherQuote);
    for (int q = 0; q < QuantityCount; ++q) {
        cbCol[q]->setChecked(FCols[q] != 0);
        reCol[q]->SetValue(FCols[q]);
        siCol[q]->SetIndicate(!cbCol[q]->isChecked());
    }
    ShowExtras();
    bbConvert->setEnabled(false);
    FShowing = false;
}

void TCCForm::ClearStatus()
{
    laStatus->SetFullText(QString());
    laStatus->setToolTip(QString());
}

void TCCForm::ShowExtras()
{
    const bool showing = FShowing;
    FShowing = true;
    const int p = cbxProfile->findData(FProfile);
    cbxProfile->setCurrentIndex(p < 0 ? 0 : p);
    reDateCol->SetValue(FExt.DateCol);
    const int f = cbxDateForm->findData(DateFormName(FExt.Date));
    cbxDateForm->setCurrentIndex(f < 0 ? 0 : f);
    sePivot->setValue(FExt.Date.Pivot);
    edMissing->setText(MissingMarksText(FExt.Missing));
    cbxTempUnit->setCurrentIndex(FExt.Units.Temp);
    cbxRainUnit->setCurrentIndex(FExt.Units.Rain);
    cbxPressUnit->setCurrentIndex(FExt.Units.Press);
    cbStationPressure->setChecked(FExt.StationPressure);
    cbRainNextDay->setChecked(FExt.RainNextDay);
    FillHeaderNames();
    FShowing = showing;
}

void TCCForm::FillHeaderNames()
{
    // The names of the line before the first data line, as the analysis reads them.
    QStringList names;
    const TTextLines& lines = mePreview->TextLines();
    const int first = EditValue(reLine);
    if (first >= 2 && first - 2 < lines.size()) {
        QString scratch;
        QStringView rest = lines[first - 2];
        while (!rest.isEmpty())
            names << NextField(rest, FImpSettings, scratch).trimmed().toString();
    }
    auto fill = [&](QComboBox* c, const QString& current) {
        const QSignalBlocker block(c);
        c->clear();
        c->addItem(QString());
        for (const QString& n : names)
            c->addItem(n);
        int i = current.isEmpty() ? 0 : c->findText(current, Qt::MatchFixedString);
        if (i < 0) {
            // A name the file lacks stays on show: the analysis names it.
            c->addItem(current);
            i = c->count() - 1;
        }
        c->setCurrentIndex(i);
    };
    fill(cbxDateName, FExt.DateColName);
    for (int q = 0; q < QuantityCount; ++q)
        fill(cbxName[q], FExt.ColNames[q]);
}

void TCCForm::ApplyProfile(const QString& name)
{
    if (const TProfile* p = FindProfile(name)) {
        UseProfileLayout(*p);
    } else {
        FProfile.clear();
        ShowExtras();
    }
    AnalyseData();
}

void TCCForm::UseProfileLayout(const TProfile& p)
{
    FProfile = p.Name;
    const TCsvLayout l = ProfileLayout(p, mePreview->TextLines());
    FImpSettings = l.Settings;
    FCols = l.Cols;
    FExt = l.Ext;
    FShowing = true;
    reLine->SetValue(l.FirstLine);
    FShowing = false;
    FormShow();
}

void TCCForm::FormatChange()
{
    if (FShowing)
        return;
    TDateSpec spec;
    if (ParseDateForm(cbxDateForm->currentData().toString(), spec))
        FExt.Date = spec;
    FExt.Date.Pivot = sePivot->value();
    FExt.Missing = ParseMissingMarks(edMissing->text());
    FExt.Units.Temp = TTempUnit(std::max(0, cbxTempUnit->currentIndex()));
    FExt.Units.Rain = TRainUnit(std::max(0, cbxRainUnit->currentIndex()));
    FExt.Units.Press = TPressUnit(std::max(0, cbxPressUnit->currentIndex()));
    FExt.StationPressure = cbStationPressure->isChecked();
    FExt.RainNextDay = cbRainNextDay->isChecked();
    AnalyseData();
}

void TCCForm::NameChosen(int q)
{
    FExt.ColNames[q] = cbxName[q]->currentText();
    if (cbxName[q]->currentIndex() > 0) {
        FShowing = true;
        reCol[q]->SetValue(cbxName[q]->currentIndex());
        FShowing = false;
    }
    AnalyseData();
}

void TCCForm::DateNameChosen()
{
    FExt.DateColName = cbxDateName->currentText();
    if (cbxDateName->currentIndex() > 0) {
        FShowing = true;
        reDateCol->SetValue(cbxDateName->currentIndex());
        FShowing = false;
    }
    AnalyseData();
}

bool TCCForm::eventFilter(QObject* o, QEvent* e)
{
    // A keystroke in a line or column field: the text it changes waits for
    // the value to be finished.
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::InputMethod) && FTyping == 0) {
        ++FTyping;
        o->event(e);
        --FTyping;
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TCCForm::FieldChanged()
{
    if (FShowing)
        return;
    if (FTyping > 0)
        FTypingTimer->start();
    else
        reSettingsChange();
}

void TCCForm::FieldFinished()
{
    if (FTypingTimer->isActive()) {
        FTypingTimer->stop();
        reSettingsChange();
    }
}

void TCCForm::FormClose()
{
    TCsvSettings s;
    s.DatPath = FDatPath;
    // A handed file is for this run: the file stored stays, unless another
    // one was opened through the dialog meanwhile.
    s.LastFile = !FRunFile.isEmpty() && FLastFile == FRunFile ? FStoredLastFile : FLastFile;
    s.ImpSettings = FImpSettings;
    s.Cols = FCols;
    s.Ext = FExt;
    s.Ext.DateCol = EditValue(reDateCol);
    s.Profile = FProfile;
    platform::TIniFile ini(FIniName);
    WriteCsvSettings(ini, s);
    ini.UpdateFile();
}

void TCCForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can get more than one show event, for instance after it was hidden. Filling the
    // controls again would overwrite what the user has set since, so this happens once.
    if (!FShown) {
        FShown = true;
        platform::RunGuarded([this] { FormShow(); });
        // The handed file once the window is up, so that it shows while a large file loads.
        if (!FRunFile.isEmpty())
            QTimer::singleShot(0, this, [this] { LoadRunFile(0); });
    }
}

void TCCForm::LoadRunFile(int waited)
{
    // Message boxes sit at the controls: the window manager places the window
    // only as it maps it, so the file waits for that (a second at most).
    const QWindow* w = windowHandle();
    // waited counts rounds of 20 ms, so 50 of them make up the second. At 50 the file is loaded
    // even if the window is still not exposed, and without a window handle there is no waiting at
    // all.
    if (w && !w->isExposed() && waited < 50) {
        // With this as context, Qt drops the call if the window is destroyed before the timer
        // fires.
        QTimer::singleShot(20, this, [this, waited] { LoadRunFile(waited + 1); });
        return;
    }
    platform::RunGuarded([this] {
        // isFile is also false for a folder, so a folder handed over gets the same message as a
        // missing file.
        if (!QFileInfo(FRunFile).isFile())
            common::ErrorAt(BottomRightOf(btnDataFile), CCFormCaption, QStringLiteral("Datei nicht gefunden: ") + FRunFile);
        else
            LoadCsvFile(FRunFile);
    });
}

void TCCForm::closeEvent(QCloseEvent* e)
{
    // The flag is set before the saving starts, so a further close event does not save again, not
    // even after a failed attempt.
    if (!FSaved) {
        FSaved = true;
        platform::RunGuarded([this] { FormClose(); });
    }
    e->accept();
}

// ---------------------------------------------------------------------------
// Layout changes

int TCCForm::EditValue(const common::TRangeEdit* e) const
{
    // Works on the text as it stands in the field. Value() serves only when the text is no number,
    // for example while the field is empty. Numbers outside the limits are moved to the nearest
    // one, so a 0 typed as first line counts as 1; the field itself is not rewritten.
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    if (!ok)
        return int(e->Value());
    return int(std::clamp<qint64>(v, e->MinValue(), e->MaxValue()));
}

TCsvLayout TCCForm::CurrentLayout() const
{
    TCsvLayout l;
    l.Settings = FImpSettings;
    l.FirstLine = EditValue(reLine);
    for (int q = 0; q < QuantityCount; ++q)
        l.Cols[q] = EditValue(reCol[q]);
    l.Ext = FExt;
    l.Ext.DateCol = EditValue(reDateCol);
    return l;
}

// A valid FNow fixes the time for both the analysis and the import; otherwise the clock is read at
// each call.
QDateTime TCCForm::Now() const { return FNow.isValid() ? FNow : QDateTime::currentDateTime(); }

// The setting must be stored before AnalyseData, which reads it through CurrentLayout. Hiding
// edDelim keeps its text, so a later click on "Andere" brings the same character back.
void TCCForm::DelimiterClick(QChar c)
{
    FImpSettings.ColSeparator = c;
    edDelim->hide();
    AnalyseData();
}

// Serves the click on "Andere" as well as typing in edDelim. Only the first character counts and
// an empty field falls back to the comma: ";x" becomes ";" and "" becomes ",".
void TCCForm::rbOtherDelClick()
{
    const QString t = edDelim->text();
    FImpSettings.ColSeparator = t.isEmpty() ? QChar(u',') : t[0];
    // Set only when it differs, because setText moves the cursor to the end of the field.
    if (edDelim->text() != QString(FImpSettings.ColSeparator))
        edDelim->setText(QString(FImpSettings.ColSeparator));
    // Needed when the call comes from typing; after a click on the button it is already checked.
    rbOtherDel->setChecked(true);
    edDelim->show();
    if (isActiveWindow())
        edDelim->setFocus();
    AnalyseData();
}

// A null c switches quoting off; FormShow turns it back into the choice "Kein".
void TCCForm::QuoteClick(QChar c)
{
    FImpSettings.QuoteChar = c;
    edQuote->hide();
    AnalyseData();
}

// Works like rbOtherDelClick, but an empty field falls back to the double quote. Clearing the
// field therefore does not switch quoting off; that is done by "Kein", through QuoteClick.
void TCCForm::rbOtherQuoteClick()
{
    const QString t = edQuote->text();
    FImpSettings.QuoteChar = t.isEmpty() ? QChar(u'"') : t[0];
    if (edQuote->text() != QString(FImpSettings.QuoteChar))
        edQuote->setText(QString(FImpSettings.QuoteChar));
    rbOtherQuote->setChecked(true);
    edQuote->show();
    if (isActiveWindow())
        edQuote->setFocus();
    AnalyseData();
}

void TCCForm::rgDecimalClick()
{
    // Both buttons end here. clicked comes after the state has changed, so looking at one of them
    // is enough to know the choice.
    FImpSettings.DecSeparator = rbDecComma->isChecked() ? QChar(u',') : QChar(u'.');
    AnalyseData();
}

void TCCForm::reSettingsChange()
{
    FTypingTimer->stop();
    if (FShowing)
        return;
    FillHeaderNames();  // the header is the line before the first data line
    AnalyseData();
}

// ---------------------------------------------------------------------------
// File, analysis, import

void TCCForm::btnExpPathClick()
{
    // The dialog works on a copy, so cancelling leaves FDatPath alone. A new folder needs no new
    // analysis, which looks only at the lines, the layout and the time; it takes effect at the
    // next import.
    QString dir = FDatPath;
    if (ShellDirDialog->Execute(QStringLiteral("Verzeichnis mit Wetterdaten"), false, true, true, QString(), dir)) {
        FDatPath = platform::IncludeTrailingPathDelimiter(dir);
        edtDatPath->setText(FDatPath);
    }
}

void TCCForm::btnDataFileClick()
{
    QFileDialog dlg(this, QStringLiteral("Öffnen"), QFileInfo(FLastFile).absolutePath(),
                    QStringLiteral("Csv-Dateien (*.csv);;Text-Dateien (*.txt);;alle (*)"));
    dlg.setObjectName(QStringLiteral("OpenDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    if (!FLastFile.isEmpty())
        dlg.selectFile(QFileInfo(FLastFile).fileName());
    if (platform::ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString name = dlg.selectedFiles().constFirst();
    if (!QFileInfo(name).isFile()) {
        common::ErrorAt(BottomRightOf(btnDataFile), CCFormCaption, QStringLiteral("Datei nicht gefunden: ") + name);
        return;
    }
    LoadCsvFile(name);
}

void TCCForm::LoadCsvFile(const QString& fileName)
{
    FLastFile = fileName;
    // Nothing of the file before stays on show, nor importable, should it fail to load.
    mePreview->clear();
    laCsvName->SetFullText(QStringLiteral("Importdatei:"));
    laCsvName->setToolTip(QString());
    for (auto* e : edCol)
        e->clear();
    edDateFrom->clear();
    edDateTo->clear();
    bbConvert->setEnabled(false);
    // The preview draws only the lines in view: it takes what the command line takes.
    mePreview->SetText(LoadText(fileName, MaxBatchBytes, MaxBatchLines));
    const TTextLines& lines = mePreview->TextLines();
    laCsvName->SetFullText(QStringLiteral("Importdatei: %1 (%2 Zeilen)").arg(fileName).arg(lines.size()));
    laCsvName->setToolTip(fileName);
    ClearStatus();
    FillHeaderNames();
    SuggestProfile();
    AnalyseData();
}

void TCCForm::SuggestProfile()
{
    // A file of a known source: the ready-made layout is offered, never set unasked.
    const TProfile* p = MatchProfile(mePreview->TextLines());
    if (!p || p->Name == FProfile)
        return;
    if (common::ConfirmAt(BottomRightOf(btnDataFile), CCFormCaption,
                          QStringLiteral("Die Datei sieht aus wie eine Datei der Vorlage \"%1\" (%2). Vorlage verwenden?")
                              .arg(p->Name, p->Title)))
        UseProfileLayout(*p);
}

bool TCCForm::AnalyseData()
{
    FTypingTimer->stop();
    for (auto* e : edCol)
        e->clear();
    for (auto* e : edConv)
        e->clear();
    edDateFrom->clear();
    edDateTo->clear();
    bbConvert->setEnabled(false);
    const TTextLines& lines = mePreview->TextLines();
    if (lines.isEmpty())
        return false;
    const TAnalysis a = AnalyseLines(lines, CurrentLayout(), Now());
    if (!a.MissingName.isEmpty()) {
        common::ErrorAt(BottomRightOf(gbColumns), CCFormCaption, NoColumnText(FLastFile, a.FirstLine - 1, a.MissingName));
        return false;
    }
    if (a.ValuesShown) {
        // Columns found by name show their numbers.
        FShowing = true;
        for (int q = 0; q < QuantityCount; ++q)
            if (!FExt.ColNames[q].isEmpty())
                reCol[q]->SetValue(a.NamedCols[q]);
        if (!FExt.DateColName.isEmpty())
            reDateCol->SetValue(a.DateCol);
        FShowing = false;
    }
    for (int q = 0; q < QuantityCount; ++q) {
        edCol[q]->setText(a.Values[q]);
        edConv[q]->setText(ConvertedText(a, q));
    }
    if (a.UsableSet)
        for (int q = 0; q < QuantityCount; ++q) {
            cbCol[q]->setChecked(a.Usable[q]);
            siCol[q]->SetIndicate(!a.Usable[q]);
        }
    if (!a.Ok) {
        common::ErrorAt(BottomRightOf(gbLine), CCFormCaption, a.Error);
        return false;
    }
    FDMin = a.DMin;
    FDMax = a.DMax;
    FCols = a.Cols;
    FAnalysis = a;
    edDateFrom->setText(DateText(FDMin));
    edDateTo->setText(DateText(FDMax));
    bbConvert->setEnabled(true);
    return true;
}

void TCCForm::bbConvertClick() { ImportData(); }

void TCCForm::ImportData()
{
    const QPoint at = BottomRightOf(bbConvert);
    ClearStatus();
    // Dates over centuries are mostly a misread date form.
    if (YearsNeedConfirmation(FAnalysis) && !common::ConfirmAt(at, CCFormCaption, YearsQuestion(FAnalysis)))
        return;
    if (!common::ConfirmAt(at, CCFormCaption, ImportQuestion(FDMin, FDMax)))
        return;
    TCsvLayout layout = CurrentLayout();
    layout.Settings = FImpSettings;
    TCsvImport imp(FDatPath, layout, FAnalysis);
    imp.ReadYears();
    // The file itself, not the preview: what was typed there is never imported.
    const qint64 applied = imp.ApplyFile(FLastFile, Now(), MaxBatchBytes);
    if (!common::ConfirmAt(at, CCFormCaption, SaveQuestion()))
        return;
    imp.Save([&](const QString& question) { return common::ConfirmAt(at, CCFormCaption, question); });
    // Done: said where the window shows it, without a box to click away.
    QString done = ImportedText(imp, applied);
    if (!imp.RejectedText().isEmpty())
        done += QLatin1Char('\n') + imp.RejectedText();
    laStatus->SetFullText(done);
    laStatus->setToolTip(done);
}

void TCCForm::btnInfoClick()
{
    common::InformAt(common::MousePosOffset(QPoint(15, 15)), CCFormCaption,
                     FProgVersName + QStringLiteral(" - ") + FProgVersDate + QStringLiteral("\r\n") +
                         (FVersInfo.isEmpty() ? QStringLiteral("Quellwerk") : FVersInfo) +
                         QStringLiteral("\r\nFragen und Hinweise: wetter@quellwerk.example"));
}

// close() leads through closeEvent, so the settings are saved just as when the window is closed by
// its frame.
void TCCForm::btnCloseClick() { close(); }

}  // namespace tabulo
