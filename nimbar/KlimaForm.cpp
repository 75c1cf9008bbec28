#include "KlimaForm.h"

#include "ArchivCsv.h"
#include "KlimaGrafik.h"
#include "JahrWahl.h"
#include "common/MsgDialogs.h"
#include "platform/Application.h"
#include "platform/IniFile.h"
#include "platform/IoError.h"
#include "platform/Modal.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace nimbar {

namespace {

// The picture's part of the landscape page, as the printout lays it out.
winplot::TFPoint BildSeite()
{
    return KlimaPapier();
}

winplot::TFRect BildRand()
{
    winplot::TFRect r;
    r.Top = 1.0;
    return r;
}

double BildVerhaeltnis()
{
    winplot::TPlot probe;
    SetKlimaTeil(probe, BildRand(), BildSeite(), false);
    const auto& f = probe.PlotField;
    return (f.Top - f.Bottom) / (f.Right - f.Left);
}

}  // namespace

TKlimaBild::TKlimaBild(TKlimaForm* owner) : QWidget(owner), FOwner(owner)
{
    setObjectName(QStringLiteral("Grafik"));
    QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Expanding);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

QSize TKlimaBild::sizeHint() const
{
    const int w = fontMetrics().averageCharWidth() * 150;
    return {w, heightForWidth(w)};
}

QSize TKlimaBild::minimumSizeHint() const
{
    const int w = fontMetrics().averageCharWidth() * 80;
    return {w, heightForWidth(w)};
}

int TKlimaBild::heightForWidth(int w) const { return int(std::lround(w * BildVerhaeltnis())); }

void TKlimaBild::paintEvent(QPaintEvent*)
{
    QPainter wp(this);
    wp.fillRect(rect(), Qt::white);
    // The largest picture of the page's proportions that fits, centred.
    const double ratio = BildVerhaeltnis();
    int w = width(), h = int(std::lround(w * ratio));
    if (h > height()) {
        h = height();
        w = int(std::lround(h / ratio));
    }
    if (w < 2 || h < 2)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(w, h) * dpr).toSize();
    if (FBild.size() != pixels || FBild.devicePixelRatio() != dpr) {
        FBild = QImage(pixels, QImage::Format_RGB32);
        FBild.setDevicePixelRatio(dpr);
    }
    FBild.fill(Qt::white);
    {
        QPainter p(&FBild);
        p.setRenderHint(QPainter::Antialiasing, false);
        FOwner->FCanvas.Attach(&p);
        winplot::TPlot& plot = *FOwner->FPlot;
        SetKlimaTeil(plot, BildRand(), BildSeite(), false);
        plot.SetScreenWindow(winplot::shNoMargin, {w, h});
        DrawKlimaGrafik(plot, FOwner->FErgebnis, true, false);
        FOwner->FCanvas.Detach();
    }
    wp.drawImage(QPoint((width() - w) / 2, (height() - h) / 2), FBild);
}

