#include "common/MsgDialogs.h"
#include "common/WinUtils.h"
#include "platform/Modal.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QTextLayout>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

using namespace common;
using platform::TMessageRecorder;
using platform::TMsgDlgType;

namespace {

// Runs `probe` on the message box as soon as it is shown (real boxes, no hook).
void whenBoxShown(std::function<void(QMessageBox*)> probe)
{
    // Call this before the function that opens the box: that call returns only when the box is
    // answered, and the timer fires inside the box's own event loop. The lambda keeps a copy of
    // the probe, while variables the probe captures by reference must outlive the box.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, probe]() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) {
                // Stopped before the probe runs, since clicking or closing may process events and
                // a further tick would run the probe twice. Deletion is deferred because this code
                // is called from the timer's own signal.
                timer->stop();
                timer->deleteLater();
                probe(box);
                return;
            }
        }
    });
    timer->start();
}

QMessageBox* visibleBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Counts hidden boxes too, unlike visibleBox, so a box that was closed but not destroyed is still
// found.
int liveMessageBoxes()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w))
            ++n;
    return n;
}

}  // namespace

class TestMsgDialogs : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Objects passed to deleteLater exist until their deferred delete event is handled;
        // delivering these first keeps them out of the count.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(liveMessageBoxes(), 0);
    }

    void fitToWorkArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        const QRect full(0, 0, 1920, 1040);
        // The box would end at 2200 and 1200, past 1920 and 1040. It is moved back to leave 20
        // pixels at the right and 30 at the bottom: 1920 - 300 - 20 = 1600 and 1040 - 200 - 30 =
        // 810.
        QTest::newRow("bottom right corner") << full << QPoint(1900, 1000) << QSize(300, 200) << QPoint(1600, 810);
        QTest::newRow("inside stays") << full << QPoint(100, 100) << QSize(300, 200) << QPoint(100, 100);
        // 1620 + 300 = 1920 and 840 + 200 = 1040 just touch the edges, which counts as fitting;
        // the margins are not applied to a box that fits.
        QTest::newRow("exactly at right edge stays") << full << QPoint(1620, 840) << QSize(300, 200)
                                                     << QPoint(1620, 840);
        QTest::newRow("one past right edge") << full << QPoint(1621, 841) << QSize(300, 200) << QPoint(1600, 810);
        // Pulling back from the right gives 1920 - 2000 - 20 = -100, which is left of the area, so
        // the left margin decides and x becomes 20. The left and top limits thus win when the box
        // is too large.
        QTest::newRow("wider than area") << full << QPoint(500, 100) << QSize(2000, 200) << QPoint(20, 100);
        QTest::newRow("taller than area") << full << QPoint(100, 500) << QSize(300, 1100) << QPoint(100, 20);
        QTest::newRow("left of area") << full << QPoint(-50, 100) << QSize(300, 200) << QPoint(20, 100);
        // Second monitor to the right, panel at its top.
        const QRect second(1920, 30, 1280, 994);
        QTest::newRow("second monitor left") << second << QPoint(1900, 300) << QSize(300, 200)
                                             << QPoint(1940, 300);
        QTest::newRow("second monitor above panel") << second << QPoint(2000, 10) << QSize(300, 200)
                                                    << QPoint(2000, 50);
        // The edges include the area's offset: 1920 + 1280 = 3200 gives 3200 - 300 - 20 = 2880,
        // and 30 + 994 = 1024 gives 1024 - 200 - 30 = 794.
        QTest::newRow("second monitor bottom right") << second << QPoint(3100, 1000) << QSize(300, 200)
                                                     << QPoint(2880, 794);
    }
    void fitToWorkArea()
    {
        QFETCH(QRect, area);
        QFETCH(QPoint, start);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        int x = start.x();
        int y = start.y();
        FitToWorkArea(x, y, size.height(), size.width(), area);
        QCOMPARE(QPoint(x, y), expected);
    }

    void fitToWorkAreaUsesScreenUnderPoint()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const int right = area.left() + area.width();
        const int bottom = area.top() + area.height();
        int x = right - 10;
        int y = bottom - 10;
        FitToWorkArea(x, y, 100, 200);
        QCOMPARE(QPoint(x, y), QPoint(right - 220, bottom - 130));
        QCOMPARE(WorkAreaAt(QPoint(right + 5000, bottom + 5000)), area);  // nearest screen
    }

    void placeDialogCentresForNegativeCoordinate()
    {
        QDialog form;
        form.resize(240, 120);
        form.move(5, 5);
        // A single negative coordinate is enough to centre here, whereas ShowPositionedDialog
        // treats (-1, 300) as a place, as positionedBoxRecordsTextsAndPlace shows. The request is
        // only remembered until the dialog is shown, which also clears it.
        PlaceDialog(&form, QPoint(-1, 300), false);
        QVERIFY(IsCentredOnShow(&form));
        QCOMPARE(form.pos(), QPoint(5, 5));  // only when shown
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect area = form.screen()->availableGeometry();
        QCOMPARE(form.frameGeometry().center().x(), area.center().x());
        QVERIFY(qAbs(form.frameGeometry().center().y() - area.center().y()) <= 1);
        QVERIFY(!IsCentredOnShow(&form));
    }

    void placeDialogAtPoint_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("above");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("below point") << QPoint(300, 200) << false << QPoint(300, 200);
        // With above set, the point marks the bottom edge: 500 - 150 = 350. In the next row 60 -
        // 150 = -90 lies above the area, so the top margin gives 20.
        QTest::newRow("above point") << QPoint(300, 500) << true << QPoint(300, 350);
        QTest::newRow("above near top edge") << QPoint(300, 60) << true << QPoint(300, 20);
        QTest::newRow("near bottom right") << QPoint(900, 700) << false << QPoint(1000 - 200 - 20, 800 - 150 - 30);
    }
    void placeDialogAtPoint()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, above);
        QFETCH(QPoint, expected);
        QWidget form;
        form.resize(200, 150);
        // Leaves a centring request pending, so that the second call has one to cancel.
        PlaceDialog(&form, QPoint(-1, -1), false, QRect(0, 0, 1000, 800));
        PlaceDialog(&form, point, above, QRect(0, 0, 1000, 800));
        QVERIFY(!IsCentredOnShow(&form));  // a later point cancels pending centring
        QCOMPARE(form.pos(), expected);
    }

    void lineCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("no break") << QStringLiteral("Hallo") << 1;
        // The result is the number of breaks plus one, so empty text still has one line and a
        // trailing break adds an empty last line.
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("two lines") << QStringLiteral("a\r\nb") << 2;
        QTest::newRow("two lines and a trailing break") << QStringLiteral("a\r\nb\r\n") << 3;
        QTest::newRow("lone LF") << QStringLiteral("a\nb\nc") << 3;
        QTest::newRow("CR LF is one break") << QStringLiteral("a\r\n\r\nb") << 3;
    }
    void lineCount()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QCOMPARE(LineCount(text), lines);
    }

    void maxLineWidthTakesWidestLine()
    {
        QFont f = QApplication::font();
        const QString first = QStringLiteral("kurz");
        const QString second = QStringLiteral("eine deutlich längere zweite Zeile");
        const int w = MaxLineWidth(first + QStringLiteral("\r\n") + second, f);
        const int w2 = QFontMetrics(f).horizontalAdvance(second);
        QVERIFY(qAbs(w - w2) <= 1);
        QVERIFY(w > QFontMetrics(f).horizontalAdvance(first));
        f.setBold(true);
        // The widest line now comes first, which shows that its position does not matter. The bold
        // font may only make it wider.
        QVERIFY(MaxLineWidth(second + QStringLiteral("\r\n") + first, f) >= w);
        QCOMPARE(MaxLineWidth(QString(), f), 0);
    }

    void mousePosOffset()
    {
        QCursor::setPos(QPoint(40, 50));
        QCOMPARE(MousePosOffset(QPoint(5, -7)) - MousePos(), QPoint(5, -7));
    }

    void positionedBoxRecordsTextsAndPlace()
    {
        TMessageRecorder rec;
        const QRect area = WorkAreaAt(QPoint(-1, 300));
        const auto r = ShowPositionedDialog(QStringLiteral("Titel"), QStringLiteral("Zeile 1\r\nZeile 2"),
                                            TMsgDlgType::mtWarning, TDefaultMonitor::dmActiveForm, 0,
                                            QPoint(-1, 300), QMessageBox::No, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(r, QMessageBox::No);  // the recorder answers with the default button
        QCOMPARE(rec.boxes().size(), size_t(1));
        const auto& b = rec.boxes().front();
        QCOMPARE(b.type, TMsgDlgType::mtWarning);
        QCOMPARE(b.caption, QStringLiteral("Titel"));
        QCOMPARE(b.text, QStringLiteral("Zeile 1\r\nZeile 2"));
        QCOMPARE(b.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(b.defaultButton, QMessageBox::No);
        QCOMPARE(b.timeout, 0);
        // One negative coordinate does not centre: x is pushed to the left edge.
        QVERIFY(!b.centred);
        QVERIFY(b.size.width() > 50 && b.size.height() > 30);
        int x = -1;
        int y = 300;
        // y is worked out by the same helper from the recorded size, as the height depends on the
        // font. With an area starting at 0, x = -1 lies left of it and must end at 20.
        FitToWorkArea(x, y, b.size.height(), b.size.width(), area);
        QCOMPARE(b.pos, QPoint(area.left() + 20, y));
    }

    void centredBoxesUseDefaultCaption()
    {
        // A box without a caption of its own falls back to this name; boxes 0, 1 and 3 below rely
        // on it. It applies to the whole process and is therefore cleared at the end.
        QApplication::setApplicationDisplayName(QStringLiteral("Testprogramm"));
        TMessageRecorder rec;
        Inform(QStringLiteral("Fertig."));
        Error(QStringLiteral("Datei fehlt!"));
        InformAt(QPoint(100, 100), QStringLiteral("Info"), QStringLiteral("Hier"));
        ErrorAt(QPoint(100, 100), QString(), QStringLiteral("Dort"));
        QCOMPARE(rec.boxes().size(), size_t(4));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        for (int i = 0; i < 2; ++i) {
            const auto& b = rec.boxes()[i];
            QVERIFY(b.centred);
            QCOMPARE(b.caption, QStringLiteral("Testprogramm"));
            QCOMPARE(b.pos, CentredIn(area, b.size));
            QCOMPARE(b.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        QCOMPARE(rec.boxes()[0].type, TMsgDlgType::mtInformation);
        QCOMPARE(rec.boxes()[1].type, TMsgDlgType::mtError);
        QCOMPARE(rec.boxes()[2].caption, QStringLiteral("Info"));
        QCOMPARE(rec.boxes()[2].pos, QPoint(100, 100));
        QVERIFY(!rec.boxes()[2].centred);
        QCOMPARE(rec.boxes()[3].caption, QStringLiteral("Testprogramm"));
        QCOMPARE(rec.boxes()[3].type, TMsgDlgType::mtError);
        QApplication::setApplicationDisplayName(QString());
    }

    void messageAtDefaultButton_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("expected");
        // Ok is preferred to Yes, Retry is taken when neither is among the buttons, and without
        // any of the three there is no default.
        QTest::newRow("ok cancel") << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Ok);
        QTest::newRow("yes no cancel") << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                       << int(QMessageBox::Yes);
        QTest::newRow("ok yes") << int(QMessageBox::Ok | QMessageBox::Yes) << int(QMessageBox::Ok);
        QTest::newRow("abort retry ignore") << int(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore)
                                            << int(QMessageBox::Retry);
        QTest::newRow("no retry in set") << int(QMessageBox::No | QMessageBox::Cancel) << int(QMessageBox::NoButton);
    }
    void messageAtDefaultButton()
    {
        QFETCH(int, buttons);
        QFETCH(int, expected);
        TMessageRecorder rec;
        // Cancel is not the expected default in any row, so its return proves that the answer is
        // passed on rather than the default button.
        rec.answer(QMessageBox::Cancel);
        const auto r = MessageAt(QStringLiteral("T"), QStringLiteral("M"), TMsgDlgType::mtCustom,
                                 TDefaultMonitor::dmPrimary, 3, QPoint(10, 10),
                                 QMessageBox::StandardButtons(buttons));
        QCOMPARE(r, QMessageBox::Cancel);
        QCOMPARE(int(rec.boxes().front().defaultButton), expected);
        QCOMPARE(rec.boxes().front().timeout, 3);
    }

    void confirmAtAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
        // NoButton stands for a box closed without an answer; a confirmation counts only with Yes,
        // so this is false.
        QTest::newRow("closed") << int(QMessageBox::NoButton) << false;
    }
    void confirmAtAnswers()
    {
        QFETCH(int, answer);
        QFETCH(bool, expected);
        TMessageRecorder rec;
        rec.answer(QMessageBox::StandardButton(answer));
        QCOMPARE(ConfirmAt(QPoint(200, 200), QStringLiteral("Löschen"), QStringLiteral("Wirklich?")), expected);
        const auto& b = rec.boxes().front();
        QCOMPARE(b.type, TMsgDlgType::mtConfirmation);
        QCOMPARE(b.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(b.defaultButton, QMessageBox::Yes);
    }

    // Real boxes (no hook): the keys and the close button of the window.
    void realConfirmBoxEscAndCloseGiveFalse_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << QStringLiteral("esc");
        QTest::newRow("close button") << QStringLiteral("close");
        QTest::newRow("no button") << QStringLiteral("no");
    }
    void realConfirmBoxEscAndCloseGiveFalse()
    {
        QFETCH(QString, how);
        // With a hook installed no real box would open and the probe would never run.
        QVERIFY(!platform::HasMessageHook());
        QStringList captions;
        bool onTop = false;
        whenBoxShown([&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            if (how == QLatin1String("esc"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (how == QLatin1String("close"))
                box->close();
            else
                box->button(QMessageBox::No)->click();
        });
        QVERIFY(!ConfirmAt(QPoint(100, 100), QStringLiteral("Frage"), QStringLiteral("Weiter?")));
        // The order of buttons depends on the platform, so the texts are sorted before the
        // comparison.
        captions.sort();
        QCOMPARE(captions, QStringList({QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
        QVERIFY(onTop);
    }

    void realConfirmBoxYes()
    {
        QPoint placed;
        whenBoxShown([&](QMessageBox* box) {
            placed = box->pos();
            box->button(QMessageBox::Yes)->click();
        });
        QVERIFY(ConfirmAt(QPoint(60, 70), QStringLiteral("Frage"), QStringLiteral("Weiter?")));
        QCOMPARE(placed, QPoint(60, 70));
    }

    void timeoutYieldsOk()
    {
        QVERIFY(!platform::HasMessageHook());
        // The box's pauses pass at once; what they add up to is its time-out.
        int paused = 0;
        bool shownWhilePausing = true;
        // Replaces the real waiting: each pause only adds its milliseconds and looks whether the
        // box is still visible. For the time-out of 2 seconds the sum must be 2000.
        SetBoxPause([&](int ms) {
            paused += ms;
            shownWhilePausing = shownWhilePausing && visibleBox() != nullptr;
        });
        // A failed check returns from the test at once, so the guard, not a last line, has to
        // restore the normal pause.
        const auto restore = qScopeGuard([] { SetBoxPause(nullptr); });
        QElapsedTimer t;
        t.start();
        // Cancel is the default button here, so the Ok that comes back can only stem from the
        // time-out.
        const auto r = ShowPositionedDialog(QStringLiteral("Hinweis"), QStringLiteral("Schließt sich selbst."),
                                            TMsgDlgType::mtInformation, TDefaultMonitor::dmActiveForm, 2,
                                            QPoint(100, 100), QMessageBox::Cancel,
                                            QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(r, QMessageBox::Ok);
        QCOMPARE(paused, 2000);
        QVERIFY(shownWhilePausing);
        QVERIFY(visibleBox() == nullptr);  // gone once the time is up
        QVERIFY2(t.elapsed() < 900, qPrintable(QString::number(t.elapsed())));
    }

    void timeoutBoxAnsweredEarly()
    {
        // The normal pause is in force here, so the timer can tick and click Cancel. Ending well
        // below the 5-second time-out shows that the answer cuts the waiting short.
        whenBoxShown([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
        QElapsedTimer t;
        t.start();
        const auto r = ShowPositionedDialog(QStringLiteral("Hinweis"), QStringLiteral("Text"),
                                            TMsgDlgType::mtInformation, TDefaultMonitor::dmActiveForm, 5,
                                            QPoint(100, 100), QMessageBox::Ok, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(r, QMessageBox::Cancel);
        QVERIFY(t.elapsed() < 3000);
    }

    void longTitleWidensBox()
    {
        TMessageRecorder rec;
        const QString longTitle = QStringLiteral("Ein sehr langer Fenstertitel, der ohne Verbreiterung nicht "
                                                 "in die Titelzeile des kleinen Kastens passen würde");
        InformAt(QPoint(10, 10), QStringLiteral("Kurz"), QStringLiteral("OK."));
        InformAt(QPoint(10, 10), longTitle, QStringLiteral("OK."));
        const QSize small = rec.boxes()[0].size;
        const QSize wide = rec.boxes()[1].size;
        QFont bold = QApplication::font("QMessageBox");
        bold.setBold(true);
        QVERIFY(wide.width() > small.width());
        // The caption is measured in bold, and the box must be at least 50 pixels wider than that
        // text. Only the width may grow; the height stays that of the short title.
        QVERIFY(wide.width() >= QFontMetrics(bold).horizontalAdvance(longTitle) + 50);
        QCOMPARE(wide.height(), small.height());
    }

    void hookFailureLeavesNoBox()
    {
        platform::SetMessageHook([](const platform::TMessageRecord&) -> QMessageBox::StandardButton {
            throw std::runtime_error("kaputt");
        });
        bool thrown = false;
        try {
            Inform(QStringLiteral("x"));
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        // Removed before the checks, because a failing QVERIFY leaves the function and the
        // throwing hook would stay for the following tests.
        platform::SetMessageHook(nullptr);
        QVERIFY(thrown);
        // No deferred deletes are delivered before this count, unlike in cleanup, so no box may
        // still be waiting for deletion when the exception has left Inform.
        QCOMPARE(liveMessageBoxes(), 0);
    }
    void realBoxHasCloseButNoMinimiseOrMaximise()
    {
        Qt::WindowFlags flags;
        QString caption;
        whenBoxShown([&](QMessageBox* box) {
            flags = box->windowFlags();
            caption = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        InformAt(QPoint(50, 50), QStringLiteral("Nimbar"), QStringLiteral("Eingabefehler!"));
        QCOMPARE(caption, QStringLiteral("Nimbar"));
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
    }

    void defaultCaptionIsTheProgramTitle()
    {
        // The program's title is a property of the application object, so that
        // the platform appends nothing to the captions of the windows.
        qApp->setProperty("ApplicationTitle", QStringLiteral("Wetterdaten"));
        // An invalid QVariant removes the dynamic property, so later tests get the usual caption
        // again.
        const auto reset = qScopeGuard([] { qApp->setProperty("ApplicationTitle", QVariant()); });
        TMessageRecorder rec;
        Error(QStringLiteral("Datei fehlt!"));
        QCOMPARE(rec.boxes().at(0).caption, QStringLiteral("Wetterdaten"));
        QCOMPARE(ApplicationTitle(), QStringLiteral("Wetterdaten"));
    }

    void captionWidensDialog_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("fixed size") << true;
        QTest::newRow("resizable") << false;
    }

    void captionWidensDialog()
    {
        QFETCH(bool, fixed);
        QDialog d;
        d.resize(200, 60);
        if (fixed)
            d.setFixedSize(200, 60);
        d.setWindowTitle(QStringLiteral("Kurz"));
        KeepCaptionReadable(d);
        QCOMPARE(d.width(), 200);  // a short caption changes nothing
        const QString lang = QStringLiteral("Ausdrucken – ein Titel, der breiter ist als der Dialog");
        d.setWindowTitle(lang);
        QVERIFY(d.width() >= CaptionWidth(d, lang));
        QCOMPARE(d.height(), 60);
        QFont bold = d.font();
        bold.setBold(true);
        QVERIFY(CaptionWidth(d, lang) >= QFontMetrics(bold).horizontalAdvance(lang) + 50);

        // A caption wider than the screen widens the window to the work area, not beyond.
        const int area = d.screen()->availableGeometry().width();
        const QString endlos = QStringLiteral("/home/anna/Dokumente/Wetterstation/Messwerte/Archiv/").repeated(8);
        QVERIFY(CaptionWidth(d, endlos) > area);
        d.setWindowTitle(endlos);
        QVERIFY(d.width() > CaptionWidth(d, lang));
        QVERIFY2(d.width() <= area, qPrintable(QString::number(d.width())));
    }

    void messagePathStaysWhole_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("short") << QStringLiteral("/home/anna/Wetter/") << false;
        QTest::newRow("with blank") << QStringLiteral("/home/anna/Eigene Dateien/Wetter-Archiv/") << false;
        QString lang = QStringLiteral("/home/anna");
        // Twenty parts of 23 or 24 characters make a path of 481 characters with the final slash,
        // which is long enough to need shortening.
        for (int i = 0; i < 20; ++i)
            lang += QStringLiteral("/Wetteraufzeichnungen-%1").arg(i);
        QTest::newRow("wider than the screen") << lang + QLatin1Char('/') << true;
    }

    void messagePathStaysWhole()
    {
        QFETCH(QString, path);
        QFETCH(bool, shortened);
        const QString marked = MessagePath(path);
        // MessagePath returns the path with marks that keep it together, and MessageText takes
        // them out again; a path that fits must come back unchanged.
        const QString plain = MessageText(marked);
        QCOMPARE(plain.contains(QChar(0x2026)), shortened);
        if (!shortened) {
            QCOMPARE(plain, path);
        } else {
            // Shortened in the middle: both ends stay.
            QVERIFY(plain.size() < path.size());
            QVERIFY(plain.startsWith(path.left(6)));
            QVERIFY(plain.endsWith(path.right(6)));
        }
        // The box shows the whole path on one line, and the hook sees plain text.
        const QString message = QStringLiteral("Keine Daten für 2024 in %1 gefunden!").arg(marked);
        QString label;
        int width = 0;
        QFont font;
        whenBoxShown([&](QMessageBox* box) {
            // The name under which Qt's message box keeps its text label. If it is not found, text
            // and width stay empty and the checks after the call fail.
            auto* l = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            label = l ? l->text() : QString();
            width = l ? l->contentsRect().width() : 0;
            font = l ? l->font() : QFont();
            box->button(QMessageBox::Ok)->click();
        });
        InformAt(QPoint(20, 20), QStringLiteral("Nimbar"), message);
        QCOMPARE(MessageText(label), QStringLiteral("Keine Daten für 2024 in %1 gefunden!").arg(plain));
        QVERIFY(width > 0);
        // Lay the label's text out at the label's width as the box does: the
        // path lies inside one line.
        QTextLayout layout(label, font);
        QTextOption opt;
        // Breaks at word boundaries, and inside a word only when it does not fit, so a line split
        // within the path would show up here.
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        const int start = label.indexOf(marked);
        bool whole = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // The line holds the path when it starts at or before it and ends at or behind it. The
            // words before the path take 24 characters, so a path of 30 needs a line that reaches
            // at least to 54.
            whole = whole || (line.textStart() <= start && line.textStart() + line.textLength() >= start + marked.size());
        }
        layout.endLayout();
        QVERIFY2(whole, qPrintable(label));

        // Created only now, because the first part needs a real box; the same message must reach
        // the recorder with the marks removed.
        TMessageRecorder rec;
        InformAt(QPoint(20, 20), QStringLiteral("Nimbar"), message);
        QCOMPARE(rec.boxes().at(0).text, QStringLiteral("Keine Daten für 2024 in %1 gefunden!").arg(plain));
    }
};

QW_TEST_MAIN(TestMsgDialogs)
#include "tst_msgdialogs.moc"
