#include "common/PathFit.h"
#include "platform/CanvasQt.h"
#include "testsupport/QwTestMain.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

using namespace common;

namespace {
// One unit per character: the steps become exact.
double chars(const QString& s) { return double(s.size()); }
}  // namespace

class TestPathText : public QObject {
    Q_OBJECT

private slots:
    void cutLeadingFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        // The first three rows form a chain, each result being the next input: the first cut puts
        // dots in place of "home", the later ones drop the folder behind the dots.
        QTest::newRow("first step") << "/home/anna/Daten/" << "/.../anna/Daten/";
        QTest::newRow("second step") << "/.../anna/Daten/" << "/.../Daten/";
        QTest::newRow("third step") << "/.../Daten/" << "/.../";
        QTest::newRow("root") << "/" << "";
        QTest::newRow("dots left alone") << ".../" << "";
        QTest::newRow("relative") << "anna/Daten/" << ".../Daten/";
        QTest::newRow("relative, dots") << ".../Daten/" << ".../";
        // A leading dot alone doesn't make a name the placeholder: ".config" is cut like any other
        // folder.
        QTest::newRow("hidden folder is a folder") << "/.config/qw/" << "/.../qw/";
        QTest::newRow("relative hidden folder") << ".config/qw/" << ".../qw/";
        QTest::newRow("single folder") << "/home/" << "/.../";
        QTest::newRow("no delimiter") << "abc" << "";
    }
    void cutLeadingFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        // The argument is changed in place, so folder holds the result afterwards.
        CutLeadingFolder(folder);
        QCOMPARE(folder, expected);
    }

    // Every step from the whole path down to the bare file name.
    void fitPathToWidth_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        const QString p = QStringLiteral("/home/anna/Daten/history.dat");  // 28 characters
        QTest::newRow("fits") << p << 28 << p;
        QTest::newRow("wide enough") << p << 100 << p;
        QTest::newRow("one leading folder") << p << 27 << "/.../anna/Daten/history.dat";
        // The form with one folder cut has 27 characters and misses the limit by one; the next has
        // 22. At width 21 that one fails too, and the form with 16 is taken.
        QTest::newRow("two leading folders") << p << 26 << "/.../Daten/history.dat";
        QTest::newRow("all folders") << p << 21 << "/.../history.dat";
        // Giving up the leading slash saves the one character that is needed, 16 down to 15.
        QTest::newRow("without root") << p << 15 << ".../history.dat";
        QTest::newRow("bare name") << p << 14 << "history.dat";
        // The file name itself is never cut: its 11 characters come back although only 3 are
        // allowed.
        QTest::newRow("bare name even when too wide") << p << 3 << "history.dat";
        QTest::newRow("no folder") << "history.dat" << 3 << "history.dat";
        QTest::newRow("root file") << "/history.dat" << 5 << "history.dat";
        QTest::newRow("relative path") << "Daten/2024/W2024.WDT" << 15 << ".../W2024.WDT";
        // With no file name behind the last slash the folder is still shortened, from 11 to 10 to
        // 5 characters, and stays at the first form within 6.
        QTest::newRow("folder only") << "/home/anna/" << 6 << "/.../";
        QTest::newRow("empty") << "" << 0 << "";
    }
    void fitPathToWidth()
    {
        QFETCH(QString, path);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(FitPathToWidth(path, chars, width), expected);
    }

    void fitsInFont()
    {
        const QFontMetrics fm(QFont(QStringLiteral("Liberation Sans"), 9));
        const QString p = QStringLiteral("/home/anna/Wetterdaten/Station/history.dat");
        const int full = fm.horizontalAdvance(p);
        // One pixel less than the full width forces at least one cut, whatever the metrics of the
        // font in use. The last check shows that a limit equal to the width still counts as
        // fitting.
        const QString shorter = FitPathToWidth(p, fm, full - 1);
        QVERIFY(shorter != p);
        QVERIFY(fm.horizontalAdvance(shorter) <= full - 1);
        QVERIFY(shorter.endsWith(QLatin1String("/history.dat")));
        QCOMPARE(FitPathToWidth(p, fm, full), p);
    }

    void measuredOnCanvas()
    {
        QImage img(10, 10, QImage::Format_RGB32);
        platform::TQtCanvas canvas(&img);
        canvas.Font.Height = 12;
        const QString p = QStringLiteral("/var/lib/quellwerk/history.dat");
        // The conversion to int drops any fraction, so one is added to keep the limit above the
        // measured width. The form with all folders cut therefore fits.
        const int w = int(canvas.TextWidth(QStringLiteral("/.../history.dat"))) + 1;
        const QString r = FitPathToWidth(p, canvas, w);
        QVERIFY2(canvas.TextWidth(r) <= w, qPrintable(r));
        QVERIFY(r.endsWith(QLatin1String("history.dat")));
        QVERIFY(r.size() < p.size());
    }
};

QW_TEST_MAIN(TestPathText)
#include "tst_pathtext.moc"
