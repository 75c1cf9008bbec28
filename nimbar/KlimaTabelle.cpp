#include "KlimaTabelle.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace nimbar {

namespace {

// Thresholds are compared in tenths, the year file's resolution, so that a
// value typed as 25.0 is a summer day however it was computed.
// Rounded half away from zero; a year file's values are far below the range of long.
inline long Zehntel(double v)
{
    const double s = v * 10.0;
    return long(s < 0 ? s - 0.5 : s + 0.5);
}

inline void Zaehle(TKlimaMonat& k, TKlimaGroesse g, bool da, double v, int& lauf)
{
    if (da) {
        ++k.Anzahl[g];
        k.Summe[g] += v;
        lauf = 0;
    } else {
        ++k.Fehlt[g];
        if (++lauf > k.Folge[g])
            k.Folge[g] = lauf;
    }
}

void Setze(TMValue& v, double wert, int tag, int monat, int jahr)
{
    v.Wert = wert;
    v.Tag = std::uint16_t(tag);
    v.Monat = std::uint16_t(monat);
    v.Jahr = std::uint16_t(jahr);
}

bool LiesJahr(wetsub::TYearFileReader& reader, const QString& dpath, int jahr, wetsub::TDatBufTyp& buf)
{
    if (jahr < 0 || jahr > 0xFFFF)
        return false;
    const auto y = std::uint16_t(jahr);
    return reader.Read(dpath + wetsub::YearFileName(y), y, buf);
}

bool AlleMonate(const TKlimaJahr& j, TKlimaGroesse g)
{
    return std::all_of(j.Monate.begin(), j.Monate.end(), [g](const TKlimaMonat& k) { return k.Vollstaendig(g); });
}

QString JahreText(int n) { return n == 1 ? QStringLiteral("1 Jahr") : QStringLiteral("%1 Jahre").arg(n); }

// Why a month has no value of the quantity.
QString FehltText(const TKlimaMonat& k, TKlimaGroesse g)
{
    if (k.Fehlt[g] >= k.Tage)
        return QStringLiteral("Keine Werte");
    if (k.Fehlt[g] >= KlimaMaxFehltage)
        return QStringLiteral("Unvollständig: %1 von %2 Tagen fehlen").arg(k.Fehlt[g]).arg(k.Tage);
    return QStringLiteral("Unvollständig: %1 Tage fehlen, %2 davon in Folge").arg(k.Fehlt[g]).arg(k.Folge[g]);
}

QString FehlendeMonateText(const TKlimaJahr& j, TKlimaGroesse g)
{
    QStringList m;
    for (int i = 0; i < 12; ++i)
        if (!j.Monate[std::size_t(i)].Vollstaendig(g))
            m << MonatKurz(i + 1);
    return QStringLiteral("Unvollständige Monate: ") + m.join(QStringLiteral(", "));
}

}  // namespace

