// Feeds arbitrary text to the field, date and number routines of the CSV
// import. Besides not crashing:
// - ReadNextField takes exactly the field and its delimiter off the line;
// - ReadNextQuotedField always makes progress, and without a quote character
//   in the line cuts as ReadNextField does after the leading blanks;
// - ReadNextInt agrees with a plain conversion of the piece;
// - ReadDateTime gives a value that names a date of the years 1..9999 and
//   does not care for blanks around the text;
// - TryImportFloat gives finite values only, agrees with the C library's
//   conversion and does not care which separator stands for the decimal one.
//
// Input: byte 0 the delimiter, byte 1 the quote character, byte 2 whether the
// rest is UTF-8 or 8-bit text; the rest the line.
#include "FuzzSupport.h"
#include "common/CsvFields.h"
#include "tabulo/CsvValues.h"
#include "wetsub/BinRecords.h"

#include <QDateTime>
#include <QRegularExpression>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace common;
using namespace tabulo;

namespace {

using fuzzsupport::check;

const QDateTime Now(QDate(2024, 5, 17), QTime(13, 45, 30));

void fields(QString line, QChar delim, QChar quote)
{
    QString plain = line;
    for (int guard = 0; !plain.isEmpty(); ++guard) {
        check(guard <= 100000, "fields end");
        const QString before = plain;
        const QString f = ReadNextField(plain, delim);
        check(before.startsWith(f), "field is the front of the line");
        const qsizetype taken = before.size() - plain.size();
        check(taken == f.size() || (taken == f.size() + 1 && before[f.size()] == delim), "field and delimiter");
        check(!f.contains(delim), "no delimiter in a field");
        check(before.mid(taken) == plain, "the rest stays");
    }
    const bool hasQuote = line.contains(quote);
    for (int guard = 0; !line.isEmpty(); ++guard) {
        check(guard <= 100000, "quoted fields end");
        const QString before = line;
        QString trimmedFront = before;
        while (!trimmedFront.isEmpty() && IsBlank(trimmedFront[0]))
            trimmedFront.remove(0, 1);
        const QString f = ReadNextQuotedField(line, delim, quote);
        check(line.size() < before.size(), "progress");
        check(f.size() <= before.size(), "field no longer than the line");
        if (!hasQuote) {
            QString copy = trimmedFront;
            check(f == ReadNextField(copy, delim) && copy == line, "unquoted as ReadNextField");
        }
    }
}

void integers(QString text, QChar delim)
{
    static const QRegularExpression Int(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    QString probe = text;
    while (!probe.isEmpty() && IsBlank(probe[0]))
        probe.remove(0, 1);
    const qsizetype p = probe.indexOf(delim);
    const QString piece = probe.left(p < 0 ? probe.size() : p);
    bool err = false;
    const qint64 v = ReadNextInt(text, delim, -4711, err);
    if (probe.isEmpty()) {
        check(!err && v == -4711, "empty text gives the default");
        return;
    }
    bool ok = false;
    const qint64 ref = piece.toLongLong(&ok, 10);
    const bool valid = Int.match(piece).hasMatch() && ok;
    check(err == !valid, "error flag as the plain conversion");
    check(valid ? v == ref : v == -4711, "value as the plain conversion");
}

void dates(const QString& text)
{
    double a = 0, b = 0;
    const bool ok = ReadDateTime(text, a, Now);
    const bool ok2 = ReadDateTime(QStringLiteral(" \t") + text + QStringLiteral(" "), b, Now);
    check(ok == ok2 && (std::isnan(a) ? std::isnan(b) : a == b), "blanks around do not matter");
    wetsub::TDateTimeParts parts;
    check(wetsub::DecodeDateTime(a, parts), "result names a date");
    if (!ok)
        check(a == double(wetsub::DayNumber(2024, 5, 17)), "today on failure");
}

void numbers(const QString& text)
{
    double comma = 0, dot = 0;
    const bool okComma = TryImportFloat(text, u',', comma);
    // The same text with the two separators swapped.
    QString swapped = text;
    for (QChar& c : swapped)
        c = c == u',' ? QChar(u'.') : c == u'.' ? QChar(u',') : c;
    const bool okDot = TryImportFloat(swapped, u'.', dot);
    check(okComma == okDot && (!okComma || comma == dot), "separators are symmetric");
    if (!okDot)
        return;
    check(std::isfinite(dot), "finite");
    qsizetype b = 0, e = swapped.size();
    while (b < e && IsBlank(swapped[b]))
        ++b;
    while (e > b && IsBlank(swapped[e - 1]))
        --e;
    const std::string s = swapped.mid(b, e - b).toStdString();
    char* end = nullptr;
    const double ref = std::strtod(s.c_str(), &end);
    check(end == s.c_str() + s.size() && ref == dot, "as the C library converts it");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 3 || size > 4096)
        return 0;
    static const char16_t Delims[] = {u';', u',', u'\t', u' ', u'/', u'.', u'"', u'\''};
    static const char16_t Quotes[] = {0, u'"', u'\'', u';', u' '};
    const QChar delim = data[0] < 8 ? QChar(Delims[data[0]]) : QChar(char16_t(data[0]));
    const QChar quote = QChar(Quotes[data[1] % 5]);
    const char* rest = reinterpret_cast<const char*>(data + 3);
    const qsizetype n = qsizetype(size - 3);
    const QString text = data[2] & 1 ? QString::fromUtf8(rest, n) : QString::fromLatin1(rest, n);

    fields(text, delim, quote.isNull() ? QChar(u'"') : quote);
    integers(text, delim);
    dates(text);
    numbers(text);
    return 0;
}
