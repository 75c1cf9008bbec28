// The import window, headless: its texts and settings, loading a file into the
// preview, the analysis on every change with its lamps and date range, and the
// import with its questions answered through the modal hook.
#include "common/Indicators.h"
#include "common/NumberEd.h"
#include "platform/Application.h"
#include "platform/IniFile.h"
#include "platform/Modal.h"
#include "tabulo/CsvBatch.h"
#include "tabulo/CsvConvMain.h"
#include "tabulo/PreviewEdit.h"
#include "testsupport/DialogDriver.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QwTestMain.h"
#include "wetsub/WetSub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

#include <zip.h>

using namespace tabulo;

namespace {

// A fixed time handed to the forms, so that results do not depend on the day the test runs.
const QDateTime Now(QDate(2024, 5, 17), QTime(13, 45, 30));

// An unreadable file gives an empty array; the comparison with the expected bytes then fails.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file, so settings from init() do not linger when a test writes its own. A
// failed check returns from this helper only, though the test is still marked as failed.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Each array holds month, day, minimum, mean, maximum, rain and pressure. Month and day are small
// whole numbers, which a double holds exactly, so the conversion to int loses nothing. The bytes
// come from the program's own writer.
QByteArray yearText(int year, std::initializer_list<std::array<double, 7>> days)
{
    wetsub::TDatBufTyp buf;
    wetsub::ClearYear(year, buf);
    for (const auto& x : days) {
        auto& r = buf(int(x[0]), int(x[1]));
        r.TMin = x[2], r.T = x[3], r.TMax = x[4], r.Regen = x[5], r.Druck = x[6];
    }
    return wetsub::YearFileText(std::uint16_t(year), buf);
}

const QByteArray German = "Datum;TMin;TMit;TMax;Regen;Druck\r\n"
                          "30.12.2022;-1,5;0,5;2,5;0;1012,5\r\n"
                          "31.12.2022;-2;-1;0,1;1,2;1008\r\n"
                          "\r\n"
                          "01.01.2023;3;4;5;n/a;x\r\n"
                          "02.01.2023;;7;8;0,4;999,9\r\n";

// Sets a column or line field as typing does.
void setField(common::TRangeEdit* e, int v) { e->setText(QString::number(v)); }

}  // namespace

class TestCsvConvMain : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FDir;
    int FCase = 0;
    QString FIni;
    QString FArchive;
    QString FCsv;

    // Opens the window on FIni, so a test that needs other settings has to write them before this
    // call. The window is shown as well: checks with isVisible() would be false for controls of a
    // hidden one.
    std::unique_ptr<TCCForm> newForm()
    {
        auto f = std::make_unique<TCCForm>(FIni);
        f->SetNow(Now);
        f->show();
        return f;
    }

