// The shared dialogs, message boxes and controls are readable at any scale:
// no text cut, nothing overlapping, nothing off the screen
// (testsupport/LayoutCheck.h). Runs at a device pixel ratio of 1 and 2 and
// with the larger font.
#include "common/EditVal.h"
#include "common/HListBox.h"
#include "common/Indicators.h"
#include "common/MsgDialogs.h"
#include "common/NumberEd.h"
#include "common/Prgrss.h"
#include "common/SelectDlg.h"
#include "common/ShellDirDlg.h"
#include "common/StatWind.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/LayoutCheck.h"

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace common;

namespace {

const TVarProp kDruck{QStringLiteral("Luftdruck"), QStringLiteral("hPa"), 6, 1, 900, 1100, 5};

// The faults of the modal dialog `open` shows, looked at while it is open
// and closed with Esc; the dialog's caption goes to *title.
QStringList modalFaults(const std::function<void()>& open, QString* title = nullptr)
{
    QStringList faults;
    int runs = 0;
    testsupport::TDialogDriver driver([&](QDialog& d) {
        ++runs;
        if (title)
            *title = d.windowTitle();
        QCoreApplication::processEvents();
        faults << testsupport::LayoutFaults(d);
        if (d.width() < CaptionWidth(d, d.windowTitle()))
            faults << QStringLiteral("caption cut: \"%1\" needs %2, window is %3")
                          .arg(d.windowTitle())
                          .arg(CaptionWidth(d, d.windowTitle()))
                          .arg(d.width());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    open();
    if (runs == 0)
        faults << QStringLiteral("no dialog opened");
    return faults;
}

// A real message box (no hook): it is looked at once it is open, then
// closed. Returns its faults; its caption and width go to the arguments.
QStringList boxFaults(const std::function<void()>& open, QString* title, int* width)
{
    QStringList faults;
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seen)
            return;
        seen = true;
        QCoreApplication::processEvents();
        *title = box->windowTitle();
        *width = box->width();
        faults << testsupport::LayoutFaults(*box);
        if (box->width() < CaptionWidth(*box, box->windowTitle()))
            faults << QStringLiteral("caption cut: \"%1\" needs %2, box is %3")
                          .arg(box->windowTitle())
                          .arg(CaptionWidth(*box, box->windowTitle()))
                          .arg(box->width());
        box->reject();
    });
    poll.start();
    open();
    if (!seen)
        faults << QStringLiteral("no box opened");
    return faults;
}

}  // namespace

