/*
 * Opens a Word package from a regular file, either a zip or a compound file holding an encrypted
 * package, keeps its parts as entries read and parsed on demand, and saves edits to a new file put
 * in place of the old. open checks the first bytes, attaches a FileHold, opens the archive with
 * libzip, indexes entries ignoring case and reads content types, the main part and its settings.
 * readEntry inflates stored entries within size, ratio and per-document limits. save deflates
 * changed entries, copies the rest still compressed, checks again that nothing changed elsewhere,
 * and exchanges the file in; reopen then makes that file the stored archive.
 */
#include "platform/word/package/package.h"

#include "platform/word/package/blank_document.h"
#include "platform/word/package/compound_file.h"
#include "platform/word/package/encrypted_package.h"
#include "platform/word/package/file_exchange.h"
#include "platform/word/package/memory_reuse.h"
#include "platform/word/package/zip_records.h"
#include "platform/word/word_error.h"

#include "platform/rtl/exception.h"
#include "platform/system/whole_file.h"
#include "platform/zip/deflate.h"
#include "platform/zip/zip_io.h"
#include "platform/zip/zip_sources.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <utility>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane::word {

namespace {

// The ending every refusal of another format shares.
const QString kOnlyOoxml = QStringLiteral("only .docx, .docm, .dotx and .dotm can be opened.");
// An entry that inflates beyond this is refused, whatever the other limits allow.
constexpr zip_uint64_t kLargestPart = zip_uint64_t(1) << 30;
// What an encrypted package's stream holds beyond the package: its length and
// the padding of its last block.
constexpr quint64 kEncryptionOverhead = 1 << 20;
const QString kChangedElsewhere = QStringLiteral(" was changed by another program since it was opened; it was not saved, and the "
                                                 "other program's version is kept.");

// A main part must carry one of these four types, matched exactly in readMainPart.
const char* const kMainContentTypes[] = {
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
    "application/vnd.ms-word.document.macroEnabled.main+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
    "application/vnd.ms-word.template.macroEnabledTemplate.main+xml",
};

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

using zip::zipErrorText;

// Reads up to `size` bytes at `offset`; -1 with errno on failure.
qsizetype readAt(int fd, char* data, qsizetype size, off_t offset)
{
    // Stops early at end of file, so a count below size means the file ended there. An interrupted
    // read is retried.
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool writeAll(int fd, const QByteArray& data)
{
    // Partial writes are continued and interrupted ones retried until every byte is written; any
    // other failure returns false with errno set.
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// A size as people read it: "57 KB", "900 MiB".
using zip::sizeText;

// The file `fd` is open on, opened once more as a stream for libgsf, or
// null.
FILE* compoundStream(int fd, const QString& path)
{
    // The stream gets a description of its own, so whatever libgsf reads and closes never moves or
    // closes the caller's fd.
    const int copy = openAgain(fd, path);
    if (copy < 0)
        return nullptr;
    FILE* stream = ::fdopen(copy, "rb");
    if (!stream)
        ::close(copy);
    return stream;
}

// Data shorter than the signature never matches: a 3-byte file passes none of the tests in open.
bool startsWith(const QByteArray& bytes, const char* magic, qsizetype size)
{
    return bytes.size() >= size && std::memcmp(bytes.constData(), magic, static_cast<size_t>(size)) == 0;
}

} // namespace

// One entry per zip entry or added part. A removed entry stays in FEntries, marked and gone from
// FIndex, until reopen, so the positions FIndex and FRelationships hold stay valid.
struct Package::Entry {
    QString name;
    zip_int64_t index = -1; // -1 for a part added since the package was opened
    std::unique_ptr<XmlPart> xml;
    // Holds content only for a part given bytes through setPartBytes; stored content is read from
    // the archive each time it is asked for.
    QByteArray bytes;
    bool bytesChanged = false;
    bool removed = false;
    bool counted = false; // its inflated size counts against the document's bound

    // A part added since opening (index < 0) counts as changed even while it has no bytes.
    bool isChanged() const { return removed || index < 0 || bytesChanged || (xml && xml->isChanged()); }
};

namespace {

// The limits are process-wide. Each Package copies them when constructed, so a change applies only
// to packages made afterwards.
std::mutex limitsMutex;
Package::InflationLimits currentLimits;

} // namespace

Package::InflationLimits Package::inflationLimits()
{
    std::lock_guard<std::mutex> lock(limitsMutex);
    return currentLimits;
}

void Package::setInflationLimits(const InflationLimits& limits)
{
    std::lock_guard<std::mutex> lock(limitsMutex);
    currentLimits = limits;
}

Package::Package() : FLimits(inflationLimits()) {}

// The archive was opened for reading; zip_discard closes it without writing anything.
Package::~Package()
{
    if (FZip)
        zip_discard(FZip);
}

std::unique_ptr<Package> Package::open(const QString& path, const QString& password)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    const QByteArray native = QFile::encodeName(fullPath);
    // Opened without blocking, so a FIFO or a device never holds Open up;
    // only a regular file is read.
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOATIME);
    // O_NOATIME is refused with EPERM for a file this process does not own, so the open is tried
    // again without it.
    if (fd < 0 && errno == EPERM)
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        raiseUnableToRead(fullPath, systemReason(errno));
    // Closes fd on every raise until the archive takes ownership of it.
    struct FdCloser {
        int fd;
        ~FdCloser()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{fd};

    struct stat status {};
    if (::fstat(fd, &status) != 0)
        raiseUnableToRead(fullPath, systemReason(errno));
    if (!S_ISREG(status.st_mode))
        raiseUnableToRead(fullPath, QStringLiteral("not a regular file"));
    // Non-blocking mode is dropped once the file is known to be regular; if F_GETFL fails, the
    // flag is left as it is.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    // Eight bytes are enough for every signature tested below. A shorter file keeps only what it
    // holds, and every test longer than that fails.
    QByteArray head(8, '\0');
    const qsizetype got = readAt(fd, head.data(), head.size(), 0);
    if (got < 0)
        raiseUnableToRead(fullPath, systemReason(errno));
    head.truncate(got);

