// Tabulo's window is readable: empty, with the demo file in the preview,
// with a DWD file on its ready-made layout (the group of date, missing marks
// and units filled), with other delimiter and quote fields open, and after an
// import into a deep folder (the status line), each run through the layout
// check (also at a device pixel ratio of 2 and with a larger font: see
// CMakeLists.txt). The shared dialogs it opens have their check in common/.
#include "common/NumberEd.h"
#include "common/ProgramStart.h"
#include "platform/Modal.h"
#include "tabulo/CsvConvMain.h"
#include "tabulo/PreviewEdit.h"
#include "testsupport/LayoutCheck.h"
#include "testsupport/MessageRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace tabulo;

namespace {

void WriteBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace

class TestCsvLayout : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FIni, FArchive;
    int FCase = 0;

    std::unique_ptr<TCCForm> Open()
    {
        FIni = FDir.filePath(QStringLiteral("Tabulo-%1.ini").arg(++FCase));
        const QByteArray ini = "[Config]\nDataPath=" + FArchive.toUtf8() + "\n";
        QFile f(FIni);
        if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
            qWarning("settings not written");
        f.close();
        auto w = std::make_unique<TCCForm>(FIni);
        testsupport::ShowForLayout(*w);
        QCoreApplication::processEvents();
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FArchive = FDir.filePath(QStringLiteral("ein/sehr/tief/verschachtelter/Ordner/für/das/Archiv/der/"
                                                "Wetterstation/im/Garten/"));
        QVERIFY(QDir().mkpath(FArchive));
        common::InstallProgramMessages(CCFormCaption);
    }

    void mainWindow_data()
    {
        QTest::addColumn<QString>("file");    // empty: none loaded
        QTest::addColumn<QString>("profile");  // the ready-made layout applied
        QTest::addColumn<bool>("others");      // "other" delimiter and quote chosen
        const QString demo = QStringLiteral(QW_TEST_DATA "/../../demo/Tageswerte.csv");
        QTest::newRow("nothing loaded") << QString() << QString() << false;
        QTest::newRow("demo file") << demo << QString() << false;
        QTest::newRow("DWD file, dwd-kl")
            << QStringLiteral(QW_TEST_DATA "/produkt_klima_tag_20231230_20240102_01420.txt")
            << QStringLiteral("dwd-kl") << false;
        QTest::newRow("other delimiter and quote") << demo << QString() << true;
    }

    void mainWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, profile);
        QFETCH(bool, others);
        platform::TMessageRecorder rec;
        rec.answer(QMessageBox::No);  // a suggested layout: not taken
        auto w = Open();
        if (!file.isEmpty()) {
            // A copy of its own: loading opens the file exclusively, and the
            // layout variants of this test run side by side.
            const QString dir = FDir.filePath(QStringLiteral("eingabe-%1").arg(FCase));
            const QString copy = dir + QLatin1Char('/') + QFileInfo(file).fileName();
            QVERIFY(QDir().mkpath(dir) && QFile::copy(file, copy));
            w->LoadCsvFile(copy);
            QVERIFY(w->mePreview->LineCount() > 3);
        }
        if (!profile.isEmpty())
            w->ApplyProfile(profile);
        w->reLine->setText(QStringLiteral("2"));
        w->reLine->setFocus();
        w->bbConvert->setFocus();  // the field left: analysed
        if (others) {
            w->rbOtherDel->click();
            w->rbOtherQuote->click();
            QVERIFY(w->edDelim->isVisible() && w->edQuote->isVisible());
        }
        QCoreApplication::processEvents();
        if (!file.isEmpty() && !others)
            QVERIFY2(w->bbConvert->isEnabled(), qPrintable(rec.texts().join(QLatin1Char('\n'))));
        QW_VERIFY_LAYOUT(*w);
    }

    void statusLine()
    {
        // An import into a deep folder: the status line shows what it can
        // of the folder and the whole text as its tool tip.
        platform::TMessageRecorder rec;
        const QString csv = FDir.filePath(QStringLiteral("tage.csv"));
        WriteBytes(csv, "30.12.2022;-1,5;0,5;2,5;0;1012,5\r\n02.01.2023;1;7;8;0,4;999,9\r\n");
        auto w = Open();
        w->LoadCsvFile(csv);
        QVERIFY(w->bbConvert->isEnabled());
        rec.answer(QMessageBox::Yes);
        rec.answer(QMessageBox::Yes);
        w->bbConvert->click();
        QVERIFY(QFile::exists(FArchive + QStringLiteral("W2023.WDT")));
        QCoreApplication::processEvents();
        const QString done = QStringLiteral("2 Zeilen importiert, gespeichert: %1W2022.WDT bis W2023.WDT").arg(FArchive);
        QCOMPARE(w->laStatus->toolTip(), done);
        QVERIFY(w->laStatus->text() == done || w->laStatus->text().contains(QChar(0x2026)));
        QW_VERIFY_LAYOUT(*w);
    }

    void dialogsOpen()
    {
        // The folder and the open dialog as the window opens them.
        platform::TMessageRecorder rec;
        auto w = Open();
        QStringList titles;
        platform::SetDialogHook([&](QDialog& d) {
            titles << d.windowTitle();
            testsupport::ShowForLayout(d);
            d.hide();
            return int(QDialog::Rejected);
        });
        w->btnExpPath->click();
        w->btnDataFile->click();
        platform::SetDialogHook(nullptr);
        QCOMPARE(titles, (QStringList{QStringLiteral("Verzeichnis mit Wetterdaten"), QStringLiteral("Öffnen")}));
        QVERIFY(rec.boxes().empty());
    }
};

QW_LAYOUT_TEST_MAIN(TestCsvLayout)
#include "tst_csvlayout.moc"
