#include "tabulo/ZipSource.h"

#include "platform/IoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <zip.h>

namespace tabulo {

namespace {

struct TZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct TZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

bool isProductName(const QString& name)
{
    const QString base = QFileInfo(name).fileName();
    return base.startsWith(QLatin1String("produkt_"), Qt::CaseInsensitive) &&
           base.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

bool isTextName(const QString& name)
{
    return !name.endsWith(QLatin1Char('/')) && (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ||
                                                 name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive));
}

}  // namespace

bool IsZipFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    return head == QByteArrayLiteral("PK\x03\x04") || head == QByteArrayLiteral("PK\x05\x06");
}

QString ZipDamagedText(const QString& zipFile)
{
    return QStringLiteral("Die Zip-Datei %1 ist beschädigt und kann nicht gelesen werden.").arg(zipFile);
}

QString ZipNoProductText(const QString& zipFile)
{
    return QStringLiteral("Die Zip-Datei %1 enthält keine Datei mit Tageswerten (produkt_*.txt).").arg(zipFile);
}

QString ZipTooLargeText(const QString& zipFile, const QString& member, qint64 maxBytes)
{
    return QStringLiteral("Die Datei %1 in der Zip-Datei %2 ist entpackt größer als %3 MB und wird nicht gelesen.")
        .arg(member, zipFile, QLocale().toString(maxBytes / (1024 * 1024)));
}

QByteArray ReadZipMember(const QString& zipFile, qint64 maxBytes, QString* memberName)
{
    int err = 0;
    std::unique_ptr<zip_t, TZipCloser> z(zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!z) {
        if (err == ZIP_ER_OPEN || err == ZIP_ER_READ)
            throw platform::EInOutError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(zipFile));
        throw platform::EInOutError(ZipDamagedText(zipFile));
    }
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    zip_int64_t chosen = -1, onlyText = -1;
    int texts = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (isProductName(name)) {
            chosen = i;
            break;
        }
        if (isTextName(name)) {
            ++texts;
            onlyText = i;
        }
    }
    if (chosen < 0 && texts == 1)
        chosen = onlyText;
    if (chosen < 0)
        throw platform::EInOutError(ZipNoProductText(zipFile));
    const QString name = QString::fromUtf8(zip_get_name(z.get(), zip_uint64_t(chosen), ZIP_FL_ENC_GUESS));
    if (memberName)
        *memberName = name;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), zip_uint64_t(chosen), 0, &st) != 0)
        throw platform::EInOutError(ZipDamagedText(zipFile));
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(maxBytes))
        throw platform::EInOutError(ZipTooLargeText(zipFile, name, maxBytes));
    std::unique_ptr<zip_file_t, TZipFileCloser> f(zip_fopen_index(z.get(), zip_uint64_t(chosen), 0));
    if (!f)
        throw platform::EInOutError(ZipDamagedText(zipFile));
    QByteArray data;
    if (st.valid & ZIP_STAT_SIZE)
        data.reserve(qsizetype(st.size));
    char buf[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(f.get(), buf, sizeof buf);
        if (got < 0)
            throw platform::EInOutError(ZipDamagedText(zipFile));
        if (got == 0)
            break;
        // The stated size may lie: what unpacks counts.
        if (data.size() + got > maxBytes)
            throw platform::EInOutError(ZipTooLargeText(zipFile, name, maxBytes));
        data.append(buf, qsizetype(got));
    }
    return data;
}

TTextSource::TTextSource(const QString& fileName, qint64 maxBytes) : FPath(fileName)
{
    if (!IsZipFile(fileName))
        return;
    const QByteArray bytes = ReadZipMember(fileName, maxBytes);
    FTemp = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tabulo-XXXXXX.txt"));
    if (!FTemp->open() || FTemp->write(bytes) != bytes.size() || !FTemp->flush())
        throw platform::EInOutError(
            QStringLiteral("Die Datei aus der Zip-Datei %1 kann nicht zwischengespeichert werden: %2")
                .arg(fileName, FTemp->errorString()));
    FTemp->close();
    FPath = FTemp->fileName();
}

}  // namespace tabulo
