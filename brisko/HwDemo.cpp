/*
 * Builds ten-minute records from daily archive values and packs them into file bytes. The days are
 * collected first, with a neighbour on each side, and each yields two temperature anchors. One
 * forward pass then writes 144 records per day, carrying the anchor position and the smoothed
 * pressure across midnight, so the days must be handled in order.
 */
#include "brisko/HwDemo.h"

#include "wetsub/BinRecords.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace brisko {

namespace {

constexpr int Step = 10;  // minutes
constexpr int StepsPerDay = 1440 / Step;
constexpr float MissingTempValue = -99.0f;  // outside -40 .. 60

struct TAnchor {
    double At;      // date-time value
    double Value;
    bool Present;
};

// Cosine between two anchors: flat at both, so the curve has no corners.
double Blend(const TAnchor& a, const TAnchor& b, double t)
{
    // The two anchors must differ in time. From 4 at 05:00 to 14 at 15:00, 07:30 gives f = 0.25
    // and about 5.46, where a straight line would give 6.5.
    const double f = (t - a.At) / (b.At - a.At);
    return a.Value + (b.Value - a.Value) * (1 - std::cos(std::numbers::pi * f)) / 2;
}

}  // namespace

std::vector<THwDataRecord> DemoHistoryRecords(const wetsub::TDatBufTyp& buf, int year, int firstMonth,
                                              int lastMonth)
{
    // The days covered, with one day on either side for the curve's ends
    // (taken as missing when they lie outside the year).
    struct TDay {
        double Start;  // 00:00
        wetsub::TDatRecTyp Rec;
    };
    std::vector<TDay> days;
    const double first = wetsub::EncodeDate(year, firstMonth, 1);
    const double end = wetsub::EncodeDate(year, lastMonth, wetsub::CalendarDaysInMonth(year, lastMonth)) + 1;
    for (double d = first - 1; d <= end; d += 1) {
        wetsub::TDateTimeParts p;
        wetsub::DecodeDateTime(d, p);
        TDay day{d, {}};
        // The archive holds one year only: without this test, 31 December of the year before would
        // take this year's December value.
        if (p.Year == year)
            day.Rec = buf(p.Month, p.Day);
        days.push_back(day);
    }
    // Minimum at 05:00, maximum at 15:00 of every day.
    std::vector<TAnchor> anchors;
    for (const TDay& d : days) {
        // A day lacking either extreme counts as missing for both anchors.
        const bool present = wetsub::TempPresent(d.Rec.TMin) && wetsub::TempPresent(d.Rec.TMax);
        anchors.push_back({d.Start + 5.0 / 24, d.Rec.TMin, present});
        anchors.push_back({d.Start + 15.0 / 24, d.Rec.TMax, present});
    }

    std::vector<THwDataRecord> out;
    out.reserve(std::size_t(end - first) * StepsPerDay);
    double prs = 0;
    // Only moves forward. The extra day at the end has anchors later than any record, so a + 1
    // stays a valid index.
    std::size_t a = 0;
    for (std::size_t di = 1; di + 1 < days.size(); ++di) {
        const TDay& day = days[di];
        const bool prsPresent = wetsub::DruckPresent(day.Rec.Druck);
        // The first known pressure is taken as it is, which avoids a long climb from 0.
        if (prs == 0 && prsPresent)
            prs = day.Rec.Druck;
        // Rain of the day in the morning: the 36 records from 00:50 to 06:40.
        const double rain = wetsub::RegenPresent(day.Rec.Regen) ? day.Rec.Regen : 0.0;
        const int rainFirst = 5, rainCount = 36;
        for (int s = 0; s < StepsPerDay; ++s) {
            const double t = day.Start + double(s * Step) / 1440;
            while (a + 1 < anchors.size() && anchors[a + 1].At <= t)
                ++a;
            const TAnchor& lo = anchors[a];
            const TAnchor& hi = anchors[a + 1];
            // One missing day therefore blanks the temperature from 15:00 the day before until
            // 05:00 the day after.
            const double tOut = lo.Present && hi.Present ? Blend(lo, hi, t) : double(MissingTempValue);
            const double phase = 2 * std::numbers::pi * double(s) / StepsPerDay;

            THwDataRecord r;
            r.DT = t;
            if (prsPresent) {
                // Closes 4 % of the gap per record: from 1000 towards 1010 come 1000.4, then
                // 1000.784. The unrounded value is carried on, so rounding does not stall the
                // drift.
                prs += (day.Rec.Druck - prs) * 0.04;
                r.PrsRel = float(std::round(prs * 10) / 10);
                r.PrsAbs = r.PrsRel - 13.0f;  // Frankfurt lies about 110 m high
            }
            const bool wet = s >= rainFirst && s < rainFirst + rainCount;
            // Whole hundredths that add up to the day's amount.
            if (wet) {
                const long total = std::lround(rain * 100);
                const long k = s - rainFirst;
                // Differences of running integer shares: a total of 100 gives 2, 3, 3 and so on,
                // and the 36 parts sum to exactly 100.
                r.RAbs = float(double(total * (k + 1) / rainCount - total * k / rainCount) / 100);
            }
            r.TOut = float(std::round(tOut * 10) / 10);
            r.TIn = float(std::round((21.0 + 0.8 * std::sin(phase - 1.2)) * 10) / 10);
            r.HumIn = 45.0f;
            // Humid at night, drier in the afternoon.
            r.HumOut = lo.Present && hi.Present ? float(std::round(75 - 20 * std::sin(phase - 2.0))) : 70.0f;
            r.Wind = float(std::round((1.5 + 1.2 * std::sin(phase - 2.5) + 1.2) * 10) / 10);
            r.WMax = r.Wind * 1.8f;
            // A number from 0 to 15 that steps by one every six hours.
            r.WDir = std::uint32_t((int(day.Start) * 3 + s / 36) % 16);
            out.push_back(r);
        }
    }
    return out;
}

QByteArray DemoHistoryBytes(const wetsub::TDatBufTyp& buf, int year, int firstMonth, int lastMonth)
{
    const std::vector<THwDataRecord> recs = DemoHistoryRecords(buf, year, firstMonth, lastMonth);
    QByteArray b(qsizetype(recs.size() * HwRecordSize), '\0');
    for (std::size_t i = 0; i < recs.size(); ++i)
        EncodeHwRecord(recs[i], reinterpret_cast<std::uint8_t*>(b.data()) + i * HwRecordSize);
    return b;
}

}  // namespace brisko
