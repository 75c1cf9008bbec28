/*
 * Pins down how the CSV readers cut a line from the left: each call returns one field and shortens
 * the caller's string by that field and its delimiter. The table-driven tests run whole lines
 * through splitAll, while the "Rest" tests check what is left after single calls. The plain reader
 * treats quotes as text, the quoted reader interprets them, and ReadNextInt adds number parsing
 * with a default value and an error flag.
 */
#include "common/CsvFields.h"
#include "testsupport/QwTestMain.h"

#include <QTest>

using namespace common;

namespace {

// Every field of a line, cut one after the other until the line is used up.
QStringList splitAll(QString line, QChar delimiter, QChar quote)
{
    // The line is a copy, used up by the readers. Since the loop ends when it is empty, "a;" gives
    // one field and not two.
    QStringList fields;
    for (int guard = 0; !line.isEmpty(); ++guard) {
        // A reader that failed to shorten the line would loop forever. The marker returned instead
        // equals no expected list, so the row fails with a readable message.
        if (guard > 1000)
            return {QStringLiteral("<no progress>")};
        // A null quote character selects the plain reader.
        fields << (quote.isNull() ? ReadNextField(line, delimiter) : ReadNextQuotedField(line, delimiter, quote));
    }
    return fields;
}

}  // namespace