TKlimaJahr KlimaJahr(const wetsub::TDatBufTyp& buf, int jahr, const wetsub::TDatRecTyp& firstNextDay)
{
    using wetsub::DruckPresent;
    using wetsub::RegenPresent;
    using wetsub::TempPresent;
    TKlimaJahr j;
    j.Jahr = jahr;
    for (int m = 1; m <= 12; ++m) {
        TKlimaMonat& k = j.Monate[std::size_t(m - 1)];
        const int tage = wetsub::DaysOfMonth(m, jahr);
        k.Tage = tage;
        int lauf[KlimaGroessen] = {};
        for (int d = 1; d <= tage; ++d) {
            const wetsub::TDatRecTyp& r = buf(m, d);
            // What fell on this day was recorded the next morning.
            const wetsub::TDatRecTyp& n = d < tage ? buf(m, d + 1) : (m < 12 ? buf(m + 1, 1) : firstNextDay);

            const bool hatMin = TempPresent(r.TMin);
            const bool hatMax = TempPresent(r.TMax);
            Zaehle(k, kgTMin, hatMin, r.TMin, lauf[kgTMin]);
            Zaehle(k, kgTMax, hatMax, r.TMax, lauf[kgTMax]);
            if (hatMin) {
                if (k.TiefstMin.Jahr == 0 || r.TMin < k.TiefstMin.Wert)
                    Setze(k.TiefstMin, r.TMin, d, m, jahr);
                const long t = Zehntel(r.TMin);
                k.Frosttage += t < 0;
                k.Tropennaechte += t >= 200;
            }
            if (hatMax) {
                if (k.HoechstMax.Jahr == 0 || r.TMax > k.HoechstMax.Wert)
                    Setze(k.HoechstMax, r.TMax, d, m, jahr);
                const long t = Zehntel(r.TMax);
                k.Eistage += t < 0;
                k.Sommertage += t >= 250;
                k.HeisseTage += t >= 300;
            }

            const bool hatT = TempPresent(r.T) || (hatMin && hatMax);
            const double mittel = TempPresent(r.T) ? r.T : (r.TMin + r.TMax) / 2;
            Zaehle(k, kgT, hatT, mittel, lauf[kgT]);
            if (hatT && Zehntel(mittel) < 150)
                k.Heizgradtage += 20.0 - mittel;

            Zaehle(k, kgDruck, DruckPresent(r.Druck), r.Druck, lauf[kgDruck]);

            const bool hatRegen = RegenPresent(n.Regen);
            Zaehle(k, kgRegen, hatRegen, n.Regen, lauf[kgRegen]);
            if (hatRegen) {
                if (k.MaxRegen.Jahr == 0 || n.Regen > k.MaxRegen.Wert)
                    Setze(k.MaxRegen, n.Regen, d, m, jahr);
                const long t = Zehntel(n.Regen);
                k.Regentage01 += t >= 1;
                k.Regentage1 += t >= 10;
                k.Regentage10 += t >= 100;
            }
            k.Schneetage += n.Schnee;
        }
    }
    return j;
}

bool KlimaWert(const TKlimaJahr& j, TKlimaGroesse g, int monat, double& wert)
{
    if (monat >= 1 && monat <= 12) {
        const TKlimaMonat& k = j.Monate[std::size_t(monat - 1)];
        if (!k.Vollstaendig(g))
            return false;
        wert = g == kgRegen ? k.Summe[g] : k.Mittel(g);
        return true;
    }
    if (monat != 13 || !AlleMonate(j, g))
        return false;
    double s = 0;
    for (const TKlimaMonat& k : j.Monate)
        s += g == kgRegen ? k.Summe[g] : k.Mittel(g);
    wert = g == kgRegen ? s : s / 12;
    return true;
}

TKlimaGroesse KlimaGroesseOf(TNormalGroesse n)
{
    static constexpr TKlimaGroesse map[NormalGroessen] = {kgTMin, kgT, kgTMax, kgRegen};
    return map[n];
}

TKlimaNormale KlimaNormale(const QList<TKlimaJahr>& jahre, int von, int bis)
{
    TKlimaNormale r;
    r.VonJahr = von;
    r.BisJahr = bis;
    const bool alle = von == 0 && bis == 0;
    // Welford's running mean and sum of squared deviations.
    std::array<std::array<double, 13>, NormalGroessen> m2{};
    for (const TKlimaJahr& j : jahre) {
        if (!alle && (j.Jahr < von || j.Jahr > bis))
            continue;
        bool beigetragen = false;
        for (int n = 0; n < NormalGroessen; ++n)
            for (int c = 0; c < 13; ++c) {
                double v = 0;
                if (!KlimaWert(j, KlimaGroesseOf(TNormalGroesse(n)), c + 1, v))
                    continue;
                beigetragen = true;
                TNormalWert& w = r.Werte[std::size_t(n)][std::size_t(c)];
                ++w.Jahre;
                const double delta = v - w.Mittel;
                w.Mittel += delta / w.Jahre;
                m2[std::size_t(n)][std::size_t(c)] += delta * (v - w.Mittel);
            }
        if (beigetragen) {
            if (r.Jahre == 0 || j.Jahr < r.ErstesJahr)
                r.ErstesJahr = j.Jahr;
            if (j.Jahr > r.LetztesJahr)
                r.LetztesJahr = j.Jahr;
            ++r.Jahre;
        }
    }
    for (int n = 0; n < NormalGroessen; ++n)
        for (int c = 0; c < 13; ++c) {
            TNormalWert& w = r.Werte[std::size_t(n)][std::size_t(c)];
            if (w.Jahre >= 2)
                w.StdAbw = std::sqrt(m2[std::size_t(n)][std::size_t(c)] / (w.Jahre - 1));
        }
    return r;
}

