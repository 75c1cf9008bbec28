#include "ArchivExportDlg.h"

#include "ArchivCsv.h"
#include "JahrWahl.h"
#include "YearData.h"
#include "common/ButtonRow.h"
#include "common/MsgDialogs.h"
#include "platform/Application.h"
#include "platform/Modal.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <memory>

namespace nimbar {

namespace {

QComboBox* MonatsBox(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (int m = 1; m <= 12; ++m)
        c->addItem(MonthName(m));
    return c;
}

QString MonatJahr(int monat, int jahr) { return MonthName(monat) + QLatin1Char(' ') + QString::number(jahr); }

}  // namespace

TArchivExportDlg::TArchivExportDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ArchivExportDlg"));
    setWindowTitle(QStringLiteral("Archiv als CSV-Datei exportieren"));
    common::KeepCaptionReadable(*this);
    cbVonMonat = MonatsBox(this, QStringLiteral("cbVonMonat"));
    seVonJahr = new TYearSpin(this);
    seVonJahr->setObjectName(QStringLiteral("seVonJahr"));
    cbBisMonat = MonatsBox(this, QStringLiteral("cbBisMonat"));
    seBisJahr = new TYearSpin(this);
    seBisJahr->setObjectName(QStringLiteral("seBisJahr"));
    cbDezimal = new QComboBox(this);
    cbDezimal->setObjectName(QStringLiteral("cbDezimal"));
    cbDezimal->addItems({QStringLiteral("Komma (,)"), QStringLiteral("Punkt (.)")});
    auto* grid = new QGridLayout(this);
    auto* laVon = new QLabel(QStringLiteral("&Von:"), this);
    laVon->setBuddy(cbVonMonat);
    auto* laBis = new QLabel(QStringLiteral("&Bis:"), this);
    laBis->setBuddy(cbBisMonat);
    auto* laDez = new QLabel(QStringLiteral("&Dezimaltrenner:"), this);
    laDez->setBuddy(cbDezimal);
    grid->addWidget(laVon, 0, 0);
    grid->addWidget(cbVonMonat, 0, 1);
    grid->addWidget(seVonJahr, 0, 2);
    grid->addWidget(laBis, 1, 0);
    grid->addWidget(cbBisMonat, 1, 1);
    grid->addWidget(seBisJahr, 1, 2);
    grid->addWidget(laDez, 2, 0);
    grid->addWidget(cbDezimal, 2, 1, 1, 2);
    const common::TOkAbbruchRow buttons = common::OkAbbruchRow(this, QStringLiteral("&Exportieren"), common::TOkRole::okDefault);
    grid->addLayout(buttons.Layout, 3, 0, 1, 3);
    connect(buttons.Abbruch, &QPushButton::clicked, this, platform::Guarded(this, &QDialog::reject));
    connect(buttons.OK, &QPushButton::clicked, this, platform::Guarded(this, &TArchivExportDlg::OkClick));
}

void TArchivExportDlg::OkClick()
{
    const int von = seVonJahr->value() * 12 + cbVonMonat->currentIndex();
    const int bis = seBisJahr->value() * 12 + cbBisMonat->currentIndex();
    if (bis < von) {
        common::ErrorAt(cbBisMonat->mapToGlobal(QPoint(0, cbBisMonat->height())), windowTitle(),
                        QStringLiteral("Der letzte Monat liegt vor dem ersten."));
        return;
    }
    accept();
}

bool TArchivExportDlg::Execute(int jahr, TPeriod& period, QChar& dezimal)
{
    cbVonMonat->setCurrentIndex(0);
    seVonJahr->setValue(jahr);
    cbBisMonat->setCurrentIndex(11);
    seBisJahr->setValue(jahr);
    if (platform::ExecDialog(*this) != QDialog::Accepted)
        return false;
    period = TPeriod{cbVonMonat->currentIndex() + 1, seVonJahr->value(), cbBisMonat->currentIndex() + 1,
                     seBisJahr->value()};
    dezimal = cbDezimal->currentIndex() == 1 ? QLatin1Char('.') : QLatin1Char(',');
    return true;
}

QString ExportMeldung(const QString& file, const TPeriod& p, int tage, const QList<int>& fehlendeJahre)
{
    QString text = QStringLiteral("Es wurden %1 Tage (%2 bis %3) nach\n%4\ngeschrieben.")
                       .arg(tage)
                       .arg(MonatJahr(p.VonMonat, p.VonJahr), MonatJahr(p.BisMonat, p.BisJahr),
                            QDir::toNativeSeparators(file));
    if (!fehlendeJahre.isEmpty()) {
        QStringList jahre;
        for (int y : fehlendeJahre)
            jahre << QString::number(y);
        text += QStringLiteral("\n\nOhne Jahresdatei (Tage ohne Werte): ") + jahre.join(QStringLiteral(", "));
    }
    return text;
}

void ArchivCsvExportieren(QWidget* parent, const QString& dpath, int jahr,
                          const std::function<QString(const QString&)>& askFileName)
{
    TArchivExportDlg dlg(parent);
    TPeriod p;
    QChar dezimal;
    if (!dlg.Execute(jahr, p, dezimal))
        return;
    const QString proposal = dpath + QStringLiteral("Wetter %1-%2 bis %3-%4.csv")
                                         .arg(p.VonJahr)
                                         .arg(p.VonMonat, 2, 10, QLatin1Char('0'))
                                         .arg(p.BisJahr)
                                         .arg(p.BisMonat, 2, 10, QLatin1Char('0'));
    QString file;
    if (askFileName) {
        file = askFileName(proposal);
    } else {
        QFileDialog fd(parent, QStringLiteral("Archiv als CSV-Datei speichern"), proposal,
                       QStringLiteral("CSV-Dateien (*.csv)"));
        fd.setAcceptMode(QFileDialog::AcceptSave);
        fd.setDefaultSuffix(QStringLiteral("csv"));
        fd.selectFile(proposal);
        if (platform::ExecDialog(fd) == QDialog::Accepted && !fd.selectedFiles().isEmpty())
            file = fd.selectedFiles().constFirst();
    }
    if (file.isEmpty())
        return;
    const TArchivCsv csv = ArchivCsv(dpath, p, dezimal);
    if (csv.FehlendeJahre.size() == p.BisJahr - p.VonJahr + 1) {
        common::Error(QStringLiteral("Keine Daten für %1 bis %2 in %3 gefunden!")
                          .arg(MonatJahr(p.VonMonat, p.VonJahr), MonatJahr(p.BisMonat, p.BisJahr),
                               QDir::toNativeSeparators(dpath)));
        return;
    }
    SchreibeAusgabe(file, csv.Text);
    common::Inform(ExportMeldung(file, p, csv.Tage, csv.FehlendeJahre));
}

}  // namespace nimbar
