#pragma once
// The climate table of a year: month by month and for the year, the means,
// extremes, sums and characteristic days, beside the archive's own normals
// (the means of the same month over the years that have it complete). No
// window involved: the window "Klimatabelle", its printout and the command
// line all show what this unit computes, so they show the same numbers.
//
// Days are counted as the chart counts them: the precipitation (and its snow
// mark) recorded on a day fell on the day before, so a month's precipitation
// runs from the amount recorded on its 2nd day up to the one recorded on the
// 1st of the next month; 1 January's amount belongs to the year before.
//
// Completeness: a month has no value of a quantity when 11 or more of its
// days lack that quantity, or 5 or more in a row (the rule of the World
// Meteorological Organization for monthly means); the year has a value only
// when all twelve months have one.
#include "MinMaxScan.h"
#include "wetsub/WetSub.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

namespace nimbar {

// The quantities whose days are counted for completeness. kgT is the day's
// mean: T, or (TMin + TMax) / 2 when T is missing and both others are there.
enum TKlimaGroesse { kgTMin = 0, kgT, kgTMax, kgRegen, kgDruck };
inline constexpr int KlimaGroessen = 5;

// Missing days of a month from which on it has no value.
inline constexpr int KlimaMaxFehltage = 11;
inline constexpr int KlimaMaxFehlfolge = 5;

// One month of one year (or, in TKlimaJahr::Jahreswerte, the whole year).
struct TKlimaMonat {
    int Tage = 0;                             // days of the month
    std::array<int, KlimaGroessen> Fehlt{};   // days without the quantity
    std::array<int, KlimaGroessen> Folge{};   // longest run of such days
    std::array<int, KlimaGroessen> Anzahl{};  // days with it
    std::array<double, KlimaGroessen> Summe{};
    TMValue TiefstMin;    // lowest minimum with its day (Jahr 0: none)
    TMValue HoechstMax;   // highest maximum
    TMValue MaxRegen;     // largest daily precipitation, on the day it fell
    int Frosttage = 0;    // TMin < 0 °C
    int Eistage = 0;      // TMax < 0 °C
    int Sommertage = 0;   // TMax >= 25 °C
    int HeisseTage = 0;   // TMax >= 30 °C
    int Tropennaechte = 0;  // TMin >= 20 °C
    int Regentage01 = 0;  // precipitation >= 0.1 mm
    int Regentage1 = 0;   // >= 1 mm
    int Regentage10 = 0;  // >= 10 mm
    int Schneetage = 0;   // days with the snow mark
    double Heizgradtage = 0.0;  // sum of 20 °C - mean over days with a mean below 15 °C