    // A compound file is classified by reading only the streams it needs. Word 97–2003 and other
    // compound files are refused, and an encrypted package goes on with the size of its encrypted
    // stream and the file's size.
    if (startsWith(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        // Read from the file as needed, never whole: its size says nothing
        // of what it holds.
        const CompoundSummary found = classifyCompoundFile(compoundStream(fd, fullPath));
        switch (found.kind) {
        case CompoundKind::LegacyWord:
            raiseDocumentError(fullPath, QStringLiteral(" is a Word 97–2003 binary document; ") + kOnlyOoxml);
        case CompoundKind::EncryptedPackage:
            return openEncrypted(fd, fullPath, found.encryptedSize, static_cast<quint64>(status.st_size), password);
        case CompoundKind::Other:
            break;
        }
        raiseDocumentError(fullPath, QStringLiteral(" is a compound file that is not a Word document; ") + kOnlyOoxml);
    }
    if (startsWith(head, "{\\rtf", 5))
        raiseDocumentError(fullPath, QStringLiteral(" is an RTF document; ") + kOnlyOoxml);
    // Only these two zip heads go on to be opened as a package.
    if (!startsWith(head, "PK\x03\x04", 4) && !startsWith(head, "PK\x05\x06", 4))
        raiseDocumentError(fullPath, QStringLiteral(" is not a Word document; ") + kOnlyOoxml);

    std::unique_ptr<Package> package(new Package);
    package->FPath = fullPath;
    // The hold reads through a descriptor of its own, while fd itself goes to libzip.
    if (!package->FHold.attach(fd, fullPath))
        raiseUnableToRead(fullPath, systemReason(errno));
    package->FDescriptorEntriesRead = false; // read from the file when a save needs them
    package->openZip(fd, false);
    closer.fd = -1; // owned by the archive now
    package->readIndex();
    package->readMainPart();
    return package;
}

std::unique_ptr<Package> Package::openEncrypted(int fd, const QString& path, qint64 encryptedSize, quint64 fileSize,
                                                const QString& password)
{
    std::unique_ptr<Package> package(new Package);
    package->FPath = path;
    // The decrypted package counts against the bound on what one document
    // may take, and so does the encrypted one, before it is read.
    const quint64 limit = package->FLimits.totalBytes;
    // An encrypted stream larger than the bound plus 1 MiB is refused before anything is
    // decrypted. With a 512 MiB bound, a 513 MiB stream passes and a 514 MiB one does not. A
    // negative size is refused and reported as 0.
    if (encryptedSize < 0 || static_cast<quint64>(encryptedSize) > limit + kEncryptionOverhead)
        package->raiseDamaged(QStringLiteral("its encrypted package takes %1, more than the %2 one document may take")
                                  .arg(sizeText(static_cast<quint64>(std::max<qint64>(encryptedSize, 0))), sizeText(limit)));
    // Streams cannot hold more than the file, sectors shared by a damaged
    // allocation table aside: a little more is allowed, never without bound.
    const qint64 budget = static_cast<qint64>(std::min(fileSize * 4 + 4096, limit + 2 * kEncryptionOverhead));
    auto sealing = std::make_unique<PackageSealing>();
    try {
        package->FMemory = openEncryptedPackage(compoundStream(fd, path), budget, password, limit, sealing.get());
    } catch (const EncryptionError& error) {
        // A wrong password and an unsupported method become document errors naming the file;
        // Damaged goes on to raiseDamaged with its cause.
        switch (error.kind()) {
        case EncryptionError::Kind::WrongPassword:
            raiseDocumentError(path, QStringLiteral(": The password is incorrect."));
        case EncryptionError::Kind::Unsupported:
            raiseDocumentError(path, QStringLiteral(" has a password to open, but this Word cannot decrypt it: ") + error.cause() +
                                         QLatin1Char('.'));
        case EncryptionError::Kind::Damaged:
            break;
        }
        package->raiseDamaged(error.cause());
    }
    package->FSealing = std::move(sealing);
    if (!package->FHold.attach(fd, path))
        raiseUnableToRead(path, systemReason(errno));
    package->FDescriptorEntries = std::nullopt; // not read from a file: zip-encrypted entries are not copied
    package->openZip(-1, true);
    package->readIndex();
    package->readMainPart();
    return package;
}

void Package::encryptWith(const QString& password)
{
    // A sealing made here uses the default agile method and replaces any earlier one.
    // FSealingChanged makes the next save write even when no part changed.
    auto sealing = std::make_unique<PackageSealing>();
    sealing->method = EncryptionMethod::agileDefault();
    sealing->password = password;
    sealing->others.storage = true;
    FSealing = std::move(sealing);
    FSealingChanged = true;
}

// A blank package has no path and no hold, and lives in FMemory until a SaveAs gives it a file;
// save without a name refuses it.
std::unique_ptr<Package> Package::createBlank()
{
    std::unique_ptr<Package> package(new Package);
    package->FMemory = blankDocumentPackage();
    package->openZip(-1, true);
    package->readIndex();
    package->readMainPart();
    return package;
}

void Package::openZip(int fd, bool fromMemory)
{
    // A decrypted package is read as the same package from a file would be.
    int code = 0;
    FZip = fromMemory ? zip::openForReading(FMemory, &code) : zip::openForReading(fd, &code);
    if (!FZip) {
        if (!fromMemory)
            ::close(fd);
        raiseDamaged(QStringLiteral("the zip package is damaged (%1)").arg(zipErrorText(code)));
    }
}

void Package::raiseDamaged(const QString& cause) const
{
    // A package with no path, such as a blank one, is called "Document" in the message.
    const QString name = FPath.isEmpty() ? QStringLiteral("Document") : FPath;
    raiseDamagedDocument(name, QStringLiteral(" cannot be opened: ") + cause + QLatin1Char('.'));
}

void Package::readIndex()
{
    const zip_int64_t count = zip_get_num_entries(FZip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(FZip, static_cast<zip_uint64_t>(i), 0);
        if (!raw)
            raiseDamaged(QStringLiteral("the zip package is damaged (%1)").arg(QString::fromUtf8(zip_strerror(FZip))));
        auto entry = std::make_unique<Entry>();
        entry->name = QString::fromUtf8(raw);
        entry->index = i;
        // Keys are lower-cased, so two entries differing only in case are refused as a duplicate,
        // and every findEntry ignores case.
        const QString key = entry->name.toLower();
        if (FIndex.contains(key))
            raiseDamaged(QStringLiteral("the zip package holds the entry \"%1\" twice").arg(entry->name));
        // The key maps to a position in FEntries, which at open equals the zip index.
        FIndex.insert(key, static_cast<qsizetype>(FEntries.size()));
        FEntries.push_back(std::move(entry));
    }

    const qsizetype mimetype = findEntry(QStringLiteral("mimetype"));
    // An OpenDocument package is recognised by the start of its mimetype entry and refused with a
    // message of its own.
    if (mimetype >= 0 && readEntry(mimetype).startsWith("application/vnd.oasis.opendocument"))
        raiseDocumentError(FPath, QStringLiteral(" is an OpenDocument file; ") + kOnlyOoxml);

    const qsizetype types = findEntry(QStringLiteral("[Content_Types].xml"));
    if (types < 0)
        raiseDocumentError(FPath, QStringLiteral(" is not a Word document: the package has no [Content_Types].xml."));
    pugi::xml_document document;
    const QByteArray bytes = readEntry(types);
    if (!document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())))
        raiseDamaged(QStringLiteral("[Content_Types].xml is not well-formed XML"));
    // Elements are matched by local name, so a prefixed root is read as well. Default keys are
    // lower-cased extensions; Override keys are lower-cased part names without the leading slash.
    for (const pugi::xml_node& node : document.document_element().children()) {
        const char* name = localName(node.name());
        const QString type = QString::fromUtf8(node.attribute("ContentType").value());
        if (std::strcmp(name, "Default") == 0)
            FDefaults.insert(QString::fromUtf8(node.attribute("Extension").value()).toLower(), type);
        else if (std::strcmp(name, "Override") == 0) {
            QString part = QString::fromUtf8(node.attribute("PartName").value());
            if (part.startsWith(QLatin1Char('/')))
                part.remove(0, 1);
            FOverrides.insert(resolvePartName(QString(), part).toLower(), type);
        }
    }
}

