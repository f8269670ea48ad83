/*
 * Works out which encoding a language file uses, in this order: a byte-order mark at the start of
 * the file, then an answer cached in encodings.cfg, then a fixed code page for the Arabic file
 * names, then uchardet run over the whole file. A cached answer is used only while the file's size
 * and modification time match the stamp stored with it. Each answer reached past the cache is
 * written back with a fresh stamp. While that work runs, a notice is shown through hooks that the
 * application installs under a mutex. Each detection works on its own copy of those hooks.
 */
#include "foundation/text/encoding_detection.h"

#include "foundation/files/paths.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/text/mem_ini_file.h"

#include <QFile>
#include <QFileInfo>

#include <uchardet/uchardet.h>

#include <memory>
#include <mutex>

namespace scribane {

namespace {

// One row of the table below. The detector's charset name is matched ignoring case. Several names
// share a code page, and codePage 0 marks plain ASCII.
struct CharsetCodePage {
    const char* name;
    int codePage;
    const char* language;
};

// The detector's charset names and the Windows code pages they stand for.
constexpr CharsetCodePage charsetCodePages[] = {
    {"ASCII", 0, "ASCII"},
    {"UTF-8", 65001, "Unicode"},
    {"X-ISO-10646-UCS-4-3412", 12001, "Unicode"},
    {"UTF-16BE", 1201, "Unicode"},
    {"UTF-32BE", 12001, "Unicode"},
    {"X-ISO-10646-UCS-4-2143", 12000, "Unicode"},
    {"UTF-32LE", 12000, "Unicode"},
    {"UTF-16LE", 1200, "Unicode"},
    {"ISO-8859-5", 28595, "russian"},
    {"windows-1251", 1251, "russian"},
    {"KOI8-R", 20866, "russian"},
    {"x-mac-cyrillic", 10007, "russian"},
    {"MAC-CYRILLIC", 10007, "russian"},
    {"IBM866", 866, "russian"},
    {"IBM855", 855, "russian"},
    {"ISO-8859-7", 28597, "greek"},
    {"windows-1253", 1253, "greek"},
    {"ISO-8859-8", 28598, "hebrew"},
    {"windows-1255", 1255, "hebrew"},
    {"Big5", 950, "ch"},
    {"ISO-2022-CN", 50227, "ch"},
    {"ISO-2022-JP", 50222, "japanese"},
    {"ISO-2022-KR", 50225, "kr"},
    {"EUC-JP", 51932, "japanese"},
    {"EUC-KR", 51949, "kr"},
    {"x-euc-tw", 51950, "ch"},
    {"EUC-TW", 51950, "ch"},
    {"Shift_JIS", 932, "japanese"},
    {"GB18030", 54936, "ch"},
    {"HZ-GB-2312", 52936, "ch"},
    {"windows-1252", 1252, "eu"},
    {"ISO-8859-1", 28591, "eu"},
    {"ISO-8859-15", 28605, "eu"},
    {"windows-1250", 1250, "ce"},
    {"ISO-8859-2", 28592, "ce"},
    {"IBM852", 852, "ce"},
    {"MAC-CENTRALEUROPE", 10029, "ce"},
    {"ISO-8859-3", 28593, "eu"},
    {"ISO-8859-4", 28594, "baltic"},
    {"ISO-8859-13", 28603, "baltic"},
    {"windows-1257", 1257, "baltic"},
    {"ISO-8859-9", 28599, "turkish"},
    {"windows-1254", 1254, "turkish"},
    {"ISO-8859-6", 28596, "arabic"},
    {"windows-1256", 1256, "arabic"},
    {"TIS-620", 874, "thai"},
    {"ISO-8859-11", 874, "thai"},
    {"windows-1258", 1258, "vietnamese"},
};

// Searches the table in order. The result keeps the caller's spelling of the name, so "utf-8"
// gives {"utf-8", 65001, "Unicode"}. An unknown name gets code page -1 and language "Unknown", and
// an empty name is also reported as "Unknown".
TCharsetInfo charsetInfoOf(const QString& name)
{
    for (const CharsetCodePage& entry : charsetCodePages)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return {name, entry.codePage, QString::fromLatin1(entry.language)};
    return {name.isEmpty() ? QStringLiteral("Unknown") : name, -1, QStringLiteral("Unknown")};
}

// Guards installedNotice() against being read and replaced at the same time.
std::mutex noticeLock;
// A function-local static, so the hooks are built on first use. Until SetDetectionNoticeHooks is
// called, both functions are empty.
TDetectionNoticeHooks& installedNotice()
{
    static TDetectionNoticeHooks hooks;
    return hooks;
}

// Shows the detection notice and closes it on every way out.
class DetectionNotice {
public:
    // The hooks are copied under the lock, and show is called after the lock is released. A hook
    // that itself calls SetDetectionNoticeHooks therefore cannot deadlock on the non-recursive
    // mutex. Replacing the hooks mid-detection also leaves this notice paired with the close it
    // started with.
    explicit DetectionNotice(const QString& fileName)
    {
        {
            std::lock_guard guard(noticeLock);
            FHooks = installedNotice();
        }
        if (FHooks.show)
            FHooks.show(QStringLiteral("Detecting language charset for \"%1\". This may take a couple minutes, "
                                       "but is only done once per language.")
                            .arg(fileName));
    }
    ~DetectionNotice() { close(); }
    DetectionNotice(const DetectionNotice&) = delete;
    DetectionNotice& operator=(const DetectionNotice&) = delete;

