#include "platform/IniFile.h"

#include "platform/IoError.h"
#include "platform/PosixFile.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Keys and section names are found whatever their letter case. A name is
// compared as the text it is handed out as (UTF-8, else Latin-1, see
// TIniFile::DecodeValue), so that every name the file lists is found again.
QByteArray fold(QByteArrayView s)
{
    bool ascii = true;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        const QByteArray bytes(s.data(), s.size());
        return TIniFile::DecodeValue(bytes).toCaseFolded().toUtf8();
    }
    QByteArray r(s.data(), s.size());
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

bool isAscii(QByteArrayView s)
{
    for (char ch : s)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    return true;
}

// Blanks as QByteArray::trimmed has them, inline: the reader trims three times a line.
inline bool isBlank(char ch)
{
    return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

inline QByteArrayView trim(const char* b, const char* e)
{
    while (b < e && isBlank(*b))
        ++b;
    while (e > b && isBlank(e[-1]))
        --e;
    return QByteArrayView(b, e - b);
}

char lower(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
}

// Hash of a name's folded form, without building it for ASCII names.
quint32 foldHash(QByteArrayView s)
{
    quint32 h = 2166136261u;
    unsigned high = 0;
    for (char ch : s) {
        const auto u = static_cast<unsigned char>(ch);
        high |= u;
        h = (h ^ (u | (unsigned(u - 'A') < 26u ? 0x20u : 0u))) * 16777619u;
    }
    if (high < 0x80)
        return h;
    h = 2166136261u;
    for (char ch : fold(s))
        h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    return h;
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    const bool asciiA = isAscii(a), asciiB = isAscii(b);
    if (asciiA && asciiB) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (lower(a[i]) != lower(b[i]))
                return false;
        return true;
    }
    return fold(a) == fold(b);
}

// Where a key's or value's bytes are: at Pos in the text the file was read
// from, or (Pos < 0) in the index's list of bytes written since, at -Pos - 1.
// Reading a file therefore copies nothing per entry.
struct TEntry {
    qint64 KeyPos, ValPos;
    quint32 KeyLen, ValLen;
    quint32 Hash;
};

struct TSection {
    QByteArray Name;
    std::vector<TEntry> Entries;
    std::vector<qint32> Slots;  // open addressing over Entries: -1 empty
};

// The file's contents: sections in file order, found by their folded names.
struct TIniIndex {
    QByteArray Text;                  // the bytes read
    std::vector<QByteArray> Written;  // bytes of keys and values set since
    std::vector<TSection> Sections;
    QHash<QByteArray, size_t> SectionIndex;

    QByteArrayView bytes(qint64 pos, quint32 len) const
    {
        return pos >= 0 ? QByteArrayView(Text.constData() + pos, len) : QByteArrayView(Written[size_t(-pos - 1)]);
    }
    QByteArrayView key(const TEntry& e) const { return bytes(e.KeyPos, e.KeyLen); }
    QByteArrayView value(const TEntry& e) const { return bytes(e.ValPos, e.ValLen); }
    qint64 keep(QByteArrayView b)
    {
        Written.emplace_back(b.data(), b.size());
        return -qint64(Written.size());
    }

