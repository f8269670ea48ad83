// Opens arbitrary bytes as a Word document through the automation surface,
// replaces in every story, saves and closes. Every input must end in a saved
// document that opens again, or in the stand-in's own error (an Exception
// naming the document) with the file as it was; no other file stays beside
// it. A std:: exception, a crash, a hang, a leak or a sanitizer report is a
// finding too.
//
// Input: two option bytes, then the package. The first byte picks the
// find/replace pairs and the second the find options. A document whose
// settings ask for tracked changes replaces with revisions, so the seeds
// include copies of the sample documents with <w:trackRevisions/> set and
// every entry stored uncompressed (the mutations then reach the XML), all
// made by fuzz_make_word_seeds (the commands are in CMakeLists.txt here):
//   build-fuzz/tests/fuzz/fuzz_make_word_seeds ../shared/corpus/docx seeds-word/
//   build-fuzz/tests/fuzz/fuzz_word_replace -dict=tests/fuzz/word.dict corpus-word/ seeds-word/
// A stored entry that a mutation changed no longer matches its CRC, so the
// target puts the right CRC and size into the local and central headers of
// every stored entry first, unless the second option byte has its top bit
// set (then the damaged-package checks are what is tried). The documents are written to a private folder in /dev/shm (TMPDIR when
// there is no /dev/shm), removed at exit or, after a crash, by the next run.
// Every input is opened with the password of the encrypted fixtures
// (tests/fixtures/word/encrypted), which are seeds too, so mutations reach
// the decryption and a saved encrypted document is opened again.

#include "platform/ole/ole_object.h"
#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"
#include "platform/word/word_registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using namespace scribane;
using ole::OleObject;
using ole::OleVariant;

namespace {

struct Pair {
    const char16_t* find;
    const char16_t* replace;
    bool wildcards;
};

// Plain words, a deletion, special codes, and wildcards with groups and ^&.
// Each is rare enough in a page of prose to keep a run short.
const Pair kPairs[] = {
    {u"the", u"THE", false},
    {u"an", u"^&^&", false},
    {u"ion", u"", false},
    {u"^p", u" ", false},
    {u"t^?e", u"^&x", false},
    {u"^w", u"^t", false},
    {u"(<[Tt]he>) (<[a-z]@>)", u"\\2 ^& \\1", true},
    {u"([0-9]{1,})([.,;:])", u"\\2\\1", true},
    {u"[!^13]@", u"-", true},
    {u"^2", u"[note]", false},
    {u"^g", u"", false},
    {u"of", u"\u00e9\u0301\U0001F600", false},
};
constexpr int kPairCount = int(sizeof(kPairs) / sizeof(kPairs[0]));

// The password of the encrypted seeds.
const QString kPassword = QStringLiteral("Grüße 42");

QString& folder()
{
    static QString path;
    return path;
}

void removeFolder()
{
    if (!folder().isEmpty())
        QDir(folder()).removeRecursively();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

[[noreturn]] void finding(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "fuzz_word_replace: %s %s\n", what, detail.toLocal8Bit().constData());
    std::abort();
}

std::uint32_t crc32Of(const char* data, qsizetype size)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ std::uint8_t(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t read32(const QByteArray& bytes, qsizetype at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}

unsigned read16(const QByteArray& bytes, qsizetype at)
{
    return unsigned(std::uint8_t(bytes[at])) | unsigned(std::uint8_t(bytes[at + 1])) << 8;
}

void write32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char((value >> (8 * k)) & 0xFF);
}

// Gives every stored entry the CRC and uncompressed size of its data, in its
// local header and in the central directory record that points to it.
void fixStoredEntries(QByteArray& zip)
{
    QHash<std::uint32_t, std::uint32_t> crcAt; // local header offset -> CRC
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0 && at + 30 <= zip.size(); at = zip.indexOf("PK\x03\x04", at + 4)) {
        const unsigned method = read16(zip, at + 8);
        const std::uint32_t size = read32(zip, at + 18);
        const qsizetype data = at + 30 + read16(zip, at + 26) + read16(zip, at + 28);
        if (method != 0 || (read16(zip, at + 6) & 8) != 0 || data + qsizetype(size) > zip.size())
            continue;
        const std::uint32_t crc = crc32Of(zip.constData() + data, qsizetype(size));
        write32(zip, at + 14, crc);
        write32(zip, at + 22, size);
        crcAt.insert(std::uint32_t(at), crc);
    }
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= zip.size(); at = zip.indexOf("PK\x01\x02", at + 4)) {
        const auto found = crcAt.constFind(read32(zip, at + 42));
        if (found != crcAt.constEnd() && read16(zip, at + 10) == 0) {
            write32(zip, at + 16, found.value());
            write32(zip, at + 24, read32(zip, at + 20));
        }
    }
}

// The stand-in's errors name the document by its full path.
void checkMessage(const Exception& error, const QString& path)
{
    if (!error.message().contains(path))
        finding("an error that does not name the document:", error.message());
}

