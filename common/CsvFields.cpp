#include "common/CsvFields.h"

#include <algorithm>
#include <limits>

namespace common {

namespace {

void trimLeft(QStringView& s)
{
    qsizetype i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    s = s.sliced(i);
}

// The field cut off the line up to `end`, the delimiter there removed too.
QStringView cutField(QStringView& line, qsizetype end)
{
    const QStringView field = line.first(end);
    line = line.sliced(end < line.size() ? end + 1 : end);
    return field;
}

// The characters between the opening quote at 0 and its closing quote, a
// doubled quote becoming one; the text unchanged when it does not close, or
// closes at once with more text after it.
QStringView dequote(QStringView text, QChar quote, QString& scratch)
{
    const qsizetype n = text.size();
    bool doubled = false;
    qsizetype i = 1;
    for (; i < n; ++i) {
        if (text[i] != quote)
            continue;
        if (i + 1 < n && text[i + 1] == quote) {
            doubled = true;
            ++i;
            continue;
        }
        break;  // the closing quote
    }
    if (i >= n || (i == 1 && i + 1 < n))
        return text;
    const QStringView inner = text.sliced(1, i - 1);
    if (!doubled)
        return inner;
    scratch.resize(0);
    for (qsizetype k = 0; k < inner.size(); ++k) {
        scratch.append(inner[k]);
        if (inner[k] == quote)
            ++k;  // the second of a doubled pair
    }
    return scratch;
}

// The decimal integer (optional sign) that the whole piece is.
bool toInt(QStringView piece, qint64& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) {
        negative = piece[i] == u'-';
        ++i;
    }
    if (i == piece.size())
        return false;
    // Accumulated as a negative number, whose range holds the positive one.
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    qint64 v = 0;
    for (; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c < u'0' || c > u'9' || v < (Min + (c - u'0')) / 10)
            return false;
        v = v * 10 - (c - u'0');
    }
    if (!negative) {
        if (v == Min)
            return false;
        v = -v;
    }
    value = v;
    return true;
}

// The QString forms: the view's result, the line shortened alike.
void consume(QString& line, QStringView rest) { line.remove(0, line.size() - rest.size()); }

}  // namespace

QStringView ReadNextField(QStringView& line, QChar delimiter)
{
    if (line.isEmpty())
        return QStringView();
    const qsizetype p = FindChar(line, delimiter);
    return cutField(line, p < 0 ? line.size() : p);
}

QStringView ReadNextQuotedField(QStringView& line, QChar delimiter, QChar quote, QString& scratch)
{
    trimLeft(line);
    if (line.isEmpty())
        return QStringView();
    if (line[0] != quote)
        return ReadNextField(line, delimiter);
    qsizetype end = line.size();
    bool inside = true;
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] == quote)
            inside = !inside;
        else if (line[i] == delimiter && !inside) {
            end = i;
            break;
        }
    }
    QStringView text = cutField(line, end);
    if (end <= 2)
        return QStringView();
    qsizetype n = text.size();
    while (n > 0 && IsBlank(text[n - 1]))
        --n;
    return dequote(text.first(n), quote, scratch);
}

qint64 ReadNextInt(QStringView& text, QChar delimiter, qint64 defaultValue, bool& error)
{
    trimLeft(text);
    if (text.isEmpty())
        return defaultValue;
    // The common case in one pass: a few digits, then the delimiter or the end.
    const qsizetype n = std::min<qsizetype>(text.size(), 18);
    qint64 v = 0;
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == delimiter.unicode() || c < u'0' || c > u'9')
            break;
        v = v * 10 + (c - u'0');
    }
    if (i > 0 && (i == text.size() || text[i] == delimiter)) {
        text = text.sliced(i < text.size() ? i + 1 : i);
        return v;
    }
    if (!toInt(ReadNextField(text, delimiter), v)) {
        error = true;
        return defaultValue;
    }
    return v;
}

QString ReadNextField(QString& line, QChar delimiter)
{
    QStringView rest(line);
    const QString field = ReadNextField(rest, delimiter).toString();
    consume(line, rest);
    return field;
}

QString ReadNextQuotedField(QString& line, QChar delimiter, QChar quote)
{
    QStringView rest(line);
    QString scratch;
    const QString field = ReadNextQuotedField(rest, delimiter, quote, scratch).toString();
    consume(line, rest);
    return field;
}

qint64 ReadNextInt(QString& text, QChar delimiter, qint64 defaultValue, bool& error)
{
    QStringView rest(text);
    const qint64 v = ReadNextInt(rest, delimiter, defaultValue, error);
    consume(text, rest);
    return v;
}

}  // namespace common
