// Feeds arbitrary bytes to the station-file reader and writer. The first
// byte chooses which previous-month files lie beside the month (its ".dat",
// its "alt" copy, in which format); the rest is the month file. Besides not
// crashing, every input must satisfy:
// - the result is a month or "UnbekanntesFormat!", never a failure to open;
// - a loaded month holds no more records than the file, each time stamp a
//   date or 0, in the order the clean-up leaves (each not earlier than the one
//   before and not later than the start of the month after it), every rain
//   finite;
// - the month saved and loaded again has as many records, each the saved
//   record's format-4 value (the format-4 form is a fixed point), and the
//   file before the save survives as the backup;
// - the export's list of the previous month's records for day 1 is what a
//   plain walk over the previous month's bytes finds.
#include "FuzzSupport.h"
#include "stavio/WsData.h"
#include "stavio/WsExport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <unistd.h>

using namespace stavio;

namespace {

using fuzzsupport::check;

QString folder()
{
    static const QString dir = [] {
        const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString d = base + QStringLiteral("/fuzz_wsdata_%1/").arg(::getpid());
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

void writeFile(const QString& name, const char* data, qsizetype size)
{
    QFile f(name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data, size);
}

QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh month that keeps the scratch space of earlier runs (as the window's
// month does from load to load), so that a run costs no large allocation.
TStationMonth& freshMonth(int which)
{
    static TStationMonth months[2];
    TStationMonth& m = months[which];
    TStationMonth fresh;
    fresh.Buf.swap(m.Buf);
    fresh.MonData.swap(m.MonData);
    m = std::move(fresh);
    return m;
}

bool validStamp(double dt)
{
    wetsub::TDateTimeParts p;
    return dt == 0 || (wetsub::DecodeDateTime(dt, p) && p.Year >= 1980 && p.Year <= 2107);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    const char* body = reinterpret_cast<const char*>(data + 1);
    const qsizetype len = qsizetype(size - 1);
    const QString dir = folder();
    const QString name = dir + QStringLiteral("WS_03_23.dat");
    for (const char* ext : {"dat", "alt", "bak"}) {
        QFile::remove(dir + QStringLiteral("WS_02_23.") + QLatin1String(ext));
        QFile::remove(dir + QStringLiteral("WS_03_23.") + QLatin1String(ext));
    }
    writeFile(name, body, len);
    // The previous month: the same bytes under another signature.
    QByteArray prev(body, len);
    if (prev.size() >= 12 && (flags & 4))
        std::memcpy(prev.data(), (flags & 8) ? "WS4data file" : "WS data file", 12);
    if (flags & 1)
        writeFile(dir + QStringLiteral("WS_02_23.dat"), prev.constData(), prev.size());
    if (flags & 2)
        writeFile(dir + QStringLiteral("WS_02_23.alt"), prev.constData(), prev.size());

    if (flags & 1) {
        // The plain walk: after the first record of 28 February later than
        // the boundary with a valid stamp, every whole record.
        const int split = (flags & 32) ? 25200 : 0;
        TDataArray want;
        bool ws4 = prev.size() >= HeaderSize && std::memcmp(prev.constData(), "WS4data file", 12) == 0, found = false;
        for (qsizetype at = HeaderSize; ws4 && at + Record4Size <= prev.size(); at += Record4Size) {
            const auto* rec = reinterpret_cast<const std::uint8_t*>(prev.constData()) + at;
            if (found) {
                want.push_back(ConvertRecord4(rec));
                continue;
            }
            const std::uint32_t packed = wetsub::GetU32(rec);
            double dt = 0;
            const int tod = int(packed >> 11 & 31) * 3600 + int(packed >> 5 & 63) * 60 + int(packed & 31) * 2;
            found = int(packed >> 16 & 31) == 28 && tod > split && wetsub::DosToDateTime(packed, dt);
        }
        TDataArray got;
        const TPreviousStatus st = ReadPreviousList(dir + QStringLiteral("WS_02_23.dat"), 3, 2023, split, got);
        check(st == (ws4 ? TPreviousStatus::Ok : TPreviousStatus::NotConverted), "previous month's format");
        check(got.size() == want.size(), "previous month's records for day 1");
        for (std::size_t i = 0; i < got.size() && i < want.size(); ++i)
            check(std::memcmp(&got[i], &want[i], sizeof(TDataRecord)) == 0, "previous month's record as converted");
    }

    TStationMonth& m = freshMonth(0);
    m.RCal = (flags & 16) ? 0.36 : 1.0;
    const TLoadResult res = LoadMonth(m, dir, 3, 2023);
    if (!res.Ok) {
        check(res.Status == TLoadStatus::UnknownFormat && res.Message == QStringLiteral("UnbekanntesFormat!"),
              "only an unknown format is refused");
        return 0;
    }
    const bool old = m.DataFmt == dfWS0;
    const qsizetype records = len >= HeaderSize ? (len - HeaderSize) / (old ? OldRecordSize : Record4Size) : 0;
    check(res.CountText == QString::number(records) + QStringLiteral(" Datensätze"), "count label shows what was read");
    check(m.MonCount <= records && m.MonCount >= (records > 0 ? 1 : 0), "no more records than the file");
    check(m.MonData.size() == std::size_t(records) + 1, "one record more than read");
    {
        // Single records from the file's bytes are those of the list made later.
        std::vector<TDataRecord> single;
        for (int i = 0; i <= m.MonCount; ++i)
            single.push_back(m.MonData.Record(std::size_t(i)));
        check(m.MonData.InFileForm(), "a loaded month stays in the file's form");
        const TDataArray& list = m.MonData.Records();
        for (int i = 0; i <= m.MonCount; ++i)
            check(std::memcmp(&list[std::size_t(i)], &single[std::size_t(i)], sizeof(TDataRecord)) == 0,
                  "single records as the list's");
    }
    for (int i = 0; i <= m.MonCount; ++i) {
        check(validStamp(m.MonData[std::size_t(i)].DateTime), "each time stamp a date or 0");
        check(std::isfinite(m.MonData[std::size_t(i)].Rain()), "rain finite");
    }
    for (int i = 2; i <= m.MonCount; ++i) {
        const double a = m.MonData[std::size_t(i - 1)].DateTime, b = m.MonData[std::size_t(i)].DateTime;
        // Records with invalid stamps (0) ahead of the first valid one stay.
        check(a == 0 || (b >= a && b <= NextMonthStart(a)), "clean-up order");
    }

    const QByteArray before = readFile(name);
    const TSaveResult saved = SaveMonth(m, [](const QString&) { return true; });
    check(saved.Saved, "a month saves");
    check(m.DataFmt == dfWS4 && !m.Changed, "saved as format 4");
    check(readFile(dir + (old ? QStringLiteral("WS_03_23.alt") : QStringLiteral("WS_03_23.bak"))) == before,
          "the file before the save is the backup");
    TStationMonth& n = freshMonth(1);
    const TLoadResult again = LoadMonth(n, dir, 3, 2023);
    check(again.Ok && n.DataFmt == dfWS4, "saved month loads as format 4");
    check(n.MonCount == m.MonCount, "saved month keeps its records");
    for (int i = 1; i <= m.MonCount; ++i) {
        std::uint8_t a[Record4Size], b[Record4Size];
        MakeRecord4(m.MonData[std::size_t(i)], a);
        MakeRecord4(n.MonData[std::size_t(i)], b);
        check(std::memcmp(a, b, Record4Size) == 0, "format-4 records are a fixed point");
        check(n.MonData[std::size_t(i)].DateTime == wetsub::DosToDateTime(wetsub::GetU32(a)), "stamp as saved");
    }
    return 0;
}
