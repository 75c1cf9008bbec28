#include "stavio/WsDemo.h"

#include "stavio/WsData.h"
#include "wetsub/BinRecords.h"

#include <algorithm>
#include <cmath>

namespace stavio {

namespace {

constexpr int Step = 5;                     // minutes
constexpr int PerDay = 1440 / Step;         // records per day
constexpr double RainStep = 0.36;           // mm per gauge step (the default RainCal)
constexpr double Pi = 3.14159265358979323846;

struct TDays {
    const wetsub::TDatBufTyp& Buf;
    int Month, Year;

    // Day d of the month, d may run into the neighbouring months.
    const wetsub::TDatRecTyp& Day(int d) const
    {
        int m = Month;
        if (d < 1) {
            --m;
            d += wetsub::DaysOfMonth(m, Year);
        } else if (d > wetsub::DaysOfMonth(m, Year)) {
            d -= wetsub::DaysOfMonth(m, Year);
            ++m;
        }
        return Buf(std::clamp(m, 1, 12), d);
    }
    double TMin(int d) const { return wetsub::TempPresent(Day(d).TMin) ? Day(d).TMin : 5.0; }
    double TMax(int d) const { return wetsub::TempPresent(Day(d).TMax) ? Day(d).TMax : 10.0; }
    double Druck(int d) const { return wetsub::DruckPresent(Day(d).Druck) ? Day(d).Druck : 1000.0; }
    double Regen(int d) const { return Day(d).Regen > 0 ? Day(d).Regen : 0.0; }
};

// From a to b along half a cosine, f running 0..1.
double Ease(double a, double b, double f) { return a + (b - a) * (1 - std::cos(Pi * f)) / 2; }

// Sensor 1's temperature at minute t of day d: minimum at 06:00, maximum at 15:00.
double Temperature(const TDays& days, int d, int t)
{
    constexpr int tMin = 6 * 60, tMax = 15 * 60;
    if (t < tMin)
        return Ease(days.TMax(d - 1), days.TMin(d), double(t + 1440 - tMax) / (1440 - tMax + tMin));
    if (t < tMax)
        return Ease(days.TMin(d), days.TMax(d), double(t - tMin) / (tMax - tMin));
    return Ease(days.TMax(d), days.TMin(d + 1), double(t - tMax) / (1440 - tMax + tMin));
}

// Pressure: from noon to noon between the days' values.
double Pressure(const TDays& days, int d, int t)
{
    if (t < 720)
        return days.Druck(d - 1) + (days.Druck(d) - days.Druck(d - 1)) * (t + 720) / 1440.0;
    return days.Druck(d) + (days.Druck(d + 1) - days.Druck(d)) * (t - 720) / 1440.0;
}

// The archive day a record's rain belongs to: from 07:00 on, the next day.
int RainDay(int d, int t) { return t >= 7 * 60 ? d + 1 : d; }
// Index of the record within that day's collection (07:00 of the day before = 0).
int RainIndex(int t) { return t >= 7 * 60 ? (t - 7 * 60) / Step : (t + 17 * 60) / Step; }

}  // namespace

QByteArray DemoStationFile(const wetsub::TDatBufTyp& buf, int month, int year, bool oldFormat, int counterStart)
{
    const TDays days{buf, month, year};
    const int n = wetsub::DaysOfMonth(month, year);
    const int recSize = oldFormat ? OldRecordSize : Record4Size;
    QByteArray out(oldFormat ? "WS data file" : "WS4data file", 12);
    out += QByteArray("\x20\x1A\x20\x1E\x00\x00", 6);
    out.reserve(HeaderSize + n * PerDay * recSize);
    long counter = counterStart;
    for (int d = 1; d <= n; ++d) {
        for (int t = 0; t < 1440; t += Step) {
            TDataRecord r;
            double dt = 0;
            wetsub::TryEncodeDateTime(year, month, d, t / 60, t % 60, 0, 0, dt);
            r.DateTime = dt;
            const double t1 = Temperature(days, d, t);
            const double swing = std::sin(2 * Pi * (t - 9 * 60) / 1440.0);
            r.TempI() = 21.0 + 0.8 * swing;
            r.Temp(1) = t1;
            r.Temp(2) = t1 + 0.6 + 0.9 * std::max(0.0, swing);  // a sunnier place
            r.Temp(3) = t1 - 0.4;
            const double span = std::max(1.0, days.TMax(d) - days.TMin(d));
            const double dry = std::clamp((t1 - days.TMin(d)) / span, 0.0, 1.0);
            r.HumI() = 48 - 4 * swing;
            r.Hum(1) = 92 - 35 * dry;
            r.Hum(2) = 88 - 38 * dry;
            r.Hum(3) = 95 - 30 * dry;
            for (int s = 4; s <= 15; ++s) {
                r.Temp(s) = 0;  // no such sensors
                r.Hum(s) = 0;
            }
            r.Prs() = Pressure(days, d, t);
            // Rain: the day's amount spread evenly, by the running total so
            // that the records add up to it.
            const double amount = days.Regen(RainDay(d, t));
            const int k = RainIndex(t);
            if (oldFormat) {
                const long before = std::lround(amount / RainStep * k / PerDay);
                const long after = std::lround(amount / RainStep * (k + 1) / PerDay);
                counter = (counter + after - before) % 4096;
                r.Rain() = double(counter);
            } else {
                const double before = std::round(amount * 1000 * k / PerDay);
                const double after = std::round(amount * 1000 * (k + 1) / PerDay);
                r.Rain() = (after - before) / 1000;
            }
            r.WSpeed() = 6 + 5 * std::fabs(std::sin(2 * Pi * (d * 1440 + t) / 4000.0));
            r.WDir() = std::fmod(250 + 60 * std::sin(2 * Pi * (d * 1440 + t) / 9000.0) + 360, 360);
            const qsizetype at = out.size();
            out.resize(at + recSize);
            auto* p = reinterpret_cast<std::uint8_t*>(out.data() + at);
            if (oldFormat) {
                std::fill(p, p + recSize, 0);
                wetsub::PutU32(p, wetsub::DateTimeToDos(r.DateTime));
                for (int i = 0; i < MeasurementCount; ++i) {
                    // Tenths, as a station delivers them; the rain is the counter.
                    const double v = i == diRain - 1 ? r.V[i] : std::round(r.V[i] * 10) / 10;
                    wetsub::DoubleToReal48(v, p + 4 + 6 * i);
                }
            } else {
                MakeRecord4(r, p);
            }
        }
    }
    return out;
}

}  // namespace stavio
