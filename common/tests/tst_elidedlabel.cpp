// The one-line label for paths: shortened in the middle to its room, whole
// again when the room grows; both ends of the text stay readable.
#include "common/ElidedLabel.h"
#include "testsupport/QwTestMain.h"

#include <QTest>

using namespace common;

class TestElidedLabel : public QObject {
    Q_OBJECT

private slots:
    void fitsItsRoom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("chars");  // room in widths of "W"
        QTest::addColumn<bool>("whole");
        const QString path = QStringLiteral("gespeichert: /home/anna/Wetter/Archiv/der/Station/im/Garten/W2024.WDT");
        QTest::newRow("room to spare") << path << 80 << true;
        QTest::newRow("half the room") << path << 20 << false;
        QTest::newRow("no text") << QString() << 5 << true;
    }

    void fitsItsRoom()
    {
        QFETCH(QString, text);
        QFETCH(int, chars);
        QFETCH(bool, whole);
        TElidedLabel l;
        l.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l));
        const int room = l.fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('W')));
        l.resize(room, l.sizeHint().height());
        l.SetFullText(text);
        QCOMPARE(l.FullText(), text);
        QVERIFY(l.fontMetrics().horizontalAdvance(l.text()) <= l.contentsRect().width());
        QCOMPARE(l.text() == text, whole);
        if (!whole) {
            // Shortened in the middle: the start and the file name stay.
            QVERIFY(l.text().contains(QChar(0x2026)));
            QVERIFY(l.text().startsWith(text.left(4)));
            QVERIFY(l.text().endsWith(QStringLiteral("WDT")));
        }
        // More room: the whole text again.
        l.resize(l.fontMetrics().horizontalAdvance(text) + 10, l.height());
        QCOMPARE(l.text(), text);
        // It never holds its window wider than a few letters.
        QVERIFY(l.minimumSizeHint().width() < l.fontMetrics().horizontalAdvance(QStringLiteral("WWWWW")));
    }
};

QW_TEST_MAIN(TestElidedLabel)
#include "tst_elidedlabel.moc"