void Package::readMainPart()
{
    // The empty name stands for the package root, whose relationships name the main part.
    const Relationships& rels = relationships(QString());
    const Relationship* main = rels.firstOfType(QStringLiteral("officeDocument"));
    // Only the first officeDocument relationship is used, and an external one counts as none.
    if (!main || main->external)
        raiseDocumentError(FPath, QStringLiteral(" is not a Word document: the package names no main document part."));
    const QString name = resolvePartName(QString(), main->target);
    const qsizetype entry = findEntry(name);
    if (entry < 0)
        raiseDamaged(QStringLiteral("its main part \"%1\" is missing").arg(name));
    // The name is taken as stored in the zip: a target "Word/Document.xml" that finds the entry
    // "word/document.xml" gives "word/document.xml".
    FMainPart = FEntries[static_cast<size_t>(entry)]->name;
    const QString type = contentType(FMainPart);
    bool known = false;
    for (const char* candidate : kMainContentTypes)
        known = known || type == QLatin1String(candidate);
    if (!known)
        raiseDocumentError(FPath, QStringLiteral(" is not a Word document: its main part has the content type \"%1\".").arg(type));
    // Reading the main part's relationships and its settings here means that damage in either
    // makes open fail.
    relationships(FMainPart);
    const QString settings = relatedPartOfType(FMainPart, QStringLiteral("settings"));
    if (!settings.isEmpty())
        part(settings);
}

QStringList Package::entryNames() const
{
    QStringList names;
    for (const auto& entry : FEntries)
        names.append(entry->name);
    return names;
}

qsizetype Package::findEntry(const QString& name) const
{
    // A removed part has left FIndex and gives -1, just like an unknown one.
    return FIndex.value(name.toLower(), -1);
}

QString Package::contentType(const QString& partName) const
{
    // An Override comes first. Otherwise the type is the Default for the extension after the last
    // dot, unless that dot sits in a folder name: "word/media.v2/image" has no extension and gets
    // an empty type.
    const auto over = FOverrides.constFind(partName.toLower());
    if (over != FOverrides.constEnd())
        return *over;
    const qsizetype dot = partName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || partName.indexOf(QLatin1Char('/'), dot) >= 0)
        return QString();
    return FDefaults.value(partName.mid(dot + 1).toLower());
}

QByteArray Package::readEntry(qsizetype entryIndex)
{
    // Stored parts are read lazily from the opened file, so each read first checks, quickly, that
    // the file was not rewritten since opening.
    checkUnchangedElsewhere();
    Entry& entry = *FEntries[static_cast<size_t>(entryIndex)];
    // An added part, or one given new bytes, is answered from memory.
    if (entry.index < 0 || entry.bytesChanged)
        return entry.bytes;
    zip_stat_t status;
    zip_stat_init(&status);
    // After a save, this may open the newly written file for the first time.
    zip_t* stored = storedArchive();
    // Both sizes are needed by the inflation checks, so a stat lacking either counts as damage.
    if (zip_stat_index(stored, static_cast<zip_uint64_t>(entry.index), 0, &status) != 0 ||
        (status.valid & (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE)) != (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE))
        raiseDamaged(QStringLiteral("the part \"%1\" cannot be read").arg(entry.name));
    if ((status.valid & ZIP_STAT_ENCRYPTION_METHOD) && status.encryption_method != ZIP_EM_NONE)
        raiseDamaged(QStringLiteral("the part \"%1\" is encrypted with a zip password, which Word documents do not use")
                         .arg(entry.name));
    // The limits are checked on the directory's sizes before anything is inflated.
    checkInflation(entry, status);
    prepareMemoryForPart(static_cast<std::size_t>(status.size));
    QByteArray bytes = zip::readWholeEntry(stored, static_cast<zip_uint64_t>(entry.index), status, entry.name,
                                           [this](const QString& cause) { raiseDamaged(cause); });
    // An entry counts against totalBytes once only; reading the same part again adds nothing.
    if (!entry.counted) {
        FInflated += status.size;
        entry.counted = true;
    }
    return bytes;
}

void Package::checkInflation(const Entry& entry, const struct zip_stat& status) const
{
    if (status.size > kLargestPart)
        raiseDamaged(QStringLiteral("the part \"%1\" is larger than 1 GiB").arg(entry.name));
    // Stored entries and those inflating to at most ratioFloor are exempt. With ratio 100, a part
    // compressed to 1 MiB is refused above 100 MiB. The product is taken in double so it cannot
    // wrap.
    if (status.comp_method != ZIP_CM_STORE && status.size > FLimits.ratioFloor &&
        static_cast<double>(status.size) > static_cast<double>(FLimits.ratio) * static_cast<double>(status.comp_size))
        raiseDamaged(QStringLiteral("the part \"%1\" would inflate from %2 to %3, more than %4 times its stored size, "
                                    "as compression bombs do")
                         .arg(entry.name, sizeText(status.comp_size), sizeText(status.size), QString::number(FLimits.ratio)));
    // The second test catches an unsigned sum that wrapped around past the largest value.
    if (!entry.counted && (FInflated + status.size > FLimits.totalBytes || FInflated + status.size < FInflated))
        raiseDamaged(QStringLiteral("its parts would inflate to more than %1 with \"%2\" (%3), "
                                    "the most one document may take")
                         .arg(sizeText(FLimits.totalBytes), entry.name, sizeText(status.size)));
}