    const TEntry* find(const TSection& s, QByteArrayView name) const { return find(s, name, foldHash(name)); }
    const TEntry* find(const TSection& s, QByteArrayView name, quint32 hash) const
    {
        if (s.Slots.empty())
            return nullptr;
        const size_t mask = s.Slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const qint32 k = s.Slots[i];
            if (k < 0)
                return nullptr;
            const TEntry& e = s.Entries[size_t(k)];
            if (e.Hash == hash && sameName(key(e), name))
                return &e;
        }
    }
    // Adds an entry, or gives the entry with the same key the new value.
    void set(TSection& s, qint64 keyPos, quint32 keyLen, quint32 hash, qint64 valPos, quint32 valLen)
    {
        if (const TEntry* e = find(s, bytes(keyPos, keyLen), hash)) {
            auto* m = const_cast<TEntry*>(e);
            m->ValPos = valPos;
            m->ValLen = valLen;
            return;
        }
        s.Entries.push_back({keyPos, valPos, keyLen, valLen, hash});
        if (s.Entries.size() * 2 > s.Slots.size())
            reindex(s);
        else
            place(s, s.Entries.size() - 1);
    }
    static void place(TSection& s, size_t k)
    {
        const size_t mask = s.Slots.size() - 1;
        size_t i = s.Entries[k].Hash & mask;
        while (s.Slots[i] >= 0)
            i = (i + 1) & mask;
        s.Slots[i] = qint32(k);
    }
    static void reindex(TSection& s)
    {
        size_t n = 16;
        while (n < s.Entries.size() * 2 + 2)
            n *= 2;
        s.Slots.assign(n, -1);
        for (size_t k = 0; k < s.Entries.size(); ++k)
            place(s, k);
    }

    TSection* find(const QByteArray& folded)
    {
        const auto it = SectionIndex.constFind(folded);
        return it == SectionIndex.cend() ? nullptr : &Sections[*it];
    }
    const TSection* find(const QByteArray& folded) const
    {
        const auto it = SectionIndex.constFind(folded);
        return it == SectionIndex.cend() ? nullptr : &Sections[*it];
    }
    TSection& obtain(QByteArrayView name, QByteArray folded)
    {
        const auto it = SectionIndex.constFind(folded);
        if (it != SectionIndex.cend())
            return Sections[*it];
        SectionIndex.insert(std::move(folded), Sections.size());
        Sections.push_back({QByteArray(name.data(), name.size()), {}, {}});
        return Sections.back();
    }
    void erase(const QByteArray& folded)
    {
        const auto it = SectionIndex.constFind(folded);
        if (it == SectionIndex.cend())
            return;
        Sections.erase(Sections.begin() + qsizetype(*it));
        SectionIndex.clear();
        for (size_t i = 0; i < Sections.size(); ++i)
            SectionIndex.insert(fold(Sections[i].Name), i);
    }
    void clear()
    {
        Sections.clear();
        SectionIndex.clear();
        Written.clear();
        Text.clear();
    }

    // Lines are "[name]" or "key=value", both trimmed of blanks; empty lines,
    // comments (";"), other lines and entries before the first section are
    // skipped. A later entry of a key replaces the earlier one in its place;
    // a section named twice is one section.
    void parse(QByteArray text)
    {
        clear();
        Text = std::move(text);
        const char* const base = Text.constData();
        const char* p = base;
        const char* const end = p + Text.size();
        TSection* cur = nullptr;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* lineEnd = nl ? nl : end;
            const QByteArrayView line(p, lineEnd - p);
            p = nl ? nl + 1 : end;
            const QByteArrayView t = trim(line.data(), lineEnd);
            if (t.isEmpty() || t.front() == ';')
                continue;
            if (t.front() == '[' && t.back() == ']') {
                const QByteArrayView name = trim(t.data() + 1, t.data() + t.size() - 1);
                cur = &obtain(name, fold(name));
                continue;
            }
            if (!cur)
                continue;
            const char* eq = static_cast<const char*>(std::memchr(line.data(), '=', size_t(line.size())));
            if (!eq || eq == line.data())
                continue;
            const QByteArrayView key = trim(line.data(), eq);
            if (key.isEmpty())
                continue;
            const QByteArrayView value = trim(eq + 1, lineEnd);
            set(*cur, key.data() - base, quint32(key.size()), foldHash(key), value.data() - base,
                quint32(value.size()));
        }
    }

    // Hands the text the index stands for to `put` in pieces.
    template <class Put>
    void write(Put&& put) const
    {
        bool first = true;
        for (const TSection& s : Sections) {
            put(QByteArrayView(first ? "[" : "\n[", first ? 1 : 2));
            first = false;
            put(QByteArrayView(s.Name));
            put(QByteArrayView("]\n", 2));
            for (const TEntry& e : s.Entries) {
                put(key(e));
                put(QByteArrayView("=", 1));
                put(value(e));
                put(QByteArrayView("\n", 1));
            }
        }
    }

    QByteArray text() const
    {
        qsizetype size = 0;
        write([&size](QByteArrayView b) { size += b.size(); });
        QByteArray out(size, Qt::Uninitialized);
        char* o = out.data();
        write([&o](QByteArrayView b) {
            if (b.isEmpty())
                return;  // an empty value's view may have no data pointer
            std::memcpy(o, b.data(), size_t(b.size()));
            o += b.size();
        });
        return out;
    }
};

// Identifies one state of a file on the disk.
struct TStamp {
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = -1;
    timespec Mtime{};
    bool operator==(const TStamp& o) const
    {
        return Dev == o.Dev && Ino == o.Ino && Size == o.Size && Mtime.tv_sec == o.Mtime.tv_sec &&
               Mtime.tv_nsec == o.Mtime.tv_nsec;
    }
};

TStamp stampOf(const QByteArray& path)
{
    TStamp s;
    struct stat st;
    if (::stat(path.constData(), &st) == 0) {
        s.Dev = st.st_dev;
        s.Ino = st.st_ino;
        s.Size = st.st_size;
        s.Mtime = st.st_mtim;
    }
    return s;
}

