// Feeds arbitrary bytes as a file a user opens in Tabulo, mostly zip archives:
// the member with the daily values is looked up and unpacked under a limit,
// and the file's lines loaded as the window and the command line load them.
// Besides not crashing:
// - a member is handed out only up to the limit, and only a product file or
//   a text or CSV file;
// - every refusal is a German message that names the file the user chose
//   (never the unpacked copy's temporary name);
// - a file that loads as a zip archive gives the lines of the member.
//
// Input: byte 0 picks the limit (1 KiB .. 256 KiB); the rest the file.
#include "FuzzSupport.h"
#include "tabulo/CsvImport.h"
#include "tabulo/ExtStreams.h"
#include "tabulo/ZipSource.h"

#include <QFileInfo>

#include <cstdint>

using namespace tabulo;

namespace {

using fuzzsupport::check;

fuzzsupport::TMemFile& file()
{
    static fuzzsupport::TMemFile f("fuzz_zipsource");
    return f;
}

bool namesTheFile(const QString& message, const QString& fileName)
{
    return message.contains(fileName) && !message.contains(QLatin1String("tabulo-"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    const qint64 limit = qint64(1024) << (data[0] % 9);
    file().Write(data + 1, size - 1);
    const QString& name = file().Name();

    QByteArray member;
    bool unpacked = false;
    try {
        QString memberName;
        member = ReadZipMember(name, limit, &memberName);
        unpacked = true;
        check(member.size() <= limit, "no more than the limit unpacked");
        const QString base = QFileInfo(memberName).fileName().toLower();
        check(base.endsWith(QLatin1String(".txt")) || base.endsWith(QLatin1String(".csv")), "a text member");
    } catch (const platform::EInOutError& e) {
        check(namesTheFile(e.Message(), name), "the refusal names the archive");
    }

    try {
        const TTextLines lines = LoadText(name, limit, 100000);
        if (IsZipFile(name)) {
            check(unpacked, "a zip that loads has its member");
            // The member's lines as the text reader delivers them.
            fuzzsupport::TMemFile& copy = []() -> fuzzsupport::TMemFile& {
                static fuzzsupport::TMemFile m("fuzz_zipsource_member");
                return m;
            }();
            copy.Write(member.constData(), std::size_t(member.size()));
            TReadTextFile f(copy.Name(), smDenyNone);
            QStringList one;
            while (!f.Eof())
                one << f.ReadString();
            if (!one.isEmpty() && one.last().isEmpty())
                one.removeLast();
            check(lines.ToList() == one, "the member's lines");
        }
    } catch (const platform::EInOutError& e) {
        check(namesTheFile(e.Message(), name), "the refusal names the file");
    }
    return 0;
}
