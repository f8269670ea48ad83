/*
 * Reads a zip's central directory into RawEntry records, keeping each entry's stored bytes and
 * recorded fields as they are, and writes such records back as a new zip. A test can then give one
 * entry a wrong CRC, size or flags that a normal zip writer would never produce. withEntry joins
 * the steps: rawEntries parses the bytes a DocxBuilder makes, the edit callback changes the named
 * entry, and rawZip writes the local headers, data and a new central directory in the same order.
 */
#include "raw_zip_fixture.h"

#include <array>

namespace scribane::word::test {

namespace {

// Little-endian, low byte first: 0x1234 appends 0x34 then 0x12. add32 writes the low half and then
// the high half, so all four bytes go out low to high.
void add16(QByteArray& b, quint32 v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void add32(QByteArray& b, quint32 v)
{
    add16(b, v & 0xFFFF);
    add16(b, v >> 16);
}

} // namespace

quint32 crc32Of(const QByteArray& data)
{
    // The static local is built once, on the first call. Each entry is its byte value run through
    // eight shift-and-xor rounds with the reflected CRC-32 polynomial that zip uses.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starts from all ones and inverts at the end, as zip's CRC-32 does; empty data gives
    // 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    const auto p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    // The caller must leave four bytes after at. p[3] is widened before the 24-bit shift so a high
    // byte does not shift into an int's sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<quint32>(p[3]) << 24;
}
quint16 u16(const QByteArray& b, qsizetype at)
{
    const auto p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return static_cast<quint16>(p[0] | p[1] << 8);
}

std::vector<RawEntry> rawEntries(const QByteArray& zip)
{
    // The last match is the end record only because the zip carries no comment. Offset 16 of that
    // record holds where the central directory starts.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    std::vector<RawEntry> entries;
    // Each central record has 46 fixed bytes, then the name, extra and comment, whose lengths sit
    // at offsets 28, 30 and 32; the loop stops when it reaches the end record.
    for (qsizetype at = u32(zip, end + 16); at < end;) {
        RawEntry e;
        // rawZip always writes the CRC and sizes in both headers, so clearing bit 3 keeps the
        // flags in line with them.
        e.flags = u16(zip, at + 8) & ~0x0008; // no data descriptor is written back
        e.method = u16(zip, at + 10);
        e.crc = u32(zip, at + 16);
        e.size = u32(zip, at + 24);
        const quint32 compressed = u32(zip, at + 20);
        const qsizetype name = u16(zip, at + 28);
        e.name = zip.mid(at + 46, name).toStdString();
        const qsizetype local = u32(zip, at + 42);
        // Data starts after the local header's 30 fixed bytes plus that header's own name and
        // extra lengths (offsets 26 and 28), which may differ from the central record's. For
        // example, a 19-byte name and no extra put the data at local + 49.
        e.data = zip.mid(local + 30 + u16(zip, local + 26) + u16(zip, local + 28), compressed);
        entries.push_back(e);
        // For example, "word/document.xml" (17 bytes) with no extra or comment moves on to at +
        // 63.
        at += 46 + name + u16(zip, at + 30) + u16(zip, at + 32);
    }
    return entries;
}

QByteArray rawZip(const std::vector<RawEntry>& entries)
{
    QByteArray out;
    QByteArray cd;
    for (const RawEntry& e : entries) {
        // Taken before the local header is appended, so the central record points at the start of
        // that header.
        const quint32 offset = static_cast<quint32>(out.size());
        // One pass writes the same fields into the local header (out) and the central record (cd),
        // so the two can only differ where the code branches on b.
        for (QByteArray* b : {&out, &cd}) {
            add32(*b, b == &out ? 0x04034b50 : 0x02014b50);
            if (b == &cd)
                add16(*b, 20); // made by
            add16(*b, 20);
            add16(*b, e.flags);
            add16(*b, e.method);
            add32(*b, 0x3C210000); // 2010-01-01 00:00
            add32(*b, e.crc);
            // The compressed size is the stored data's real length, but the uncompressed size is
            // e.size as given, so an edited size is written unchecked.
            add32(*b, static_cast<quint32>(e.data.size()));
            add32(*b, e.size);
            add16(*b, static_cast<quint32>(e.name.size()));
            add16(*b, 0);
            if (b == &cd) {
                add16(*b, 0); // comment
                add16(*b, 0); // disk
                add16(*b, 0); // internal attributes
                add32(*b, 0); // external attributes
                add32(*b, offset);
            }
            b->append(e.name.data(), static_cast<qsizetype>(e.name.size()));
        }
        out.append(e.data);
    }
    // The central directory follows all local headers and data, so its offset is out's size at
    // this point.
    const quint32 cdOffset = static_cast<quint32>(out.size());
    out.append(cd);
    add32(out, 0x06054b50);
    add32(out, 0);
    // Entries on this disk and in total, both truncated to 16 bits; then the directory's size, its
    // offset and a zero comment length.
    add16(out, static_cast<quint32>(entries.size()));
    add16(out, static_cast<quint32>(entries.size()));
    add32(out, static_cast<quint32>(cd.size()));
    add32(out, cdOffset);
    add16(out, 0);
    return out;
}

QByteArray withEntry(const DocxBuilder& document, const std::string& name, const std::function<void(RawEntry&)>& edit)
{
    // Every entry named name is passed to edit; if none matches, the package is still rewritten
    // with fresh headers.
    std::vector<RawEntry> entries = rawEntries(document.bytes());
    for (RawEntry& e : entries)
        if (e.name == name)
            edit(e);
    return rawZip(entries);
}

} // namespace scribane::word::test
