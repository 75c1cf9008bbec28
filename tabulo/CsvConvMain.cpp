/*
 * Builds and drives the import window, where the user picks an archive folder, a file and its
 * layout, sees the analysis at once and starts the import. The separator handlers write into
 * FImpSettings, the number fields are read by CurrentLayout, and both ways end in AnalyseData,
 * which refills the shown results and enables the import button on success. ImportData then works
 * with the dates and columns which that analysis left in the members. Settings go from the file to
 * the members at construction, from there to the controls at the first show, and back to the file
 * at the first close.
 */
#include "tabulo/CsvConvMain.h"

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
#include "tabulo/CsvSettings.h"
#include "tabulo/PreviewEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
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

TCCForm::~TCCForm() = default;

// Creates the controls as children of the window or of a group box, so Qt deletes them with it.
// The signals are connected last: a value set while building, such as the 1 in reLine, must not
// start an analysis before mePreview exists.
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
        // Visible only while "Andere" is chosen. No length limit is set here, because
        // rbOtherDelClick cuts the text to its first character.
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
        // EditValue clamps to these limits. The upper one is also the limit for --first-line, so
        // window and command line accept the same range.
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
        // All the control arrays share the index q with FCols and the results of the analysis. Row
        // 0 holds the dates, which puts quantity q in row q + 1.
        for (int q = 0; q < QuantityCount; ++q) {
            const QString n = QString::fromLatin1(QuantityNames[q]);
            laQuantity[q] = new QLabel(QuantityLabel(q), gbColumns);
            reCol[q] = new common::TRangeEdit(gbColumns);
            reCol[q]->setObjectName(QStringLiteral("re") + n);
            // 0 is allowed here, unlike for the first line: it means that the quantity is not
            // imported.
            reCol[q]->SetMinValue(0);
            reCol[q]->SetMaxValue(MaxColumn);
            reCol[q]->setFixedWidth(36);
            laQuantity[q]->setBuddy(reCol[q]);
            udCol[q] = new common::TNumUpDown(gbColumns);
            udCol[q]->setObjectName(QStringLiteral("ud") + n);
            udCol[q]->SetAssociate(reCol[q]);
            siCol[q] = new common::TSpotIndicator(gbColumns);
            siCol[q]->setObjectName(QStringLiteral("si") + n);
            // "On" is the red state, so callers pass the negated answer: SetIndicate(true) marks a
            // column that is not taken over.
            siCol[q]->SetColorOff(platform::clLime);
            siCol[q]->SetColorOn(platform::clRed);
            siCol[q]->setFixedSize(16, 16);
            edCol[q] = ValueField(gbColumns, QStringLiteral("ed") + n, 52, QStringLiteral("1000,0"));
            cbCol[q] = new QCheckBox(QStringLiteral("Übernehmen"), gbColumns);
            cbCol[q]->setObjectName(QStringLiteral("cb") + n);
            const int row = q + 1;
            g->addWidget(laQuantity[q], row, 0);
            g->addWidget(reCol[q], row, 1);
            g->addWidget(udCol[q], row, 2);
            g->addWidget(siCol[q], row, 3);
            g->addWidget(edCol[q], row, 4);
            g->addWidget(cbCol[q], row, 5);
        }
        // Column 6 holds nothing and takes the spare width, which keeps the six used columns
        // together on the left.
        g->setColumnStretch(6, 1);
    }
    mid->addWidget(gbColumns, 1);
    v->addLayout(mid);

    // The input file and its preview, which takes the extra room.
    auto* fileRow = new QHBoxLayout;
    laCsvName = new QLabel(QStringLiteral("Importdatei:"), this);
    laCsvName->setObjectName(QStringLiteral("laCsvName"));
    // The label shows a file name. Without this, Qt would guess the format and could read a name
    // that looks like markup as rich text.
    laCsvName->setTextFormat(Qt::PlainText);
    laCsvName->setMinimumWidth(100);
    // The text no longer counts for the width, so a long path does not force the window wider; the
    // minimum of 100 pixels still holds. The full name is in the tool tip.
    laCsvName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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

    connect(btnExpPath, &QToolButton::clicked, this, Guarded(this, &TCCForm::btnExpPathClick));
    connect(btnDataFile, &QToolButton::clicked, this, Guarded(this, &TCCForm::btnDataFileClick));
    connect(bbConvert, &QPushButton::clicked, this, Guarded(this, &TCCForm::bbConvertClick));
    connect(btnInfo, &QToolButton::clicked, this, Guarded(this, &TCCForm::btnInfoClick));
    connect(btnClose, &QToolButton::clicked, this, Guarded(this, &TCCForm::btnCloseClick));
    // The radio buttons use clicked, which setChecked does not emit. FormShow and the "Andere"
    // handlers can therefore set the buttons without starting a handler.
    connect(rbTab, &QRadioButton::clicked, this, Guarded([this] { DelimiterClick(QChar(u'\t')); }));
    connect(rbSpace, &QRadioButton::clicked, this, Guarded([this] { DelimiterClick(QChar(u' ')); }));
    connect(rbSemi, &QRadioButton::clicked, this, Guarded([this] { DelimiterClick(QChar(u';')); }));
    connect(rbComma, &QRadioButton::clicked, this, Guarded([this] { DelimiterClick(QChar(u',')); }));
    connect(rbSlash, &QRadioButton::clicked, this, Guarded([this] { DelimiterClick(QChar(u'/')); }));
    connect(rbOtherDel, &QRadioButton::clicked, this, Guarded(this, &TCCForm::rbOtherDelClick));
    // textEdited reports only what the user types. The handler rewrites the field itself, and with
    // textChanged it would call itself through that.
    connect(edDelim, &QLineEdit::textEdited, this, Guarded(this, &TCCForm::rbOtherDelClick));
    connect(rbNoQuote, &QRadioButton::clicked, this, Guarded([this] { QuoteClick(QChar()); }));
    connect(rbQuote, &QRadioButton::clicked, this, Guarded([this] { QuoteClick(QChar(u'"')); }));
    connect(rbOtherQuote, &QRadioButton::clicked, this, Guarded(this, &TCCForm::rbOtherQuoteClick));
    connect(edQuote, &QLineEdit::textEdited, this, Guarded(this, &TCCForm::rbOtherQuoteClick));
    connect(rbPoint, &QRadioButton::clicked, this, Guarded(this, &TCCForm::rgDecimalClick));
    connect(rbDecComma, &QRadioButton::clicked, this, Guarded(this, &TCCForm::rgDecimalClick));
    // textChanged also fires when the program changes the text, so that values not typed by hand
    // are analysed too. This is why reSettingsChange has to test FShowing.
    connect(reLine, &QLineEdit::textChanged, this, Guarded(this, &TCCForm::reSettingsChange));
    for (auto* e : reCol)
        connect(e, &QLineEdit::textChanged, this, Guarded(this, &TCCForm::reSettingsChange));
    // Analyses the lines held by the preview once more; the file is not read again.
    connect(bbPreview, &QToolButton::clicked, this, Guarded(this, &TCCForm::reSettingsChange));

    resize(593, 464);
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

    // The settings file is open only while it is read; FormClose opens it again for writing.
    TCsvSettings s;
    {
        const platform::TIniFile ini(FIniName);
        s = ReadCsvSettings(ini);
    }
    FDatPath = s.DatPath;
    FLastFile = s.LastFile;
    // Kept apart because FLastFile changes with each file loaded, and FormClose may have to put
    // the stored name back.
    FStoredLastFile = s.LastFile;
    FImpSettings = s.ImpSettings;
    FCols = s.Cols;
    // A missing archive folder is made now; one that cannot be made shows up at the import.
    QDir().mkpath(FDatPath);
}

