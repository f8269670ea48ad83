#pragma once
// A workbook's zip archive opened for reading, with bounds against
// compression bombs: the number of entries, each entry's inflated size,
// the inflated size of all the entries read, and each large entry's ratio of
// inflated to stored size are checked from the central directory before an
// entry is inflated, and no entry is inflated past its recorded size.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct zip;

namespace scribane::excel {

class XlsxArchive {
public:
    struct Limits {
        quint64 entries = 10000;
        quint64 entryBytes = quint64(256) << 20;
        quint64 totalBytes = quint64(512) << 20;
        // Inflated against stored size, for entries above `ratioFloor`.
        // Sheets of repeated rows deflate at up to a few hundred to one;
        // deflate cannot pass about 1030 to one, where bombs sit.
        quint64 ratio = 500;
        quint64 ratioFloor = quint64(1) << 20;
        // Filled cells of all the sheets read (each kept takes about a
        // hundred bytes); lists hold a few thousand.
        quint64 cells = 4000000;
    };
    static Limits limits();
    // Applies to archives opened afterwards.
    static void setLimits(const Limits& limits);

    // Opens `path`. A file that is no zip archive raises "<path> is not an
    // .xlsx workbook"; a damaged archive or one with too many entries raises
    // "<path> cannot be opened: <cause>."
    static std::unique_ptr<XlsxArchive> open(const QString& path);
    ~XlsxArchive();
    XlsxArchive(const XlsxArchive&) = delete;
    XlsxArchive& operator=(const XlsxArchive&) = delete;

    const QString& path() const { return FPath; }
    // The bounds this archive was opened with.
    const Limits& openedLimits() const { return FLimits; }
    // The inflated bytes of an entry (names match ignoring case and a
    // leading "/"); nullopt when there is no such entry. Raises when the
    // entry is damaged or would pass a bound.
    std::optional<QByteArray> read(const QString& name);

private:
    XlsxArchive() = default;
    [[noreturn]] void raiseDamaged(const QString& cause) const;

    QString FPath;
    struct zip* FZip = nullptr;
    Limits FLimits;
    quint64 FInflated = 0;
};

} // namespace scribane::excel
