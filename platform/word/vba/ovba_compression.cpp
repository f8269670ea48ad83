/*
 * Decompresses and compresses VBA streams in the chunked format the header describes.
 * decompressVba checks the signature byte and hands each chunk to decompressChunk, which either
 * copies a raw 4096-byte chunk or expands flag groups of literals and copy tokens. compressVba
 * cuts the input into 4096-byte pieces and tries compressChunk on each, storing a full piece raw
 * when it does not shrink. Both directions size a copy token's offset field with offsetBits from
 * the bytes produced so far in the chunk, so tokens split the same way on both sides.
 */
#include "platform/word/vba/ovba_compression.h"

#include "platform/word/vba/vba_error.h"

#include <algorithm>
#include <cstdint>

namespace scribane::word {

namespace {

constexpr int ChunkSize = 4096;
constexpr std::uint16_t SignatureBits = 0x3000; // 0b011 in bits 12-14
constexpr std::uint16_t CompressedFlag = 0x8000;

// The bits of a copy token that give the offset: enough to reach back over
// the `produced` bytes of the chunk so far, at least 4.
int offsetBits(qsizetype produced)
{
    // Up to 16 bytes produced give 4 offset bits (12 length bits), 17 gives 5, and 100 gives 7, so
    // offsets reach 128 and lengths 514.
    int bits = 4;
    while ((qsizetype(1) << bits) < produced)
        ++bits;
    return bits;
}

// Reads one chunk whose header is at `at` and leaves `at` on the next chunk's header, appending
// the chunk's bytes to `out`; the caller has checked that both header bytes exist.
void decompressChunk(const unsigned char* data, qsizetype end, qsizetype& at, QByteArray& out)
{
    const std::uint16_t header = std::uint16_t(data[at] | (data[at + 1] << 8));
    if ((header & 0x7000) != SignatureBits)
        throw VbaError("a compressed chunk has no valid header");
    // The low 12 bits hold the chunk's length minus 3, header included: a size field of 5 ends the
    // chunk 8 bytes on, leaving 6 bytes after the header.
    const qsizetype chunkEnd = at + (header & 0x0FFF) + 3;
    if (chunkEnd > end)
        throw VbaError("a compressed chunk runs past the end of its stream");
    at += 2;
    const qsizetype chunkStart = out.size();
    if (!(header & CompressedFlag)) {
        // A raw chunk must carry size field 0xFFF, so exactly 4096 bytes follow its header.
        if (chunkEnd - at != ChunkSize)
            throw VbaError("an uncompressed chunk does not hold 4096 bytes");
        out.append(reinterpret_cast<const char*>(data + at), ChunkSize);
        at = chunkEnd;
        return;
    }
    while (at < chunkEnd) {
        // Bit k of the flag byte, lowest first, marks the k-th item as a 2-byte copy token; a
        // group may end early at the chunk's end.
        const unsigned char flags = data[at++];
        for (int bit = 0; bit < 8 && at < chunkEnd; ++bit) {
            if (!(flags & (1 << bit))) {
                out.append(char(data[at++]));
            } else {
                if (at + 2 > chunkEnd)
                    throw VbaError("a copy token is cut off at the end of its chunk");
                const std::uint16_t token = std::uint16_t(data[at] | (data[at + 1] << 8));
                at += 2;
                const qsizetype produced = out.size() - chunkStart;
                // Counts only the bytes produced before this token: after 100 bytes, the top 7
                // bits give the offset minus 1 and the low 9 bits the length minus 3.
                const int bits = offsetBits(produced);
                const std::uint16_t lengthMask = std::uint16_t(0xFFFF >> bits);
                const qsizetype length = (token & lengthMask) + 3;
                const qsizetype offset = (token >> (16 - bits)) + 1;
                if (offset > produced)
                    throw VbaError("a copy token reaches before the start of its chunk");
                if (produced + length > ChunkSize)
                    throw VbaError("a compressed chunk gives more than 4096 bytes");
                // Copies byte by byte: the source may overlap what is being written.
                qsizetype from = out.size() - offset;
                for (qsizetype k = 0; k < length; ++k)
                    out.append(out.at(from + k));
            }
            // Also catches literals that push the chunk past 4096 bytes.
            if (out.size() - chunkStart > ChunkSize)
                throw VbaError("a compressed chunk gives more than 4096 bytes");
        }
    }
}

// One chunk of `bytes` from `start`; appends it to `out` and returns false
// when it does not fit compressed.
bool compressChunk(const QByteArray& bytes, qsizetype start, QByteArray& out)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The last piece of the input may be shorter than 4096 bytes.
    const qsizetype end = std::min<qsizetype>(start + ChunkSize, bytes.size());
    const qsizetype headerAt = out.size();
    out.append(2, '\0');
    // A compressed chunk may take at most 4098 bytes with its header; reaching past this means the
    // piece is stored raw instead.
    const qsizetype compressedEnd = headerAt + ChunkSize + 2;
    qsizetype current = start;
    while (current < end && out.size() < compressedEnd) {
        const qsizetype flagAt = out.size();
        out.append('\0');
        unsigned char flags = 0;
        for (int bit = 0; bit < 8 && current < end && out.size() < compressedEnd; ++bit) {
            // The longest earlier match in the chunk, nearest first on ties.
            const int bits = offsetBits(current - start);
            const qsizetype maxLength = (0xFFFF >> bits) + 3;
            qsizetype bestLength = 0;
            qsizetype bestCandidate = 0;
            // Scans back from the nearest byte and stops once a match reaches the longest a token
            // can carry; only a strictly longer match replaces the best. A match may run on past
            // `current`, which the decompressor's byte-by-byte copy reproduces.
            for (qsizetype candidate = current - 1; candidate >= start && bestLength < maxLength; --candidate) {
                qsizetype length = 0;
                while (current + length < end && length < maxLength && data[candidate + length] == data[current + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestCandidate = candidate;
                }
            }
            // A token cannot encode a match shorter than 3 bytes, so such bytes go out as
            // literals.
            if (bestLength >= 3) {
                if (out.size() + 2 > compressedEnd) {
                    out.resize(compressedEnd + 1); // does not fit
                    break;
                }
                const std::uint16_t token =
                    std::uint16_t(((current - bestCandidate - 1) << (16 - bits)) | (bestLength - 3));
                out.append(char(token & 0xFF));
                out.append(char(token >> 8));
                flags = static_cast<unsigned char>(flags | (1 << bit));
                current += bestLength;
            } else {
                out.append(char(data[current]));
                ++current;
            }
        }
        // The flag byte is filled in once its group is done; clear bits mark literals.
        out[flagAt] = char(flags);
    }
    // Also catches the overflow forced above; truncating restores `out` to its size before the
    // call.
    if (current < end || out.size() > compressedEnd) {
        out.truncate(headerAt);
        return false;
    }
    // The size field is the chunk's length with its header minus 3, as decompressChunk reads it
    // back.
    const std::uint16_t header = std::uint16_t((out.size() - headerAt - 3) | SignatureBits | CompressedFlag);
    out[headerAt] = char(header & 0xFF);
    out[headerAt + 1] = char(header >> 8);
    return true;
}

} // namespace

QByteArray decompressVba(const QByteArray& container)
{
    const auto* data = reinterpret_cast<const unsigned char*>(container.constData());
    const qsizetype end = container.size();
    if (end < 1 || data[0] != 0x01)
        throw VbaError("a compressed stream does not start with its signature byte");
    QByteArray out;
    qsizetype at = 1;
    while (at < end) {
        if (end - at < 2)
            throw VbaError("a compressed chunk header is cut off");
        decompressChunk(data, end, at, out);
    }
    return out;
}

QByteArray compressVba(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() / 2 + 16);
    out.append('\x01');
    // Empty input yields just the signature byte.
    for (qsizetype start = 0; start < bytes.size(); start += ChunkSize) {
        if (compressChunk(bytes, start, out))
            continue;
        // A raw chunk always holds 4096 bytes, so only a full piece can fall back to it.
        if (bytes.size() - start < ChunkSize)
            throw VbaError("the text's last part cannot be compressed without changing it");
        // A full chunk that will not shrink is stored as it is.
        const std::uint16_t header = std::uint16_t((ChunkSize + 2 - 3) | SignatureBits);
        out.append(char(header & 0xFF));
        out.append(char(header >> 8));
        out.append(bytes.constData() + start, ChunkSize);
    }
    return out;
}

} // namespace scribane::word
