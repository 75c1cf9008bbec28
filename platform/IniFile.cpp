#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName) {}

std::vector<TIniFile::Section> TIniFile::load() const
{
    std::vector<Section> result;
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly))
        return result;
    const QString text = QString::fromUtf8(f.readAll());
    Section* cur = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            cur = findSection(result, name);
            if (!cur) {
                result.push_back({name, {}});
                cur = &result.back();
            }
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (!cur || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool replaced = false;
        for (Entry& e : cur->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
                break;
            }
        if (!replaced)
            cur->entries.push_back({key, value});
    }
    return result;
}

void TIniFile::save(const std::vector<Section>& sections) const
{
    QString text;
    bool first = true;
    for (const Section& s : sections) {
        if (!first)
            text += QLatin1Char('\n');
        first = false;
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
    }
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    QSaveFile f(FFileName);
    // Settings are a convenience: a settings folder that cannot be written
    // must not stop the program, so failures are dropped here.
    if (f.open(QIODevice::WriteOnly)) {
        f.write(text.toUtf8());
        f.commit();
    }
}

TIniFile::Section* TIniFile::findSection(std::vector<Section>& s, const QString& name)
{
    for (Section& sec : s)
        if (sec.name.compare(name, Qt::CaseInsensitive) == 0)
            return &sec;
    return nullptr;
}

const TIniFile::Section* TIniFile::findSection(const std::vector<Section>& s, const QString& name)
{
    for (const Section& sec : s)
        if (sec.name.compare(name, Qt::CaseInsensitive) == 0)
            return &sec;
    return nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const auto all = load();
    if (const Section* s = findSection(all, section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const QString v = ReadString(section, key, QString());
    bool ok = false;
    int n = v.toInt(&ok);
    if (!ok && v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    return ok ? n : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    const QString v = ReadString(section, key, QString());
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    auto all = load();
    Section* s = findSection(all, section);
    if (!s) {
        all.push_back({section, {}});
        s = &all.back();
    }
    // Line breaks would split the entry; keep the value on its line.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = v;
            save(all);
            return;
        }
    s->entries.push_back({key, v});
    save(all);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return findSection(load(), section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const auto all = load();
    if (const Section* s = findSection(all, section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    const auto all = load();
    if (const Section* s = findSection(all, section))
        for (const Entry& e : s->entries)
            keys << e.key;
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Section& s : load())
        names << s.name;
    return names;
}

void TIniFile::EraseSection(const QString& section)
{
    auto all = load();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->name.compare(section, Qt::CaseInsensitive) == 0) {
            all.erase(it);
            save(all);
            return;
        }
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    auto all = load();
    if (Section* s = findSection(all, section))
        for (auto it = s->entries.begin(); it != s->entries.end(); ++it)
            if (it->key.compare(key, Qt::CaseInsensitive) == 0) {
                s->entries.erase(it);
                save(all);
                return;
            }
}

}  // namespace platform
