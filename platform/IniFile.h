#pragma once
// Windows-style INI file (UTF-8 on this platform). Every write re-reads the file,
// changes the one entry and writes the file back at once, so that several
// objects working on the same settings file never overwrite each other's keys.
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // An entry that is not a whole number yields the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // "0" is false, any other whole number true; anything else yields the default.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const;  // the keys, in file order
    QStringList ReadSections() const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

private:
    struct Entry { QString key, value; };
    struct Section { QString name; std::vector<Entry> entries; };

    std::vector<Section> load() const;
    void save(const std::vector<Section>& sections) const;
    static Section* findSection(std::vector<Section>& s, const QString& name);
    static const Section* findSection(const std::vector<Section>& s, const QString& name);

    QString FFileName;
};

}  // namespace platform
