#include "platform/excel/xlsx_archive.h"

#include "platform/excel/excel_error.h"
#include "platform/zip/zip_io.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <mutex>
#include <new>

namespace scribane::excel {

namespace {

std::mutex limitsMutex;
XlsxArchive::Limits currentLimits;

using zip::zipErrorText;

// A size as people read it: "57 KB", "900 MiB".
using zip::sizeText;

} // namespace

XlsxArchive::Limits XlsxArchive::limits()
{
    std::lock_guard<std::mutex> lock(limitsMutex);
    return currentLimits;
}

void XlsxArchive::setLimits(const Limits& limits)
{
    std::lock_guard<std::mutex> lock(limitsMutex);
    currentLimits = limits;
}

XlsxArchive::~XlsxArchive()
{
    if (FZip)
        zip_discard(FZip);
}

std::unique_ptr<XlsxArchive> XlsxArchive::open(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        raiseCannotOpen(path, QStringLiteral("the file does not exist"));
    if (!info.isFile())
        raiseCannotOpen(path, QStringLiteral("it is not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raiseCannotOpen(path, file.errorString());
    const QByteArray head = file.read(4);
    file.close();
    if (!head.startsWith("PK\x03\x04") && !head.startsWith("PK\x05\x06"))
        raiseNotWorkbook(path);

    std::unique_ptr<XlsxArchive> archive(new XlsxArchive);
    archive->FPath = path;
    archive->FLimits = limits();
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        raiseCannotOpen(path, QString::fromLocal8Bit(std::strerror(errno)));
    int code = 0;
    archive->FZip = zip::openForReading(fd, &code);
    if (!archive->FZip) {
        ::close(fd);
        raiseCannotOpen(path, QStringLiteral("the zip archive is damaged (%1)").arg(zipErrorText(code)));
    }
    const zip_int64_t count = zip_get_num_entries(archive->FZip, 0);
    if (count < 0 || static_cast<quint64>(count) > archive->FLimits.entries)
        raiseCannotOpen(path, QStringLiteral("it holds %1 zip entries, more than the %2 a workbook may hold")
                                  .arg(count)
                                  .arg(archive->FLimits.entries));
    return archive;
}

void XlsxArchive::raiseDamaged(const QString& cause) const
{
    raiseCannotOpen(FPath, cause);
}

std::optional<QByteArray> XlsxArchive::read(const QString& requested)
{
    QString name = requested;
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    const QByteArray raw = name.toUtf8();
    const zip_int64_t index = zip_name_locate(FZip, raw.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return std::nullopt;
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_stat_index(FZip, static_cast<zip_uint64_t>(index), 0, &status) != 0 ||
        (status.valid & (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) != (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE))
        raiseDamaged(QStringLiteral("the zip entry \"%1\" cannot be read").arg(name));
    if ((status.valid & ZIP_STAT_ENCRYPTION_METHOD) && status.encryption_method != ZIP_EM_NONE)
        raiseDamaged(QStringLiteral("the zip entry \"%1\" is encrypted").arg(name));
    if (status.size > FLimits.entryBytes)
        raiseDamaged(QStringLiteral("the zip entry \"%1\" would inflate to %2, more than the %3 one entry may take")
                         .arg(name, sizeText(status.size), sizeText(FLimits.entryBytes)));
    if (status.comp_method != ZIP_CM_STORE && status.size > FLimits.ratioFloor &&
        static_cast<double>(status.size) > static_cast<double>(FLimits.ratio) * static_cast<double>(status.comp_size))
        raiseDamaged(QStringLiteral("the zip entry \"%1\" would inflate from %2 to %3, more than %4 times its stored "
                                    "size, as compression bombs do")
                         .arg(name, sizeText(status.comp_size), sizeText(status.size), QString::number(FLimits.ratio)));
    if (FInflated + status.size > FLimits.totalBytes || FInflated + status.size < FInflated)
        raiseDamaged(QStringLiteral("its entries would inflate to more than %1 with \"%2\" (%3), the most one "
                                    "workbook may take")
                         .arg(sizeText(FLimits.totalBytes), name, sizeText(status.size)));

    QByteArray bytes = zip::readWholeEntry(FZip, static_cast<zip_uint64_t>(index), status, name,
                                           [this](const QString& cause) { raiseDamaged(cause); });
    FInflated += status.size;
    return bytes;
}

} // namespace scribane::excel