// Carries the members into the controls. FShowing holds reSettingsChange back meanwhile, since
// filling the column fields changes their text and could start an analysis for each of them. The
// first line does not come from the settings and stays at the 1 set in BuildControls.
void TCCForm::FormShow()
{
    FShowing = true;
    edtDatPath->setText(FDatPath);
    const char16_t d = FImpSettings.ColSeparator.unicode();
    // The character code picks the button: 9 is the tab, 32 the space, 44 the comma, 47 the slash
    // and 59 the semicolon. Any other, such as "|" with 124, selects "Andere" and appears in
    // edDelim, which is hidden otherwise.
    QRadioButton* delim = d == 9 ? rbTab : d == 32 ? rbSpace : d == 44 ? rbComma : d == 47 ? rbSlash
                        : d == 59 ? rbSemi : rbOtherDel;
    delim->setChecked(true);
    edDelim->setText(delim == rbOtherDel ? QString(FImpSettings.ColSeparator) : QString());
    edDelim->setVisible(delim == rbOtherDel);
    // A stored character other than these two selects neither button and stays in FImpSettings
    // until one of them is clicked.
    if (FImpSettings.DecSeparator == QLatin1Char(','))
        rbDecComma->setChecked(true);
    else if (FImpSettings.DecSeparator == QLatin1Char('.'))
        rbPoint->setChecked(true);
    const char16_t qc = FImpSettings.QuoteChar.unicode();
    // The null character means no quoting and 34 is the double quote; any other character goes to
    // the field beside "Andere".
    QRadioButton* quote = qc == 0 ? rbNoQuote : qc == 34 ? rbQuote : rbOtherQuote;
    quote->setChecked(true);
    edQuote->setText(quote == rbOtherQuote ? QString(FImpSettings.QuoteChar) : QString());
    edQuote->setVisible(quote == rbOtherQuote);
    for (int q = 0; q < QuantityCount; ++q) {
        // Until a file has been analysed, box and spot only tell whether a column is set;
        // AnalyseData then replaces them with its result.
        cbCol[q]->setChecked(FCols[q] != 0);
        reCol[q]->SetValue(FCols[q]);
        siCol[q]->SetIndicate(!cbCol[q]->isChecked());
    }
    // No file has been analysed yet, so there are no dates or accepted columns to import with.
    bbConvert->setEnabled(false);
    FShowing = false;
}