QString NormaleText(const TKlimaNormale& n)
{
    if (n.Leer())
        return QString();
    const QString span = n.ErstesJahr == n.LetztesJahr
                             ? QString::number(n.ErstesJahr)
                             : QStringLiteral("%1–%2").arg(n.ErstesJahr).arg(n.LetztesJahr);
    return QStringLiteral("Mittel %1, %2").arg(span, JahreText(n.Jahre));
}

QList<int> ArchivJahre(const QString& dpath)
{
    static const QRegularExpression re(QStringLiteral("^W([1-9][0-9]{0,4}|0)\\.WDT$"));
    QList<int> jahre;
    const QStringList names = QDir(dpath).entryList(QDir::Files | QDir::Readable | QDir::CaseSensitive);
    for (const QString& name : names) {
        const auto m = re.match(name);
        if (!m.hasMatch())
            continue;
        const int y = m.captured(1).toInt();
        if (y <= 0xFFFF)
            jahre << y;
    }
    std::sort(jahre.begin(), jahre.end());
    return jahre;
}

QList<TKlimaJahr> ScanKlima(const QString& dpath, QList<int> jahre, QList<int>* fehlend)
{
    std::sort(jahre.begin(), jahre.end());
    jahre.erase(std::unique(jahre.begin(), jahre.end()), jahre.end());
    QList<TKlimaJahr> result;
    result.reserve(jahre.size());
    // Two buffers: the year evaluated and the one after it, which gives its
    // 1 January and, when it is evaluated next, is not read again.
    auto cur = std::make_unique<wetsub::TDatBufTyp>();
    auto next = std::make_unique<wetsub::TDatBufTyp>();
    int curJahr = -1, nextJahr = -1;
    bool curOk = false, nextOk = false;
    wetsub::TYearFileReader reader;
    for (int y : jahre) {
        if (y == nextJahr) {
            std::swap(cur, next);
            std::swap(curJahr, nextJahr);
            std::swap(curOk, nextOk);
        } else if (y != curJahr) {
            curOk = LiesJahr(reader, dpath, y, *cur);
            curJahr = y;
        }
        if (!curOk) {
            if (fehlend)
                fehlend->append(y);
            continue;
        }
        wetsub::TDatRecTyp erster;
        if (y + 1 <= 0xFFFF) {
            nextOk = LiesJahr(reader, dpath, y + 1, *next);
            nextJahr = y + 1;
            if (nextOk)
                erster = (*next)(1, 1);
        }
        result.append(KlimaJahr(*cur, y, erster));
    }
    return result;
}

TKlimaErgebnis BerechneKlima(const QString& dpath, int jahr, int von, int bis)
{
    TKlimaErgebnis r;
    QList<int> jahre;
    const bool alle = von == 0 && bis == 0;
    for (int y : ArchivJahre(dpath))
        if (alle || (y >= von && y <= bis))
            jahre << y;
    jahre << jahr;
    const QList<TKlimaJahr> scan = ScanKlima(dpath, jahre);
    for (const TKlimaJahr& j : scan)
        if (j.Jahr == jahr) {
            r.Gefunden = true;
            r.Jahr = j;
        }
    r.Normale = KlimaNormale(scan, von, bis);
    if (!r.Gefunden)
        r.Jahr.Jahr = jahr;
    return r;
}

bool ParseNormalPeriod(const QString& text, int& von, int& bis)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,5})\\s*[-–]\\s*(\\d{1,5})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int a = m.captured(1).toInt(), b = m.captured(2).toInt();
    if (a < 1 || b > 0xFFFF || a > b)
        return false;
    von = a;
    bis = b;
    return true;
}

// ---- Rows -----------------------------------------------------------------------

