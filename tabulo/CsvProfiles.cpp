#include "tabulo/CsvProfiles.h"

#include <QRegularExpression>

namespace tabulo {

namespace {

TProfile dwdKl()
{
    // The German weather service's daily climate values (produkt_klima_tag_*.txt):
    // ";" without quotes, blanks before the values, the date as 20231230 in
    // MESS_DATUM, -999 for a missing value. PM is the station's pressure;
    // RSK of a date is what fell from that morning to the next.
    TProfile p{QStringLiteral("dwd-kl"), QStringLiteral("DWD Tageswerte (KL)"), {}};
    TCsvLayout& l = p.Layout;
    l.Settings = {QChar(), QChar(u';'), QChar(u'.'), 0};
    l.FirstLine = 2;
    l.Ext.DateColName = QStringLiteral("MESS_DATUM");
    l.Ext.ColNames = {QStringLiteral("TNK"), QStringLiteral("TMK"), QStringLiteral("TXK"), QStringLiteral("RSK"),
                      QStringLiteral("PM")};
    l.Ext.Date.Form = dfCompact;
    l.Ext.Missing = {QStringLiteral("-999")};
    l.Ext.StationPressure = true;
    l.Ext.RainNextDay = true;
    return p;
}

TProfile noaaDaily()
{
    // US daily summaries (GHCN-Daily as CSV): quoted fields, ISO dates in
    // DATE, an empty field for a missing value, °F and inches.
    TProfile p{QStringLiteral("noaa-daily"), QStringLiteral("NOAA Daily Summaries"), {}};
    TCsvLayout& l = p.Layout;
    l.Settings = {QChar(u'"'), QChar(u','), QChar(u'.'), 0};
    l.FirstLine = 2;
    l.Cols[qnPress] = 0;
    l.Ext.DateColName = QStringLiteral("DATE");
    l.Ext.ColNames = {QStringLiteral("TMIN"), QStringLiteral("TAVG"), QStringLiteral("TMAX"), QStringLiteral("PRCP"),
                      QString()};
    l.Ext.Date.Form = dfIso;
    l.Ext.Missing = {QString()};
    l.Ext.Units = {tuFahrenheit, ruInch, puHPa};
    return p;
}

TProfile meteostatDaily()
{
    // Meteostat's daily data: date,tavg,tmin,tmax,prcp,snow,wdir,wspd,wpgt,pres,tsun;
    // empty fields for missing values, pressure at sea level, precipitation
    // the calendar day's sum.
    TProfile p{QStringLiteral("meteostat-daily"), QStringLiteral("Meteostat Tageswerte"), {}};
    TCsvLayout& l = p.Layout;
    l.Settings = {QChar(u'"'), QChar(u','), QChar(u'.'), 0};
    l.FirstLine = 2;
    l.Ext.DateColName = QStringLiteral("date");
    l.Ext.ColNames = {QStringLiteral("tmin"), QStringLiteral("tavg"), QStringLiteral("tmax"), QStringLiteral("prcp"),
                      QStringLiteral("pres")};
    l.Ext.Date.Form = dfIso;
    l.Ext.Missing = {QString()};
    l.Ext.RainNextDay = true;
    return p;
}

TProfile cumulusDayfile()
{
    // The station program's dayfile.txt, without a header: date dd/mm/yy
    // (separators as the writer's locale), minimum temperature in field 5,
    // maximum in 7, the day's rain in 15, the mean in 16; it keeps no mean
    // pressure.
    TProfile p{QStringLiteral("cumulus-dayfile"), QStringLiteral("Cumulus dayfile.txt"), {}};
    TCsvLayout& l = p.Layout;
    l.Settings = {QChar(), QChar(u','), QChar(u'.'), 0};
    l.FirstLine = 1;
    l.Cols = {5, 16, 7, 15, 0};
    l.Ext.Date = {dfDmySlash, true, 0};
    l.Ext.RainNextDay = true;
    return p;
}

// The header's names, trimmed and without quotes.
QStringList headerNames(QStringView line, QChar delimiter)
{
    QStringList names;
    for (const QString& f : line.toString().split(delimiter)) {
        QString t = f.trimmed();
        if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
            t = t.mid(1, t.size() - 2);
        names << t;
    }
    return names;
}

bool holdsAll(const QStringList& names, std::initializer_list<const char*> wanted, Qt::CaseSensitivity cs)
{
    for (const char* w : wanted)
        if (!names.contains(QLatin1String(w), cs))
            return false;
    return true;
}

const QRegularExpression& dayFileStart()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{2})([./-])(\\d{2})\\2(\\d{2})([,;\\t])"));
    return re;
}

}  // namespace

const std::vector<TProfile>& Profiles()
{
    static const std::vector<TProfile> profiles{dwdKl(), noaaDaily(), meteostatDaily(), cumulusDayfile()};
    return profiles;
}

const TProfile* FindProfile(const QString& name)
{
    for (const TProfile& p : Profiles())
        if (p.Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TCsvLayout ProfileLayout(const TProfile& profile, const TTextLines& lines)
{
    TCsvLayout l = profile.Layout;
    if (profile.Name != QLatin1String("cumulus-dayfile") || lines.isEmpty())
        return l;
    const QRegularExpressionMatch m = dayFileStart().match(lines[0].toString());
    if (!m.hasMatch())
        return l;
    const QChar dateSep = m.captured(2)[0];
    l.Ext.Date.Form = dateSep == u'.' ? dfDmyDot : dateSep == u'-' ? dfDmyDash : dfDmySlash;
    l.Settings.ColSeparator = m.captured(5)[0];
    // A locale with a decimal comma writes ";" between the fields.
    l.Settings.DecSeparator = l.Settings.ColSeparator == u',' ? QChar(u'.') : QChar(u',');
    if (l.Settings.ColSeparator == u'\t') {
        // Tabs say nothing about the decimal separator: the fields do.
        const QString rest = lines[0].toString();
        l.Settings.DecSeparator = rest.contains(QLatin1Char(',')) ? QChar(u',') : QChar(u'.');
    }
    return l;
}

const TProfile* MatchProfile(const TTextLines& lines)
{
    if (lines.isEmpty())
        return nullptr;
    const QStringView first = lines[0];
    const QStringList semi = headerNames(first, QChar(u';'));
    if (holdsAll(semi, {"STATIONS_ID", "MESS_DATUM", "TMK"}, Qt::CaseSensitive))
        return FindProfile(QStringLiteral("dwd-kl"));
    const QStringList comma = headerNames(first, QChar(u','));
    if (holdsAll(comma, {"STATION", "DATE"}, Qt::CaseSensitive) &&
        (comma.contains(QLatin1String("TMAX")) || comma.contains(QLatin1String("PRCP")) ||
         comma.contains(QLatin1String("TAVG"))))
        return FindProfile(QStringLiteral("noaa-daily"));
    if (!comma.isEmpty() && comma.first() == QLatin1String("date") && holdsAll(comma, {"tavg", "tmin", "tmax"}, Qt::CaseSensitive))
        return FindProfile(QStringLiteral("meteostat-daily"));
    const QRegularExpressionMatch m = dayFileStart().match(first.toString());
    if (m.hasMatch() && first.count(m.captured(5)[0]) >= 15)
        return FindProfile(QStringLiteral("cumulus-dayfile"));
    return nullptr;
}

}  // namespace tabulo