// Saves the members, not the controls: FCols holds the columns of the last successful analysis, or
// the stored ones if there was none. For the file name, take a.csv as stored and b.csv as handed
// over: a.csv is kept, but if c.csv is opened through the dialog, c.csv is saved.
void TCCForm::FormClose()
{
    TCsvSettings s;
    s.DatPath = FDatPath;
    // A handed file is for this run: the file stored stays, unless another
    // one was opened through the dialog meanwhile.
    s.LastFile = !FRunFile.isEmpty() && FLastFile == FRunFile ? FStoredLastFile : FLastFile;
    s.ImpSettings = FImpSettings;
    s.Cols = FCols;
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

// Joins two sources: the separators from FImpSettings, which the click handlers keep up to date,
// and the line and column numbers straight from the fields.
TCsvLayout TCCForm::CurrentLayout() const
{
    TCsvLayout l;
    l.Settings = FImpSettings;
    l.FirstLine = EditValue(reLine);
    for (int q = 0; q < QuantityCount; ++q)
        l.Cols[q] = EditValue(reCol[q]);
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
    // Outside FormShow each change of a number analyses at once, with every keystroke.
    if (!FShowing)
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
    // FLastFile gives both the starting folder and the name selected below, so after a file handed
    // over at the start the dialog opens in that file's folder.
    QFileDialog dlg(this, QStringLiteral("Öffnen"), QFileInfo(FLastFile).absolutePath(),
                    QStringLiteral("Csv-Dateien (*.csv);;Text-Dateien (*.txt);;alle (*)"));
    dlg.setObjectName(QStringLiteral("OpenDialog"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    if (!FLastFile.isEmpty())
        dlg.selectFile(QFileInfo(FLastFile).fileName());
    // Cancelling returns before LoadCsvFile, so the file on show, its analysis and FLastFile all
    // stay as they are.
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
    // Set before loading, so the name is remembered even if LoadText fails. ImportData reads the
    // file by this name, but the button that leads there stays disabled until an analysis has
    // succeeded.
    FLastFile = fileName;
    // Nothing of the file before stays on show, nor importable, should it fail to load.
    mePreview->clear();
    laCsvName->setText(QStringLiteral("Importdatei:"));
    laCsvName->setToolTip(QString());
    for (auto* e : edCol)
        e->clear();
    edDateFrom->clear();
    edDateTo->clear();
    bbConvert->setEnabled(false);
    const TTextLines lines = LoadText(fileName);
    // The preview must have the lines before AnalyseData runs, because the analysis takes them
    // from there and not from this local variable.
    mePreview->SetText(lines);
    laCsvName->setText(QStringLiteral("Importdatei: %1 (%2 Zeilen)").arg(fileName).arg(lines.size()));
    laCsvName->setToolTip(fileName);
    AnalyseData();
}

// Analyses the lines of the preview with the layout in the controls. The results are cleared and
// the import disabled first, so that each early return leaves nothing on show or importable from
// an earlier layout. Returns true only when the import has been enabled; without lines it returns
// false and shows no message.
bool TCCForm::AnalyseData()
{
    for (auto* e : edCol)
        e->clear();
    edDateFrom->clear();
    edDateTo->clear();
    bbConvert->setEnabled(false);
    const TTextLines& lines = mePreview->TextLines();
    if (lines.isEmpty())
        return false;
    const TAnalysis a = AnalyseLines(lines, CurrentLayout(), Now());
    // Filled in before Ok is tested, so the values the analysis did find stand beside the error
    // message.
    for (int q = 0; q < QuantityCount; ++q)
        edCol[q]->setText(a.Values[q]);
    // Tested apart from Ok: columns that were judged get their marks even if the analysis fails as
    // a whole. Without a judgement the former marks stay.
    if (a.UsableSet)
        for (int q = 0; q < QuantityCount; ++q) {
            cbCol[q]->setChecked(a.Usable[q]);
            siCol[q]->SetIndicate(!a.Usable[q]);
        }
    if (!a.Ok) {
        common::ErrorAt(BottomRightOf(gbLine), CCFormCaption, a.Error);
        return false;
    }
    // Reached only after success. After a failure these three keep their older values, which is
    // why the button has to stay disabled then.
    FDMin = a.DMin;
    FDMax = a.DMax;
    FCols = a.Cols;
    edDateFrom->setText(DateText(FDMin));
    edDateTo->setText(DateText(FDMax));
    bbConvert->setEnabled(true);
    return true;
}

void TCCForm::bbConvertClick() { ImportData(); }

// Relies on a successful analysis of the current layout, for which the enabled button stands. The
// dates and columns come from the members, and only the rest of the layout is read from the
// controls again.
void TCCForm::ImportData()
{
    // Worked out once, so that all questions of one import appear at the same place.
    const QPoint at = BottomRightOf(bbConvert);
    if (!common::ConfirmAt(at, CCFormCaption, ImportQuestion(FDMin, FDMax)))
        return;
    TCsvLayout layout = CurrentLayout();
    layout.Settings = FImpSettings;
    // The years are read and the file applied only after the first yes. A no to the second
    // question leaves the method before Save, and imp is dropped with what it holds.
    TCsvImport imp(FDatPath, layout, FCols, FDMin, FDMax);
    imp.ReadYears();
    // The file itself, not the preview: what was typed there is never imported.
    imp.ApplyFile(FLastFile, Now());
    if (!common::ConfirmAt(at, CCFormCaption, SaveQuestion()))
        return;
    // Save puts its own question through this callback, so here the user decides, whereas a batch
    // run with --yes answers it with no.
    imp.Save([&](const QString& question) { return common::ConfirmAt(at, CCFormCaption, question); });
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
