// "Druckereinstellung": it chooses the printer and the paper, and has
// nothing that prints.
#include "Drucker.h"
#include "DruckerWahl.h"
#include "HauptForm.h"
#include "HauptFormProbe.h"
#include "NimbarApp.h"
#include "platform/IniFile.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace nimbar;

class TstDruckerWahl : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;
    QTemporaryDir FData;
    std::unique_ptr<platform::TMessageRecorder> FAnyBox;

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Nimbar"));
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        platform::TIniFile ini(FConfig.path() + QStringLiteral("/Quellwerk/Nimbar.ini"));
        ini.WriteString(QStringLiteral("MinMax"), QStringLiteral("Visible"), QStringLiteral("0"));
        InstallNimbarMessages();
        FAnyBox = std::make_unique<platform::TMessageRecorder>();
    }

    void looksLikeASetUp()
    {
        TDruckerWahl d;
        const QStringList names{QStringLiteral("Laser"), TDruckerListe::PdfPrinterName()};
        QStringList buttons, printers, papers;
        int edits = -1;
        QString hint;
        testsupport::TDialogDriver driver([&](QDialog&) {
            for (QPushButton* b : d.findChildren<QPushButton*>())
                buttons << b->text();
            for (int i = 0; i < d.cbDrucker->count(); ++i)
                printers << d.cbDrucker->itemText(i);
            for (int i = 0; i < d.cbPapier->count(); ++i)
                papers << d.cbPapier->itemText(i);
            edits = int(d.findChildren<QLineEdit*>().size());
            hint = d.laHinweis->isVisible() ? d.laHinweis->text() : QString();
            d.CancelBtn->click();
        });
        int index = 1;
        QPageSize page(QPageSize::A4);
        QVERIFY(!d.Execute(names, index, page));
        QCOMPARE(d.windowTitle(), QStringLiteral("Druckereinstellung"));
        QCOMPARE(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Abbruch")}));
        QCOMPARE(printers, names);
        QCOMPARE(papers, (QStringList{QStringLiteral("A4 (210 × 297 mm)"), QStringLiteral("A5 (148 × 210 mm)"),
                                      QStringLiteral("A3 (297 × 420 mm)"), QStringLiteral("Letter (216 × 279 mm)"),
                                      QStringLiteral("Legal (216 × 356 mm)")}));
        QCOMPARE(edits, 0);
        QCOMPARE(hint, QStringLiteral("Der Dateiname wird beim Drucken erfragt."));
        QCOMPARE(index, 1);
    }

    void choiceReachesThePrinter_data()
    {
        QTest::addColumn<int>("paper");  // row of the paper list
        QTest::addColumn<int>("pageId");
        QTest::newRow("A5") << 1 << int(QPageSize::A5);
        QTest::newRow("Letter") << 3 << int(QPageSize::Letter);
        QTest::newRow("A4 kept") << 0 << int(QPageSize::A4);
    }
    void choiceReachesThePrinter()
    {
        QFETCH(int, paper);
        QFETCH(int, pageId);
        auto f = CreateNimbarWindows(FData.path());
        f->show();
        QVERIFY(QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000));
        TDruckerListe& drucker = Probe(f).Drucker();
        const int pdf = drucker.Count() - 1;
        testsupport::TDialogDriver driver([&](QDialog& d) {
            auto& w = static_cast<TDruckerWahl&>(d);
            w.cbDrucker->setCurrentIndex(pdf);
            w.cbPapier->setCurrentIndex(paper);
            QTest::mouseClick(w.OKBtn, Qt::LeftButton);
        });
        Probe(f).Action(QStringLiteral("itmDrucker"))->trigger();
        QCOMPARE(driver.Runs(), 1);
        QVERIFY(drucker.IsPdf());
        QCOMPARE(Probe(f).PrtNdx(), pdf);
        QCOMPARE(int(drucker.Printer().pageLayout().pageSize().id()), pageId);
        QCOMPARE(drucker.Orientation(), QPageLayout::Portrait);
        QCOMPARE(Probe(f).StatusText(3), QStringLiteral("PDF-Datei - Hochformat"));
    }

    void cancelChangesNothing()
    {
        auto f = CreateNimbarWindows(FData.path());
        f->show();
        QVERIFY(QTest::qWaitFor([&] { return !Probe(f).StartPending(); }, 5000));
        TDruckerListe& drucker = Probe(f).Drucker();
        const int before = drucker.Index();
        const QPageSize page = drucker.Printer().pageLayout().pageSize();
        testsupport::TDialogDriver driver([&](QDialog& d) {
            auto& w = static_cast<TDruckerWahl&>(d);
            w.cbDrucker->setCurrentIndex(0);
            w.cbPapier->setCurrentIndex(2);
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        Probe(f).Action(QStringLiteral("itmDrucker"))->trigger();
        QCOMPARE(driver.Runs(), 1);
        QCOMPARE(drucker.Index(), before);
        QVERIFY(drucker.Printer().pageLayout().pageSize().isEquivalentTo(page));
    }
};

QW_TEST_MAIN(TstDruckerWahl)
#include "tst_druckerwahl.moc"
