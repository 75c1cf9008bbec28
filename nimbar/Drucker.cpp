#include "Drucker.h"

#include "platform/IoError.h"
#include "platform/Modal.h"
#include "platform/PosixFile.h"

#include <QFile>
#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbar {

void UsePdfPage(QPrinter& printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
}

TPdfDatei::TPdfDatei(const QString& target) : FTarget(target)
{
    FFinal = QFile::encodeName(platform::WriteTarget(target));
    QByteArray tmp;
    const int fd = platform::CreateTemporary(FFinal, tmp);
    if (fd < 0) {
        FError = errno;
        return;
    }
    ::close(fd);  // the printer opens it by its name
    FTemp = tmp;
}

TPdfDatei::~TPdfDatei()
{
    if (!FTemp.isEmpty())
        ::unlink(FTemp.constData());
}

QString TPdfDatei::PrintName() const { return FTemp.isEmpty() ? QString() : QFile::decodeName(FTemp); }

namespace {

// Whether the PDF in fd ends as a whole PDF does: "startxref", the offset of
// the cross-reference table, which begins there with "xref", and "%%EOF".
// A write that failed on the way (a full disk, a size limit) leaves no such
// end, or an offset that no longer points at the table.
bool wholePdf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 32)
        return false;
    char tail[64];
    const qint64 from = std::max<qint64>(0, st.st_size - qint64(sizeof tail));
    const qsizetype n = platform::ReadFullAt(fd, tail, qsizetype(st.st_size - from), from);
    if (n <= 0)
        return false;
    const QByteArray end = QByteArray(tail, n).trimmed();
    if (!end.endsWith("%%EOF"))
        return false;
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0)
        return false;
    bool ok = false;
    const qint64 xref = end.mid(at + 9, end.size() - 5 - at - 9).trimmed().toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= st.st_size)
        return false;
    char head[4];
    return platform::ReadFullAt(fd, head, 4, xref) == 4 && std::memcmp(head, "xref", 4) == 0;
}

// The system's reason why the printer could not write the whole file: one
// byte more is tried at its end, which fails the same way (no room, beyond
// the size limit) while the cause lasts.
int whyShort(const QByteArray& name)
{
    platform::TFileHandle fd(::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid())
        return errno;
    if (::write(fd.get(), "\n", 1) != 1)
        return errno != 0 ? errno : EIO;
    if (const int e = platform::SyncFile(fd.get()))
        return e;
    return 0;
}

}  // namespace

QString TPdfDatei::Commit()
{
    const auto failed = [this](const QString& reason) {
        return platform::IoErrorText(QStringLiteral("Schreiben"), FTarget, reason);
    };
    if (FTemp.isEmpty())
        return failed(platform::ErrnoText(FError != 0 ? FError : EIO));
    const QByteArray tmp = FTemp;
    const auto drop = [&] {
        ::unlink(tmp.constData());
        FTemp.clear();
    };
    int e = 0;
    {
        platform::TFileHandle fd(::open(tmp.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        if (!fd.valid()) {
            e = errno;
            drop();
            return failed(platform::ErrnoText(e));
        }
        if (!wholePdf(fd.get())) {
            fd.reset();
            e = whyShort(tmp);
            drop();
            return failed(e != 0 ? platform::ErrnoText(e) : QStringLiteral("Die PDF-Datei wurde nicht vollständig geschrieben"));
        }
        // The printer's file has the temporary file's private mode: the
        // old file's, or what a new file of the user gets.
        struct stat old {};
        mode_t mode = 0;
        if (::stat(FFinal.constData(), &old) == 0) {
            mode = old.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(022);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        (void)!::fchmod(fd.get(), mode);
        e = platform::SyncFile(fd.get());
        if (e == 0 && ::close(fd.release()) != 0 && errno != EINTR)
            e = errno;
    }
    if (e == 0 && ::rename(tmp.constData(), FFinal.constData()) != 0)
        e = errno;
    if (e != 0) {
        drop();
        return failed(platform::ErrnoText(e));
    }
    FTemp.clear();
    // Only a failing device makes the rename's durability doubtful.
    if (platform::SyncFolderOf(QFile::decodeName(FFinal)) == EIO)
        return failed(platform::ErrnoText(EIO));
    return QString();
}

QString TPdfDatei::Commit(const QPrinter& printer)
{
    if (printer.printerState() == QPrinter::Error) {
        if (!FTemp.isEmpty())
            ::unlink(FTemp.constData());
        FTemp.clear();
        return platform::IoErrorText(QStringLiteral("Schreiben"), FTarget,
                                     QStringLiteral("Die PDF-Ausgabe meldet einen Fehler"));
    }
    return Commit();
}

QString TDruckerListe::PdfPrinterName() { return QStringLiteral("PDF-Datei"); }

TDruckerListe::TDruckerListe() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    const QString def = QPrinterInfo::defaultPrinterName();
    for (const QString& n : QPrinterInfo::availablePrinterNames())
        FNames << n;
    FNames << PdfPrinterName();
    FDefault = def.isEmpty() ? FNames.size() - 1 : std::max<int>(0, FNames.indexOf(def));
    AskPdfFileName = [](const QString& proposal) {
        QFileDialog dlg(nullptr, QStringLiteral("Ausdruck als PDF-Datei speichern"), proposal,
                        QStringLiteral("PDF-Dateien (*.pdf)"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(QStringLiteral("pdf"));
        dlg.selectFile(proposal);
        if (platform::ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().constFirst();
    };
    Select(-1);
}

TDruckerListe::~TDruckerListe() = default;

void TDruckerListe::Select(int index)
{
    FIndex = (index < 0 || index >= FNames.size()) ? FDefault : index;
    if (IsPdf()) {
        UsePdfPage(*FPrinter);
    } else {
        // The same QPrinter may have been set to PDF by an earlier choice, so the native format is
        // restored before the printer is named. Unlike UsePdfPage, this branch leaves the
        // orientation alone.
        FPrinter->setOutputFormat(QPrinter::NativeFormat);
        FPrinter->setPrinterName(FNames.at(FIndex));
        FPrinter->setPageSize(QPageSize(QPageSize::A4));
    }
}

QPageLayout::Orientation TDruckerListe::Orientation() const { return FPrinter->pageLayout().orientation(); }

void TDruckerListe::SetPortrait() { FPrinter->setPageOrientation(QPageLayout::Portrait); }

bool TDruckerListe::BeginJob(const QString& title, const QString& folder)
{
    FPrinter->setDocName(title);
    if (IsPdf()) {
        // Folder and title are simply joined, so the folder must end with a separator. With no
        // AskPdfFileName set, the job counts as cancelled.
        const QString file = AskPdfFileName ? AskPdfFileName(folder + title + QStringLiteral(".pdf")) : QString();
        if (file.isEmpty())
            return false;
        FPdf = std::make_unique<TPdfDatei>(file);
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
        FPrinter->setOutputFileName(FPdf->PrintName());
    }
    return true;
}

void TDruckerListe::EndJob()
{
    const std::unique_ptr<TPdfDatei> pdf = std::move(FPdf);
    if (!pdf) {
        if (FPrinter->printerState() == QPrinter::Error)
            throw platform::EInOutError(
                QStringLiteral("Der Drucker \"%1\" meldet einen Fehler; der Ausdruck ist nicht vollständig.").arg(Name()));
        return;
    }
    const QString error = pdf->Commit(*FPrinter);
    if (!error.isEmpty())
        throw platform::EInOutError(error);
}

// Without a Commit the target file stays untouched.
void TDruckerListe::AbortJob() { FPdf.reset(); }

}  // namespace nimbar
