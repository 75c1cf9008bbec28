#include "stavio/WsMessages.h"

#include "platform/IoError.h"

#include <QLocale>

namespace stavio {

namespace {

QString fileMessage(const QString& name, const QString& what)
{
    return QStringLiteral("Datei: ") + name + QStringLiteral("\r\n") + what;
}

}  // namespace

QString FormatText(TDataFormat fmt)
{
    switch (fmt) {
    case dfWS0:
        return QStringLiteral(" WS (alt)");
    case dfWS4:
        return QStringLiteral(" WS 4");
    case dfUnknown:
        break;
    }
    return QString();
}

QString CountText(qint64 count) { return QString::number(count) + QStringLiteral(" Datensätze"); }

QString TooLargeText(const QString& fileName, qint64 size)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    return fileMessage(fileName, QStringLiteral("ist mit %1 Bytes größer als jede Monatsdatei (höchstens %2 Bytes) "
                                                "und wird nicht gelesen!")
                                     .arg(de.toString(size), de.toString(MaxMonthFileSize)));
}

QString LoadMessage(const TLoadResult& r)
{
    switch (r.Status) {
    case TLoadStatus::Ok:
        break;
    case TLoadStatus::NotFound:
        return fileMessage(r.FileName, QStringLiteral("nicht gefunden!"));
    case TLoadStatus::CannotOpen:
        return fileMessage(r.FileName, QStringLiteral("kann nicht geöffnet werden!"));
    case TLoadStatus::UnknownFormat:
        return QStringLiteral("UnbekanntesFormat!");
    case TLoadStatus::ReadError:
        return platform::IoErrorText(QStringLiteral("Lesen"), r.FileName, platform::ErrnoText(r.Error));
    case TLoadStatus::TooLarge:
        return TooLargeText(r.FileName, r.Size);
    }
    return QString();
}

QString SaveMessage(const TSaveResult& r) { return r.Saved ? QString() : r.WriteError; }

QStringList ExportErrors(const TExportResult& r)
{
    if (r.Status == TExportStatus::NoData)
        return {NoDataText};
    switch (r.Previous) {
    case TPreviousStatus::Ok:
        break;
    case TPreviousStatus::NotConverted:
        return {NotConvertedText};
    case TPreviousStatus::NotFound:
        return {fileMessage(r.PreviousFile, QStringLiteral("nicht gefunden!"))};
    case TPreviousStatus::CannotOpen:
        return {fileMessage(r.PreviousFile, QStringLiteral("kann nicht geöffnet werden!"))};
    case TPreviousStatus::TooLarge:
        return {fileMessage(r.PreviousFile, QStringLiteral("ist größer als jede Monatsdatei und wird nicht gelesen!"))};
    }
    return {};
}

QString ExportInfo(const TExportResult& r)
{
    if (r.Status != TExportStatus::Written)
        return QString();
    return QStringLiteral("Daten für ") + MonthName(r.Month) + QLatin1Char(' ') + QString::number(r.Year) +
           QStringLiteral(" wurden nach\r\n") + r.YearFile + QStringLiteral(" gespeichert!");
}

}  // namespace stavio