private slots:
    void initTestCase() { QVERIFY(FDir.isValid()); }

    // Runs before each test function and each data row and gives it a folder of its own, numbered
    // 1, 2 and so on. The archive thus starts empty, and no test sees files of another.
    void init()
    {
        const QString d = FDir.filePath(QString::number(++FCase));
        QVERIFY(QDir().mkpath(d + "/archiv"));
        FIni = d + "/Tabulo.ini";
        // Ends with a slash; the tests append file names to it directly.
        FArchive = d + "/archiv/";
        FCsv = d + "/daten.csv";
        writeFile(FIni, "[Config]\nDataPath=" + FArchive.toUtf8() + "\n");
        writeFile(FCsv, German);
    }

    void texts()
    {
        auto f = newForm();
        QCOMPARE(f->windowTitle(), QStringLiteral("WetterDaten aus Csv-Datei importieren"));
        // The client size at least 593 x 464, and what the layout needs.
        QCOMPARE(f->size(), QSize(593, 464).expandedTo(f->sizeHint()));
        QCOMPARE(f->gbDelim->title(), QStringLiteral("Spaltentrenner"));
        QStringList radios;
        for (auto* r : {f->rbTab, f->rbSpace, f->rbSemi, f->rbComma, f->rbSlash, f->rbOtherDel, f->rbNoQuote,
                        f->rbQuote, f->rbOtherQuote, f->rbPoint, f->rbDecComma})
            radios << r->text();
        QCOMPARE(radios, QStringList({"Tab", "Leerzeichen", "Semikolon", "Komma", "Schrägstrich", "Andere", "Kein",
                                      "Anführungsz.", "Andere", "Punkt", "Komma"}));
        QCOMPARE(f->gbQuote->title(), QStringLiteral("Feldbegrenzer"));
        QCOMPARE(f->rgDecimal->title(), QStringLiteral("Dezimaltrenner"));
        QCOMPARE(f->gbLine->title(), QStringLiteral("Daten einlesen ab"));
        QCOMPARE(f->gbColumns->title(), QStringLiteral("Spalten"));
        QStringList labels;
        for (auto* l : f->gbColumns->findChildren<QLabel*>())
            labels << l->text();
        QCOMPARE(labels, QStringList({"Datum von:", "bis:", "min. Temp.:", "mitllere Temp.:", "max. Temp.:",
                                      "Niederschlag:", "Luftdruck:"}));
        for (auto* c : f->cbCol)
            QCOMPARE(c->text(), QStringLiteral("Übernehmen"));
        QCOMPARE(f->gbLine->findChild<QLabel*>()->text(), QStringLiteral("Zeile:"));
        QCOMPARE(f->bbConvert->text(), QStringLiteral("Importieren"));
        QCOMPARE(f->btnDataFile->toolTip(), QStringLiteral("Csv-Datei auswählen"));
        QCOMPARE(f->bbPreview->toolTip(), QStringLiteral("Aktualisieren"));
        QCOMPARE(f->laCsvName->text(), QStringLiteral("Importdatei:"));
        QVERIFY(f->mePreview->isReadOnly());
        QCOMPARE(f->mePreview->LineCount(), qsizetype(0));
        QVERIFY(!f->bbConvert->isEnabled());
        QCOMPARE(f->reLine->MinValue(), qint64(1));
        QCOMPARE(f->reLine->MaxValue(), qint64(99999));
        // The preview takes the extra room.
        const int h = f->mePreview->height();
        f->resize(f->size() + QSize(207, 236));
        QCoreApplication::processEvents();
        QVERIFY(f->mePreview->height() > h + 200);
    }

    // The stored settings as the controls show them.
    void showSettings_data()
    {
        // Each row gives lines for the [Config] section and the controls expected from them; the
        // radio buttons are given by object name.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("delim");
        QTest::addColumn<QString>("edDelim");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("edQuote");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QList<int>>("cols");
        // With no layout stored, the window falls back to semicolon, double quote, decimal comma
        // and columns 2 to 6.
        QTest::newRow("defaults") << QByteArray() << "rbSemi" << "" << "rbQuote" << "" << "rbDecComma"
                                  << QList<int>{2, 3, 4, 5, 6};
        // Zero has a meaning of its own here: no quote character, and for a column that the
        // quantity is not imported.
        QTest::newRow("tab, none, point, rain off")
            << QByteArray("ColSeparator=9\nQuoteCharacter=0\nDecSeparator=46\nRainCol=0\n") << "rbTab" << ""
            << "rbNoQuote" << "" << "rbPoint" << QList<int>{2, 3, 4, 0, 6};
        // Codes without a radio button of their own, 124 for "|" and 39 for the apostrophe, select
        // "Andere" and appear as characters in the field beside it.
        QTest::newRow("others") << QByteArray("ColSeparator=124\nQuoteCharacter=39\nMinTempCol=7\nPressCol=12\n")
                                << "rbOtherDel" << "|" << "rbOtherQuote" << "'" << "rbDecComma"
                                << QList<int>{7, 3, 4, 5, 12};
        // Each unusable value falls back to its own default: a separator of 0, a quote character
        // that is no number, a negative decimal code, and a column of 1000.
        QTest::newRow("damaged") << QByteArray("ColSeparator=0\nQuoteCharacter=x\nDecSeparator=-4\nTempCol=1000\n")
                                 << "rbSemi" << "" << "rbQuote" << "" << "rbDecComma" << QList<int>{2, 3, 4, 5, 6};
        QTest::newRow("space, comma, slash") << QByteArray("ColSeparator=32\n") << "rbSpace" << "" << "rbQuote" << ""
                                             << "rbDecComma" << QList<int>{2, 3, 4, 5, 6};
    }

    void showSettings()
    {
        QFETCH(QByteArray, ini);
        writeFile(FIni, "[Config]\nDataPath=" + FArchive.toUtf8() + "\n" + ini);
        auto f = newForm();
        QFETCH(QString, delim);
        QFETCH(QString, quote);
        QFETCH(QString, decimal);
        QVERIFY(f->findChild<QRadioButton*>(delim)->isChecked());
        QVERIFY(f->findChild<QRadioButton*>(quote)->isChecked());
        QVERIFY(f->findChild<QRadioButton*>(decimal)->isChecked());
        QTEST(f->edDelim->text(), "edDelim");
        // The field for a character of one's own is shown just while "Andere" is chosen; the same
        // goes for the quote field.
        QCOMPARE(f->edDelim->isVisible(), delim == QLatin1String("rbOtherDel"));
        QTEST(f->edQuote->text(), "edQuote");
        QCOMPARE(f->edQuote->isVisible(), quote == QLatin1String("rbOtherQuote"));
        QFETCH(QList<int>, cols);
        for (int q = 0; q < QuantityCount; ++q) {
            QCOMPARE(f->reCol[q]->text(), QString::number(cols[q]));
            // A column of 0 clears the tick and sets the indicator, already from the stored
            // settings and without a file.
            QCOMPARE(f->cbCol[q]->isChecked(), cols[q] != 0);
            QCOMPARE(f->siCol[q]->Indicate(), cols[q] == 0);
        }
        QCOMPARE(f->edtDatPath->text(), FArchive);
    }

    // A missing archive folder is made at start; the settings are written at closing.
    void settingsWrittenAtClose()
    {
        // A subfolder that init() has not made, so its presence after opening shows that the
        // window created it.
        const QString archive = FArchive + "neu/";
        writeFile(FIni, "[Config]\nDataPath=" + archive.toUtf8() + "\n");
        auto f = newForm();
        QVERIFY(QFileInfo(archive).isDir());
        platform::TMessageRecorder rec;
        f->LoadCsvFile(FCsv);
        f->rbTab->click();  // one field per line: the date fails
        f->rbOtherDel->click();
        QCOMPARE(f->edDelim->text(), QStringLiteral(","));  // empty: the comma
        f->edDelim->selectAll();
        // Two characters are typed over the selected comma, as a separator can be just one.
        QTest::keyClicks(f->edDelim, ";|");
        QCOMPARE(f->edDelim->text(), QStringLiteral(";"));  // only the first character stays
        f->rbNoQuote->click();
        f->rbPoint->click();
        setField(f->reLine, 2);
        QVERIFY(f->bbConvert->isEnabled());
        f->close();
        // Read back from the disk by a new object, so the checks see what was written and not the
        // state of the window.
        const platform::TIniFile ini(FIni);
        QCOMPARE(ini.ReadString("Config", "DataPath", ""), archive);
        QCOMPARE(ini.ReadString("Config", "LastFile", ""), FCsv);
        // 59 is the semicolon. Typed under "Andere", it is stored as a plain code, as if its own
        // button had been chosen.
        QCOMPARE(ini.ReadInteger("Config", "ColSeparator", 0), 59);
        // The fallback of -1 tells a missing key from a stored 0; the column checks below use it
        // the same way.
        QCOMPARE(ini.ReadInteger("Config", "QuoteCharacter", -1), 0);
        QCOMPARE(ini.ReadInteger("Config", "DecSeparator", 0), 46);
        // With the decimal point only the integers of the first data line are numbers.
        QCOMPARE(ini.ReadInteger("Config", "MinTempCol", -1), 0);
        QCOMPARE(ini.ReadInteger("Config", "TempCol", -1), 0);
        QCOMPARE(ini.ReadInteger("Config", "MaxTempCol", -1), 0);
        QCOMPARE(ini.ReadInteger("Config", "RainCol", -1), 5);
        QCOMPARE(ini.ReadInteger("Config", "PressCol", -1), 0);
    }

    void loadAndAnalyse()
    {
        auto f = newForm();
        platform::TMessageRecorder rec;
        f->LoadCsvFile(FCsv);
        QCOMPARE(f->laCsvName->text(), QStringLiteral("Importdatei: %1 (6 Zeilen)").arg(FCsv));
        QCOMPARE(f->mePreview->Lines().first(), QStringLiteral("Datum;TMin;TMit;TMax;Regen;Druck"));
        // The header is line 1.
        QCOMPARE(rec.texts(), QStringList{"Ungültiges Datum in Zeile 1"});
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtError);
        QVERIFY(!f->bbConvert->isEnabled());
        // The fields show the text of the chosen line even when its date is refused, so the header
        // names appear here.
        QCOMPARE(f->edCol[0]->text(), QStringLiteral("TMin"));
        QVERIFY(f->edDateFrom->text().isEmpty());
        rec.clear();
        // Changing the number is enough to start a new analysis; no button is pressed.
        setField(f->reLine, 2);
        QVERIFY(rec.texts().isEmpty());
        QVERIFY(f->bbConvert->isEnabled());
        QCOMPARE(f->edDateFrom->text(), QStringLiteral("30.12.2022"));
        QCOMPARE(f->edDateTo->text(), QStringLiteral("02.01.2023"));
        QStringList values;
        for (int q = 0; q < QuantityCount; ++q) {
            values << f->edCol[q]->text();
            QVERIFY(f->cbCol[q]->isChecked());
            QVERIFY(!f->siCol[q]->Indicate());
            QCOMPARE(f->siCol[q]->CentreColor(), platform::clLime);
        }
        QCOMPARE(values, QStringList({"-1,5", "0,5", "2,5", "0", "1012,5"}));
        // A column set to 0, and one that holds no number in the first line.
        setField(f->reCol[qnTemp], 0);
        // Column 1 is the date: the field shows it, but it is no number, so the quantity is left
        // out.
        setField(f->reCol[qnRain], 1);
        QVERIFY(!f->cbCol[qnTemp]->isChecked());
        QVERIFY(f->siCol[qnTemp]->Indicate());
        QCOMPARE(f->siCol[qnTemp]->CentreColor(), platform::clRed);
        QCOMPARE(f->edCol[qnRain]->text(), QStringLiteral("30.12.2022"));
        QVERIFY(!f->cbCol[qnRain]->isChecked());
        // Cols() gives what would be imported, not what the fields say: rain is 0 here although
        // its field reads 1.
        QCOMPARE(f->Cols(), (TCols{2, 0, 4, 0, 6}));
        // Unticking by hand changes nothing.
        f->cbCol[qnMinT]->click();
        QCOMPARE(f->Cols(), (TCols{2, 0, 4, 0, 6}));
        // The line field is stepped by its up-down.
        f->udLine->StepDown();
        QCOMPARE(rec.texts(), QStringList{"Ungültiges Datum in Zeile 1"});
        QVERIFY(!f->bbConvert->isEnabled());
    }

    // The number column: as wide as the largest line number needs.
    void gutter()
    {
        TPreviewEdit e;
        QCOMPARE(e.GutterWidth(), 0);
        // 9 and 10 lines lie on either side of the step from one digit to two, so the widths
        // differ by just one digit. 1000 lines take four digits, two more than 10.
        e.SetLines(QStringList(9, QStringLiteral("x")));
        const int w9 = e.GutterWidth();
        QVERIFY(w9 > 0);
        e.SetLines(QStringList(10, QStringLiteral("x")));
        const int w10 = e.GutterWidth();
        QCOMPARE(w10 - w9, e.fontMetrics().horizontalAdvance(QLatin1Char('9')));
        e.SetLines(QStringList(1000, QStringLiteral("x")));
        QCOMPARE(e.GutterWidth() - w10, 2 * e.fontMetrics().horizontalAdvance(QLatin1Char('9')));
        QCOMPARE(e.LineCount(), qsizetype(1000));
        // Either the font asked for or the one really found on the system may report the fixed
        // pitch, as the request alone need not carry that flag.
        QVERIFY(e.font().fixedPitch() || QFontInfo(e.font()).fixedPitch());
    }

    // Each column field has its stepper right beside it, usable: a click
    // steps the column and the analysis follows.
    void steppersBesideColumns()
    {
        auto f = newForm();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        QList<QPair<common::TRangeEdit*, common::TNumUpDown*>> pairs{{f->reLine, f->udLine}, {f->reDateCol, f->udDateCol}};
        for (int q = 0; q < QuantityCount; ++q)
            pairs.append({f->reCol[q], f->udCol[q]});
        for (const auto& [edit, ud] : pairs) {
            QVERIFY2(ud->isVisible() && ud->width() >= 12, qPrintable(ud->objectName()));
            const QRect e = edit->geometry(), u = ud->geometry();
            QVERIFY2(u.left() >= e.right() && u.left() <= e.right() + 6, qPrintable(ud->objectName()));
            QVERIFY2(u.top() == e.top() && u.height() == e.height(), qPrintable(ud->objectName()));
            QCOMPARE(ud->Associate(), edit);
        }
        platform::TMessageRecorder rec;
        f->LoadCsvFile(FCsv);
        setField(f->reLine, 2);
        QCOMPARE(f->edCol[qnMinT]->text(), QStringLiteral("-1,5"));
        QTest::mouseClick(f->udCol[qnMinT], Qt::LeftButton, {}, f->udCol[qnMinT]->UpRect().center());
        QCOMPARE(f->reCol[qnMinT]->text(), QStringLiteral("3"));
        QCOMPARE(f->edCol[qnMinT]->text(), QStringLiteral("0,5"));
    }

    // A long file: the view scrolls line by line to its last line and as far
    // right as its longest line, and draws the lines in view (the first ones,
    // then the last ones) as a text control would.
    void previewOfManyLines()
    {
        QStringList lines;
        for (int i = 1; i <= 200000; ++i)
            lines << QStringLiteral("%1.01.2024;1;2;3").arg(i);
        lines[123] = QString(300, QLatin1Char('x'));
        TPreviewEdit e;
        e.resize(300, 200);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        e.SetLines(lines);
        QCOMPARE(e.LineCount(), qsizetype(200000));
        QCOMPARE(e.Lines(), lines);
        const int page = e.VisibleLineCount();
        QVERIFY(page >= 5);
        QCOMPARE(e.verticalScrollBar()->maximum(), 200000 - page);
        const int cw = e.fontMetrics().horizontalAdvance(QLatin1Char('0'));
        QCOMPARE(e.horizontalScrollBar()->maximum(), 300 * cw + 8 - e.viewport()->width());
        QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(e.FirstVisibleLine(), qsizetype(200000 - page));
        QTest::keyClick(&e, Qt::Key_PageUp);
        QCOMPARE(e.FirstVisibleLine(), qsizetype(200000 - 2 * page));
        QTest::keyClick(&e, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(e.FirstVisibleLine(), qsizetype(0));
        // Text is drawn in every line band in view, and nothing once cleared.
        auto inkPerLine = [&e] {
            const QImage img = e.viewport()->grab().toImage();
            const QRgb base = e.viewport()->palette().color(QPalette::Base).rgb();
            const int lh = e.fontMetrics().lineSpacing();
            QList<int> ink;
            for (int l = 0; (l + 1) * lh <= img.height() / img.devicePixelRatio(); ++l) {
                int n = 0;
                for (int y = l * lh; y < (l + 1) * lh; ++y)
                    for (int x = 0; x < img.width(); ++x)
                        n += img.pixel(x, int(y * img.devicePixelRatio())) != base;
                ink << n;
            }
            return ink;
        };
        const QList<int> ink = inkPerLine();
        QCOMPARE(ink.size(), page);
        QVERIFY2(std::all_of(ink.begin(), ink.end(), [](int n) { return n > 0; }), "a line without text");
        e.clear();
        const QList<int> none = inkPerLine();
        QVERIFY(std::all_of(none.begin(), none.end(), [](int n) { return n == 0; }));
        QCOMPARE(e.LineCount(), qsizetype(0));
        QCOMPARE(e.GutterWidth(), 0);
        QCOMPARE(e.verticalScrollBar()->maximum(), 0);
    }

    void import_data()
    {
        // The expected texts list the questions that come up, so a no to the first also shows that
        // the second is not asked.
        QTest::addColumn<QList<int>>("answers");  // Yes = 1, No = 0
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("written");
        const QString q1 = "Daten für den Zeitraum vom 30.12.2022 bis 02.01.2023 importieren?";
        const QString q2 = "Geänderte Wetterdaten speichern?";
        QTest::newRow("no") << QList<int>{0} << QStringList{q1} << false;
        QTest::newRow("yes, no") << QList<int>{1, 0} << QStringList{q1, q2} << false;
        QTest::newRow("yes, yes") << QList<int>{1, 1} << QStringList{q1, q2} << true;
    }

    void import()
    {
        auto f = newForm();
        platform::TMessageRecorder rec;
        f->LoadCsvFile(FCsv);  // with the header error
        setField(f->reLine, 2);
        QVERIFY(f->bbConvert->isEnabled());
        rec.clear();
        QFETCH(QList<int>, answers);
        for (int a : answers)
            rec.answer(a ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(f->bbConvert, Qt::LeftButton);
        QTEST(rec.texts(), "texts");
        for (const auto& b : rec.boxes()) {
            QCOMPARE(b.type, platform::TMsgDlgType::mtConfirmation);
            QCOMPARE(b.defaultButton, QMessageBox::Yes);
            QCOMPARE(b.caption, QStringLiteral("WetterDaten aus Csv-Datei importieren"));
        }
        QFETCH(bool, written);
        QCOMPARE(QFile::exists(FArchive + "W2022.WDT"), written);
        if (written) {
            QCOMPARE(readAll(FArchive + "W2022.WDT"),
                     yearText(2022, {{12, 30, -1.5, 0.5, 2.5, 0, 1012.5}, {12, 31, -2, -1, 0.1, 1.2, 1008}}));
            QCOMPARE(readAll(FArchive + "W2023.WDT"),
                     yearText(2023, {{1, 1, 3, 4, 5, -1, 0}, {1, 2, 99, 7, 8, 0.4, 999.9}}));
        }
        // A finished import says so in the window, without a box.
        QCOMPARE(f->laStatus->text(),
                 written ? QStringLiteral("4 Zeilen importiert, gespeichert: %1W2022.WDT bis W2023.WDT").arg(FArchive)
                         : QString());
    }

    // DWD's file read as the general layout (its station number taken as a
    // date): the values beyond the plausible range are left out, and the
    // status says how many, on a line of its own that stays readable.
    void importSaysWhatItLeftOut()
    {
        auto f = newForm();
        platform::TMessageRecorder rec;
        rec.answer(QMessageBox::No);  // not the suggested layout
        // A copy of its own: loading opens the file exclusively, and other
        // tests read the same fixture meanwhile.
        const QString copy = FDir.filePath(QStringLiteral("produkt_klima_tag_20231230_20240102_01420.txt"));
        QVERIFY(QFile::copy(QStringLiteral(QW_TEST_DATA "/produkt_klima_tag_20231230_20240102_01420.txt"), copy));
        f->LoadCsvFile(copy);
        QTest::mouseClick(f->rbPoint, Qt::LeftButton);
        setField(f->reLine, 2);
        const int cols[] = {17, 14, 16, 7, 13};
        for (int q = 0; q < QuantityCount; ++q)
            setField(f->reCol[q], cols[q]);
        QVERIFY(f->bbConvert->isEnabled());
        rec.clear();
        rec.answer(QMessageBox::Yes);
        rec.answer(QMessageBox::Yes);
        QTest::mouseClick(f->bbConvert, Qt::LeftButton);
        QCOMPARE(rec.texts().size(), 2);
        const QDate day = QDateTime(Now.date(), QTime(0, 0)).addSecs(1420 * 3600).date();
        const QString file = FArchive + wetsub::YearFileName(std::uint16_t(day.year()));
        const QString status = QStringLiteral("4 Zeilen importiert, gespeichert: %1\n"
                                              "3 Werte außerhalb des gültigen Bereichs nicht übernommen: mittlere "
                                              "Temp. (1, zuerst in Zeile 5), Niederschlag (1, zuerst in Zeile 4), "
                                              "Luftdruck (1, zuerst in Zeile 4)")
                                   .arg(file);
        QCOMPARE(f->laStatus->FullText(), status);
        QVERIFY(!readAll(file).contains("999"));
        // Wide enough, both lines show whole; narrower, each is shortened on its own.
        f->resize(f->fontMetrics().horizontalAdvance(status.section('\n', 1)) + 200, f->height());
        QCoreApplication::processEvents();
        QCOMPARE(f->laStatus->text(), status);
        QVERIFY(f->laStatus->height() >= 2 * f->laStatus->fontMetrics().lineSpacing());
        f->resize(f->minimumSizeHint().width(), f->height());
        QCoreApplication::processEvents();
        const QStringList shown = f->laStatus->text().split('\n');
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[1].startsWith(QStringLiteral("3 Werte")) && shown[1].contains(QChar(u'…')), qPrintable(shown[1]));
    }

    // "15" typed into the line field: no analysis of the "1" between the
    // keys (its header line would open a box and take the "5"); the finished
    // value is analysed on Enter, after a pause or on leaving the field.
    void typedLineWaitsForTheFinishedValue_data()
    {
        QTest::addColumn<QString>("finish");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("pause") << "pause";
        QTest::newRow("leaving the field") << "leave";
    }

    void typedLineWaitsForTheFinishedValue()
    {
        QByteArray text = "Datum;TMin;TMit;TMax;Regen;Druck\r\n";
        for (int d = 1; d <= 20; ++d)
            text += QByteArray::number(d) + ".03.2024;1;2;3;0;1000\r\n";
        writeFile(FCsv, text);
        auto f = newForm();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        platform::TMessageRecorder rec;
        f->LoadCsvFile(FCsv);
        QCOMPARE(rec.texts(), QStringList{"Ungültiges Datum in Zeile 1"});
        rec.clear();
        f->reLine->setFocus();
        f->reLine->selectAll();
        QTest::keyClicks(f->reLine, QStringLiteral("15"));
        QCOMPARE(f->reLine->text(), QStringLiteral("15"));
        QVERIFY(rec.texts().isEmpty());
        QVERIFY(!f->bbConvert->isEnabled());
        QFETCH(QString, finish);
        if (finish == "enter")
            QTest::keyClick(f->reLine, Qt::Key_Return);
        else if (finish == "leave")
            f->reCol[qnMinT]->setFocus();
        else
            QTest::qWait(TCCForm::TypingPause + 100);
        QVERIFY(f->bbConvert->isEnabled());
        QCOMPARE(f->edDateFrom->text(), QStringLiteral("14.03.2024"));
        QCOMPARE(f->reLine->text(), QStringLiteral("15"));
        QVERIFY(rec.texts().isEmpty());
        // A "1" left standing is analysed after the pause, and then it is line 1.
        f->reLine->selectAll();
        QTest::keyClicks(f->reLine, QStringLiteral("1"));
        QVERIFY(rec.texts().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rec.texts(), QStringList{"Ungültiges Datum in Zeile 1"}, 3000);
    }

    // The zip of DWD's daily values: the window suggests its layout (and
    // keeps its own when the user says no), shows the first line's values as
    // the archive takes them, and imports the product file.
    void dwdZipSuggestsItsLayout_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("declined") << false;
    }

    void dwdZipSuggestsItsLayout()
    {
        QFETCH(bool, accept);
        const QString zipName = FDir.filePath(QStringLiteral("tageswerte_KL_01420_%1.zip").arg(++FCase));
        {
            QFile product(QStringLiteral(QW_TEST_DATA "/produkt_klima_tag_20231230_20240102_01420.txt"));
            QVERIFY(product.open(QIODevice::ReadOnly));
            const QByteArray bytes = product.readAll();
            int err = 0;
            zip_t* z = zip_open(QFile::encodeName(zipName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
            QVERIFY(z);
            zip_source_t* src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
            QVERIFY(zip_file_add(z, "produkt_klima_tag_20231230_20240102_01420.txt", src, 0) >= 0);
            QCOMPARE(zip_close(z), 0);
        }
        auto f = newForm();
        platform::TMessageRecorder rec;
        rec.answer(accept ? QMessageBox::Yes : QMessageBox::No);
        f->LoadCsvFile(zipName);
        const QString suggestion = QStringLiteral("Die Datei sieht aus wie eine Datei der Vorlage \"dwd-kl\" (DWD "
                                                  "Tageswerte (KL)). Vorlage verwenden?");
        if (!accept) {
            QCOMPARE(rec.texts(), (QStringList{suggestion, "Ungültiges Datum in Zeile 1"}));
            QCOMPARE(f->Profile(), QString());
            QVERIFY(!f->bbConvert->isEnabled());
            return;
        }
        QCOMPARE(rec.texts(), QStringList{suggestion});
        QCOMPARE(f->cbxProfile->currentData().toString(), QStringLiteral("dwd-kl"));
        QCOMPARE(f->reLine->text(), QStringLiteral("2"));
        QCOMPARE(f->reDateCol->text(), QStringLiteral("2"));
        QCOMPARE(f->cbxDateName->currentText(), QStringLiteral("MESS_DATUM"));
        QCOMPARE(f->cbxDateForm->currentText(), QStringLiteral("JJJJMMTT"));
        QCOMPARE(f->edMissing->text(), QStringLiteral("-999"));
        QStringList cols, values, converted;
        for (int q = 0; q < QuantityCount; ++q) {
            cols << f->reCol[q]->text() + "=" + f->cbxName[q]->currentText();
            values << f->edCol[q]->text().trimmed();
            converted << f->edConv[q]->text();
        }
        QCOMPARE(cols, (QStringList{"17=TNK", "14=TMK", "16=TXK", "7=RSK", "13=PM"}));
        QCOMPARE(values, (QStringList{"5.9", "8.9", "11.3", "0.0", "1002.60"}));
        QCOMPARE(converted, (QStringList{"5,9 °C", "8,9 °C", "11,3 °C", "0,0 mm", "1003 hPa"}));
        QCOMPARE(f->edDateFrom->text(), QStringLiteral("30.12.2023"));
        QCOMPARE(f->edDateTo->text(), QStringLiteral("03.01.2024"));  // the last date's precipitation
        // In °F the preview shows what the archive would get.
        f->cbxTempUnit->setCurrentIndex(1);
        emit f->cbxTempUnit->activated(1);
        QCOMPARE(f->edConv[qnMinT]->text(), QStringLiteral("-14,5 °C"));
        f->cbxTempUnit->setCurrentIndex(0);
        emit f->cbxTempUnit->activated(0);
        rec.clear();
        rec.answer(QMessageBox::Yes);
        rec.answer(QMessageBox::Yes);
        QTest::mouseClick(f->bbConvert, Qt::LeftButton);
        QCOMPARE(rec.texts(), (QStringList{"Daten für den Zeitraum vom 30.12.2023 bis 03.01.2024 importieren?",
                                           "Geänderte Wetterdaten speichern?"}));
        QCOMPARE(readAll(FArchive + "W2024.WDT"),
                 yearText(2024, {{1, 1, 6.0, 7.3, 8.5, 0.9, 0}, {1, 2, 6.0, 99, 8.5, -1, 1010.2}, {1, 3, 99, 99, 99, 2.5, 0}}));
        QCOMPARE(f->laStatus->text(),
                 QStringLiteral("4 Zeilen importiert, gespeichert: %1W2023.WDT bis W2024.WDT").arg(FArchive));
        // Closing keeps the layout in the settings' section of its own.
        f->close();
        const platform::TIniFile ini(FIni);
        QCOMPARE(ini.ReadString("Layout", "Profile", QString()), QStringLiteral("dwd-kl"));
        QCOMPARE(ini.ReadString("Layout", "DateForm", QString()), QStringLiteral("JJJJMMTT"));
        QCOMPARE(ini.ReadString("Layout", "MinTempName", QString()), QStringLiteral("TNK"));
        QCOMPARE(ini.ReadString("Layout", "MissingMarks", QString()), QStringLiteral("-999"));
    }

    // Dates over centuries (a two-digit year read as it stands) are
    // imported only after a question naming the range and the year files.
    void centuriesNeedConsent()
    {
        writeFile(FCsv, "26.08.24;12,5;15;18;0;1000\r\n27.08.24;11;14;17;2;1001\r\n");
        auto f = newForm();
        platform::TMessageRecorder rec;
        f->LoadCsvFile(FCsv);
        QVERIFY(f->bbConvert->isEnabled());
        rec.answer(QMessageBox::No);
        QTest::mouseClick(f->bbConvert, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{"Die Daten reichen vom 26.08.0024 bis 27.08.0024; dafür würden 1.877 "
                                          "Jahresdateien geschrieben. Trotzdem importieren?"});
        QVERIFY(QDir(FArchive).entryList(QDir::Files).isEmpty());
        // With the form of the file the years are the ones it means.
        f->cbxDateForm->setCurrentIndex(f->cbxDateForm->findData(QStringLiteral("TT.MM.JJ")));
        emit f->cbxDateForm->activated(f->cbxDateForm->currentIndex());
        QCOMPARE(f->edDateFrom->text(), QStringLiteral("26.08.2024"));
        rec.clear();
        QTest::mouseClick(f->bbConvert, Qt::LeftButton);
        QCOMPARE(rec.texts(), (QStringList{"Daten für den Zeitraum vom 26.08.2024 bis 27.08.2024 importieren?",
                                           "Geänderte Wetterdaten speichern?"}));
        QCOMPARE(QDir(FArchive).entryList(QDir::Files), QStringList{"W2024.WDT"});
    }

    // What is typed into the preview is analysed, but the import reads the file.
    void previewEditsNotImported()
    {
        auto f = newForm();
        platform::TMessageRecorder rec;
        f->LoadCsvFile(FCsv);
        setField(f->reLine, 2);
        QStringList lines = f->mePreview->Lines();
        lines[1] = QStringLiteral("29.12.2022;-9;-9;-9;9;900");
        f->mePreview->SetLines(lines);
        rec.clear();
        QTest::mouseClick(f->bbPreview, Qt::LeftButton);
        QCOMPARE(f->edCol[qnMinT]->text(), QStringLiteral("-9"));
        QCOMPARE(f->edDateFrom->text(), QStringLiteral("29.12.2022"));
        QTest::mouseClick(f->bbConvert, Qt::LeftButton);
        // The question takes its range from the analysed preview and so names 29 December, while
        // the year file below holds 30 December with the values from the disk.
        QCOMPARE(rec.texts().first(),
                 QStringLiteral("Daten für den Zeitraum vom 29.12.2022 bis 02.01.2023 importieren?"));
        QCOMPARE(readAll(FArchive + "W2022.WDT"),
                 yearText(2022, {{12, 30, -1.5, 0.5, 2.5, 0, 1012.5}, {12, 31, -2, -1, 0.1, 1.2, 1008}}));
    }

    // The input file gone before the import: the reader's German error, nothing written.
    void fileVanished()
    {
        auto f = newForm();
        platform::TMessageRecorder rec;
        f->LoadCsvFile(FCsv);
        setField(f->reLine, 2);
        // Removed after a good analysis, so the button is enabled and the click gets as far as
        // reading.
        QVERIFY(QFile::remove(FCsv));
        rec.clear();
        QTest::mouseClick(f->bbConvert, Qt::LeftButton);
        // The import question and then the error; the question about saving does not come up.
        QCOMPARE(rec.texts().size(), 2);
        QVERIFY2(rec.texts()[1].contains(FCsv), qPrintable(rec.texts()[1]));
        QCOMPARE(rec.boxes()[1].type, platform::TMsgDlgType::mtError);
        QCOMPARE(QDir(FArchive).entryList(QDir::Files), QStringList());
    }

    // A file handed over on the command line (a path or a file:// URL) is
    // loaded and analysed once the window shows; closing leaves the settings
    // file as it was, byte for byte.
    void runFile_data()
    {
        QTest::addColumn<bool>("url");
        QTest::newRow("path") << false;
        QTest::newRow("file URL") << true;
    }

    void runFile()
    {
        QFETCH(bool, url);
        // LastFile names another file, so the check after closing can tell whether the file of
        // this run has replaced it.
        const QByteArray stored = "[Config]\nDataPath=" + FArchive.toUtf8() + "\nLastFile=/anderswo/alt.csv\n";
        writeFile(FIni, stored);
        const QString arg = url ? QUrl::fromLocalFile(FCsv).toString() : FCsv;
        // Path and URL must both come out as the same local path.
        QCOMPARE(RunFileArgument({QStringLiteral("Tabulo"), arg}), FCsv);
        platform::TMessageRecorder rec;
        // Built here and not by newForm(), because the file has to be handed over before the
        // window is shown.
        auto f = std::make_unique<TCCForm>(FIni);
        f->SetNow(Now);
        f->SetRunFile(RunFileArgument({QStringLiteral("Tabulo"), arg}));
        f->show();
        // Loading follows once the window is up and events are handled, so the test waits for the
        // lines instead of looking at once.
        QTRY_COMPARE(f->mePreview->LineCount(), qsizetype(6));
        QCOMPARE(f->LastFile(), FCsv);
        QCOMPARE(rec.texts(), QStringList{"Ungültiges Datum in Zeile 1"});  // analysed with the stored layout
        setField(f->reLine, 2);
        QVERIFY(f->bbConvert->isEnabled());
        f->rbComma->click();  // a layout chosen in the run is kept as any other
        f->close();
        const platform::TIniFile ini(FIni);
        QCOMPARE(ini.ReadString("Config", "LastFile", ""), QStringLiteral("/anderswo/alt.csv"));
        QCOMPARE(ini.ReadString("Config", "DataPath", ""), FArchive);
        // 44 is the comma: the layout picked in this run is stored, while LastFile above keeps its
        // old value.
        QCOMPARE(ini.ReadInteger("Config", "ColSeparator", 0), 44);
    }

    void runFileMissing()
    {
        platform::TMessageRecorder rec;
        auto f = std::make_unique<TCCForm>(FIni);
        const QString missing = FCsv + ".fehlt";
        // Set before show(), as main() does it. The message comes up after the window is shown,
        // hence the waiting check below.
        f->SetRunFile(missing);
        f->show();
        QTRY_COMPARE(rec.texts(), QStringList{"Datei nicht gefunden: " + missing});
        QCOMPARE(f->mePreview->LineCount(), qsizetype(0));
    }

    // Files no import file should be: each gives its German message at
    // loading, the window holds no lines then, and the import stays off
    // (also after a good file was analysed before).
    void unusableFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("2 GB") << "huge" << "ist zu groß (2.048 MB, höchstens 256 MB)";
        QTest::newRow("a line of 2 MB") << "longline" << "Die Zeile 1 der Datei";
        QTest::newRow("4,000,100 empty lines") << "lines" << "hat mehr als 4.000.000 Zeilen; so viele werden nicht gelesen.";
        QTest::newRow("binary garbage") << "garbage" << "Ungültiges Datum in Zeile 2";  // the first data line: 2
        QTest::newRow("damaged zip") << "zip-damaged" << "ist beschädigt und kann nicht gelesen werden.";
        QTest::newRow("zip without product")
            << "zip-none" << "enthält keine Datei mit Tageswerten (produkt_*.txt).";
    }

    void unusableFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        auto f = newForm();
        platform::TMessageRecorder rec;
        f->LoadCsvFile(FCsv);
        setField(f->reLine, 2);
        QVERIFY(f->bbConvert->isEnabled());
        const QString bad = FDir.filePath(kind + ".csv");
        {
            QFile out(bad);
            QVERIFY(out.open(QIODevice::WriteOnly));
            if (kind == "huge") {
                QVERIFY(out.resize(qint64(2) << 30));  // sparse: no room taken
            } else if (kind == "longline") {
                QVERIFY(out.write(QByteArray(2 << 20, 'x')) == 2 << 20);
            } else if (kind == "lines") {
                QVERIFY(out.write(QByteArray(4000100, '\n')) == 4000100);
            } else if (kind == "zip-damaged") {
                QVERIFY(out.write(QByteArray("PK\x03\x04") + QByteArray(4096, '\x5a')) == 4100);
            } else if (kind == "zip-none") {
                out.close();
                int err = 0;
                zip_t* z = zip_open(QFile::encodeName(bad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
                QVERIFY(z);
                static const char pdf[] = "%PDF-1.4";
                zip_source_t* src = zip_source_buffer(z, pdf, sizeof pdf - 1, 0);
                QVERIFY(zip_file_add(z, "Beschreibung.pdf", src, 0) >= 0);
                QCOMPARE(zip_close(z), 0);
            } else {
                QByteArray junk(65536, '\0');
                quint32 seed = 4711;
                for (char& c : junk)
                    c = char((seed = seed * 1103515245u + 12345u) >> 24);
                QVERIFY(out.write(junk) == junk.size());
            }
        }
        rec.clear();
        platform::RunGuarded([&] { f->LoadCsvFile(bad); });  // the guard of the dialog's button
        QVERIFY(!rec.texts().isEmpty());
        QVERIFY2(rec.texts().first().contains(message), qPrintable(rec.texts().first()));
        if (kind != "garbage")  // the refusal names the file
            QVERIFY2(rec.texts().first().contains(bad), qPrintable(rec.texts().first()));
        QCOMPARE(rec.boxes().front().type, platform::TMsgDlgType::mtError);
        QVERIFY(!f->bbConvert->isEnabled());
        if (kind != "garbage") {
            QCOMPARE(f->mePreview->LineCount(), qsizetype(0));
            QCOMPARE(f->laCsvName->text(), QStringLiteral("Importdatei:"));
        }
        QFile::remove(bad);
        QCOMPARE(QDir(FArchive).entryList(QDir::Files), QStringList());
    }

    // The file grown to 2 GB between the analysis and the import: the import
    // refuses it before reading, and nothing is written.
    void fileGrownBeforeImport()
    {
        auto f = newForm();
        platform::TMessageRecorder rec;
        f->LoadCsvFile(FCsv);
        setField(f->reLine, 2);
        QVERIFY(f->bbConvert->isEnabled());
        {
            QFile out(FCsv);
            // ReadWrite keeps the present content, where WriteOnly would cut the file to nothing;
            // it then grows to 2 GB behind the analysed lines.
            QVERIFY(out.open(QIODevice::ReadWrite));
            QVERIFY(out.resize(qint64(2) << 30));
        }
        rec.clear();
        QTest::mouseClick(f->bbConvert, Qt::LeftButton);
        // Removed before the checks, so a failing one does not leave the 2 GB file behind.
        QFile::remove(FCsv);
        // The import question and the refusal. The size is checked again at the import, not taken
        // over from loading.
        QCOMPARE(rec.texts().size(), 2);
        QVERIFY2(rec.texts()[1].contains("ist zu groß"), qPrintable(rec.texts()[1]));
        QCOMPARE(QDir(FArchive).entryList(QDir::Files), QStringList());
    }

    // Tab goes through the commands and settings from the top row down, the
    // layout groups on the left before the columns on the right, and on
    // round; the shown values are left out.
    void tabOrder()
    {
        auto f = newForm();
        platform::TMessageRecorder rec;
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        f->LoadCsvFile(FCsv);
        setField(f->reLine, 2);
        QVERIFY(f->bbConvert->isEnabled());
        f->btnExpPath->setFocus();
        QStringList chain;
        for (int i = 0; i < 50; ++i) {
            chain << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const QStringList round{"btnExpPath", "bbConvert", "btnInfo", "btnClose", "rbTab", "rbNoQuote", "rbPoint",
                                "reLine", "udLine", "reMinT", "udMinT", "cbMinT", "cbxNameMinT", "reTemp", "udTemp",
                                "cbTemp", "cbxNameTemp", "reMaxT", "udMaxT", "cbMaxT", "cbxNameMaxT", "reRain",
                                "udRain", "cbRain", "cbxNameRain", "rePress", "udPress", "cbPress", "cbxNamePress",
                                "cbxProfile", "reDateCol", "udDateCol", "cbxDateName", "cbxDateForm", "sePivot",
                                "edMissing", "cbxTempUnit", "cbxRainUnit", "cbxPressUnit", "cbStationPressure",
                                "cbRainNextDay", "btnDataFile", "bbPreview", "mePreview"};
        QCOMPARE(chain.mid(0, round.size()), round);
        QCOMPARE(chain.mid(round.size()), round.mid(0, chain.size() - round.size()));
    }

    // The open-file dialog: a name that is not there, then the file.
    void openDialog()
    {
        auto f = newForm();
        platform::TMessageRecorder rec;
        QString answer = FCsv + ".fehlt";
        QString filter;
        platform::SetDialogHook([&](QDialog& d) {
            auto* fd = qobject_cast<QFileDialog*>(&d);
            if (!fd)
                return int(QDialog::Rejected);
            testsupport::CheckDesktopFileDialog(*fd);
            filter = fd->nameFilters().join(QLatin1Char('|'));
            fd->selectFile(answer);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(f->btnDataFile, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{"Datei nicht gefunden: " + answer});
        QCOMPARE(filter, QStringLiteral("Csv-Dateien (*.csv)|Text-Dateien (*.txt)|alle (*)"));
        QCOMPARE(f->mePreview->LineCount(), qsizetype(0));
        rec.clear();
        answer = FCsv;
        QTest::mouseClick(f->btnDataFile, Qt::LeftButton);
        platform::SetDialogHook(nullptr);
        QCOMPARE(f->LastFile(), FCsv);
        QCOMPARE(f->mePreview->LineCount(), qsizetype(6));
        QCOMPARE(rec.texts(), QStringList{"Ungültiges Datum in Zeile 1"});
    }
};

QW_TEST_MAIN(TestCsvConvMain)
#include "tst_csvconvmain.moc"