    // Calling close more than once does nothing extra, so an explicit close followed by the
    // destructor fires the hook at most once.
    void close()
    {
        if (FHooks.close && !FClosed)
            FHooks.close();
        FClosed = true;
    }

private:
    TDetectionNoticeHooks FHooks;
    bool FClosed = false;
};

const QString codePagesSection = QStringLiteral("CodePages");
// The size and time of each file when its code page was found: an answer
// holds only while both are unchanged.
const QString fileStampsSection = QStringLiteral("FileStamps");

// Gives "size msecs", for example "2048 1234567" for a 2048-byte file. Any change to the length or
// the modification time makes the cached code page stale.
QString fileStampOf(const QString& fileName)
{
    const QFileInfo info(fileName);
    return QString::number(info.size()) + QLatin1Char(' ') + QString::number(info.lastModified().toMSecsSinceEpoch());
}

// Builds the cache file name from the language file's directory part, so language files in the
// same directory share one encodings.cfg.
QString cachePathOf(const QString& fileName)
{
    return extractFilePath(fileName) + QLatin1String("encodings.cfg");
}

// The encoding the file's byte-order mark names; null when it has none.
TEncoding encodingByMark(const QString& fileName)
{
    // Only the first four bytes are read. A file that cannot be opened gives null here, and the
    // later steps decide what to do with it.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return encodingFromPreamble(file.read(4));
}

// encodings.cfg is plain UTF-8 without byte-order mark.
std::unique_ptr<TQVMemIniFile> openCache(const QString& cachePath)
{
    // Each call builds a separate in-memory copy of the cache file. Nothing is kept between calls.
    return std::make_unique<TQVMemIniFile>(cachePath, TEncoding::utf8().withoutPreamble());
}

} // namespace

// The unique_ptr with uchardet_delete frees the detector on every return. A failed creation, a
// failed feed or a missing charset name all end in the "Unknown", -1 result.
TCharsetInfo DetectCharset(const QByteArray& bytes)
{
    std::unique_ptr<struct uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (!detector)
        return charsetInfoOf(QString());
    uchardet_reset(detector.get());
    const int failed = uchardet_handle_data(detector.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
    uchardet_data_end(detector.get());
    DefaultLogger()->logInfo(QStringLiteral("  handled"));
    if (failed != 0)
        return charsetInfoOf(QString());
    const char* charset = uchardet_get_charset(detector.get());
    DefaultLogger()->logInfo(QStringLiteral("  returning"));
    return charsetInfoOf(QString::fromLatin1(charset ? charset : ""));
}

// The byte-order mark wins over the cache. A cached answer is keyed by the bare file name within
// that directory's cache.
TEncoding DetectCharacterEncoding(const QString& fileName, bool forceDetection)
{
    const QString key = extractFileName(fileName);
    const QString cachePath = cachePathOf(fileName);

    const TEncoding marked = encodingByMark(fileName);
    if (!marked.isNull()) {
        DefaultLogger()->log(QStringLiteral("DetectCharacterEncoding returning marked codepage %d"), {marked.codePage()},
                             llNone);
        return marked;
    }

    // With forceDetection the cache is not read, but the new answer is still written back below.
    if (!forceDetection && QFileInfo(cachePath).isFile()) {
        const auto cache = openCache(cachePath);
        const int cached = cache->ReadInteger(codePagesSection, key, -1);
        // A recorded -1 (a failed detection) is never served, so such files are detected again on
        // every call.
        if (cached >= 0 && cache->ReadString(fileStampsSection, key, QString()) == fileStampOf(fileName)) {
            DefaultLogger()->log(QStringLiteral("DetectCharacterEncoding returning cached codepage %d"), {cached}, llNone);
            // A cached 0 gives the ANSI encoding, whereas a fresh detection of 0 below gives
            // ASCII.
            return cached == 0 ? TEncoding::ansi() : TEncoding::fromCodePage(cached);
        }
    }

    // Built only after the byte-order mark and cache paths have returned, so the notice appears
    // only for real work. Its destructor closes it on an early return or an exception.
    DetectionNotice notice(key);
    DefaultLogger()->logInfo(QStringLiteral("DetectCharacterEncoding Starting for file ") + fileName);

    TEncoding encoding;
    int codePage;
    // These two names get code page 1256 without the file being read. The result is still cached.
    if (key.compare(QLatin1String("arabic.ini"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("AR.ini"), Qt::CaseInsensitive) == 0) {
        codePage = 1256;
        DefaultLogger()->log(QStringLiteral("DetectCharacterEncoding returning hard coded codepage %d"), {codePage}, llNone);
        encoding = TEncoding::fromCodePage(codePage);
    } else {
        DefaultLogger()->logInfo(QStringLiteral("  loading from file ") + fileName);
        QFile file(fileName);
        // A missing file returns null, writes no cache entry, and the notice closes through its
        // destructor. A file that exists but cannot be opened raises EFOpenError instead.
        if (!QFileInfo(fileName).isFile())
            return {};
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
        const QByteArray bytes = file.readAll();
        DefaultLogger()->logInfo(QStringLiteral("  loaded %d characters"), {bytes.size()});

        const TCharsetInfo info = DetectCharset(bytes);
        codePage = info.CodePage;
        const FormatArgs args{key, info.Name, info.Language, codePage};
        // Four outcomes: a convertible positive code page (such as 1251 for "windows-1251") gives
        // that encoding; 0 gives ASCII; a negative code page gives null; a positive code page this
        // machine cannot convert also gives null.
        if (codePage > 0 && TEncoding::isValidCodePage(codePage)) {
            DefaultLogger()->logDebug(QStringLiteral("CharsetDetector: file %s -> %s (language: %s) CodePage: %d"), args);
            encoding = TEncoding::fromCodePage(codePage);
        } else if (codePage == 0) {
            DefaultLogger()->logDebug(QStringLiteral("CharsetDetector: file %s -> %s (language: %s) CodePage: %d"), args);
            encoding = TEncoding::ascii();
        } else if (codePage < 0) {
            DefaultLogger()->log(QStringLiteral("CharsetDetector: file %s -> FAILED %s (language: %s) CodePage: %d"), args, llError);
        } else {
            // This machine cannot convert the code page: no encoding, the
            // loader then decodes by byte-order mark or in the ANSI code page.
            DefaultLogger()->logWarning(QStringLiteral("CharsetDetector: file %s -> INVALID %s (language: %s) CodePage: %d"), args);
        }
    }

    DefaultLogger()->logInfo(QStringLiteral("saving language codepage to: ") + cachePath);
    auto cache = openCache(cachePath);
    // Whatever the outcome, codePage is recorded, including -1 and code pages that cannot be
    // converted. It is stored as text and read back with ReadInteger.
    cache->WriteString(codePagesSection, key, QString::number(codePage));
    cache->WriteString(fileStampsSection, key, fileStampOf(fileName));
    cache->UpdateFile();

    DefaultLogger()->logInfo(QStringLiteral("DetectCharacterEncoding done"));
    // Closes the notice before returning. The destructor then does nothing more.
    notice.close();
    return encoding;
}

// Returns quietly when there is no cache file. When neither key is present it also returns,
// without rewriting the file.
void ForgetCachedEncoding(const QString& fileName)
{
    const QString cachePath = cachePathOf(fileName);
    if (!QFileInfo(cachePath).isFile())
        return;
    const QString key = extractFileName(fileName);
    try {
        auto cache = openCache(cachePath);
        if (!cache->ValueExists(codePagesSection, key) && !cache->ValueExists(fileStampsSection, key))
            return;
        cache->DeleteKey(codePagesSection, key);
        cache->DeleteKey(fileStampsSection, key);
        cache->UpdateFile();
    } catch (const std::exception& e) {
        DefaultLogger()->logWarning(QStringLiteral("Cannot forget the cached codepage of \"%s\": %s"),
                                    {fileName, QString::fromLocal8Bit(e.what())});
    }
}

// Swaps the hooks under the lock and returns the old ones so the caller can put them back. Notices
// already showing keep the hooks they copied.
TDetectionNoticeHooks SetDetectionNoticeHooks(TDetectionNoticeHooks hooks)
{
    std::lock_guard guard(noticeLock);
    TDetectionNoticeHooks previous = installedNotice();
    installedNotice() = std::move(hooks);
    return previous;
}

} // namespace scribane
