#pragma once
// Made-up days for the benchmarks that read or scan year files: a seasonal
// temperature curve with noise, rain on about half the days, snow where it is
// freezing, pressure around 1010 hPa and a comment on day 15 (with
// `moreComments` also on days 5 and 25). `seed` runs on from year to year.
#include "wetsub/WetSub.h"

#include <QString>

#include <cmath>

namespace bench {

inline void FillYear(int year, wetsub::TDatBufTyp& buf, unsigned& seed, bool moreComments = false)
{
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 16) & 0x7FFF) / 32768.0;
    };
    wetsub::ClearYear(year, buf);
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= wetsub::DaysOfMonth(m, year); ++d) {
            wetsub::TDatRecTyp& t = buf(m, d);
            const double season = -std::cos((m - 1) / 12.0 * 2 * M_PI) * 10.0 + 9.0;
            t.T = season + rnd() * 8 - 4;
            t.TMin = t.T - rnd() * 6;
            t.TMax = t.T + rnd() * 6;
            t.Regen = rnd() < 0.5 ? 0.0 : rnd() * 20;
            t.Schnee = t.T < 0 && t.Regen > 0;
            t.Druck = 990 + rnd() * 40;
            if (d == 15 || (moreComments && d % 10 == 5))
                t.Komm = QStringLiteral("Gewitter, Hagel");
        }
}

}  // namespace bench