    bool Vollstaendig(TKlimaGroesse g) const
    {
        return Tage > 0 && Fehlt[g] < KlimaMaxFehltage && Folge[g] < KlimaMaxFehlfolge;
    }
    double Mittel(TKlimaGroesse g) const { return Anzahl[g] > 0 ? Summe[g] / Anzahl[g] : 0.0; }
};

struct TKlimaJahr {
    int Jahr = 0;
    std::array<TKlimaMonat, 12> Monate;
};

// Evaluates one year: `buf` holds its days, `firstNextDay` 1 January of the
// year after (whose precipitation fell on 31 December).
TKlimaJahr KlimaJahr(const wetsub::TDatBufTyp& buf, int jahr, const wetsub::TDatRecTyp& firstNextDay);

// A month's (monat 1..12) or the year's (monat 13) value of a quantity: the
// mean of the days (the precipitation: their sum); the year's mean is the mean
// of the twelve monthly means, its precipitation their sum. False when the
// month is incomplete (the year: when any month is).
bool KlimaWert(const TKlimaJahr& j, TKlimaGroesse g, int monat, double& wert);

// The quantities that have normals: the three temperature means and the
// precipitation sum.
enum TNormalGroesse { ngTMin = 0, ngT, ngTMax, ngRegen };
inline constexpr int NormalGroessen = 4;
TKlimaGroesse KlimaGroesseOf(TNormalGroesse n);

struct TNormalWert {
    int Jahre = 0;        // years with the month complete
    double Mittel = 0.0;  // their mean
    double StdAbw = 0.0;  // their standard deviation (n - 1); 0 for fewer than two years
};

struct TKlimaNormale {
    int VonJahr = 0;     // the period asked for; 0: every year of the archive
    int BisJahr = 0;
    int ErstesJahr = 0;  // the first and last year that gave a value, and how
    int LetztesJahr = 0; // many years did
    int Jahre = 0;
    // [quantity][month 0..11, 12 the year]
    std::array<std::array<TNormalWert, 13>, NormalGroessen> Werte{};
    bool Leer() const { return Jahre == 0; }
};

// The normals over the evaluated years that lie in von..bis (0, 0: all).
TKlimaNormale KlimaNormale(const QList<TKlimaJahr>& jahre, int von = 0, int bis = 0);
// "Mittel 1998–2024, 24 Jahre", "Mittel 2024, 1 Jahr"; empty without normals.
QString NormaleText(const TKlimaNormale& n);

// The years of the archive in dpath (ending with the delimiter) that have a
// year file, ascending.
QList<int> ArchivJahre(const QString& dpath);

// Evaluates the given years (any order; each counted once), reading each year
// file once, also the one that only gives 1 January to the year before: a
// faulty file is reported once. Years without a readable file are left out of
// the result (ascending) and listed in `fehlend` when given.
QList<TKlimaJahr> ScanKlima(const QString& dpath, QList<int> jahre, QList<int>* fehlend = nullptr);

// What the window, the printout and the command line show.
struct TKlimaErgebnis {
    bool Gefunden = false;  // the year's file could be read
    TKlimaJahr Jahr;
    TKlimaNormale Normale;
};

// The year `jahr` and the normals over von..bis (0, 0: every year of the
// archive), in one pass over the files.
TKlimaErgebnis BerechneKlima(const QString& dpath, int jahr, int von = 0, int bis = 0);

// "JJJJ-JJJJ" (blanks allowed around the numbers and the dash), first <= last.
bool ParseNormalPeriod(const QString& text, int& von, int& bis);

// ---- The table's rows ---------------------------------------------------------

enum TZeilenArt {
    zaWert,        // a number
    zaAbweichung,  // a number shown with its sign
    zaDatum,       // a day: "05.01."
};

struct TKlimaZelle {
    bool Da = false;
    double Wert = 0.0;
    int Tag = 0;    // date rows
    int Monat = 0;
    QString Hinweis;  // why there is no value ("12 Tage fehlen"), or what the value is made of
};

struct TKlimaZeile {
    QString Name;     // also the CSV's first field
    QString Einheit;  // "°C", "mm", "K", "%", "Tage", ... (may be empty)
    TZeilenArt Art = zaWert;
    int Stellen = 0;  // decimals
    std::array<TKlimaZelle, 13> Zellen;  // January .. December, the year
};

QList<TKlimaZeile> KlimaZeilen(const TKlimaJahr& jahr, const TKlimaNormale& normale);

// A cell as text with the given decimal separator: "" when there is no
// value, dates as "05.01.", deviations with their sign when `vorzeichen`.
QString ZellenText(const TKlimaZeile& z, int spalte, QChar dezimal, bool vorzeichen);

// "Jan" .. "Dez"; "Jahr" for 13.
QString MonatKurz(int monat);

// The table as CSV: UTF-8, ';', CR LF; the header ";Jan;…;Dez;Jahr", then one
// line per row, its name and the 13 values, a missing value empty.
QByteArray KlimaCsv(const QList<TKlimaZeile>& zeilen, QChar dezimal);

// A number as the tables write it: `stellen` decimals rounded half away from
// zero, `dezimal` as separator, no sign on a value that rounds to zero.
QString KlimaZahl(double v, int stellen, QChar dezimal);

}  // namespace nimbar

namespace platform {
class TIniFile;
}

namespace nimbar {

// The climate table's settings, section "Klimatabelle": the normals period
// (NormalVon, NormalBis; 0 and 0 for every year of the archive) and the view
// last shown (Ansicht: 0 the table, 1 the picture).
struct TKlimaEinstellung {
    int NormalVon = 0;
    int NormalBis = 0;
    int Ansicht = 0;
    friend bool operator==(const TKlimaEinstellung&, const TKlimaEinstellung&) = default;
};
// A period that is no period (one end missing, backwards, out of range) reads
// as every year.
TKlimaEinstellung ReadKlimaEinstellung(const platform::TIniFile& ini);
void WriteKlimaEinstellung(platform::TIniFile& ini, const TKlimaEinstellung& e);

}  // namespace nimbar
