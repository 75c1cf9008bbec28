#pragma once
// The demo CSV file for trying Tabulo, made from the DWD daily values that
// the demo archive was made from: German layout (";", decimal comma, a header
// line, dates like 01.12.2023, CR LF), one line per archive day with the
// values the archive holds for it, precipitation as read that morning (the
// DWD sum of the previous date), missing DWD values (-999) as empty fields. It begins with the first day
// that has all five values, since the first data line decides which columns
// are imported.
#include <QByteArray>
#include <QString>

namespace tabulo {

inline const QByteArray DemoCsvHeader = "Datum;TMin;TMit;TMax;Regen;Druck";

// The CSV text of the DWD file's text; empty with a German message in *error
// when the DWD text lacks a column or holds a faulty line.
QByteArray DemoCsvBytes(const QByteArray& dwdText, QString* error = nullptr);

}  // namespace tabulo
