#pragma once
// What several fuzz targets need alike: stopping on a broken property, and a
// file whose bytes each input replaces, for readers that take a file name.
#include <QString>

#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace fuzzsupport {

// A broken property is a finding: libFuzzer keeps the input that aborts.
inline void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

// One file in memory, opened by name through /proc/self/fd, so that inputs
// never touch the disk.
class TMemFile {
public:
    explicit TMemFile(const char* name) : FFd(::memfd_create(name, MFD_CLOEXEC))
    {
        check(FFd >= 0, "memfd_create");
        FName = QStringLiteral("/proc/self/fd/%1").arg(FFd);
    }
    TMemFile(const TMemFile&) = delete;
    TMemFile& operator=(const TMemFile&) = delete;

    const QString& Name() const { return FName; }
    void Write(const void* data, std::size_t size)
    {
        check(::ftruncate(FFd, 0) == 0, "ftruncate");
        check(::pwrite(FFd, data, size, 0) == static_cast<ssize_t>(size), "pwrite");
    }

private:
    int FFd;
    QString FName;
};

}  // namespace fuzzsupport
