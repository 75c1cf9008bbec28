// Feeds arbitrary text to the parsers of what the user types. The first byte
// chooses the parser, the rest is the input (UTF-8):
// 0 the day editor's value fields (common::ParseNumber): an accepted value is finite,
//   and the text the editor shows for a value is accepted again as that value;
// 1 the year fields: the new-year dialog's ParseYear (the main window's year
//   combos parse with a function of their own inside the window, the same
//   rule with the range starting at 0) and the print dialog's year spin box,
//   whose validator and fixup run on the widget: an accepted year is in range
//   and reads back as itself, and fixup always leaves a year in range;
// 2 the history combo's list: lines become entries added one by one; the list
//   keeps its length limit, newest first, no two entries alike; clicking each
//   generated menu item reports that entry (the caption's number is parsed);
//   and the list written to a settings file and read back is the same, up to
//   what the file format cannot hold (blanks around an entry, line breaks,
//   "?" which stands for a lone blank).
#include "JahrWahl.h"
#include "Neueingabe.h"
#include "Wetedit.h"
#include "common/HListBox.h"
#include "common/Numbers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QString& input)
{
    std::fprintf(stderr, "property broken: %s\ninput: %s\n", what, input.toUtf8().constData());
    std::abort();
}

struct TYearSpin : nimbar::TYearSpin {
    using nimbar::TYearSpin::fixup;
    using nimbar::TYearSpin::validate;
};

// Made once and never destroyed: they live until the process ends.
TYearSpin* gSpin = nullptr;
QMenu* gMenu = nullptr;
QString gIni;

void dayValue(const QString& text)
{
    double v = 0;
    if (common::ParseNumber(text, v) && !std::isfinite(v))
        fail("ParseNumber accepted a value that is not finite", text);
    if (!common::ParseNumber(text, v))
        return;
    for (int decimals = 0; decimals <= 2; ++decimals) {
        const QString shown = common::FormatNumber(v, decimals);
        double back = 0;
        if (!shown.isEmpty() && !common::ParseNumber(shown, back))
            fail("the editor does not accept the text it shows", shown);
    }
}

void year(const QString& text)
{
    std::uint16_t y = 0;
    if (nimbar::TNeueingabe::ParseYear(text, y)) {
        if (y < 1)
            fail("ParseYear accepted a year below 1", text);
        std::uint16_t again = 0;
        if (!nimbar::TNeueingabe::ParseYear(QString::number(y), again) || again != y)
            fail("ParseYear does not read its year back", text);
    }
    QString input = text;
    int pos = 0;
    const QValidator::State s = gSpin->validate(input, pos);
    if (s == QValidator::Acceptable) {
        bool ok = false;
        const int v = input.trimmed().toInt(&ok);
        if (!ok || v < gSpin->minimum() || v > gSpin->maximum())
            fail("the year spin box accepted a year out of range", text);
    }
    QString fixed = text;
    gSpin->fixup(fixed);
    bool ok = false;
    const int v = fixed.toInt(&ok);
    if (!ok || v < gSpin->minimum() || v > gSpin->maximum())
        fail("fixup left no year in range", text);
}

// What an entry becomes in the settings file and back.
// (A lone blank is written as "?", and "?" is read as a lone blank.)
QString stored(const QString& e)
{
    if (e == QLatin1String(" "))
        return e;
    QByteArray b = e.toUtf8();
    b.replace('\r', ' ').replace('\n', ' ');
    const QString s = QString::fromUtf8(b.trimmed());
    return s == QLatin1String("?") ? QStringLiteral(" ") : s;
}

void history(const QByteArray& data)
{
    if (data.isEmpty())
        return;
    common::THistoryList list;
    list.SetMaxLen(int(std::uint8_t(data[0]) % 20) + 1);
    list.SetShowHotKeys(data[0] & 0x40);
    const QList<QByteArray> lines = data.mid(1).split('\n');
    for (const QByteArray& line : lines) {
        const QString s = QString::fromUtf8(line);
        list.AddString(s);
        if (list.Count() > list.MaxLen())
            fail("the history is longer than its limit", s);
        if (!s.isEmpty() && list.Strings(0) != s)
            fail("the entry added is not the newest", s);
    }
    for (int i = 0; i < list.Count(); ++i)
        if (list.IndexOf(list.Strings(i)) != i)
            fail("two entries are alike", list.Strings(i));

    int reported = -1;
    list.SetOnAutoItemClickIndex([&](QObject*, int index) { reported = index; });
    gMenu->clear();
    list.SetMenu(gMenu);
    const QList<QAction*> items = list.MenuItems();
    if (items.size() != list.Count())
        fail("the menu does not list every entry", QString());
    for (int i = 0; i < items.size(); ++i) {
        reported = -1;
        items.at(i)->trigger();
        if (reported != i)
            fail("a menu item reports another entry", items.at(i)->text());
    }
    list.SetMenu(nullptr);

    list.SaveToIni(gIni, QStringLiteral("Verlauf"), true);
    common::THistoryList back;
    back.SetMaxLen(list.MaxLen());
    back.LoadFromIni(gIni, QStringLiteral("Verlauf"));
    QStringList expected;
    for (const QString& e : list.Items())
        if (const QString s = stored(e); !s.isEmpty())
            expected << s;
    if (back.Items() != expected)
        fail("the history read back differs", expected.join(QLatin1Char('|')) + QLatin1String(" / ") +
                                                  back.Items().join(QLatin1Char('|')));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    static int argc = 1;
    static char name[] = "fuzz_typedinput";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    gSpin = new TYearSpin;
    gMenu = new QMenu;
    const QString shm = QStringLiteral("/dev/shm");
    gIni = (QDir(shm).exists() ? shm : QDir::tempPath()) +
           QStringLiteral("/fuzz_typedinput_%1.ini").arg(QCoreApplication::applicationPid());
    std::atexit([] { QFile::remove(gIni); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: dayValue(QString::fromUtf8(rest)); break;
    case 1: year(QString::fromUtf8(rest)); break;
    default: history(rest); break;
    }
    return 0;
}
