// Feeds arbitrary bytes to the pieces the station files share: packed time
// stamps, date-time values, the 6-byte real and rounding into fields. Besides
// not crashing (UBSan catches every conversion of a NaN or an infinity to an
// integer), every input must satisfy:
// - a packed stamp is valid exactly when its fields are, and a valid one packs
//   back to itself; any date-time value packs to 0 or to a valid stamp that
//   lies at most 2 seconds before it;
// - a 6-byte real with a non-zero exponent reads and writes back bit for bit,
//   and any finite double comes back within half a step of 39 bits (or is
//   refused as too large, or becomes 0 as too small);
// - a value stored in a field is the field's nearest value.
#include "FuzzSupport.h"
#include "wetsub/BinRecords.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace wetsub;

namespace {

using fuzzsupport::check;

template <typename T>
void checkStore(double v)
{
    const T got = StoreRounded<T>(v);
    if (std::isnan(v)) {
        check(got == 0, "NaN stored as 0");
        return;
    }
    const double lo = double(std::numeric_limits<T>::min()), hi = double(std::numeric_limits<T>::max());
    const double r = RoundHalfEven(v);
    check(double(got) == std::clamp(r, lo, hi), "stored value is the field's nearest");
    if (std::isfinite(v) && std::fabs(v) < 1e15)
        check(std::fabs(r - v) <= 0.5, "rounding moves by half at most");
}

void checkStamp(std::uint32_t packed)
{
    const unsigned date = packed >> 16, time = packed & 0xFFFF;
    const int y = 1980 + int(date >> 9), m = int(date >> 5 & 15), d = int(date & 31);
    const int h = int(time >> 11), n = int(time >> 5 & 63), s = int(time & 31) * 2;
    const bool fieldsValid = ValidDate(y, m, d) && ValidTime(h, n, s);
    double dt = 1;
    check(DosToDateTime(packed, dt) == fieldsValid, "stamp valid exactly when its fields are");
    if (!fieldsValid) {
        check(dt == 0, "invalid stamp gives 0");
        return;
    }
    check(DateTimeToDos(dt) == packed, "valid stamp packs back to itself");
    TDateTimeParts p;
    check(DecodeDateTime(dt, p), "stamp decodes");
    check(p.Year == y && p.Month == m && p.Day == d && p.Hour == h && p.Minute == n && p.Second == s && p.MSec == 0,
          "stamp decodes to its fields");
    check(NextMonthStart(dt) > dt, "next month starts later");
}

void checkDateTime(double dt)
{
    const std::uint32_t packed = DateTimeToDos(dt);
    if (packed == 0)
        return;
    double back = 0;
    check(DosToDateTime(packed, back), "packed value is a valid stamp");
    check(back <= dt + 1e-6 && dt - back < 2.0 / 86400 + 1e-6, "stamp lies at most 2 s before the value");
}

void checkReal48(const std::uint8_t* b, double v)
{
    std::uint8_t out[6];
    const double r = Real48ToDouble(b);
    check(std::isfinite(r), "6-byte real is finite");
    if (b[0] != 0) {
        check(DoubleToReal48(r, out), "6-byte real writes back");
        check(std::memcmp(out, b, 6) == 0, "6-byte real writes back bit for bit");
    } else {
        check(r == 0, "exponent 0 is the value 0");
    }
    if (!DoubleToReal48(v, out)) {
        check(!std::isfinite(v) || std::fabs(v) > 1e37, "only huge or non-finite values are refused");
        return;
    }
    const double back = Real48ToDouble(out);
    if (back == 0)
        check(std::fabs(v) < 1e-38, "only tiny values become 0");
    else
        check(std::fabs(back - v) <= std::fabs(v) * std::ldexp(1.0, -39), "within half a step of 39 bits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        std::uint32_t packed;
        std::memcpy(&packed, data + i, 4);
        checkStamp(packed);
        double v;
        std::memcpy(&v, data + i, 8);
        checkDateTime(v);
        checkStore<std::int16_t>(v);
        checkStore<std::uint16_t>(v * 1000);
        checkStore<std::uint8_t>(v);
        checkReal48(data + i, v);
        TDateTimeParts p;
        if (DecodeDateTime(v, p)) {
            double again = 0;
            check(TryEncodeDateTime(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MSec, again),
                  "decoded fields encode");
            // Within a day of 30 December 1899 a negative value names the
            // same moment as its positive (the day is 0, the time counts away from it).
            const double want = v > -1 && v < 0 ? -v : v;
            check(std::fabs(again - want) <= 0.5 / 86400000 + std::fabs(v) * 1e-15, "decode/encode keeps the value");
        }
    }
    return 0;
}