QByteArray Package::partBytes(const QString& name)
{
    const qsizetype entry = findEntry(name);
    if (entry < 0)
        return QByteArray();
    const Entry& e = *FEntries[static_cast<size_t>(entry)];
    // An edited parse is serialized; otherwise readEntry gives new bytes or stored ones. An
    // unknown name gives an empty array, just as an empty part would.
    if (e.xml && e.xml->isChanged())
        return e.xml->serialize();
    return readEntry(entry);
}

XmlPart* Package::part(const QString& name)
{
    const qsizetype index = findEntry(name);
    if (index < 0)
        return nullptr;
    Entry& entry = *FEntries[static_cast<size_t>(index)];
    // Parsed once and kept. FParsedCount follows how many entries hold a parse, and setPartBytes
    // lowers it when it drops one.
    if (!entry.xml) {
        auto xml = std::make_unique<XmlPart>();
        xml->setName(entry.name);
        QString error;
        if (!xml->load(readEntry(index), &error))
            raiseDamaged(QStringLiteral("the part \"%1\" %2").arg(entry.name, error));
        entry.xml = std::move(xml);
        ++FParsedCount;
    }
    return entry.xml.get();
}

const Relationships& Package::relationships(const QString& partName)
{
    // A relationships part edited in its parsed form is read from that form.
    auto editsOf = [this](qsizetype entry) -> quint64 {
        // The edit count serves as a version: a part that is unparsed or unedited counts as 0.
        const XmlPart* parsed = entry >= 0 ? FEntries[static_cast<size_t>(entry)]->xml.get() : nullptr;
        return parsed && parsed->isChanged() ? parsed->edits() : 0;
    };
    auto found = FRelationships.constFind(partName);
    if (found != FRelationships.constEnd()) {
        // A cached list is reused while its relationships part still has the edit count it was
        // parsed at.
        if (editsOf(found->entry) == found->edits)
            return *found->items;
        // Callers may still hold the list read before the edit.
        FOutdatedRelationships.push_back(found->items);
        // Cached answers of relatedPartOfType may rest on the outdated list.
        FRelatedOfType.clear();
    }
    const qsizetype entry = findEntry(relationshipsPartName(partName));
    const quint64 edits = editsOf(entry);
    auto rels = std::make_shared<Relationships>();
    // A part with no relationships part gets an empty list, cached like any other. An edited parse
    // is serialized so that unsaved edits are seen.
    if (entry >= 0 && !rels->parse(edits ? FEntries[static_cast<size_t>(entry)]->xml->serialize() : readEntry(entry)))
        raiseDamaged(QStringLiteral("the part \"%1\" is not well-formed XML").arg(relationshipsPartName(partName)));
    // The entry position and edit count are stored to judge the list's freshness on the next call.
    FRelationships.insert(partName, {rels, entry, edits});
    return *rels;
}

QString Package::relatedPart(const QString& sourcePart, const Relationship& relationship) const
{
    // An external target or a target that is not in the package gives an empty name.
    if (relationship.external)
        return QString();
    const qsizetype entry = findEntry(resolvePartName(sourcePart, relationship.target));
    return entry < 0 ? QString() : FEntries[static_cast<size_t>(entry)]->name;
}

QString Package::relatedPartOfType(const QString& sourcePart, const QString& typeName)
{
    // Asked on every edit (the settings part, for protection): answered once.
    const std::pair<QString, QString> key{sourcePart, typeName};
    const Relationships& items = relationships(sourcePart); // first: it forgets answers an edit outdated
    if (const auto known = FRelatedOfType.constFind(key); known != FRelatedOfType.constEnd())
        return *known;
    // The first relationship of the type whose target exists wins; one pointing to a missing part
    // is passed over. An empty answer is cached too.
    QString found;
    for (const Relationship& relationship : items.items())
        if (relationship.hasType(typeName)) {
            found = relatedPart(sourcePart, relationship);
            if (!found.isEmpty())
                break;
        }
    FRelatedOfType.insert(key, found);
    return found;
}

void Package::forgetRelationships()
{
    // Old lists move to FOutdatedRelationships instead of being freed, so references handed out
    // earlier stay valid.
    for (const auto& known : std::as_const(FRelationships))
        FOutdatedRelationships.push_back(known.items);
    FRelationships.clear();
    FRelatedOfType.clear();
}

void Package::setPartBytes(const QString& name, const QByteArray& bytes)
{
    qsizetype index = findEntry(name);
    // A new name gets a new entry with index -1 at the end of FEntries.
    if (index < 0) {
        auto entry = std::make_unique<Entry>();
        entry->name = name;
        index = static_cast<qsizetype>(FEntries.size());
        FIndex.insert(name.toLower(), index);
        FEntries.push_back(std::move(entry));
        FRelatedOfType.clear(); // a relationship may point to the new part
    }
    Entry& entry = *FEntries[static_cast<size_t>(index)];
    // Any parse is dropped: the new bytes replace edits made through it.
    if (entry.xml) {
        entry.xml.reset();
        --FParsedCount;
    }
    entry.bytes = bytes;
    entry.bytesChanged = true;
    // A relationships part may have changed, so every cached list is forgotten.
    if (name.endsWith(QLatin1String(".rels")))
        forgetRelationships();
}

