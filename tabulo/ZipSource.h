#pragma once
// Daily values inside a zip archive, as some sources hand them out (the
// German weather service's tageswerte_KL_*.zip): the product file is found
// by its name and read with libzip, never beyond the size a text file may
// have, so that a damaged archive or one that would unpack to gigabytes is
// refused with a German message.
#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace tabulo {

// The file begins as a zip archive does.
bool IsZipFile(const QString& fileName);

// The member that holds the values: a name "produkt_*.txt" (case-insensitive),
// else the one text or csv member of an archive holding just one.
// Throws platform::EInOutError naming the archive when it cannot be read,
// holds no such member, or the member unpacks to more than maxBytes.
QByteArray ReadZipMember(const QString& zipFile, qint64 maxBytes, QString* memberName = nullptr);

QString ZipDamagedText(const QString& zipFile);
QString ZipNoProductText(const QString& zipFile);
QString ZipTooLargeText(const QString& zipFile, const QString& member, qint64 maxBytes);

// The text of a file to read line by line: the file itself, or for a zip
// archive its member unpacked into a temporary file that lives as long as
// this object.
class TTextSource {
public:
    TTextSource(const QString& fileName, qint64 maxBytes);
    const QString& Path() const { return FPath; }
    bool IsZip() const { return FTemp != nullptr; }

private:
    QString FPath;
    std::unique_ptr<QTemporaryFile> FTemp;
};

}  // namespace tabulo