QList<TKlimaZeile> KlimaZeilen(const TKlimaJahr& j, const TKlimaNormale& normale)
{
    QList<TKlimaZeile> zeilen;
    // Rows are referred to by index: appending may move them.
    const auto zeile = [&](const QString& name, const QString& einheit, TZeilenArt art, int stellen) {
        TKlimaZeile z;
        z.Name = name;
        z.Einheit = einheit;
        z.Art = art;
        z.Stellen = stellen;
        zeilen.append(z);
        return zeilen.size() - 1;
    };
    // A cell of a month (c 0..11) or the year (12) that exists when the
    // quantity g is complete there.
    const auto zelle = [&](TKlimaZelle& z, TKlimaGroesse g, int c, double wert) {
        const bool da = c < 12 ? j.Monate[std::size_t(c)].Vollstaendig(g) : AlleMonate(j, g);
        z.Da = da;
        if (da)
            z.Wert = wert;
        else
            z.Hinweis = c < 12 ? FehltText(j.Monate[std::size_t(c)], g) : FehlendeMonateText(j, g);
    };
    // A count or sum of the months; the year's is the months' total.
    const auto summenZeile = [&](qsizetype i, TKlimaGroesse g, auto wert) {
        TKlimaZeile& z = zeilen[i];
        double total = 0;
        for (int c = 0; c < 12; ++c) {
            const double v = wert(j.Monate[std::size_t(c)]);
            total += v;
            zelle(z.Zellen[std::size_t(c)], g, c, v);
        }
        zelle(z.Zellen[12], g, 12, total);
    };
    const auto normalZeilen = [&](TNormalGroesse n, const QString& name, const QString& einheit, int stellen) {
        const TKlimaGroesse g = KlimaGroesseOf(n);
        const qsizetype wi = zeile(name, einheit, zaWert, stellen);
        for (int c = 0; c < 13; ++c) {
            double v = 0;
            KlimaWert(j, g, c + 1, v);
            zelle(zeilen[wi].Zellen[std::size_t(c)], g, c, v);
        }
        const qsizetype ni = zeile(name + QStringLiteral(", Normalwert"), einheit, zaWert, stellen);
        TKlimaZeile& nz = zeilen[ni];
        for (int c = 0; c < 13; ++c) {
            const TNormalWert& nw = normale.Werte[std::size_t(n)][std::size_t(c)];
            TKlimaZelle& z = nz.Zellen[std::size_t(c)];
            z.Da = nw.Jahre > 0;
            z.Wert = nw.Mittel;
            if (nw.Jahre == 0)
                z.Hinweis = QStringLiteral("Kein Jahr mit vollständigen Werten");
            else
                z.Hinweis = nw.Jahre == 1 ? QStringLiteral("Mittel aus 1 Jahr")
                                          : QStringLiteral("Mittel aus %1 Jahren").arg(nw.Jahre);
        }
        const bool prozent = n == ngRegen;
        const qsizetype ai = zeile(name + QStringLiteral(", Abweichung"),
                                   prozent ? QStringLiteral("%") : QStringLiteral("K"), zaAbweichung, prozent ? 0 : 1);
        TKlimaZeile& az = zeilen[ai];
        for (int c = 0; c < 13; ++c) {
            const TKlimaZelle& a = zeilen[wi].Zellen[std::size_t(c)];
            const TKlimaZelle& b = zeilen[ni].Zellen[std::size_t(c)];
            TKlimaZelle& z = az.Zellen[std::size_t(c)];
            if (!a.Da || !b.Da || (prozent && b.Wert <= 0)) {
                z.Hinweis = !a.Da ? a.Hinweis : b.Hinweis;
                continue;
            }
            z.Da = true;
            z.Wert = prozent ? (a.Wert - b.Wert) / b.Wert * 100.0 : a.Wert - b.Wert;
        }
    };
    const auto extremZeilen = [&](const QString& name, const QString& einheit, TKlimaGroesse g,
                                  TMValue TKlimaMonat::*feld, bool kleinstes) {
        TKlimaZeile& w = zeilen[zeile(name, einheit, zaWert, 1)];
        TKlimaZeile d;
        d.Name = name + QStringLiteral(" am");
        d.Art = zaDatum;
        TMValue jahr;
        for (int c = 0; c < 12; ++c) {
            const TMValue& v = j.Monate[std::size_t(c)].*feld;
            zelle(w.Zellen[std::size_t(c)], g, c, v.Wert);
            zelle(d.Zellen[std::size_t(c)], g, c, 0);
            if (v.Jahr != 0 && (jahr.Jahr == 0 || (kleinstes ? v.Wert < jahr.Wert : v.Wert > jahr.Wert)))
                jahr = v;
            d.Zellen[std::size_t(c)].Tag = v.Tag;
            d.Zellen[std::size_t(c)].Monat = v.Monat;
        }
        zelle(w.Zellen[12], g, 12, jahr.Wert);
        zelle(d.Zellen[12], g, 12, 0);
        d.Zellen[12].Tag = jahr.Tag;
        d.Zellen[12].Monat = jahr.Monat;
        // A month without any value of its own has no day either.
        for (auto& z : d.Zellen)
            z.Da = z.Da && z.Tag > 0;
        zeilen.append(d);
        return zeilen.size() - 1;
    };

    normalZeilen(ngTMin, QStringLiteral("Mittleres Minimum"), QStringLiteral("°C"), 1);
    normalZeilen(ngT, QStringLiteral("Mittlere Temperatur"), QStringLiteral("°C"), 1);
    normalZeilen(ngTMax, QStringLiteral("Mittleres Maximum"), QStringLiteral("°C"), 1);
    extremZeilen(QStringLiteral("Tiefstes Minimum"), QStringLiteral("°C"), kgTMin, &TKlimaMonat::TiefstMin, true);
    extremZeilen(QStringLiteral("Höchstes Maximum"), QStringLiteral("°C"), kgTMax, &TKlimaMonat::HoechstMax, false);
    normalZeilen(ngRegen, QStringLiteral("Niederschlag"), QStringLiteral("mm"), 1);
    const qsizetype maxRegen = extremZeilen(QStringLiteral("Größter Tagesniederschlag"), QStringLiteral("mm"), kgRegen,
                                            &TKlimaMonat::MaxRegen, false);
    // A dry month's largest amount is 0.0 mm on no particular day.
    for (int c = 0; c < 13; ++c) {
        TKlimaZelle& z = zeilen[maxRegen].Zellen[std::size_t(c)];
        if (z.Da && Zehntel(zeilen[maxRegen - 1].Zellen[std::size_t(c)].Wert) < 1) {
            z.Da = false;
            z.Hinweis = QStringLiteral("Kein Niederschlag");
        }
    }
    summenZeile(zeile(QStringLiteral("Niederschlagstage ≥ 0,1 mm"), QStringLiteral("Tage"), zaWert, 0), kgRegen,
                [](const TKlimaMonat& k) { return double(k.Regentage01); });
    summenZeile(zeile(QStringLiteral("Niederschlagstage ≥ 1 mm"), QStringLiteral("Tage"), zaWert, 0), kgRegen,
                [](const TKlimaMonat& k) { return double(k.Regentage1); });
    summenZeile(zeile(QStringLiteral("Niederschlagstage ≥ 10 mm"), QStringLiteral("Tage"), zaWert, 0), kgRegen,
                [](const TKlimaMonat& k) { return double(k.Regentage10); });
    summenZeile(zeile(QStringLiteral("Schneetage"), QStringLiteral("Tage"), zaWert, 0), kgRegen,
                [](const TKlimaMonat& k) { return double(k.Schneetage); });
    {
        TKlimaZeile& z = zeilen[zeile(QStringLiteral("Mittlerer Luftdruck"), QStringLiteral("hPa"), zaWert, 1)];
        for (int c = 0; c < 13; ++c) {
            double v = 0;
            KlimaWert(j, kgDruck, c + 1, v);
            zelle(z.Zellen[std::size_t(c)], kgDruck, c, v);
        }
    }
    summenZeile(zeile(QStringLiteral("Frosttage"), QStringLiteral("Tage"), zaWert, 0), kgTMin,
                [](const TKlimaMonat& k) { return double(k.Frosttage); });
    summenZeile(zeile(QStringLiteral("Eistage"), QStringLiteral("Tage"), zaWert, 0), kgTMax,
                [](const TKlimaMonat& k) { return double(k.Eistage); });
    summenZeile(zeile(QStringLiteral("Sommertage"), QStringLiteral("Tage"), zaWert, 0), kgTMax,
                [](const TKlimaMonat& k) { return double(k.Sommertage); });
    summenZeile(zeile(QStringLiteral("Heiße Tage"), QStringLiteral("Tage"), zaWert, 0), kgTMax,
                [](const TKlimaMonat& k) { return double(k.HeisseTage); });
    summenZeile(zeile(QStringLiteral("Tropennächte"), QStringLiteral("Tage"), zaWert, 0), kgTMin,
                [](const TKlimaMonat& k) { return double(k.Tropennaechte); });
    summenZeile(zeile(QStringLiteral("Heizgradtage"), QStringLiteral("Kd"), zaWert, 1), kgT,
                [](const TKlimaMonat& k) { return k.Heizgradtage; });
    return zeilen;
}

