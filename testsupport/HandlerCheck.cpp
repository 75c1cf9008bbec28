#include "testsupport/HandlerCheck.h"

#include <QRegularExpression>

namespace testsupport {

namespace {

// The source with comments and the contents of string and character
// literals blanked out, line breaks kept, so that positions and line
// numbers stay those of the file.
QString codeOnly(const QString& s)
{
    QString out = s;
    enum { code, line, block, str, chr } state = code;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
        switch (state) {
        case code:
            if (c == u'/' && next == u'/')
                state = line;
            else if (c == u'/' && next == u'*')
                state = block;
            else if (c == u'"')
                state = str;
            else if (c == u'\'')
                state = chr;
            else
                continue;
            if (state == line || state == block)
                out[i] = u' ';
            continue;
        case line:
            if (c == u'\n')
                state = code;
            else
                out[i] = u' ';
            continue;
        case block:
            if (c == u'*' && next == u'/') {
                out[i] = out[i + 1] = u' ';
                ++i;
                state = code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            continue;
        case str:
        case chr:
            if (c == u'\\') {
                out[i] = u' ';
                if (i + 1 < s.size() && next != u'\n')
                    out[++i] = u' ';
            } else if ((state == str && c == u'"') || (state == chr && c == u'\'')) {
                state = code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            continue;
        }
    }
    return out;
}

// The top-level arguments of the call whose '(' is at `open`; empty when the
// parentheses do not close.
QStringList arguments(const QString& code, qsizetype open, qsizetype* end)
{
    QStringList args;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (--depth == 0) {
                args << code.mid(start, i - start).trimmed();
                *end = i;
                return args;
            }
        } else if (c == u',' && depth == 1) {
            args << code.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return {};
}

}  // namespace

QStringList UnguardedConnections(const QString& source)
{
    const QString code = codeOnly(source);
    // connect( and QTimer::singleShot( as calls of their own: not
    // disconnect(, not a declaration's name inside another word.
    static const QRegularExpression call(QStringLiteral("(?<![\\w])(connect|singleShot)\\s*\\("));
    QStringList found;
    for (auto it = call.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        qsizetype end = -1;
        const QStringList args = arguments(code, m.capturedEnd() - 1, &end);
        // connect(sender, signal, handler) at least; singleShot(ms, handler).
        if (args.size() < 2)
            continue;
        const QString handler = args.last();
        if (handler.startsWith(QStringLiteral("platform::Guarded(")))
            continue;
        const int lineNo = int(code.left(m.capturedStart()).count(u'\n')) + 1;
        QString text = source.mid(m.capturedStart(), end - m.capturedStart() + 1);
        text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        found << QStringLiteral("line %1: %2").arg(lineNo).arg(text);
    }
    return found;
}

}  // namespace testsupport