class TestCsvFields : public QObject {
    Q_OBJECT

private slots:
    void readNextField_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("a;;b") << "a;;b" << ";" << QStringList{"a", "", "b"};
        // The plain reader trims nothing, neither before nor after the delimiter.
        QTest::newRow("blanks belong to the field") << " a ; b" << ";" << QStringList{" a ", " b"};
        QTest::newRow("no delimiter") << "24.12.2023" << ";" << QStringList{"24.12.2023"};
        QTest::newRow("trailing delimiter ends with it") << "a;" << ";" << QStringList{"a"};
        QTest::newRow("leading delimiter") << ";a" << ";" << QStringList{"", "a"};
        QTest::newRow("quotes are text") << "\"a;b\";c" << ";" << QStringList{"\"a", "b\"", "c"};
        QTest::newRow("tab, two tabs") << "a\t\tb" << "\t" << QStringList{"a", "", "b"};
        QTest::newRow("space delimiter keeps empty fields") << "a  b" << " " << QStringList{"a", "", "b"};
    }
    void readNextField()
    {
        QFETCH(QString, line);
        QFETCH(QString, delimiter);
        QFETCH(QStringList, fields);
        QCOMPARE(splitAll(line, delimiter[0], QChar()), fields);
    }

    void readNextFieldEmptyLine()
    {
        // splitAll never calls a reader with an empty line, so that case needs its own test.
        QString line;
        QCOMPARE(ReadNextField(line, u';'), QString());
        QVERIFY(line.isEmpty());
    }

    // What remains of the line after each field, too.
    void readNextFieldRest()
    {
        // The first call takes "a" and one semicolon and leaves ";b". The second finds an empty
        // field before the remaining semicolon and leaves "b", which the last call uses up.
        QString line = QStringLiteral("a;;b");
        QCOMPARE(ReadNextField(line, u';'), QStringLiteral("a"));
        QCOMPARE(line, QStringLiteral(";b"));
        QCOMPARE(ReadNextField(line, u';'), QString());
        QCOMPARE(line, QStringLiteral("b"));
        QCOMPARE(ReadNextField(line, u';'), QStringLiteral("b"));
        QCOMPARE(line, QString());
    }

    void readNextQuotedField_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QStringList>("fields");
        // The quotes protect the semicolon and are removed from the result.
        QTest::newRow("apostrophe around delimiter") << "'a;b';c" << ";" << "'" << QStringList{"a;b", "c"};
        // Inside quotes a doubled quote stands for one, so ''hi''' ends with one literal
        // apostrophe followed by the closing one.
        QTest::newRow("doubled apostrophes") << "'say ''hi''';x" << ";" << "'" << QStringList{"say 'hi'", "x"};
        // Unlike the plain reader, which returns an empty field between two tabs, the quoted
        // reader takes a run of tabs or spaces as one delimiter. Semicolons do not merge, as the
        // row "empty field between unquoted" shows.
        QTest::newRow("tab with quote char: run of tabs is one")
            << "a\t\tb" << "\t" << "\"" << QStringList{"a", "b"};
        QTest::newRow("spaces with quote char") << "  a   b c" << " " << "\"" << QStringList{"a", "b", "c"};
        QTest::newRow("leading blanks dropped") << "  \"x\";y" << ";" << "\"" << QStringList{"x", "y"};
        QTest::newRow("unquoted keeps right blanks") << "a ;b" << ";" << "\"" << QStringList{"a ", "b"};
        // The blanks between the closing quote and the delimiter must go first, or the field would
        // not end in its quote. An unquoted field keeps such blanks, see the row above.
        QTest::newRow("quoted trimmed right before dequoting")
            << "\"a\"  ;b" << ";" << "\"" << QStringList{"a", "b"};
        QTest::newRow("empty quoted string") << "\"\";b" << ";" << "\"" << QStringList{"", "b"};
        QTest::newRow("empty quoted string at the end") << "a;\"\"" << ";" << "\"" << QStringList{"a", ""};
        QTest::newRow("two characters are empty") << "\"a" << ";" << "\"" << QStringList{""};
        QTest::newRow("delimiter inside open quote") << "\"a;b" << ";" << "\"" << QStringList{"\"a;b"};
        // Without a closing quote the delimiter does not end the field: the rest of the line is
        // returned, opening quote included.
        QTest::newRow("no closing quote: taken unchanged")
            << "\"abc;d" << ";" << "\"" << QStringList{"\"abc;d"};
        QTest::newRow("text after closing quote dropped") << "\"ab\"cd;e" << ";" << "\"" << QStringList{"ab", "e"};
        QTest::newRow("empty quotes with text after: unchanged")
            << "\"\"abc;d" << ";" << "\"" << QStringList{"\"\"abc", "d"};
        // The first quote opens the field, the next two stand for one literal quote, and the one
        // after x closes it.
        QTest::newRow("doubled quote at the start") << "\"\"\"x\";y" << ";" << "\"" << QStringList{"\"x", "y"};
        QTest::newRow("empty field between unquoted") << "a;;b" << ";" << "\"" << QStringList{"a", "", "b"};
        // The rest after "a;" is three blanks and not empty, so one more field is read; it is
        // empty once the blanks are dropped.
        QTest::newRow("blank-only rest") << "a;   " << ";" << "\"" << QStringList{"a", ""};
    }
    void readNextQuotedField()
    {
        QFETCH(QString, line);
        QFETCH(QString, delimiter);
        QFETCH(QString, quote);
        QFETCH(QStringList, fields);
        QCOMPARE(splitAll(line, delimiter[0], quote[0]), fields);
    }

    void readNextQuotedFieldRest()
    {
        // One call drops the leading blanks, the quotes, the blank after them and the delimiter,
        // leaving "c". A line of blanks must end up empty, or splitAll would go on reading it.
        QString line = QStringLiteral("  'a;b' ;c");
        QCOMPARE(ReadNextQuotedField(line, u';', u'\''), QStringLiteral("a;b"));
        QCOMPARE(line, QStringLiteral("c"));
        line = QStringLiteral("   ");
        QCOMPARE(ReadNextQuotedField(line, u';', u'\''), QString());
        QCOMPARE(line, QString());
    }

    void readNextInt_data()
    {
        // The test passes -1 as the default, so an expected -1 means that no number was read. The
        // error column tells a bad piece from an empty text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("rest");
        QTest::newRow("day") << "24.12.2023" << "." << qint64(24) << false << "12.2023";
        QTest::newRow("last piece") << "2023" << "." << qint64(2023) << false << "";
        QTest::newRow("leading blanks") << "  \t7:30" << ":" << qint64(7) << false << "30";
        // Nothing left to read gives the default without an error, whereas an empty piece before a
        // delimiter, as in the next row, is an error.
        QTest::newRow("empty text: default, no error") << "   " << ":" << qint64(-1) << false << "";
        QTest::newRow("empty piece") << ".2024" << "." << qint64(-1) << true << "2024";
        QTest::newRow("sign") << "-12-3" << "." << qint64(-1) << true << "";
        QTest::newRow("negative") << "-12:3" << ":" << qint64(-12) << false << "3";
        QTest::newRow("plus") << "+5" << ":" << qint64(5) << false << "";
        QTest::newRow("sign alone") << "-" << ":" << qint64(-1) << true << "";
        QTest::newRow("word") << "Datum" << "." << qint64(-1) << true << "";
        // Leading blanks are skipped but a trailing one spoils the number. The piece and its
        // delimiter are consumed even then, leaving "12".
        QTest::newRow("trailing blank is no digit") << "24 .12" << "." << qint64(-1) << true << "12";
        QTest::newRow("slash date") << "12/24/2023" << "." << qint64(-1) << true << "";
        // Both ends of the qint64 range must be read exactly; one more than the largest value is
        // an error and does not wrap around.
        QTest::newRow("largest") << "9223372036854775807" << ";" << std::numeric_limits<qint64>::max() << false << "";
        QTest::newRow("smallest") << "-9223372036854775808" << ";" << std::numeric_limits<qint64>::min() << false
                                  << "";
        QTest::newRow("one too large") << "9223372036854775808" << ";" << qint64(-1) << true << "";
        QTest::newRow("far too large") << "99999999999999999999999" << ";" << qint64(-1) << true << "";
        // U+0663 is a decimal digit in Unicode, so a check with QChar::isDigit would accept it.
        // The reader has to insist on 0 to 9.
        QTest::newRow("Arabic-Indic digits are no digits") << QString::fromUtf8("\u0663") << ";" << qint64(-1)
                                                           << true << "";
    }
    void readNextInt()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(qint64, expected);
        QFETCH(bool, error);
        QFETCH(QString, rest);
        bool err = false;
        // This call changes both text and err, so it has to come before the two comparisons below.
        QCOMPARE(ReadNextInt(text, delimiter[0], -1, err), expected);
        QCOMPARE(err, error);
        QCOMPARE(text, rest);
    }

    // The flag is only ever set, never cleared.
    void readNextIntKeepsError()
    {
        // A valid number leaves an error from an earlier piece standing. A caller can thus read
        // several pieces and test the flag once, but must clear it before starting.
        QString text = QStringLiteral("5");
        bool err = true;
        QCOMPARE(ReadNextInt(text, u'.', 0, err), qint64(5));
        QVERIFY(err);
        text.clear();
        err = false;
        // The text is now empty, so the default comes back and the flag stays false.
        QCOMPARE(ReadNextInt(text, u'.', 42, err), qint64(42));
        QVERIFY(!err);
    }

    void formatSettingsOrder()
    {
        // The values are assigned by position, so reordering the members of the struct would break
        // such initialisers. The checks by name catch that.
        TCsvFormatSettings s{u'"', u';', u',', 0};
        QCOMPARE(s.QuoteChar, QChar(u'"'));
        QCOMPARE(s.ColSeparator, QChar(u';'));
        QCOMPARE(s.DecSeparator, QChar(u','));
        QCOMPARE(s.ColWidth, 0);
        QVERIFY(TCsvFormatSettings{}.QuoteChar.isNull());
    }
};

// The tests work on strings alone and create no window.
QW_TEST_GUILESS_MAIN(TestCsvFields)
#include "tst_csvfields.moc"
