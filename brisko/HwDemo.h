#pragma once
// Synthetic history records for trying Brisko, made from the real daily
// values of an archive year: one record every 10 minutes, the temperature in
// a daily cycle between the day's minimum (05:00) and maximum (15:00), the
// day's precipitation spread over its morning hours (00:50 .. 06:40, so that
// the export counts it for that day again), the pressure drifting towards the
// day's value. Missing daily values give values outside the valid ranges
// (temperature -99 °C, pressure 0), as a failed sensor would.
#include "brisko/HwData.h"
#include "wetsub/WetSub.h"

#include <QByteArray>

#include <vector>

namespace brisko {

// Records of the months firstMonth..lastMonth of `year`; `buf` is that year's archive.
std::vector<THwDataRecord> DemoHistoryRecords(const wetsub::TDatBufTyp& buf, int year, int firstMonth,
                                              int lastMonth);
// The same as the bytes of a history file.
QByteArray DemoHistoryBytes(const wetsub::TDatBufTyp& buf, int year, int firstMonth, int lastMonth);

// The months the demo history file holds.
inline constexpr int DemoYear = 2025;
inline constexpr int DemoFirstMonth = 4;
inline constexpr int DemoLastMonth = 6;

}  // namespace brisko