void Package::removePart(const QString& name, const QString& sourcePart)
{
    const qsizetype index = findEntry(name);
    if (index < 0)
        return;
    Entry& entry = *FEntries[static_cast<size_t>(index)];
    const QString partName = entry.name;
    // The entry stays in FEntries, marked removed, so positions held elsewhere stay valid; only
    // FIndex loses it.
    entry.removed = true;
    FIndex.remove(partName.toLower());
    // The part's own relationships part is removed along with it.
    const qsizetype rels = findEntry(relationshipsPartName(partName));
    if (rels >= 0) {
        FEntries[static_cast<size_t>(rels)]->removed = true;
        FIndex.remove(relationshipsPartName(partName).toLower());
    }
    // The relationships that pointed to it.
    if (XmlPart* sourceRels = part(relationshipsPartName(sourcePart))) {
        // Nodes are collected first and removed after the loop: removing one during the walk would
        // leave the iteration on a freed node.
        std::vector<pugi::xml_node> doomed;
        for (const pugi::xml_node& node : sourceRels->root().children()) {
            const QString target = QString::fromUtf8(node.attribute("Target").value());
            // Only internal targets that resolve to the removed part, compared ignoring case, are
            // dropped.
            if (!target.isEmpty() && resolvePartName(sourcePart, target).compare(partName, Qt::CaseInsensitive) == 0 &&
                QString::fromUtf8(node.attribute("TargetMode").value()) != QLatin1String("External"))
                doomed.push_back(node);
        }
        for (const pugi::xml_node& node : doomed)
            sourceRels->root().remove_child(node);
        if (!doomed.empty())
            sourceRels->markChanged();
    }
    forgetRelationships();
    // Its content-type override.
    if (XmlPart* types = part(QStringLiteral("[Content_Types].xml"))) {
        // The loop ends at the first match, because a removed node cannot give its next sibling.
        for (pugi::xml_node node = types->root().first_child(); node; node = node.next_sibling()) {
            QString named = QString::fromUtf8(node.attribute("PartName").value());
            if (named.startsWith(QLatin1Char('/')))
                named.remove(0, 1);
            if (!named.isEmpty() && named.compare(partName, Qt::CaseInsensitive) == 0) {
                types->root().remove_child(node);
                types->markChanged();
                break;
            }
        }
    }
    FOverrides.remove(partName.toLower());
}

void Package::setContentType(const QString& partName, const QString& contentType)
{
    XmlPart* types = part(QStringLiteral("[Content_Types].xml"));
    if (!types)
        return;
    pugi::xml_node override;
    // When several Overrides name the part, the last one found is the one changed.
    for (pugi::xml_node node = types->root().first_child(); node; node = node.next_sibling()) {
        QString named = QString::fromUtf8(node.attribute("PartName").value());
        if (named.startsWith(QLatin1Char('/')))
            named.remove(0, 1);
        if (!named.isEmpty() && named.compare(partName, Qt::CaseInsensitive) == 0)
            override = node;
    }
    if (!override) {
        // A new Override takes the root's prefix, if any: a root named "ct:Types" gives
        // "ct:Override".
        const char* name = types->root().name();
        const char* colon = std::strchr(name, ':');
        const std::string element = colon ? std::string(name, static_cast<size_t>(colon - name + 1)) + "Override" : "Override";
        override = types->root().append_child(element.c_str());
        override.append_attribute("PartName").set_value(("/" + partName).toUtf8().constData());
        override.append_attribute("ContentType");
    }
    // An unchanged type leaves the part unmarked, so it causes no save.
    if (QString::fromUtf8(override.attribute("ContentType").value()) == contentType)
        return;
    override.attribute("ContentType").set_value(contentType.toUtf8().constData());
    types->markChanged();
    FOverrides.insert(partName.toLower(), contentType);
}

bool Package::isChanged() const
{
    if (FSealingChanged)
        return true;
    for (const auto& entry : FEntries)
        if (entry->isChanged())
            return true;
    return false;
}

bool Package::mayEqualStored(const Entry& entry, const QByteArray& bytes)
{
    // A cheap test before a full comparison. A different size or CRC-32 proves the bytes differ; a
    // match, missing stat fields or a failed stat only mean they may be equal, which sends the
    // caller on to compare in full.
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_stat_index(storedArchive(), static_cast<zip_uint64_t>(entry.index), 0, &status) != 0)
        return true;
    if ((status.valid & ZIP_STAT_SIZE) && status.size != static_cast<zip_uint64_t>(bytes.size()))
        return false;
    if ((status.valid & ZIP_STAT_CRC) && zip::crc32Of(bytes.constData(), static_cast<size_t>(bytes.size())) != status.crc)
        return false;
    return true;
}

std::vector<std::optional<zip::Deflated>> Package::deflateChangedEntries(bool* anyChange)
{
    *anyChange = false;
    // Indexed like FEntries. An empty slot means the entry is removed, unchanged or gave back its
    // stored bytes, and is copied as stored if it is not removed.
    std::vector<std::optional<zip::Deflated>> fresh(FEntries.size());
    for (size_t i = 0; i < FEntries.size(); ++i) {
        const Entry& entry = *FEntries[i];
        if (entry.removed) {
            *anyChange = true;
            continue;
        }
        if (!entry.isChanged())
            continue;
        if (entry.xml && entry.xml->isChanged()) {
            // The parsed part is what counts, also for a part given new
            // bytes and edited since. An edit that gave back the stored
            // bytes writes nothing new: the directory's size and CRC tell
            // most real changes apart without inflating the stored part again.
            const QByteArray bytes = entry.xml->serialize();
            // Only an unedited stored entry whose size and CRC match is inflated and compared; an
            // equal one is left out of fresh, so it is copied as stored.
            if (entry.index >= 0 && !entry.bytesChanged && mayEqualStored(entry, bytes) &&
                bytes == readEntry(static_cast<qsizetype>(i)))
                continue;
            fresh[i] = zip::deflateWhole(bytes.constData(), static_cast<size_t>(bytes.size()));
        } else {
            // An added part, or one given new bytes and not parsed since, is deflated from those
            // bytes.
            fresh[i] = zip::deflateWhole(entry.bytes.constData(), static_cast<size_t>(entry.bytes.size()));
        }
        *anyChange = true;
    }
    return fresh;
}

