// The descriptive entries of a logger: a file's details, a stream's content
// and another thread's report.

#include "foundation/logging/logger.h"

#include "foundation/files/paths.h"
#include "foundation/logging/call_stack.h"
#include "foundation/threads/thread_id.h"

#include <QDateTime>
#include <QFileInfo>
#include <QIODevice>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace scribane {

namespace {

// Ends each line of the file-details entry; the lines are joined into one entry rather than logged
// one by one.
const QString CRLF = QStringLiteral("\r\n");

// Adds one to the depth handed on, once for each logging overload an entry passes through; the sum
// is taken as an 8-bit value.
CallDepth deeper(CallDepth depth)
{
    return CallDepth(std::uint8_t(std::uint8_t(depth) + 1));
}

// True for tab through carriage return (0x09–0x0D), for next line (0x85), and for letters, marks,
// numbers, punctuation, math and currency symbols, and space and line separators. False for other
// controls, format characters, surrogate halves, private-use and unassigned units, modifier and
// other symbols, and the paragraph separator.
bool isPrintable(QChar c)
{
    const ushort code = c.unicode();
    if ((code >= 0x09 && code <= 0x0D) || code == 0x85)
        return true;
    switch (c.category()) {
    case QChar::Letter_Lowercase:
    case QChar::Letter_Other:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Uppercase:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Mark_NonSpacing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_Other:
    case QChar::Punctuation_Open:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Math:
    case QChar::Separator_Line:
    case QChar::Separator_Space:
        return true;
    default:
        return false;
    }
}

// Every UTF-16 unit that is not printable becomes "[xHHHH]".
QString escapeNonPrintable(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // Works per UTF-16 unit, so a character outside the Basic Multilingual Plane shows as two
    // escapes, one per surrogate half. For example, 0x1B becomes "[x001B]": upper-case hex, padded
    // to four digits.
    for (const QChar c : text) {
        if (isPrintable(c))
            result += c;
        else
            result += QStringLiteral("[x") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))
                + QLatin1Char(']');
    }
    return result;
}

