/*
 * Opens and reseals Office files whose OOXML package is stored encrypted in a compound file.
 * openEncryptedPackage reads the compound tree, takes the root EncryptionInfo and EncryptedPackage
 * streams and decrypts the package. When a PackageSealing is given it keeps the method, the
 * password and the rest of the tree without those two streams. sealPackage re-encrypts with them,
 * reuses the kept entries, adds a data spaces storage when none was kept and appends fresh
 * encryption streams. Read and write failures of the compound file surface as EncryptionError of
 * kind Damaged.
 */
#include "platform/word/package/encrypted_package.h"

#include "platform/word/vba/vba_error.h"

#include <algorithm>

namespace scribane::word {

namespace {

const QString kInfoStream = QStringLiteral("EncryptionInfo");
const QString kPackageStream = QStringLiteral("EncryptedPackage");
const QString kDataSpaces = QStringLiteral("\x06" "DataSpaces");

// Little-endian: le32(0x12345678) gives the bytes 78 56 34 12.
QByteArray le32(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

// A length-prefixed UTF-16LE string padded to a multiple of 4 bytes.
QByteArray unicodeText(const QString& text)
{
    // The prefix counts text bytes, not padding: "abc" gets prefix 6, six bytes of text and two
    // zero bytes, 12 bytes in all; "ab" needs no padding.
    QByteArray out = le32(quint32(text.size() * 2));
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    while (out.size() % 4 != 0)
        out.append('\0');
    return out;
}

// Reader, updater and writer version 1.0.
QByteArray versions()
{
    return QByteArray::fromHex("010000000100000001000000");
}

CompoundEntry stream(const QString& name, const QByteArray& bytes)
{
    CompoundEntry entry;
    entry.name = name;
    entry.bytes = bytes;
    return entry;
}

CompoundEntry storage(const QString& name, std::vector<CompoundEntry> children)
{
    CompoundEntry entry;
    entry.name = name;
    entry.storage = true;
    entry.children = std::move(children);
    return entry;
}

// The data spaces that tell Office the EncryptedPackage stream goes through
// the strong encryption transform.
CompoundEntry dataSpaces()
{
    const QString space = QStringLiteral("StrongEncryptionDataSpace");
    const QString transform = QStringLiteral("StrongEncryptionTransform");
    const QByteArray version = unicodeText(QStringLiteral("Microsoft.Container.DataSpaces")) + versions();
    QByteArray entry = le32(1) + le32(0) + unicodeText(kPackageStream) + unicodeText(space);
    // The entry's length prefix counts its own four bytes, so an entry of n bytes is prefixed with
    // n + 4.
    entry.prepend(le32(quint32(entry.size() + 4)));
    const QByteArray map = le32(8) + le32(1) + entry;
    const QByteArray definition = le32(8) + le32(1) + unicodeText(transform);
    // The transform header's length counts the bytes before its name.
    const QByteArray transformId = unicodeText(QStringLiteral("{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}"));
    const QByteArray primary = le32(quint32(8 + transformId.size())) + le32(1) + transformId +
                               unicodeText(QStringLiteral("Microsoft.Container.EncryptionTransform")) + versions() +
                               le32(0) + le32(0) + le32(0) + le32(4);
    std::vector<CompoundEntry> children;
    children.push_back(stream(QStringLiteral("Version"), version));
    children.push_back(stream(QStringLiteral("DataSpaceMap"), map));
    children.push_back(storage(QStringLiteral("DataSpaceInfo"), {stream(space, definition)}));
    children.push_back(storage(QStringLiteral("TransformInfo"),
                               {storage(transform, {stream(QStringLiteral("\x06" "Primary"), primary)})}));
    return storage(kDataSpaces, std::move(children));
}

} // namespace

QByteArray openEncryptedPackage(FILE* file, qint64 budget, const QString& password, quint64 sizeLimit, PackageSealing* sealing)
{
    CompoundEntry root;
    try {
        root = readCompoundFile(file, budget);
    } catch (const VbaError&) {
        throw EncryptionError(EncryptionError::Kind::Damaged, QStringLiteral("its compound file cannot be read"));
    }
    const CompoundEntry* info = childEntry(root, kInfoStream);
    const CompoundEntry* package = childEntry(root, kPackageStream);
    // Both streams must exist at the root and be streams, not storages.
    if (!info || !package || info->storage || package->storage)
        throw EncryptionError(EncryptionError::Kind::Damaged, QStringLiteral("its encryption streams cannot be read"));
    EncryptionMethod method;
    QByteArray plain = decryptPackage(info->bytes, package->bytes, password, sizeLimit, &method);
    if (sealing) {
        sealing->method = method;
        sealing->password = password;
        // Names are compared without case, so the old streams are removed whatever their case and
        // sealing does not write them twice.
        std::erase_if(root.children, [](const CompoundEntry& child) {
            return child.name.compare(kInfoStream, Qt::CaseInsensitive) == 0 || child.name.compare(kPackageStream, Qt::CaseInsensitive) == 0;
        });
        sealing->others = std::move(root);
    }
    return plain;
}

QByteArray sealPackage(const QByteArray& package, const PackageSealing& sealing)
{
    const EncryptedStreams streams = encryptPackage(package, sealing.password, sealing.method);
    // A copy, so the same sealing can seal the package again.
    CompoundEntry root = sealing.others;
    root.storage = true;
    // Data spaces read from the file are kept as they were; only a file without them gets the
    // built ones, placed first.
    if (!childEntry(root, kDataSpaces))
        root.children.insert(root.children.begin(), dataSpaces());
    // The new encryption streams are appended after all kept entries.
    root.children.push_back(stream(kInfoStream, streams.info));
    root.children.push_back(stream(kPackageStream, streams.package));
    try {
        return writeCompoundFile(root);
    } catch (const VbaError&) {
        throw EncryptionError(EncryptionError::Kind::Damaged, QStringLiteral("its compound file cannot be written"));
    }
}

} // namespace scribane::word
