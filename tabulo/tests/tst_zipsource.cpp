// The member of a zip archive that holds the daily values: found by its
// name, never read beyond the size limit however small the archive is.
#include "platform/IoError.h"
#include "tabulo/ZipSource.h"
#include "testsupport/QwTestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace tabulo;

namespace {

bool writeZip(const QString& zipName, const QList<std::pair<QString, QByteArray>>& members)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zipName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto& [name, bytes] : members) {
        zip_source_t* src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

}  // namespace

class TestZipSource : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void chosenMember_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("product among others") << QStringList{"Metadaten_Geraete_Lufttemperatur_01420.txt",
                                                             "produkt_klima_tag_20231229_20250630_01420.txt",
                                                             "Metadaten_Fehldaten_01420.txt"}
                                              << "produkt_klima_tag_20231229_20250630_01420.txt";
        QTest::newRow("in a folder, upper case") << QStringList{"doc.pdf", "kl/PRODUKT_KLIMA_TAG.TXT"}
                                                 << "kl/PRODUKT_KLIMA_TAG.TXT";
        QTest::newRow("the one csv") << QStringList{"liesmich.pdf", "werte.csv"} << "werte.csv";
        QTest::newRow("two texts, no product") << QStringList{"a.txt", "b.csv"} << "";
        QTest::newRow("nothing") << QStringList{"bild.png"} << "";
    }

    void chosenMember()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, chosen);
        const QString zipName = FDir.filePath(QStringLiteral("t.zip"));
        QList<std::pair<QString, QByteArray>> members;
        for (const QString& n : names)
            members.append({n, n.toUtf8() + "\n"});
        QVERIFY(writeZip(zipName, members));
        QVERIFY(IsZipFile(zipName));
        QString member;
        try {
            const QByteArray bytes = ReadZipMember(zipName, 1 << 20, &member);
            QCOMPARE(member, chosen);
            QCOMPARE(bytes, chosen.toUtf8() + "\n");
        } catch (const platform::EInOutError& e) {
            QVERIFY2(chosen.isEmpty(), qPrintable(e.Message()));
            QCOMPARE(e.Message(), ZipNoProductText(zipName));
        }
    }

    // A few kilobytes that unpack to more than the limit.
    void bombRefused()
    {
        const QString zipName = FDir.filePath(QStringLiteral("bombe.zip"));
        QVERIFY(writeZip(zipName, {{"produkt_klima_tag.txt", QByteArray(3 << 20, '0')}}));
        QVERIFY(QFile(zipName).size() < 64 * 1024);
        try {
            ReadZipMember(zipName, 2 << 20);
            QFAIL("read beyond the limit");
        } catch (const platform::EInOutError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Die Datei produkt_klima_tag.txt in der Zip-Datei %1 ist entpackt "
                                                 "größer als 2 MB und wird nicht gelesen.")
                                      .arg(zipName));
        }
        QCOMPARE(ReadZipMember(zipName, 3 << 20).size(), 3 << 20);
    }

    // A member whose headers state a small size but that unpacks to more:
    // what unpacks counts, and the reading stops at the limit.
    void statedSizeLies()
    {
        const QString zipName = FDir.filePath(QStringLiteral("luege.zip"));
        QVERIFY(writeZip(zipName, {{"produkt_klima_tag.txt", QByteArray(3 << 20, '0')}}));
        QFile f(zipName);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype central = bytes.lastIndexOf(QByteArrayLiteral("PK\x01\x02"));
        QVERIFY(bytes.startsWith("PK\x03\x04") && central > 0);
        const char small[4] = {char(0xe8), 0x03, 0, 0};  // 1000 bytes
        bytes.replace(22, 4, small, 4);            // the local header's size
        bytes.replace(central + 24, 4, small, 4);  // the central directory's
        QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
        f.close();
        try {
            ReadZipMember(zipName, 2 << 20);
            QFAIL("read beyond the limit");
        } catch (const platform::EInOutError& e) {
            QCOMPARE(e.Message(), ZipTooLargeText(zipName, QStringLiteral("produkt_klima_tag.txt"), 2 << 20));
        }
    }

    void plainFileIsNoZip()
    {
        const QString name = FDir.filePath(QStringLiteral("werte.csv"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK;1\n");
        f.close();
        QVERIFY(!IsZipFile(name));
        const TTextSource src(name, 1 << 20);
        QCOMPARE(src.Path(), name);
        QVERIFY(!src.IsZip());
    }
};

QW_TEST_GUILESS_MAIN(TestZipSource)
#include "tst_zipsource.moc"
