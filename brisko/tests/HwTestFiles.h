#pragma once
// Generated history files for the tests: records made from time stamps.
#include "brisko/HwData.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace brisko::test {

using TRecs = std::vector<THwDataRecord>;

// The date-time value of a date and time; a bad date ends the test program.
double At(int y, int m, int d, int h = 0, int n = 0);
// Whether two stamps name the same second (computed stamps may differ in the last bit).
bool Near(double dt, double stamp);
// A record with plausible values: TOut, PrsRel and RAbs as given.
THwDataRecord Rec(double dt, float tOut = 10.0f, float prs = 1013.0f, float rain = 0.0f);
// Records every `step` minutes from `from` (inclusive) to `to` (exclusive),
// stamps counted in whole minutes as a logger writes them.
void AddSeries(TRecs& recs, double from, double to, int step, const std::function<THwDataRecord(double)>& make);
QByteArray HistoryBytes(const TRecs& recs);
// Writes the file; false when it cannot be written.
bool WriteBytes(const QString& name, const QByteArray& bytes);

}  // namespace brisko::test
