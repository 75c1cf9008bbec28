#include "platform/IniFile.h"

#include "platform/IoError.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Keys and section names are found whatever their letter case.
QByteArray fold(QByteArrayView s)
{
    bool ascii = true;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii && TIniFile::IsValidUtf8(s.data(), s.size()))
        return QString::fromUtf8(s).toCaseFolded().toUtf8();
    QByteArray r(s.data(), s.size());
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

struct TEntry {
    QByteArray Key, Value;
};

struct TSection {
    QByteArray Name;
    std::vector<TEntry> Entries;
    QHash<QByteArray, qsizetype> Index;  // folded key -> position in Entries

    const TEntry* find(const QByteArray& folded) const
    {
        const auto it = Index.constFind(folded);
        return it == Index.cend() ? nullptr : &Entries[size_t(*it)];
    }
    void set(const QByteArray& key, QByteArray folded, const QByteArray& value)
    {
        const auto it = Index.constFind(folded);
        if (it != Index.cend()) {
            Entries[size_t(*it)].Value = value;
            return;
        }
        Index.insert(std::move(folded), qsizetype(Entries.size()));
        Entries.push_back({key, value});
    }
    void reindex()
    {
        Index.clear();
        for (size_t i = 0; i < Entries.size(); ++i)
            Index.insert(fold(Entries[i].Key), qsizetype(i));
    }
};

// The file's contents: sections in file order, found by their folded names.
struct TIniIndex {
    std::vector<TSection> Sections;
    QHash<QByteArray, size_t> SectionIndex;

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
    }

    // Lines are "[name]" or "key=value", both trimmed of blanks; empty lines,
    // comments (";"), other lines and entries before the first section are
    // skipped. A later entry of a key replaces the earlier one in its place;
    // a section named twice is one section.
    void parse(const QByteArray& text)
    {
        clear();
        const char* p = text.constData();
        const char* const end = p + text.size();
        TSection* cur = nullptr;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* lineEnd = nl ? nl : end;
            const QByteArrayView line(p, lineEnd - p);
            p = nl ? nl + 1 : end;
            const QByteArrayView t = line.trimmed();
            if (t.isEmpty() || t.front() == ';')
                continue;
            if (t.front() == '[' && t.back() == ']') {
                const QByteArrayView name = t.sliced(1, t.size() - 2).trimmed();
                cur = &obtain(name, fold(name));
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            if (!cur || eq <= 0)
                continue;
            const QByteArrayView key = line.first(eq).trimmed();
            if (key.isEmpty())
                continue;
            const QByteArrayView value = line.sliced(eq + 1).trimmed();
            cur->set(QByteArray(key.data(), key.size()), fold(key), QByteArray(value.data(), value.size()));
        }
    }

    QByteArray text() const
    {
        qsizetype size = 0;
        for (const TSection& s : Sections) {
            size += s.Name.size() + 4;
            for (const TEntry& e : s.Entries)
                size += e.Key.size() + e.Value.size() + 2;
        }
        QByteArray out;
        out.reserve(size);
        bool first = true;
        for (const TSection& s : Sections) {
            if (!first)
                out += '\n';
            first = false;
            out += '[';
            out += s.Name;
            out += "]\n";
            for (const TEntry& e : s.Entries) {
                out += e.Key;
                out += '=';
                out += e.Value;
                out += '\n';
            }
        }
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

[[noreturn]] void throwWriteError(const QString& fileName, int error)
{
    throw EInOutError(IoErrorText(QStringLiteral("Schreiben"), fileName, ErrnoText(error)));
}

mode_t newFileMode()
{
    static const mode_t mode = [] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// Writes `data` into a temporary file next to `fileName`, flushes it to the
// disk, renames it over the file and syncs the folder, so that the file holds
// either its old or its new contents whatever happens on the way. A link is
// followed: the file it names is replaced, the link stays.
void saveAtomically(const QString& fileName, const QByteArray& data)
{
    QString target = QFileInfo(fileName).absoluteFilePath();
    const QFileInfo info(target);
    if (info.isSymLink()) {
        const QString canonical = info.canonicalFilePath();
        target = canonical.isEmpty() ? info.symLinkTarget() : canonical;
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throwWriteError(fileName, ENOENT);

    const QByteArray targetName = QFile::encodeName(target);
    mode_t mode = newFileMode();
    struct stat st;
    if (::stat(targetName.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throwWriteError(fileName, EISDIR);
        mode = st.st_mode & 07777;
    }

    QByteArray tmp = targetName + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        throwWriteError(fileName, errno);
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(tmp.constData());
        throwWriteError(fileName, error);
    };
    if (::fchmod(fd, mode) != 0)
        fail(errno);
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : EIO);
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0 && errno != EINVAL)
        fail(errno);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        throwWriteError(fileName, e);
    }
    if (::rename(tmp.constData(), targetName.constData()) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        throwWriteError(fileName, e);
    }
    const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        const int rc = ::fsync(dfd);
        const int e = errno;
        ::close(dfd);
        if (rc != 0 && e == EIO)
            throwWriteError(fileName, e);
    }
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
        QFile f(Path);
        Stamp = stampOf(NativePath);
        // Only a regular file is read: a pipe or device in its place would block or never end.
        if (QFileInfo(Path).isFile() && f.open(QIODevice::ReadOnly))
            Index.parse(f.readAll());
    }

    void save()
    {
        if (!Dirty)
            return;
        saveAtomically(Path, Index.text());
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
    if (const TSection* s = FData->Index.find(fold(encodeKey(section))))
        if (const TEntry* e = s->find(fold(encodeKey(key))))
            return e->Value;
    return def;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    if (const TSection* s = FData->Index.find(fold(encodeKey(section))))
        if (const TEntry* e = s->find(fold(encodeKey(key))))
            return DecodeValue(e->Value);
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
    const QByteArray sec = encodeKey(section).trimmed();
    const QByteArray k = encodeKey(key).trimmed();
    TSection& s = FData->Index.obtain(sec, fold(sec));
    QByteArray fk = fold(k);
    if (const TEntry* e = s.find(fk); e && e->Value == v && e->Key == k)
        return;
    s.set(k, std::move(fk), v);
    FData->Dirty = true;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // The text that was read from bytes that are not UTF-8 keeps those bytes.
    if (const TSection* s = FData->Index.find(fold(encodeKey(section))))
        if (const TEntry* e = s->find(fold(encodeKey(key))))
            if (!IsValidUtf8(e->Value.constData(), e->Value.size()) && DecodeValue(e->Value) == value)
                return;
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
    return FData->Index.find(fold(encodeKey(section))) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const TSection* s = FData->Index.find(fold(encodeKey(section)));
    return s && s->find(fold(encodeKey(key)));
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const TSection* s = FData->Index.find(fold(encodeKey(section))))
        for (const TEntry& e : s->Entries)
            keys << DecodeValue(e.Key);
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
    const QByteArray f = fold(encodeKey(section));
    if (FData->Index.find(f)) {
        FData->Index.erase(f);
        FData->Dirty = true;
    }
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    TSection* s = FData->Index.find(fold(encodeKey(section)));
    if (!s)
        return;
    const auto it = s->Index.constFind(fold(encodeKey(key)));
    if (it == s->Index.cend())
        return;
    s->Entries.erase(s->Entries.begin() + *it);
    s->reindex();
    FData->Dirty = true;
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
