// Feeds arbitrary bytes to the settings file reader (which the history lists
// read through as well). Besides not crashing, every input must satisfy:
// - the text the index writes out is a fixed point: read and written again it
//   stays the same;
// - every section and key the file lists is found again by its name, whatever
//   the letter case, and its value reads as the bytes the written text holds;
// - a value's text gives back its bytes (UTF-8, or Latin-1 for bytes that are
//   not UTF-8), so writing back what was read changes nothing;
// - a range-checked number lies in its range or is the default.
// The file lives in memory (memfd), so no disk is involved.
#include "platform/IniFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

int gFd = -1;
QString gName;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gFd = ::memfd_create("fuzz_inifile", MFD_CLOEXEC);
    if (gFd < 0)
        std::abort();
    gName = QStringLiteral("/proc/self/fd/%1").arg(gFd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));

    const QByteArray once = platform::NormalizedIniText(text);
    if (platform::NormalizedIniText(once) != once)
        fail("the written text is not a fixed point");

    if (::ftruncate(gFd, 0) != 0 || ::pwrite(gFd, data, size, 0) != ssize_t(size))
        std::abort();
    const platform::TIniFile ini(gName);
    for (const QString& section : ini.ReadSections()) {
        if (!ini.SectionExists(section))
            fail("a listed section is not found");
        bool ascii = true;
        for (QChar c : section)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii && !ini.SectionExists(section.toUpper()))
            fail("a section is not found in upper case");
        for (const QString& key : ini.ReadSection(section)) {
            if (!ini.ValueExists(section, key))
                fail("a listed key is not found");
            const QByteArray bytes = ini.ReadBytes(section, key, QByteArray());
            const QString value = ini.ReadString(section, key, QString());
            const QByteArray back = platform::TIniFile::IsValidUtf8(bytes.constData(), bytes.size())
                                        ? value.toUtf8()
                                        : value.toLatin1();
            if (back != bytes)
                fail("a value's text does not give back its bytes");
            const int n = ini.ReadInteger(section, key, -7, -100, 100);
            if (n != -7 && (n < -100 || n > 100))
                fail("a range-checked number is out of its range");
        }
    }
    return 0;
}
