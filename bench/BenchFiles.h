#pragma once
// The plain references the file benchmarks measure against, and the large
// history file the Brisko benchmarks read, written once per run.
#include "brisko/HwData.h"
#include "wetsub/BinRecords.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

// The whole file through fread into a reused buffer; the bytes read.
inline std::size_t FreadFile(const std::string& name, std::vector<char>& buf)
{
    std::FILE* fp = std::fopen(name.c_str(), "rb");
    if (!fp)
        return 0;
    std::size_t total = 0, n;
    while ((n = std::fread(buf.data(), 1, buf.size(), fp)) > 0)
        total += n;
    std::fclose(fp);
    return total;
}

// The same with plain read() calls.
inline std::size_t ReadPlain(const std::string& name, std::vector<char>& buf)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t total = 0;
    ssize_t n;
    while ((n = ::read(fd, buf.data(), buf.size())) > 0)
        total += std::size_t(n);
    ::close(fd);
    return total;
}

// A file's bytes made durable the plain way, as every save must at least:
// written into `tmp`, fsync'd, renamed over `target`, the folder `dir`
// fsync'd. False when a step fails.
inline bool DurableWrite(const std::string& dir, const std::string& tmp, const std::string& target,
                         const char* data, std::size_t size)
{
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, data, size) == ssize_t(size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(tmp.c_str(), target.c_str()) == 0;
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dfd >= 0 && ::fsync(dfd) == 0;
    if (dfd >= 0)
        ::close(dfd);
    return ok;
}

// Bytes written to a new file; false when they cannot be.
inline bool WriteFile(const QString& name, const std::vector<std::uint8_t>& b)
{
    std::FILE* f = std::fopen(name.toLocal8Bit().constData(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// A German CSV file of daily values: the header line, then one line a day from
// `first` on (dd.MM.yyyy; four values with a decimal comma and the pressure),
// `lines` lines in all, the same for every run.
inline QString GermanCsvText(const QString& header, QDate first, int lines)
{
    QString text = header + QStringLiteral("\r\n");
    unsigned seed = 4711;
    auto rnd = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    QDate d = first;
    for (int i = 1; i < lines; ++i, d = d.addDays(1)) {
        const int t = rnd(300) - 100;
        text += QStringLiteral("%1;%2,%3;%4,%5;%6,%7;%8,%9;10%10,%11\r\n")
                    .arg(d.toString(QStringLiteral("dd.MM.yyyy")))
                    .arg((t - 40) / 10).arg(rnd(10)).arg(t / 10).arg(rnd(10))
                    .arg((t + 50) / 10).arg(rnd(10)).arg(rnd(30)).arg(rnd(10))
                    .arg(rnd(40) + 10).arg(rnd(10));
    }
    return text;
}

inline constexpr int HistoryRecordCount = 1000000;

// One-minute records from 1 January 2023 on (about 23 months of
// HistoryRecordCount, or `count` records), in time order
// except that every 5000th record changed place with one 300 records later,
// as when the station's clock was set back. Written in pieces so that the
// writer itself needs little memory.
inline bool WriteHistory(const std::string& name, int count = HistoryRecordCount)
{
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return false;
    const double start = wetsub::EncodeDate(2023, 1, 1);
    std::vector<brisko::THwDataRecord> recs;
    recs.reserve(20000);
    for (int base = 0; base < count; base += 20000) {
        recs.clear();
        for (int i = base; i < std::min(base + 20000, count); ++i) {
            brisko::THwDataRecord r;
            r.DT = start + i / 1440.0;
            const double day = std::fmod(i / 1440.0, 1.0);
            r.TOut = float(8 + 10 * std::sin(2 * M_PI * (i / 525600.0)) - 4 * std::cos(2 * M_PI * day));
            r.TIn = 21.0f;
            r.PrsRel = float(1013 + 10 * std::sin(i / 5000.0));
            r.PrsAbs = r.PrsRel - 30;
            r.Wind = float(std::fabs(std::sin(i / 77.0)) * 6);
            r.WMax = r.Wind * 1.6f;
            r.WDir = std::uint32_t(i / 13 % 16);
            r.RAbs = i % 97 == 0 ? 0.3f : 0.0f;
            r.HumIn = 45;
            r.HumOut = float(70 + 20 * std::cos(2 * M_PI * day));
            recs.push_back(r);
        }
        for (std::size_t k = 0; k + 300 < recs.size(); k += 5000)
            std::swap(recs[k], recs[k + 300]);
        if (std::fwrite(recs.data(), sizeof recs[0], recs.size(), f) != recs.size()) {
            std::fclose(f);
            return false;
        }
    }
    return std::fclose(f) == 0;
}

// That history file in a temporary folder.
struct THistoryFile {
    QTemporaryDir Dir;
    std::string Name;
    QString QName;
    explicit THistoryFile(int count = HistoryRecordCount)
    {
        Name = (Dir.path() + QStringLiteral("/history.dat")).toStdString();
        QName = QString::fromStdString(Name);
        if (!WriteHistory(Name, count))
            std::fprintf(stderr, "cannot write %s\n", Name.c_str());
    }
};

inline THistoryFile& HistoryFile()
{
    static THistoryFile f;
    return f;
}

}  // namespace bench