QString KlimaZahl(double v, int stellen, QChar dezimal)
{
    QString s = QString::fromLatin1(wetsub::FormatFixed(v, stellen, 0));
    if (s.startsWith(QLatin1Char('-')) &&
        std::all_of(s.begin() + 1, s.end(), [](QChar ch) { return ch == QLatin1Char('0') || ch == QLatin1Char('.'); }))
        s.remove(0, 1);
    if (dezimal != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), dezimal);
    return s;
}

QString ZellenText(const TKlimaZeile& z, int spalte, QChar dezimal, bool vorzeichen)
{
    if (spalte < 0 || spalte > 12)
        return QString();
    const TKlimaZelle& c = z.Zellen[std::size_t(spalte)];
    if (!c.Da)
        return QString();
    if (z.Art == zaDatum)
        return QStringLiteral("%1.%2.").arg(c.Tag, 2, 10, QLatin1Char('0')).arg(c.Monat, 2, 10, QLatin1Char('0'));
    QString s = KlimaZahl(c.Wert, z.Stellen, dezimal);
    if (vorzeichen && z.Art == zaAbweichung && !s.startsWith(QLatin1Char('-')) &&
        std::any_of(s.begin(), s.end(), [](QChar ch) { return ch.isDigit() && ch != QLatin1Char('0'); }))
        s.prepend(QLatin1Char('+'));
    return s;
}