class TstLayout : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("Wetter/2024")));
        qApp->setProperty("ApplicationTitle", QStringLiteral("Wetterdaten"));
    }

    void messageBoxes_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("buttons");
        QTest::newRow("short caption") << QStringLiteral("Wetterdaten importieren")
                                       << QStringLiteral("Fertig.") << int(QMessageBox::Ok);
        QTest::newRow("long caption") << QStringLiteral("WetterDaten aus der HeavyWeather-Datei importieren")
                                      << QStringLiteral("Ok?") << int(QMessageBox::Yes | QMessageBox::No);
        QTest::newRow("default caption") << QString() << QStringLiteral("Datei nicht gefunden!")
                                         << int(QMessageBox::Ok);
        QTest::newRow("long path")
            << QStringLiteral("Wetterdaten prüfen")
            << QStringLiteral("Datei: ") +
                   MessagePath(QStringLiteral("/home/anna/Dokumente/Wetterstation/Messwerte/Archiv/2024/") +
                               QStringLiteral("WS_01_24.dat").repeated(6)) +
                   QStringLiteral(" nicht gefunden!")
            << int(QMessageBox::Ok);
        QTest::newRow("many lines and buttons")
            << QStringLiteral("Speichern")
            << QStringLiteral("Die Daten für März 2024 wurden geändert.\nSollen sie gespeichert werden?\n\n"
                              "Ja für alle speichert auch die übrigen Monate.")
            << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::Cancel);
    }
    void messageBoxes()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(int, buttons);
        QString shown;
        int width = 0;
        const QStringList faults = boxFaults(
            [&] {
                MessageAt(title, message, platform::TMsgDlgType::mtConfirmation, TDefaultMonitor::dmActiveForm, 0,
                          QPoint(1300, 700), QMessageBox::StandardButtons(buttons));
            },
            &shown, &width);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(shown, title.isEmpty() ? QStringLiteral("Wetterdaten") : title);
    }

    void choiceDialog()
    {
        QString title;
        const QStringList faults = modalFaults(
            [] {
                SelectDialog(QStringLiteral("Daten importieren"),
                             QStringLiteral("Für März 2024 gibt es schon Daten.\r\nWas soll geschehen?"),
                             platform::TMsgDlgType::mtConfirmation, {},
                             {QStringLiteral("Ersetzen"), QStringLiteral("Zusammenführen"),
                              QStringLiteral("Nur fehlende Werte ergänzen")},
                             QStringLiteral("Für alle weiteren Monate ebenso verfahren"));
            },
            &title);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(title, QStringLiteral("Daten importieren"));
    }

    void folderDialog()
    {
        TShellDirDialog d;
        QString dir = FDir.path() + QStringLiteral("/Wetter/2024");
        QString title;
        const QStringList faults =
            modalFaults([&] { d.Execute(QStringLiteral("Verzeichnis für Wetterdaten"), false, true, false,
                                        FDir.path(), dir); },
                        &title);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(title, QStringLiteral("Verzeichnis für Wetterdaten"));
    }

    void valueEditDialog()
    {
        TEditValDialog d;
        double v = 1013.2;
        QString title;
        const QStringList faults =
            modalFaults([&] { d.Execute(QPoint(1300, 700), kDruck, 1012.5, 1014.0, v); }, &title);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY(!title.isEmpty());
    }

    void statusWindow_data()
    {
        QTest::addColumn<bool>("allowBreak");
        QTest::addColumn<int>("interval");
        QTest::newRow("with cancel button and bar") << true << -1;
        QTest::newRow("running bar") << false << 100;
        QTest::newRow("text only") << false << 0;
    }
    void statusWindow()
    {
        QFETCH(bool, allowBreak);
        QFETCH(int, interval);
        TStatusWindow* w = ShowStatusWindow(QPoint(1300, 700), QStringLiteral("Wetterdaten importieren"),
                                            QStringLiteral("/home/anna/Dokumente/Wetter/W2024.WDT"), allowBreak,
                                            interval);
        QVERIFY(w);
        w->SetInfo(QStringLiteral("Monat 3 von 12"));
        QCoreApplication::processEvents();
        const QStringList faults = testsupport::LayoutFaults(*w);
        const int need = CaptionWidth(*w, w->windowTitle());
        const int width = w->width();
        CloseStatusWindow(w);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY(width >= need);
    }

    // The shared controls as a window holds them: each in a layout row.
    void controls()
    {
        QWidget host;
        host.setWindowTitle(QStringLiteral("Steuerelemente"));
        auto* form = new QFormLayout(&host);
        auto* history = new THistoryCombo;
        history->AddItem(QStringLiteral("/home/anna/Dokumente/Wetter/"));
        history->AddItem(QStringLiteral("2024"));
        form->addRow(QStringLiteral("Verzeichnis:"), history);
        auto* number = new TNumberEdit;
        number->setText(QStringLiteral("1013"));
        form->addRow(QStringLiteral("Luftdruck:"), number);
        auto* real = new TFloatEdit;
        real->setText(QStringLiteral("-12,5"));
        form->addRow(QStringLiteral("Temperatur:"), real);
        auto* values = new TFloatComboBox;
        values->addItem(QStringLiteral("1013,2"));
        form->addRow(QStringLiteral("Werte:"), values);
        auto* bar = new TNewProgressBar;
        form->addRow(QStringLiteral("Fortschritt:"), bar);
        auto* lamp = new TSpotIndicator;
        form->addRow(QStringLiteral("Zustand:"), lamp);
        testsupport::ShowForLayout(host);
        QW_VERIFY_LAYOUT(host);
    }
};

QW_LAYOUT_TEST_MAIN(TstLayout)
#include "tst_layout.moc"
