#include "common/CsvFields.h"

#include <limits>

namespace common {

namespace {

void trimLeft(QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    s.remove(0, i);
}

// The field text cut off the line up to `end`, the delimiter there removed too.
QString cutField(QString& line, qsizetype end)
{
    QString field = line.left(end);
    line.remove(0, end < line.size() ? end + 1 : end);
    return field;
}

// The characters between the opening quote at 0 and its closing quote, a
// doubled quote becoming one; the text unchanged when it does not close, or
// closes at once with more text after it.
QString dequote(const QString& text, QChar quote)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 1; i < n; ++i) {
        if (text[i] != quote) {
            out.append(text[i]);
            continue;
        }
        if (i + 1 < n && text[i + 1] == quote) {
            out.append(quote);
            ++i;
            continue;
        }
        // The closing quote.
        if (out.isEmpty() && i == 1 && i + 1 < n)
            return text;
        return out;
    }
    return text;
}

}  // namespace

QString ReadNextField(QString& line, QChar delimiter)
{
    if (line.isEmpty())
        return QString();
    const qsizetype p = line.indexOf(delimiter);
    return cutField(line, p < 0 ? line.size() : p);
}

QString ReadNextQuotedField(QString& line, QChar delimiter, QChar quote)
{
    trimLeft(line);
    if (line.isEmpty())
        return QString();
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
    QString text = cutField(line, end);
    if (end <= 2)
        return QString();
    qsizetype n = text.size();
    while (n > 0 && IsBlank(text[n - 1]))
        --n;
    text.truncate(n);
    return dequote(text, quote);
}

qint64 ReadNextInt(QString& text, QChar delimiter, qint64 defaultValue, bool& error)
{
    trimLeft(text);
    if (text.isEmpty())
        return defaultValue;
    const QString piece = ReadNextField(text, delimiter);
    qsizetype i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) {
        negative = piece[i] == u'-';
        ++i;
    }
    if (i == piece.size()) {
        error = true;
        return defaultValue;
    }
    // Accumulated as a negative number, whose range holds the positive one.
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    qint64 v = 0;
    for (; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c < u'0' || c > u'9' || v < (Min + (c - u'0')) / 10) {
            error = true;
            return defaultValue;
        }
        v = v * 10 - (c - u'0');
    }
    if (!negative) {
        if (v == Min) {
            error = true;
            return defaultValue;
        }
        v = -v;
    }
    return v;
}

}  // namespace common