void Package::writeArchive(int fd, const std::vector<std::optional<zip::Deflated>>& fresh)
{
    zip_t* const stored = storedArchive();
    // Archive failures reach the caller as EWriteError.
    zip::FileArchive archive(fd, [](const QString& text) { throw EWriteError(text); });
    zip_t* out = archive.zip();
    auto fail = [&](const QString& text) { archive.fail(text); };

    auto encryptionOf = [stored](const Entry& entry) -> zip_uint16_t {
        zip_stat_t status;
        zip_stat_init(&status);
        if (entry.index < 0 || zip_stat_index(stored, static_cast<zip_uint64_t>(entry.index), 0, &status) != 0 ||
            !(status.valid & ZIP_STAT_ENCRYPTION_METHOD))
            return ZIP_EM_NONE;
        return status.encryption_method;
    };

    for (size_t i = 0; i < FEntries.size(); ++i) {
        const Entry& entry = *FEntries[i];
        if (entry.removed)
            continue;
        // A filled slot means new deflated data; otherwise the stored entry is copied.
        const bool changed = fresh[i].has_value();
        zip_stat_t status;
        zip_stat_init(&status);
        if (entry.index >= 0)
            zip_stat_index(stored, static_cast<zip_uint64_t>(entry.index), 0, &status);
        zip_uint64_t at = 0;
        if (changed) {
            // Deflated already: libzip copies it as it is.
            at = archive.addDeflated(entry.name, *fresh[i], ZIP_FL_ENC_GUESS);
        } else {
            // An encrypted entry is copied as it is stored, still encrypted.
            const auto from = static_cast<zip_uint64_t>(entry.index);
            // ZIP_FL_COMPRESSED copies the stored data without inflating it; an encrypted entry
            // needs its own source to be copied still encrypted.
            zip_source_t* source = (status.valid & ZIP_STAT_ENCRYPTION_METHOD) && status.encryption_method != ZIP_EM_NONE
                                       ? encryptedEntrySource(out, stored, from)
                                       : zip_source_zip(out, stored, from, ZIP_FL_COMPRESSED, 0, -1);
            if (!source)
                fail(QString::fromUtf8(zip_strerror(out)));
            const QByteArray name = entry.name.toUtf8();
            const zip_int64_t index = zip_file_add(out, name.constData(), source, ZIP_FL_ENC_GUESS);
            if (index < 0) {
                zip_source_free(source);
                fail(QString::fromUtf8(zip_strerror(out)));
            }
            at = static_cast<zip_uint64_t>(index);
        }
        // An added part keeps libzip's defaults. A stored entry gets back its time, attributes,
        // compression, encryption, comment and extra fields below.
        if (entry.index < 0)
            continue;
        const auto from = static_cast<zip_uint64_t>(entry.index);
        if (status.valid & ZIP_STAT_MTIME)
            zip_file_set_mtime(out, at, status.mtime, 0);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(stored, from, 0, &system, &attributes) == 0)
            zip_file_set_external_attributes(out, at, 0, system, attributes);
        if (!changed) {
            // The declared method is set to the stored one, matching the data copied still
            // compressed.
            zip_set_file_compression(out, at, static_cast<zip_uint16_t>(status.comp_method), 0);
            if ((status.valid & ZIP_STAT_ENCRYPTION_METHOD) && status.encryption_method != ZIP_EM_NONE &&
                zip_file_set_encryption(out, at, status.encryption_method, nullptr) != 0)
                fail(QString::fromUtf8(zip_strerror(out)));
        }
        zip_uint32_t commentLength = 0;
        if (const char* comment = zip_file_get_comment(stored, from, &commentLength, ZIP_FL_ENC_RAW); comment && commentLength)
            zip_file_set_comment(out, at, comment, static_cast<zip_uint16_t>(commentLength), 0);
        // Extra fields are copied separately from the local header and from the central directory.
        for (const zip_flags_t where : {ZIP_FL_LOCAL, ZIP_FL_CENTRAL}) {
            const zip_int16_t count = zip_file_extra_fields_count(stored, from, where);
            for (zip_int16_t k = 0; k < count; ++k) {
                zip_uint16_t id = 0;
                zip_uint16_t length = 0;
                const zip_uint8_t* data = zip_file_extra_field_get(stored, from, static_cast<zip_uint16_t>(k), &id, &length, where);
                if (data)
                    zip_file_extra_field_set(out, at, id, ZIP_EXTRA_FIELD_NEW, data, length, where);
            }
        }
    }
    int commentLength = 0;
    if (const char* comment = zip_get_archive_comment(stored, &commentLength, ZIP_FL_ENC_RAW); comment && commentLength > 0)
        zip_set_archive_comment(out, comment, static_cast<zip_uint16_t>(commentLength));
    archive.finish();

    // Once the file is complete, encrypted entries that were stored with data descriptors are
    // given them back in the new file.
    QSet<QByteArray> described;
    for (size_t i = 0; i < FEntries.size(); ++i) {
        const Entry& entry = *FEntries[i];
        if (entry.removed || fresh[i] || encryptionOf(entry) == ZIP_EM_NONE)
            continue;
        if (!FDescriptorEntriesRead) {
            // Only packages with encrypted entries, rarely met, need this
            // second look at the central directory.
            const int copy = FHold.openCopy(FPath);
            FDescriptorEntries = copy >= 0 ? encryptedEntriesWithDescriptor(copy) : std::nullopt;
            if (copy >= 0)
                ::close(copy);
            FDescriptorEntriesRead = true;
        }
        // Without the list of such entries, an encrypted entry cannot be copied as stored, and the
        // save fails.
        if (!FDescriptorEntries)
            throw EWriteError(QStringLiteral("its encrypted entry \"%1\" could not be copied as it is stored").arg(entry.name));
        if (FDescriptorEntries->contains(entry.name.toUtf8()))
            described.insert(entry.name.toUtf8());
    }
    if (!described.isEmpty())
        restoreDataDescriptorsInFile(fd, described);
}

void Package::restoreDataDescriptorsInFile(int fd, const QSet<QByteArray>& described)
{
    // Rare (traditionally encrypted entries): the new file is read back,
    // mended and written again.
    const QString failed = QStringLiteral("its encrypted entries could not be copied as they are stored");
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw EWriteError(systemReason(errno));
    // The whole new file is read into memory, mended, and written again from its start.
    QByteArray bytes(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    if (readAt(fd, bytes.data(), bytes.size(), 0) != bytes.size())
        throw EWriteError(failed);
    if (!restoreDataDescriptors(bytes, described))
        throw EWriteError(failed);
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, bytes))
        throw EWriteError(systemReason(errno));
}

