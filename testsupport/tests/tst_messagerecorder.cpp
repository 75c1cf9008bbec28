// The message recorder every window test answers its boxes with, and the
// test main with windows.
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

using platform::TMessageRecord;
using platform::TMessageRecorder;
using platform::TMsgDlgType;

namespace {
// Sends a box straight to the hook without opening a window. Leaving out `def` gives NoButton,
// which takes the recorder past its default-button rule to the OK rule.
TMessageRecord Box(const QString& text, QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton def = QMessageBox::NoButton)
{
    TMessageRecord r;
    r.type = TMsgDlgType::mtConfirmation;
    r.text = text;
    r.buttons = buttons;
    r.defaultButton = def;
    return r;
}
}  // namespace

class TstMessageRecorder : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. The recorders are locals of
    // the tests and are gone by then, so a hook still set means a destructor did not restore the
    // empty one.
    void cleanup() { QVERIFY(!platform::HasMessageHook()); }

    void mainHasWindowsAndGermanLocale()
    {
        QVERIFY(qobject_cast<QApplication*>(QCoreApplication::instance()));
        QCOMPARE(QLocale().language(), QLocale::German);
        QCOMPARE(QLocale().toString(1.5, 'f', 1), QStringLiteral("1,5"));
    }

    void recordsWhatTheBoxShows()
    {
        TMessageRecorder rec;
        QVERIFY(platform::HasMessageHook());
        // With no display name set, applicationDisplayName() falls back to this name, so the
        // caption check below compares against real text.
        QCoreApplication::setApplicationName(QStringLiteral("Nimbar"));
        platform::ReportError(QStringLiteral("Datei \"W2024.WDT\" nicht gefunden."));
        QCOMPARE(rec.boxes().size(), size_t(1));
        const TMessageRecord& b = rec.boxes().front();
        QCOMPARE(b.type, TMsgDlgType::mtError);
        QCOMPARE(b.text, QStringLiteral("Datei \"W2024.WDT\" nicht gefunden."));
        QCOMPARE(b.caption, QApplication::applicationDisplayName());
        QCOMPARE(int(b.buttons), int(QMessageBox::Ok));
        QVERIFY(b.centred);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Datei \"W2024.WDT\" nicht gefunden.")});
    }

    // Queued answers first, in order; then the default button; then OK where
    // the box has one, else the close button.
    void answers_data()
    {
        QTest::addColumn<QList<int>>("queued");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        // The length of this list also sets how many boxes answers() sends, so a row needs at
        // least one expected answer: the checks at the end read the last box.
        QTest::addColumn<QList<int>>("expected");
        const int yesNo = int(QMessageBox::Yes | QMessageBox::No);
        const int okCancel = int(QMessageBox::Ok | QMessageBox::Cancel);
        // Three boxes meet two queued answers: No and Yes come from the queue, the third box gets
        // its default, No.
        QTest::newRow("queue then default")
            << QList<int>{QMessageBox::No, QMessageBox::Yes} << yesNo << int(QMessageBox::No)
            << QList<int>{QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
        // Two boxes show that the default, unlike a queued answer, is not used up.
        QTest::newRow("default without queue")
            << QList<int>{} << yesNo << int(QMessageBox::Yes) << QList<int>{QMessageBox::Yes, QMessageBox::Yes};
        QTest::newRow("OK without default")
            << QList<int>{} << okCancel << int(QMessageBox::NoButton) << QList<int>{QMessageBox::Ok};
        QTest::newRow("no OK, no default: closed")
            << QList<int>{} << yesNo << int(QMessageBox::NoButton) << QList<int>{QMessageBox::NoButton};
        // Retry is not among OK and Cancel; the recorder hands out the queue without comparing it
        // with the box's buttons.
        QTest::newRow("queued answer the box lacks is given all the same")
            << QList<int>{QMessageBox::Retry} << okCancel << int(QMessageBox::Cancel)
            << QList<int>{QMessageBox::Retry, QMessageBox::Cancel};
    }

    void answers()
    {
        QFETCH(QList<int>, queued);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(QList<int>, expected);
        TMessageRecorder rec;
        // The whole queue is filled before the first box, so its order alone decides which box
        // gets which answer.
        for (int a : queued)
            rec.answer(QMessageBox::StandardButton(a));
        QList<int> got;
        for (qsizetype i = 0; i < expected.size(); ++i)
            got << int(platform::CallMessageHook(Box(QStringLiteral("Frage %1").arg(i),
                                                     QMessageBox::StandardButtons(buttons),
                                                     QMessageBox::StandardButton(defaultButton))));
        QCOMPARE(got, expected);
        QCOMPARE(rec.boxes().size(), size_t(expected.size()));
        // The texts count from 0, so with three expected answers the last box recorded is "Frage
        // 2".
        QCOMPARE(rec.boxes().back().text, QStringLiteral("Frage %1").arg(expected.size() - 1));
    }

    void clearForgetsBoxesAndAnswers()
    {
        TMessageRecorder rec;
        rec.answer(QMessageBox::No);
        // This box uses up the first No. The second one, queued below, is still waiting when
        // clear() runs.
        platform::CallMessageHook(Box(QStringLiteral("eins"), QMessageBox::Ok));
        rec.answer(QMessageBox::No);
        rec.clear();
        QVERIFY(rec.boxes().empty());
        // A No left in the queue would win over the default, so getting Yes proves that the queue
        // was emptied. It also shows that the hook stays installed after clear().
        QCOMPARE(platform::CallMessageHook(Box(QStringLiteral("zwei"), QMessageBox::Yes | QMessageBox::No,
                                               QMessageBox::Yes)),
                 QMessageBox::Yes);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("zwei")});
    }

    // An inner recorder takes the boxes while it lives and then gives the
    // hook back to the outer one; the last one leaves no hook behind.
    void nestedRecordersRestoreTheHook()
    {
        TMessageRecorder outer;
        platform::CallMessageHook(Box(QStringLiteral("außen 1"), QMessageBox::Ok));
        {
            // Saves the outer recorder's hook as its previous one and puts it back at the closing
            // brace.
            TMessageRecorder inner;
            inner.answer(QMessageBox::Cancel);
            QCOMPARE(platform::CallMessageHook(Box(QStringLiteral("innen"), QMessageBox::Ok | QMessageBox::Cancel)),
                     QMessageBox::Cancel);
            QCOMPARE(inner.texts(), QStringList{QStringLiteral("innen")});
        }
        platform::CallMessageHook(Box(QStringLiteral("außen 2"), QMessageBox::Ok));
        // "innen" is missing here because the inner recorder answers by itself and does not pass
        // boxes on to the hook it replaced.
        QCOMPARE(outer.texts(), (QStringList{QStringLiteral("außen 1"), QStringLiteral("außen 2")}));
    }
};

QW_TEST_MAIN(TstMessageRecorder)
#include "tst_messagerecorder.moc"
