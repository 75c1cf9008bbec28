#pragma once
// The archive's days as a CSV file, for a spreadsheet or another program: one
// line per day after the header "Datum;TMin;TMit;TMax;Regen;Schnee;Druck;Kommentar",
// dates as TT.MM.JJJJ, each value as the year file holds it (one decimal, the
// pressure in whole hPa) with the chosen decimal separator, the precipitation
// on the day it was recorded, "S" for the snow mark, missing values as empty
// fields. UTF-8, ';' between the fields, CR LF line ends; a comment holding
// ';' or '"' is quoted. Tabulo reads it back with
// --delimiter ';' --decimal , --first-line 2 --columns 2,3,4,5,7.
#include "MinMaxScan.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace nimbar {

struct TArchivCsv {
    QByteArray Text;
    int Tage = 0;              // day lines
    QList<int> FehlendeJahre;  // years of the period without a readable year file (their days are empty)
};

// The days of the period's months from the year files in dpath (ending with
// the delimiter); every file is read once.
TArchivCsv ArchivCsv(const QString& dpath, const TPeriod& period, QChar dezimal);

// Writes `bytes` as the whole new content of fileName (a temporary file
// beside it, synced, renamed over it): the file is whole or as it was. A
// failure throws platform::EInOutError with a German text.
void SchreibeAusgabe(const QString& fileName, const QByteArray& bytes);

}  // namespace nimbar