void Package::save(const QString& requested, AfterSave then)
{
    FLastSaveFile.reset();
    // With no name given, the save goes to the file opened; a package without a path is refused.
    const QString target = platform::resolvedTargetName(requested.isEmpty() ? FPath : requested);
    if (requested.isEmpty() && FPath.isEmpty())
        raiseWordError(QStringLiteral("The document has no file name yet; use SaveAs."));
    const bool ownFile = isOwnFile(target);
    // Saving an unchanged package to its own file writes nothing, while a save to another name
    // writes even when nothing changed.
    if (ownFile && !isChanged())
        return;
    const QString shownName = requested.isEmpty() ? FPath : QFileInfo(requested).absoluteFilePath();
    auto couldNotSave = [&](const QString& reason) {
        raiseDocumentError(shownName, QStringLiteral(" could not be saved: ") + reason + QStringLiteral("; the file is unchanged."));
    };
    const QString folder = QFileInfo(target).absolutePath();
    // Neither another program's version nor another session's may be lost.
    if (const QString cause = changedSinceOpen(target, ownFile, shownName); !cause.isEmpty())
        raiseWordError(cause);

    std::vector<std::optional<zip::Deflated>> fresh;
    bool anyChange = false;
    try {
        // Deflating happens before any file is made, so a failure here leaves the folder
        // untouched.
        fresh = deflateChangedEntries(&anyChange);
    } catch (const Exception& error) {
        couldNotSave(error.message());
    } catch (const std::bad_alloc&) {
        couldNotSave(QStringLiteral("there is not enough memory"));
    }
    // Only the change marks of the parses are cleared; no file is touched.
    if (ownFile && !anyChange && !FSealingChanged) {
        // Every edit gave back the stored bytes: the file stays as it is.
        for (auto& entry : FEntries)
            if (entry->xml)
                entry->xml->clearChanged();
        return;
    }

    // A file replaced keeps its owner, group, mode and extended attributes;
    // a new one gets what the umask gives.
    struct stat status {};
    // stat follows symbolic links, so a link's target is what counts as replaced.
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &status) == 0;
    // The new file has no name until it is complete, where the filesystem
    // allows; elsewhere it has one marked as ours, and the leftovers of saves
    // that died in this folder go first.
    const mode_t mode = replacing ? 0600 : 0666;
    QString temp;
    // The record of the new file is there before the file has a name, on
    // any file system: whatever step the save is cut short at, what it
    // leaves is known for ours.
    FSaveRecord.begin(target);
    int fd = createUnnamedFile(folder, mode);
    // Only when no unnamed file can be made does the save use a named, marked file, cleaning out
    // stale ones first.
    const bool named = fd < 0;
    if (named) {
        removeStaleTemporaryFiles(folder);
        fd = createTemporaryFile(target, mode, &temp, &FSaveRecord);
    }
    if (fd < 0)
        couldNotSave(systemReason(errno));
    FLastSaveFile = platform::FileKey::ofDescriptor(fd);
    // A named file was already noted by createTemporaryFile; an unnamed one is noted here.
    if (!named)
        FSaveRecord.noteMade(fd);
    QByteArray tempNative = QFile::encodeName(temp);
    auto abandon = [&]() {
        // The name goes only while it is still our file's.
        struct stat own {};
        struct stat named {};
        if (!tempNative.isEmpty() && ::fstat(fd, &own) == 0 && ::lstat(tempNative.constData(), &named) == 0 &&
            own.st_dev == named.st_dev && own.st_ino == named.st_ino)
            ::unlink(tempNative.constData());
        ::close(fd);
    };
    QString failure;
    QByteArray plain; // an encrypted package's new bytes, decrypted
    try {
        if (FSealing)
            writeSealedArchive(fd, fresh, &plain);
        else
            writeArchive(fd, fresh);
    } catch (const Exception& error) {
        failure = error.message();
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("there is not enough memory");
    }
    // The deflated data is freed before attributes are copied and the file is synced.
    fresh.clear();
    // Attributes are copied only onto a file that replaces another.
    if (failure.isEmpty() && replacing)
        failure = copyFileAttributes(target, status, fd);
    // The data reaches the disk before any name points to it.
    if (failure.isEmpty() && ::fsync(fd) != 0)
        failure = systemReason(errno);
    if (failure.isEmpty()) {
        // The unchanged entries were copied from the opened file, and the
        // attributes from the target: both must still be what was opened.
        if (const QString cause = changedSinceOpen(target, ownFile, shownName); !cause.isEmpty()) {
            abandon();
            raiseWordError(cause);
        }
    }
    // Named, the new file keeps its mark until just before it is put in
    // place, and the record names it all along, so that a save cut short at
    // any step leaves nothing that is not known for ours.
    if (failure.isEmpty() && temp.isEmpty()) {
        // Only an unnamed file gets here, since temp is still empty; it is given a random name in
        // the folder.
        if (nameUnnamedFile(fd, folder, &temp, &FSaveRecord))
            tempNative = QFile::encodeName(temp);
        else
            failure = systemReason(errno);
    }
    if (failure.isEmpty())
        platform::tellDiskStep(platform::DiskStep::Named, temp);
    if (failure.isEmpty()) {
        // Under the document's name the new file is the user's document: it
        // goes there without the mark, and the user's file that an exchange
        // puts under the new file's name is told of by the record alone.
        unmarkTemporaryFile(fd);
        // The record learns which file is being replaced before the exchange puts it under the
        // temporary name.
        if (replacing)
            FSaveRecord.noteReplaced(status);
        const QByteArray targetNative = QFile::encodeName(target);
        // Nothing stood at the target when it was looked at, so a plain rename is used.
        if (!replacing) {
            if (::rename(tempNative.constData(), targetNative.constData()) != 0)
                failure = systemReason(errno);
            else
                platform::tellDiskStep(platform::DiskStep::Renamed, target);
        } else {
            // Only the file that was looked at is replaced, also when another
            // program renames its version over it after the last look.
            const bool compareHeld = ownFile && FHold.isAttached();
            // With the opened file held, only that file as opened may be replaced. When saving
            // over another file, only the one stat found before writing may be.
            auto expected = [&](const struct stat& out) {
                if (compareHeld)
                    return FHold.isAsAttached(out);
                return out.st_dev == status.st_dev && out.st_ino == status.st_ino && out.st_size == status.st_size &&
                       out.st_mtim.tv_sec == status.st_mtim.tv_sec && out.st_mtim.tv_nsec == status.st_mtim.tv_nsec;
            };
            switch (replaceExpectedFile(tempNative, targetNative, expected)) {
            case Placement::Placed:
                break;
            // The temporary file still has its name; abandon removes it, and the other program's
            // file stays.
            case Placement::Refused:
                abandon();
                raiseWordError(documentMessage(FPath, kChangedElsewhere));
            case Placement::Failed:
                failure = systemReason(errno);
                break;
            }
        }
    }
    if (!failure.isEmpty()) {
        abandon();
        couldNotSave(failure);
    }
    // Only a named save notes the folder, so the next cleanup need not list it again for this
    // save.
    if (named)
        noteSaveInFolder(folder);
    FSealingChanged = false;
    // Syncing the folder makes the rename itself lasting; a failure here is ignored, since the
    // file is already in place.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    // Closing after the save reads nothing back, and the descriptor goes with it.
    if (then == AfterSave::Close) {
        ::close(fd);
        return;
    }
    // A document saved through a symbolic link keeps the name it was opened by.
    reopen(fd, target, requested.isEmpty() ? FPath : QFileInfo(requested).absoluteFilePath(), std::move(plain));
}