// The failures of each settings file shown in this run (file -> message).
QHash<QString, QString>& shownWriteErrors()
{
    static QHash<QString, QString> shown;
    return shown;
}

[[noreturn]] void throwWriteError(const QString& fileName, int error)
{
    throw ESettingsWriteError(fileName, IoErrorText(QStringLiteral("Schreiben"), fileName, ErrnoText(error)));
}

// Writes the index's text atomically (WriteAtomically): the file holds either
// its old or its new contents whatever happens on the way. A link is
// followed: the file it names is replaced, the link stays.
void saveAtomically(const QString& fileName, const TIniIndex& index)
{
    const QString target = WriteTarget(fileName);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throwWriteError(fileName, ENOENT);
    // The text goes into a buffer that is kept from save to save.
    static thread_local QByteArray text;
    text.clear();
    index.write([&](QByteArrayView b) { text.append(b); });
    const int error = WriteAtomically(target, text);
    if (text.capacity() > (qsizetype(1) << 24))
        text = QByteArray();
    if (error != 0)
        throwWriteError(fileName, error);
}

// The read buffer of the last index that went away, for the next file read:
// opening the same settings file again and again then touches no new memory.
QByteArray& spareBuffer()
{
    static QByteArray spare;
    return spare;
}

// The whole contents of a regular file; nothing for anything else (a pipe or
// device in its place would block or never end) or a file that cannot be read.
QByteArray readRegularFile(const QByteArray& path)
{
    struct stat st;
    const TFileHandle fd(OpenRegularForRead(QFile::decodeName(path), st));
    if (!fd.valid())
        return {};
    QByteArray buf = std::move(spareBuffer());
    spareBuffer() = QByteArray();
    if (buf.isDetached() && buf.capacity() >= st.st_size + 1 && buf.capacity() <= 4 * (st.st_size + 4096))
        buf.resize(st.st_size + 1);
    else
        buf = QByteArray(st.st_size + 1, Qt::Uninitialized);
    // One byte more than the file's size, so that a file that grew meanwhile is seen.
    qsizetype got = 0;
    for (;;) {
        const qsizetype n = ReadFull(fd.get(), buf.data() + got, buf.size() - got);
        if (n <= 0)
            break;
        got += n;
        if (got < buf.size())
            break;
        buf.resize(buf.size() * 2);
    }
    buf.truncate(got);
    return buf;
}

}  // namespace

// One settings file's index, shared by every TIniFile object on it.
struct TIniData {
    QString Path;  // absolute, as the registry knows it
    QByteArray NativePath;
    TIniIndex Index;
    TStamp Stamp;
    bool Dirty = false;

    void load()
    {
        Index.clear();
        Dirty = false;
        Stamp = stampOf(NativePath);
        Index.parse(readRegularFile(NativePath));
    }

    void save()
    {
        if (!Dirty)
            return;
        saveAtomically(Path, Index);
        shownWriteErrors().remove(Path);
        Dirty = false;
        Stamp = stampOf(NativePath);
    }

    ~TIniData()
    {
        try {
            save();
        } catch (const EInOutError&) {
            // Dropped: the program goes on without its settings written.
        }
        spareBuffer() = std::move(Index.Text);
    }
};

namespace {

std::map<QString, std::weak_ptr<TIniData>>& registry()
{
    static std::map<QString, std::weak_ptr<TIniData>> r;
    return r;
}

std::shared_ptr<TIniData> openData(const QString& fileName)
{
    const QString path = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    auto& reg = registry();
    for (auto it = reg.begin(); it != reg.end();)
        it = it->second.expired() ? reg.erase(it) : std::next(it);
    if (auto it = reg.find(path); it != reg.end())
        if (auto data = it->second.lock()) {
            if (!data->Dirty && !(stampOf(data->NativePath) == data->Stamp))
                data->load();
            return data;
        }
    auto data = std::make_shared<TIniData>();
    data->Path = path;
    data->NativePath = QFile::encodeName(path);
    data->load();
    reg[path] = data;
    return data;
}

QByteArray encodeKey(const QString& s)
{
    return s.toUtf8();
}

const TSection* findSection(const TIniIndex& index, const QString& name)
{
    return index.find(fold(encodeKey(name)));
}

TSection* findSection(TIniIndex& index, const QString& name)
{
    return index.find(fold(encodeKey(name)));
}

const TEntry* findEntry(const TIniIndex& index, const TSection* s, const QString& key)
{
    return s ? index.find(*s, encodeKey(key)) : nullptr;
}

}  // namespace