void replaceInEveryStory(const QString& path, const OleObject& document, const Pair& pair, std::uint8_t flags)
{
    const OleObject stories = document.getObject(QStringLiteral("StoryRanges"));
    for (int type = 1; type <= 11; ++type) {
        OleObject range;
        try {
            range = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
        } catch (const Exception&) {
            continue; // the document lacks this story
        }
        while (!range.isNull()) {
            try {
                range.getObject(QStringLiteral("Find"))
                    .call(QStringLiteral("Execute"), {},
                          {{QStringLiteral("FindText"), QString::fromUtf16(pair.find)},
                           {QStringLiteral("ReplaceWith"), QString::fromUtf16(pair.replace)},
                           {QStringLiteral("Replace"), std::int32_t(2)},
                           {QStringLiteral("MatchWildcards"), pair.wildcards},
                           {QStringLiteral("MatchCase"), !pair.wildcards && (flags & 1) != 0},
                           {QStringLiteral("MatchWholeWord"), !pair.wildcards && (flags & 2) != 0},
                           {QStringLiteral("MatchDiacritics"), (flags & 4) != 0},
                           {QStringLiteral("Forward"), (flags & 8) == 0}});
            } catch (const Exception& error) {
                // A story that cannot be edited (protected, placeholder) is skipped.
                checkMessage(error, path);
            }
            range = range.getObject(QStringLiteral("NextStoryRange"));
        }
    }
}

// For each story type, whether its stories read without an error (an empty
// message) or the error; nothing when the document does not open.
std::optional<QList<QString>> readStories(const OleObject& word, const QString& path)
{
    OleObject document;
    try {
        document = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {path, false, true, false, kPassword}).toObject();
    } catch (const Exception&) {
        return std::nullopt;
    }
    QList<QString> read;
    const OleObject stories = document.getObject(QStringLiteral("StoryRanges"));
    for (int type = 1; type <= 11; ++type) {
        try {
            OleObject range = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
            for (; !range.isNull(); range = range.getObject(QStringLiteral("NextStoryRange")))
                range.get(QStringLiteral("Text"));
            read.append(QString());
        } catch (const Exception& error) {
            read.append(error.message());
        }
    }
    try {
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
    } catch (const Exception&) {
    }
    return read;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QDir(shm).exists() ? shm : QDir::tempPath();
    // Folders of runs that ended in a crash or a timeout (no exit handler ran).
    for (const QString& name : QDir(base).entryList({QStringLiteral("fuzz_word_replace.*")}, QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.section(u'.', 1).toLongLong(&number);
        if (number && !QDir(QStringLiteral("/proc/%1").arg(pid)).exists())
            QDir(base + u'/' + name).removeRecursively();
    }
    folder() = base + QStringLiteral("/fuzz_word_replace.%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(folder());
    std::atexit(removeFolder);
    word::registerWordStandIn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t pick = data[0];
    const std::uint8_t flags = data[1];
    QByteArray package(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    if ((flags & 0x80) == 0)
        fixStoredEntries(package);
    const QString path = folder() + QStringLiteral("/input.docx");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(package) != package.size())
            finding("cannot write", path);
    }

    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const std::optional<QList<QString>> before = readStories(word, path);
    OleObject document;
    bool saved = false;
    try {
        document = word.getObject(QStringLiteral("Documents"))
                       .call(QStringLiteral("Open"), {path, false, false, false, kPassword})
                       .toObject();
        // Up to three pairs, the first always taken.
        replaceInEveryStory(path, document, kPairs[pick % kPairCount], flags);
        if (pick & 0x40)
            replaceInEveryStory(path, document, kPairs[(pick / 3 + 1) % kPairCount], flags >> 4);
        if (pick & 0x80)
            replaceInEveryStory(path, document, kPairs[(pick / 5 + 2) % kPairCount], flags >> 2);
        document.call(QStringLiteral("Save"));
        saved = true;
    } catch (const Exception& error) {
        checkMessage(error, path);
    }
    if (!document.isNull()) {
        try {
            document.call(QStringLiteral("Close"), {std::int32_t(0)});
        } catch (const Exception&) {
        }
    }
    // What was saved opens again, and every story that could be read before
    // still reads (or is gone, when a replacement deleted its last note).
    if (saved) {
        const std::optional<QList<QString>> after = readStories(word, path);
        if (!after)
            finding("the saved document does not open again:", path);
        for (qsizetype i = 0; i < after->size(); ++i) {
            const QString& error = after->at(i);
            if (before->at(i).isEmpty() && !error.isEmpty() && !error.contains(QStringLiteral("does not exist")))
                finding("a story can no longer be read after saving:", error);
        }
    }
    try {
        word.call(QStringLiteral("Quit"));
    } catch (const Exception&) {
    }

    // A failed open or save leaves the file as it was; nothing else stays.
    if (!saved && fileBytes(path) != package)
        finding("the file changed although no save succeeded:", path);
    const QStringList left = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (left != QStringList{QStringLiteral("input.docx")})
        finding("files left in the folder:", left.join(u' '));
    QFile::remove(path);
    return 0;
}
