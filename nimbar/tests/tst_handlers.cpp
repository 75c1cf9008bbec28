// Every handler of Nimbar's windows (the main window, the day editor, the
// month table, the minima and maxima window, the small dialogs and the
// shared dialogs and controls of common/) is connected through
// platform::Guarded: a command that fails ends in the error box and the
// window goes on.
#include "testsupport/HandlerCheck.h"
#include "testsupport/QwTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TstHandlers : public QObject {
    Q_OBJECT

private slots:
    void guarded_data()
    {
        QTest::addColumn<QString>("file");
        // The window libraries' sources, as the build names them.
        const QStringList files = QStringLiteral(QW_UI_SOURCES).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        QVERIFY(files.size() >= 20);
        for (const QString& f : files) {
            if (!f.endsWith(QLatin1String(".cpp")))
                continue;
            const QFileInfo info(f);
            QTest::newRow(qPrintable(info.dir().dirName() + QLatin1Char('/') + info.fileName())) << info.absoluteFilePath();
        }
    }
    void guarded()
    {
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
        const QStringList found = testsupport::UnguardedConnections(QString::fromUtf8(f.readAll()));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QW_TEST_GUILESS_MAIN(TstHandlers)
#include "tst_handlers.moc"