void Package::writeSealedArchive(int fd, const std::vector<std::optional<zip::Deflated>>& fresh, QByteArray* plain)
{
    // The new package is put together in an anonymous memory file: it has
    // no name in any folder, is never written to a disk, and goes with its
    // last descriptor. Only the encrypted compound file reaches `fd`.
    const int memory = ::memfd_create("scribane-package", MFD_CLOEXEC);
    // The memory file has no name and is never written to disk; it disappears when its last
    // descriptor is closed.
    if (memory < 0)
        throw EWriteError(systemReason(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{memory};
    // The plain package is written exactly as an unencrypted save would write it, then read back
    // whole.
    writeArchive(memory, fresh);
    struct stat status {};
    if (::fstat(memory, &status) != 0)
        throw EWriteError(systemReason(errno));
    plain->resize(static_cast<qsizetype>(status.st_size));
    if (readAt(memory, plain->data(), plain->size(), 0) != plain->size())
        throw EWriteError(systemReason(errno));
    QByteArray sealed;
    try {
        sealed = sealPackage(*plain, *FSealing);
    } catch (const EncryptionError& error) {
        // Encryption failures are reported as write errors, so save handles them like any other
        // failure.
        throw EWriteError(error.cause());
    }
    if (!writeAll(fd, sealed))
        throw EWriteError(systemReason(errno));
}

bool Package::isOwnFile(const QString& path) const
{
    // Names are compared after resolvedTargetName, so a link and its target count as the same
    // file; a package with no path owns no file.
    return !FPath.isEmpty() && platform::resolvedTargetName(path) == platform::resolvedTargetName(FPath);
}

bool Package::holdForEditing()
{
    // A package with no file needs no lock.
    if (!FHold.isAttached())
        return true;
    return FHold.lock();
}

void Package::checkUnchangedElsewhere() const
{
    // Only the fstat fields are compared, so this runs cheaply before every read of a stored part.
    if (!FHold.isUnchanged(true))
        raiseDocumentError(FPath, QStringLiteral(" was changed by another program since it was opened; close it and open it again."));
}

QString Package::changedSinceOpen(const QString& target, bool ownFile, const QString& shownName) const
{
    // Saving to its own file needs the name to still reach the held file, unchanged.
    if (ownFile && FHold.isAttached()) {
        switch (FHold.stateAt(target)) {
        case FileHold::PathState::Same:
            break;
        case FileHold::PathState::Changed:
            return documentMessage(FPath, kChangedElsewhere);
        case FileHold::PathState::Missing:
            return documentMessage(FPath, QStringLiteral(" was moved or deleted by another program since it was opened; it was not saved."));
        }
    } else if (!FHold.isUnchanged()) {
        // Saving elsewhere still copies the unchanged entries from the opened file.
        return documentMessage(FPath, kChangedElsewhere);
    }
    // This package's own lock excuses it only when saving to its own file; any other lock on the
    // target refuses the save, even one held in this process.
    if (!(ownFile && FHold.isLocked()) && isHeldForEditing(target))
        return documentMessage(shownName, QStringLiteral(" is open for editing in another session; it was not saved."));
    return QString();
}

void Package::reopen(int fd, const QString& path, const QString& shownPath, QByteArray plain)
{
    if (FSealing) {
        // What was encrypted into the new file is read from memory.
        FHold.adopt(fd);
        if (FZip)
            zip_discard(FZip);
        FZip = nullptr;
        FMemory = std::move(plain);
        FDescriptorEntries = std::nullopt;
        FDescriptorEntriesRead = true;
        openZip(-1, true);
    } else {
        // The new file is read only when something is first read from it
        // (a document closed after its save never reads it), through the
        // descriptor it was written by, which holds its lock: no other file
        // can come between the rename and the read.
        FHold.adopt(fd);
        if (FZip)
            zip_discard(FZip);
        FZip = nullptr;
        // The saved file is opened only on the first read, through storedArchive.
        FSavedPath = path;
        FDescriptorEntriesRead = false;
        FMemory.clear();
    }
    FPath = shownPath;
    // Removed entries leave FEntries only now, so positions change and every position-based cache
    // is rebuilt.
    std::erase_if(FEntries, [](const std::unique_ptr<Entry>& entry) { return entry->removed; });
    forgetRelationships(); // they name entries by index
    FIndex.clear();
    for (size_t i = 0; i < FEntries.size(); ++i)
        FIndex.insert(FEntries[i]->name.toLower(), static_cast<qsizetype>(i));
    for (size_t i = 0; i < FEntries.size(); ++i) {
        Entry& entry = *FEntries[i];
        // The new package holds the entries in this order (writeArchive).
        entry.index = FZip ? zip_name_locate(FZip, entry.name.toUtf8().constData(), 0) : static_cast<zip_int64_t>(i);
        // New bytes are dropped; from now on, reads come from the new archive.
        entry.bytes.clear();
        entry.bytesChanged = false;
        if (entry.xml)
            entry.xml->clearChanged();
    }
}

zip_t* Package::storedArchive()
{
    if (FZip || FSavedPath.isEmpty())
        return FZip;
    // FSavedPath is emptied before the open, so a later call returns the null FZip instead of
    // trying again.
    const QString path = std::exchange(FSavedPath, QString());
    const int copy = FHold.openCopy(path);
    int code = 0;
    // The saved file is opened through a fresh copy of the held descriptor, not by its name.
    zip_t* saved = copy >= 0 ? zip::openChecked(copy, &code) : nullptr;
    if (!saved) {
        if (copy >= 0)
            ::close(copy);
        raiseDocumentError(path, QStringLiteral(" was saved but cannot be read again."));
    }
    FZip = saved;
    // Each entry's index must match its name in the saved archive, otherwise reads would take the
    // wrong data.
    for (const auto& entry : FEntries)
        if (entry->index >= 0 && zip_name_locate(FZip, entry->name.toUtf8().constData(), 0) != entry->index)
            raiseDocumentError(path, QStringLiteral(" was saved but cannot be read again."));
    return FZip;
}

} // namespace scribane::word
