#pragma once
// Cutting the fields of a delimited text line (CSV and the like), with and
// without a quote character, and reading the integer parts of a date or time.
// Pure functions without any window.
//
// "Blank" means any character with a code of 32 or less (space, tab and the
// other control characters); trimming removes such characters.
#include <QChar>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace common {

// The user's description of a delimited file.
struct TCsvFormatSettings {
    QChar QuoteChar;     // 0: the file has no quoted fields
    QChar ColSeparator;  // column delimiter
    QChar DecSeparator;  // decimal separator of the numbers in the file
    qint32 ColWidth = 0; // not used
};

inline bool IsBlank(QChar c) { return c.unicode() <= 32; }

// The first position of c in s, -1 when none. A plain loop: fields and dates
// are a few characters long, where a library search costs more in setting up.
inline qsizetype FindChar(QStringView s, QChar c)
{
    const QChar* p = s.data();
    for (qsizetype i = 0, n = s.size(); i < n; ++i)
        if (p[i] == c)
            return i;
    return -1;
}

// The text before the first delimiter (the whole line when there is none);
// the line loses that text and the delimiter. Nothing is trimmed:
// consecutive delimiters give empty fields, blanks belong to the field.
QString ReadNextField(QString& line, QChar delimiter);

// The next field of a line whose fields may be quoted. Leading blanks of the
// line are dropped first (so with blank delimiters a run of them counts as
// one). An unquoted field is cut as by ReadNextField. A field that starts
// with the quote character ends at the first delimiter outside quotes (or at
// the line's end); its text is trimmed on the right and dequoted: the
// characters between the opening and the closing quote, a doubled quote
// inside becoming one, anything after the closing quote dropped. Taken as it
// is when there is no closing quote, or when the quotes enclose nothing and
// more text follows. A field of at most two characters (such as "") is empty.
QString ReadNextQuotedField(QString& line, QChar delimiter, QChar quote);

// The decimal integer (optional sign) before the first delimiter of the text;
// the text loses it and the delimiter. Leading blanks are skipped. An empty
// text gives the default and leaves the error flag alone; a piece that is no
// integer (also an empty one, as in "1..2024", or one out of range) gives the
// default and sets the error flag.
qint64 ReadNextInt(QString& text, QChar delimiter, qint64 defaultValue, bool& error);

// The same on views, for loops over many lines: the line view loses the
// field and its delimiter, the field is a view into the line, nothing is
// copied. A quoted field whose doubled quotes had to be merged is built in
// scratch, and the view then points there (valid until scratch changes).
QStringView ReadNextField(QStringView& line, QChar delimiter);
QStringView ReadNextQuotedField(QStringView& line, QChar delimiter, QChar quote, QString& scratch);
qint64 ReadNextInt(QStringView& text, QChar delimiter, qint64 defaultValue, bool& error);

}  // namespace common