bool TIniFile::IsValidUtf8(const char* s, qsizetype n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const auto* const end = p + n;
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        unsigned cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= len)
            return false;
        for (int i = 1; i <= len; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((len == 2 && cp < 0x800) || (len == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += len + 1;
    }
    return true;
}

QString TIniFile::DecodeValue(const QByteArray& bytes)
{
    if (IsValidUtf8(bytes.constData(), bytes.size()))
        return QString::fromUtf8(bytes);
    // Every byte stays one character, so the text says what is there and
    // writing it back unchanged keeps the bytes (WriteString).
    return QString::fromLatin1(bytes);
}

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName), FData(openData(fileName)) {}

TIniFile::~TIniFile() = default;

QByteArray TIniFile::ReadBytes(const QString& section, const QString& key, const QByteArray& def) const
{
    const TIniIndex& index = FData->Index;
    if (const TEntry* e = findEntry(index, findSection(index, section), key))
        return index.value(*e).toByteArray();
    return def;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const TIniIndex& index = FData->Index;
    if (const TEntry* e = findEntry(index, findSection(index, section), key))
        return DecodeValue(index.value(*e).toByteArray());
    return def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const QByteArray v = ReadBytes(section, key, QByteArray()).trimmed();
    bool ok = false;
    int n = v.toInt(&ok);
    if (!ok && v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X'))
        n = v.mid(2).toInt(&ok, 16);
    return ok ? n : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def, int lo, int hi) const
{
    const int n = ReadInteger(section, key, def);
    return n < lo || n > hi ? def : n;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    const QByteArray v = ReadBytes(section, key, QByteArray()).trimmed();
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

void TIniFile::WriteBytes(const QString& section, const QString& key, const QByteArray& value)
{
    // Line breaks would split the entry; keep the value on its line. Blanks
    // around it would be lost when it is read back.
    QByteArray v = value;
    v.replace('\r', ' ').replace('\n', ' ');
    v = v.trimmed();
    TIniIndex& index = FData->Index;
    TSection* s = findSection(index, section);
    if (!s) {
        const QByteArray sec = encodeKey(section).trimmed();
        s = &index.obtain(sec, fold(sec));
    }
    if (const TEntry* e = findEntry(index, s, key)) {
        if (index.value(*e) != QByteArrayView(v)) {
            auto* m = const_cast<TEntry*>(e);
            m->ValPos = index.keep(v);
            m->ValLen = quint32(v.size());
            FData->Dirty = true;
        }
        return;
    }
    const QByteArray k = encodeKey(key).trimmed();
    const qint64 keyPos = index.keep(k);
    const qint64 valPos = index.keep(v);
    index.set(*s, keyPos, quint32(k.size()), foldHash(k), valPos, quint32(v.size()));
    FData->Dirty = true;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // The text that was read from bytes that are not UTF-8 keeps those bytes.
    const TIniIndex& index = FData->Index;
    if (const TEntry* e = findEntry(index, findSection(index, section), key)) {
        const QByteArray bytes = index.value(*e).toByteArray();
        if (!IsValidUtf8(bytes.constData(), bytes.size()) && DecodeValue(bytes) == value)
            return;
    }
    WriteBytes(section, key, value.toUtf8());
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteBytes(section, key, QByteArray::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteBytes(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return findSection(FData->Index, section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return findEntry(FData->Index, findSection(FData->Index, section), key) != nullptr;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const TSection* s = findSection(FData->Index, section))
        for (const TEntry& e : s->Entries)
            keys << DecodeValue(FData->Index.key(e).toByteArray());
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const TSection& s : FData->Index.Sections)
        names << DecodeValue(s.Name);
    return names;
}

void TIniFile::EraseSection(const QString& section)
{
    if (const TSection* s = findSection(FData->Index, section)) {
        FData->Index.erase(fold(s->Name));
        FData->Dirty = true;
    }
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    TSection* s = findSection(FData->Index, section);
    const TEntry* e = findEntry(FData->Index, s, key);
    if (!e)
        return;
    s->Entries.erase(s->Entries.begin() + (e - s->Entries.data()));
    TIniIndex::reindex(*s);
    FData->Dirty = true;
}

bool ESettingsWriteError::TakeFirstReport() const
{
    auto& shown = shownWriteErrors();
    const auto it = shown.constFind(FFileName);
    if (it != shown.constEnd() && *it == Message())
        return false;
    shown.insert(FFileName, Message());
    return true;
}

void TIniFile::UpdateFile()
{
    FData->save();
}

QByteArray NormalizedIniText(const QByteArray& text)
{
    TIniIndex index;
    index.parse(text);
    return index.text();
}

}  // namespace platform
