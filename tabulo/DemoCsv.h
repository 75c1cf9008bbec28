#pragma once
// The demo files for trying Tabulo, made from the DWD daily values that the
// demo archive was made from, one line per day with the values the archive
// holds for it.
// - Tageswerte.csv, the general layout in German form (";", decimal comma, a
//   header line, dates like 01.12.2023, CR LF), precipitation as read that
//   morning (the DWD sum of the previous date), missing DWD values (-999) as
//   empty fields. It begins with the first day that has all five values,
//   since the first data line decides which columns are imported.
// - one file for each ready-made layout, in the form its source writes, so
//   that the layout imports it into the demo archive's values.
#include <QByteArray>
#include <QString>

#include <vector>

namespace tabulo {

inline const QByteArray DemoCsvHeader = "Datum;TMin;TMit;TMax;Regen;Druck";

// The CSV text of the DWD file's text; empty with a German message in *error
// when the DWD text lacks a column or holds a faulty line.
QByteArray DemoCsvBytes(const QByteArray& dwdText, QString* error = nullptr);

struct TDemoFile {
    QString Profile;   // the ready-made layout that reads it
    QString FileName;  // its name in tabulo/demo/
    QByteArray Bytes;
};

// The demo file of each ready-made layout (dwd-kl, noaa-daily,
// meteostat-daily, cumulus-dayfile); empty with a German message in *error
// as DemoCsvBytes.
std::vector<TDemoFile> DemoProfileFiles(const QByteArray& dwdText, QString* error = nullptr);

// The downloaded form of the DWD file: the zip that holds it.
QString DemoZipName();

}  // namespace tabulo