TKlimaForm::TKlimaForm(QWidget* parent)
    : QDialog(parent), FPlot(std::make_unique<winplot::TPlot>(&FCanvas))
{
    setObjectName(QStringLiteral("KlimaForm"));
    setWindowTitle(QStringLiteral("Klimatabelle"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);

    auto* top = new QHBoxLayout;
    auto* laJahr = new QLabel(QStringLiteral("&Jahr:"), this);
    seJahr = new TYearSpin(this);
    seJahr->setObjectName(QStringLiteral("seJahr"));
    laJahr->setBuddy(seJahr);
    cbZeitraum = new QCheckBox(QStringLiteral("&Normalwerte nur aus"), this);
    cbZeitraum->setObjectName(QStringLiteral("cbZeitraum"));
    cbZeitraum->setToolTip(QStringLiteral("Ohne Haken: Normalwerte aus allen Jahren des Archivs"));
    seVon = new TYearSpin(this);
    seVon->setObjectName(QStringLiteral("seVon"));
    auto* laBis = new QLabel(QStringLiteral("bis"), this);
    seBis = new TYearSpin(this);
    seBis->setObjectName(QStringLiteral("seBis"));
    rbTabelle = new QRadioButton(QStringLiteral("&Tabelle"), this);
    rbTabelle->setObjectName(QStringLiteral("rbTabelle"));
    rbGrafik = new QRadioButton(QStringLiteral("&Grafik"), this);
    rbGrafik->setObjectName(QStringLiteral("rbGrafik"));
    auto* group = new QButtonGroup(this);
    group->addButton(rbTabelle);
    group->addButton(rbGrafik);
    rbTabelle->setChecked(true);
    top->addWidget(laJahr);
    top->addWidget(seJahr);
    top->addSpacing(fontMetrics().averageCharWidth() * 3);
    top->addWidget(cbZeitraum);
    top->addWidget(seVon);
    top->addWidget(laBis);
    top->addWidget(seBis);
    top->addStretch(1);
    top->addWidget(rbTabelle);
    top->addWidget(rbGrafik);

    Tabelle = new QTableWidget(this);
    Tabelle->setObjectName(QStringLiteral("Tabelle"));
    Tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabelle->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Tabelle->setColumnCount(14);
    QStringList heads{QStringLiteral("Einheit")};
    for (int c = 1; c <= 13; ++c)
        heads << MonatKurz(c);
    Tabelle->setHorizontalHeaderLabels(heads);
    Tabelle->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Tabelle->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Grafik = new TKlimaBild(this);
    Seiten = new QStackedWidget(this);
    Seiten->addWidget(Tabelle);
    Seiten->addWidget(Grafik);

    laNormale = new QLabel(this);
    laNormale->setObjectName(QStringLiteral("laNormale"));
    laHinweis = new QLabel(this);
    laHinweis->setObjectName(QStringLiteral("laHinweis"));
    laHinweis->setWordWrap(true);

    btnDrucken = new QPushButton(QStringLiteral("&Drucken"), this);
    btnDrucken->setObjectName(QStringLiteral("btnDrucken"));
    btnCsv = new QPushButton(QStringLiteral("&CSV speichern ..."), this);
    btnCsv->setObjectName(QStringLiteral("btnCsv"));
    btnSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
    btnSchliessen->setAutoDefault(false);
    btnDrucken->setAutoDefault(false);
    btnCsv->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(laNormale, 1);
    bottom->addWidget(btnDrucken);
    bottom->addWidget(btnCsv);
    bottom->addWidget(btnSchliessen);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(Seiten, 1);
    v->addWidget(laHinweis);
    v->addLayout(bottom);

    AskCsvFileName = [this](const QString& proposal) {
        QFileDialog dlg(this, QStringLiteral("Klimatabelle als CSV-Datei speichern"), proposal,
                        QStringLiteral("CSV-Dateien (*.csv)"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("csv"));
        dlg.selectFile(proposal);
        if (platform::ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().constFirst();
    };

    const auto neu = [this] {
        if (!FLaden)
            Berechnen();
    };
    connect(seJahr, &QSpinBox::valueChanged, this, platform::Guarded(neu));
    connect(seVon, &QSpinBox::valueChanged, this, platform::Guarded(neu));
    connect(seBis, &QSpinBox::valueChanged, this, platform::Guarded(neu));
    connect(cbZeitraum, &QCheckBox::toggled, this, platform::Guarded([this, neu] {
        seVon->setEnabled(cbZeitraum->isChecked());
        seBis->setEnabled(cbZeitraum->isChecked());
        neu();
    }));
    connect(rbTabelle, &QRadioButton::toggled, this, platform::Guarded(this, &TKlimaForm::AnsichtWechseln));
    connect(btnDrucken, &QPushButton::clicked, this, platform::Guarded([this] {
        if (Drucken)
            Drucken(FErgebnis);
    }));
    connect(btnCsv, &QPushButton::clicked, this, platform::Guarded(this, &TKlimaForm::CsvSpeichern));
    connect(btnSchliessen, &QPushButton::clicked, this, platform::Guarded(this, &QDialog::close));
    seVon->setEnabled(false);
    seBis->setEnabled(false);
}

TKlimaForm::~TKlimaForm() = default;

TKlimaEinstellung TKlimaForm::Einstellung() const
{
    TKlimaEinstellung e;
    if (cbZeitraum->isChecked() && seVon->value() <= seBis->value()) {
        e.NormalVon = seVon->value();
        e.NormalBis = seBis->value();
    }
    e.Ansicht = rbGrafik->isChecked() ? 1 : 0;
    return e;
}

void TKlimaForm::ShowYear(const QString& dpath, int jahr, const QString& iniName)
{
    FDatPath = dpath;
    FIniName = iniName;
    const TKlimaEinstellung e = iniName.isEmpty() ? TKlimaEinstellung() : ReadKlimaEinstellung(platform::TIniFile(iniName));
    FLaden = true;
    seJahr->setValue(jahr);
    cbZeitraum->setChecked(e.NormalVon > 0);
    seVon->setEnabled(e.NormalVon > 0);
    seBis->setEnabled(e.NormalVon > 0);
    const QList<int> jahre = ArchivJahre(dpath);
    seVon->setValue(e.NormalVon > 0 ? e.NormalVon : (jahre.isEmpty() ? jahr : jahre.first()));
    seBis->setValue(e.NormalVon > 0 ? e.NormalBis : (jahre.isEmpty() ? jahr : jahre.last()));
    (e.Ansicht == 1 ? rbGrafik : rbTabelle)->setChecked(true);
    FLaden = false;
    AnsichtWechseln();
    Berechnen();
    if (!isVisible()) {
        // Room for every row and column of the table, within the screen.
        Tabelle->resizeColumnsToContents();
        Tabelle->resizeRowsToContents();
        // The row names' header has no width of its own before it is shown.
        const int tw = Tabelle->verticalHeader()->sizeHint().width() + Tabelle->horizontalHeader()->length() +
                       2 * Tabelle->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int th = Tabelle->horizontalHeader()->sizeHint().height() + Tabelle->verticalHeader()->length() +
                       2 * Tabelle->frameWidth();
        const QSize hint = sizeHint();
        QSize want(std::max(hint.width(), tw + 2 * layout()->contentsMargins().left()),
                   hint.height() - Seiten->sizeHint().height() + std::max(th, Grafik->heightForWidth(tw)));
        if (const QScreen* sc = screen())
            want = want.boundedTo(sc->availableGeometry().size() * 0.95);
        resize(want);
    }
    show();
    raise();
    activateWindow();
}

void TKlimaForm::Berechnen()
{
    const TKlimaEinstellung e = Einstellung();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FErgebnis = BerechneKlima(FDatPath, seJahr->value(), e.NormalVon, e.NormalBis);
    QApplication::restoreOverrideCursor();
    FZeilen = KlimaZeilen(FErgebnis.Jahr, FErgebnis.Normale);
    FillTable();
    if (!FErgebnis.Gefunden)
        laNormale->setText(QStringLiteral("Keine Daten für %1 in %2 gefunden!")
                               .arg(seJahr->value())
                               .arg(QDir::toNativeSeparators(FDatPath)));
    else if (FErgebnis.Normale.Leer())
        laNormale->setText(e.NormalVon > 0 ? QStringLiteral("Keine Normalwerte: %1–%2 hat kein Jahr mit vollständigen "
                                                             "Monaten.")
                                                 .arg(e.NormalVon)
                                                 .arg(e.NormalBis)
                                           : QStringLiteral("Keine Normalwerte: kein Jahr mit vollständigen Monaten."));
    else
        laNormale->setText(QStringLiteral("Normalwerte: ") + NormaleText(FErgebnis.Normale));
    btnDrucken->setEnabled(FErgebnis.Gefunden);
    btnCsv->setEnabled(FErgebnis.Gefunden);
    setWindowTitle(QStringLiteral("Klimatabelle %1").arg(seJahr->value()));
    Grafik->update();
}

void TKlimaForm::FillTable()
{
    // The sections are sized once when the table is full: sized for each new
    // cell, a shown table took seconds to fill.
    QHeaderView* const heads[2] = {Tabelle->horizontalHeader(), Tabelle->verticalHeader()};
    for (QHeaderView* h : heads)
        h->setSectionResizeMode(QHeaderView::Interactive);
    Tabelle->setUpdatesEnabled(false);
    Tabelle->setRowCount(int(FZeilen.size()));
    const QChar dec = QLocale().decimalPoint().at(0);
    bool unvollstaendig = false;
    QStringList namen;
    for (int r = 0; r < FZeilen.size(); ++r) {
        const TKlimaZeile& z = FZeilen[r];
        namen << z.Name;
        auto* unit = new QTableWidgetItem(z.Einheit);
        Tabelle->setItem(r, 0, unit);
        for (int c = 0; c < 13; ++c) {
            const QString t = ZellenText(z, c, dec, true);
            auto* item = new QTableWidgetItem(t.isEmpty() ? QStringLiteral("–") : t);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setToolTip(z.Zellen[std::size_t(c)].Hinweis);
            if (c == 12) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            if (t.isEmpty() && z.Zellen[std::size_t(c)].Hinweis.startsWith(QStringLiteral("Unvollständig")))
                unvollstaendig = true;
            Tabelle->setItem(r, c + 1, item);
        }
    }
    Tabelle->setVerticalHeaderLabels(namen);
    for (QHeaderView* h : heads)
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
    Tabelle->setUpdatesEnabled(true);
    laHinweis->setText(unvollstaendig ? QStringLiteral("–: Monat unvollständig (11 oder mehr fehlende Tage oder 5 in "
                                                       "Folge; die Zahl zeigt der Hinweis der Zelle). Das Jahr braucht "
                                                       "alle zwölf Monate.")
                                      : QString());
    laHinweis->setVisible(unvollstaendig);
}

void TKlimaForm::AnsichtWechseln() { Seiten->setCurrentWidget(rbGrafik->isChecked() ? static_cast<QWidget*>(Grafik) : Tabelle); }

void TKlimaForm::CsvSpeichern()
{
    const QString file =
        AskCsvFileName ? AskCsvFileName(FDatPath + QStringLiteral("Klima %1.csv").arg(FErgebnis.Jahr.Jahr)) : QString();
    if (file.isEmpty())
        return;
    SchreibeAusgabe(file, KlimaCsv(FZeilen, QLatin1Char(',')));
}

void TKlimaForm::SaveSettings()
{
    if (FIniName.isEmpty())
        return;
    platform::TIniFile ini(FIniName);
    WriteKlimaEinstellung(ini, Einstellung());
    ini.UpdateFile();
}

void TKlimaForm::closeEvent(QCloseEvent* e)
{
    platform::RunGuarded([this] { SaveSettings(); });
    QDialog::closeEvent(e);
}

}  // namespace nimbar