QString MonatKurz(int monat)
{
    static const char* const namen[13] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul",
                                          "Aug", "Sep", "Okt", "Nov", "Dez", "Jahr"};
    if (monat < 1 || monat > 13)
        return QString();
    return QString::fromUtf8(namen[monat - 1]);
}

QByteArray KlimaCsv(const QList<TKlimaZeile>& zeilen, QChar dezimal)
{
    QString text;
    for (int c = 1; c <= 13; ++c)
        text += QLatin1Char(';') + MonatKurz(c);
    text += QStringLiteral("\r\n");
    for (const TKlimaZeile& z : zeilen) {
        text += z.Name;
        for (int c = 0; c < 13; ++c)
            text += QLatin1Char(';') + ZellenText(z, c, dezimal, false);
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

}  // namespace nimbar

namespace nimbar {

namespace {
const QString KlimaSektion = QStringLiteral("Klimatabelle");
}

TKlimaEinstellung ReadKlimaEinstellung(const platform::TIniFile& ini)
{
    TKlimaEinstellung e;
    e.NormalVon = ini.ReadInteger(KlimaSektion, QStringLiteral("NormalVon"), 0, 0, 0xFFFF);
    e.NormalBis = ini.ReadInteger(KlimaSektion, QStringLiteral("NormalBis"), 0, 0, 0xFFFF);
    if (e.NormalVon < 1 || e.NormalBis < e.NormalVon)
        e.NormalVon = e.NormalBis = 0;
    e.Ansicht = ini.ReadInteger(KlimaSektion, QStringLiteral("Ansicht"), 0, 0, 1);
    return e;
}

void WriteKlimaEinstellung(platform::TIniFile& ini, const TKlimaEinstellung& e)
{
    ini.WriteInteger(KlimaSektion, QStringLiteral("NormalVon"), e.NormalVon);
    ini.WriteInteger(KlimaSektion, QStringLiteral("NormalBis"), e.NormalBis);
    ini.WriteInteger(KlimaSektion, QStringLiteral("Ansicht"), e.Ansicht);
}

}  // namespace nimbar
