// The test main for window-free code: no GUI application, German locale.
#include "testsupport/QwTestMain.h"

#include <QGuiApplication>
#include <QLocale>
#include <QTest>

class TstGuilessMain : public QObject {
    Q_OBJECT

private slots:
    void noGuiApplication()
    {
        QVERIFY(QCoreApplication::instance());
        // The line above rules out a null instance, so a null cast here can only mean an
        // application without GUI.
        QVERIFY(!qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    }

    void germanLocale()
    {
        QCOMPARE(QLocale().language(), QLocale::German);
        QCOMPARE(QLocale().territory(), QLocale::Germany);
        // One number checks both separators, the point for thousands and the comma for decimals.
        QCOMPARE(QLocale().toString(-1234.5, 'f', 1), QStringLiteral("-1.234,5"));
    }
};

QW_TEST_GUILESS_MAIN(TstGuilessMain)
#include "tst_guilessmain.moc"
