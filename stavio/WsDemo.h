#pragma once
// Station month files for trying Stavio, made from an archive year's daily
// values: records every 5 minutes of the indoor sensor and three outdoor
// sensors whose temperatures swing between the day's minimum (06:00) and
// maximum (15:00), the pressure running from day to day, and each archive
// day's precipitation spread over the records from 07:00 of the day before.
// The records are synthetic; only the daily values are real.
#include "wetsub/WetSub.h"

#include <QByteArray>

namespace stavio {

// The station file of month (2..11, so that the neighbouring days lie in the
// same year buffer) of `year` in format 4, or in the old format with the rain
// as a gauge counter of 0.36 mm steps starting at `counterStart`.
QByteArray DemoStationFile(const wetsub::TDatBufTyp& days, int month, int year, bool oldFormat,
                           int counterStart = 3900);

}  // namespace stavio