QString fileSystemAttributes(const QString& fn)
{
    struct statfs info {};
    // A bare file name has no directory part, so the current directory's file system is examined.
    QString folder = extractFileDir(fn);
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    // On failure, errno's text takes the place of the bracketed list.
    if (::statfs(folder.toLocal8Bit().constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // Network file systems by their magic numbers (NFS, SMB, CIFS, SMB2, FUSE
    // is left local).
    const unsigned long type = static_cast<unsigned long>(info.f_type);
    const bool network = type == 0x6969 || type == 0x517B || type == 0xFF534D42 || type == 0xFE534D42;
    // FAT (0x4d44) and exFAT (0x2011BAB0) ignore letter case and have no links.
    const bool fat = type == 0x4d44 || type == 0x2011BAB0;
    QStringList names;
    if (!fat)
        names << QStringLiteral("fsCaseSensitive");
    names << QStringLiteral("fsCasePreserving");
    names << (network ? QStringLiteral("fsNetwork") : QStringLiteral("fsLocal"));
    if (!fat)
        names << QStringLiteral("fsSymLink");
    QString list;
    // Each name gets a leading ", ", and the mid(1) below removes only the very first comma.
    for (const QString& name : names)
        list += QStringLiteral(", ") + name;
    return QLatin1Char('[') + list.mid(1) + QLatin1Char(']');
}

QString fileTime(const struct statx_timestamp& stamp)
{
    // Whole seconds become milliseconds, and the nanoseconds are truncated to milliseconds: tv_sec
    // 1 with tv_nsec 999999999 gives 1999 ms. The result is shown in local time, with the
    // milliseconds after a colon.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000LL + stamp.tv_nsec / 1000000);
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
}

QString fileDateTimeInfo(const QString& fn)
{
    struct statx info {};
    // Asks for birth, access and modification times; stx_mask reports which ones were filled in,
    // and an error yields errno's text instead of the times.
    if (::statx(AT_FDCWD, fn.toLocal8Bit().constData(), 0, STATX_BTIME | STATX_ATIME | STATX_MTIME, &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // When the file system keeps no birth time, STATX_BTIME is missing from the mask and the
    // modification time is shown as the creation time.
    const QString created = (info.stx_mask & STATX_BTIME) ? fileTime(info.stx_btime) : fileTime(info.stx_mtime);
    return QStringLiteral("Created: %1 | Last Access: %2 | Time Stamp: %3")
        .arg(created, fileTime(info.stx_atime), fileTime(info.stx_mtime));
}

// The file's attributes as the run-time's attribute bits.
int fileAttributes(const QString& fn)
{
    struct stat info {};
    // lstat describes a symbolic link itself, which is what lets faSymLink be set; the -1 for a
    // failure becomes faInvalid in attributeNames.
    if (::lstat(fn.toLocal8Bit().constData(), &info) != 0)
        return -1;
    int attributes = 0;
    // Read-only means no write bit for owner, group or others.
    if ((info.st_mode & 0222) == 0)
        attributes |= 0x1; // faReadOnly
    // The trailing delimiter is removed first, so a directory path such as "/a/.cache/" still
    // counts as hidden.
    if (extractFileName(excludeTrailingPathDelimiter(fn)).startsWith(QLatin1Char('.')))
        attributes |= 0x2; // faHidden
    if (S_ISDIR(info.st_mode))
        attributes |= 0x10; // faDirectory
    if (S_ISLNK(info.st_mode))
        attributes |= 0x400; // faSymLink
    // faNormal only ever stands alone: it is set just when none of the other bits applied.
    if (attributes == 0)
        attributes = 0x80; // faNormal
    return attributes;
}

QString attributeNames(int attributes)
{
    // Bit values paired with names; a set bit that is missing from this table is never named.
    static const std::pair<int, const char*> names[] = {
        {0x1, "faReadOnly"},    {0x2, "faHidden"},      {0x4, "faSysFile"},    {0x8, "faVolumeID"},
        {0x10, "faDirectory"},  {0x20, "faArchive"},    {0x80, "faNormal"},    {0x100, "faTemporary"},
        {0x400, "faSymLink"},   {0x800, "faCompressed"}, {0x4000, "faEncrypted"}, {0x10000, "faVirtual"},
    };
    QStringList present;
    // -1 has every bit set, so a failed lstat reads as "faInvalid" followed by every name in the
    // table and then "faAnyFile".
    if (attributes == -1)
        present << QStringLiteral("faInvalid");
    for (const auto& [bit, name] : names) {
        if (attributes & bit)
            present << QLatin1String(name);
    }
    // Needs all nine low bits, 0x40 among them, which fileAttributes never sets; of its results,
    // only -1 reaches this name.
    if ((attributes & 0x1FF) == 0x1FF)
        present << QStringLiteral("faAnyFile");
    return present.join(QStringLiteral(", "));
}

bool isReadOnly(const QString& fn)
{
    struct stat info {};
    // Unlike fileAttributes, this follows symbolic links, and a path that cannot be stat'ed counts
    // as not read-only.
    return ::stat(fn.toLocal8Bit().constData(), &info) == 0 && (info.st_mode & 0222) == 0;
}

} // namespace

void TLogger::logFileDetails(const QString& fn, TLogLevel level)
{
    const QFileInfo info(fn);
    // Builds one entry of seven lines: the quoted name, then whether the file and its directory
    // exist, the read-only state, the file-system attributes, the times and the file attributes.
    // Each is queried separately on the same path.
    QString message = QStringLiteral("File details on \"") + fn + QLatin1Char('"') + CRLF;
    message += Format(QStringLiteral("  File Exists? %s"), {boolToStr(info.isFile())}) + CRLF;
    // Tests the part of fn before its last delimiter, so the answer does not depend on whether the
    // file itself exists.
    message += Format(QStringLiteral("  Dir Exists? %s"), {boolToStr(QFileInfo(extractFileDir(fn)).isDir())}) + CRLF;
    message += Format(QStringLiteral("  Is readonly? %s"), {boolToStr(isReadOnly(fn))}) + CRLF;
    message += Format(QStringLiteral("  File System Attributes: %s"), {fileSystemAttributes(fn)}) + CRLF;
    message += Format(QStringLiteral("  File DateTime Info: %s"), {fileDateTimeInfo(fn)}) + CRLF;
    message += Format(QStringLiteral("  File Attributes: %s"), {attributeNames(fileAttributes(fn))}) + CRLF;
    // Uses a fixed depth of 3 rather than a parameter, and attaches no exception.
    log(message, level, nullptr, CallDepth{3});
}

void TLogger::logStream(QIODevice& AStream, const QString& s, TLogLevel level, CallDepth callDepth)
{
    QString content;
    // A random-access device is read from its start whatever its position. The position is then
    // restored, so the caller's own reads or writes continue where they were.
    if (AStream.isOpen() && !AStream.isSequential()) {
        const qint64 position = AStream.pos();
        AStream.seek(0);
        content = QString::fromUtf8(AStream.readAll());
        AStream.seek(position);
    } else if (AStream.isOpen()) {
        content = QString::fromUtf8(AStream.peek(AStream.bytesAvailable()));
    }
    // The UTF-8 decoded content is appended straight after s, with no separator.
    log(s + escapeNonPrintable(content), level, nullptr, deeper(callDepth));
}

void TLogger::logStream(QIODevice& AStream, const QString& formatstr, const FormatArgs& formatargv,
                        TLogLevel level, CallDepth callDepth)
{
    QString message;
    // A format error does not stop the entry: the raw format string is logged, followed by the
    // exception's message in brackets.
    try {
        message = Format(formatstr, formatargv);
    } catch (const Exception& e) {
        message = formatstr + QStringLiteral(" [") + e.message() + QLatin1Char(']');
    }
    // This overload adds a frame and the other adds one more, so the entry is logged at callDepth
    // plus two.
    logStream(AStream, message, level, deeper(callDepth));
}

void TLogger::printThreadStackTrace(std::uint32_t threadID, TLogLevel logLevel)
{
    // Only the calling thread's own stack can be read here.
    if (threadID != currentThreadId()) {
        // Any other thread gets only this marker line, at the requested level.
        log(QStringLiteral("<COULD NOT GET THREAD INFO>"), logLevel);
        return;
    }
    // Cleared beforehand because -1 is both a valid priority and getpriority's failure value.
    errno = 0;
    const int priority = ::getpriority(PRIO_PROCESS, threadID);
    // The suspended flag is always false, since the thread described is the one running this code.
    log(QStringLiteral("Thread with ID ") + QString::number(threadID) + QStringLiteral(" has priority ")
            + QString::number(priority) + QStringLiteral(". Is it suspended? ") + boolToStr(false),
        logLevel);
    // The call stack follows as a separate entry, after the priority line.
    log(currentCallStack(), logLevel);
}

} // namespace scribane
