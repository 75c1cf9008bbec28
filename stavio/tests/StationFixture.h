#pragma once
// Generated station months for the tests: records every few minutes with
// values that tell where a record came from, written as format-4 files.
#include "stavio/WsData.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace stavio::fixture {

double At(int y, int m, int d, int h = 0, int n = 0, int s = 0);

// A record with every measurement in its range: temperatures 5, humidities
// 50, pressure 1000, no rain, wind 10 from 180°.
TDataRecord Plain(double dt);

// Records from (fromDay, fromMinute) to (toDay, toMinute) of month/year in
// steps of `step` minutes, each made by `make` from Plain(time).
using TMake = std::function<void(TDataRecord& r, int day, int hour, int minute)>;
TDataArray Records(int year, int month, int fromDay, int fromMinute, int toDay, int toMinute, int step = 5,
                   const TMake& make = {});

// A whole format-4 file of the records, header "WS4data file" and six bytes.
QByteArray File4(const TDataArray& recs);
// An old-format file whose records are 6-byte reals (rain: counter 0).
QByteArray OldFile(const TDataArray& recs);
void WriteFile(const QString& name, const QByteArray& bytes);
QByteArray ReadFile(const QString& name);

// MonData as LoadMonth leaves it: record 0 the carry-over record.
TDataArray WithCarryOver(const TDataArray& recs, const TDataRecord& carry);

}  // namespace stavio::fixture
