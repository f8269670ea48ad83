// The compression of VBA project streams: vectors worked out by hand from
// the format's rules, round trips across chunk boundaries, and damaged
// containers that must fail cleanly.

#include "platform/word/vba/ovba_compression.h"
#include "platform/word/vba/vba_error.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Each worked out from the rules: a flag byte before each group of eight
// tokens (bit set for a copy token), copy tokens with as many offset bits as
// the bytes already given in the chunk need (at least 4), lengths from 3.
TEST(VbaCompression, KnownVectorsBothWays)
{
    const struct {
        const char* name;
        QByteArray plain;
        QByteArray compressed;
    } cases[] = {
        {"empty: the signature alone", QByteArray(), hex("01")},
        // 23 literals: header 0xB019 (chunk of 28 bytes, size field 25),
        // flag bytes 00 00 00.
        {"no repeats", "abcdefghijklmnopqrstuv.",
         hex("01 19 B0 00 61 62 63 64 65 66 67 68 00 69 6A 6B 6C 6D 6E 6F 70 00 71 72 73 74 75 76 2E")},
        // One literal, then a copy token reaching back 1 byte over the
        // bytes it writes itself: 4 offset bits, length 15 - 3 = 0x00C.
        {"one run of 16", QByteArray(16, 'a'), hex("01 03 B0 02 61 0C 00")},
        {"one run of 73", QByteArray(73, 'a'), hex("01 03 B0 02 61 45 00")},
        // Matches of 3, 4 and more bytes at offsets that need 4, 5 and 6
        // offset bits; of equally long matches the nearest is taken
        // ("aaa" before "m": 5 back, token 0x2000 with 5 offset bits).
        {"repeats at growing distances", "#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa",
         hex("01 2F B0 00 23 61 61 61 62 63 64 65 82 66 00 70 61 67 68 69 6A 01 38 08 61 6B 6C 00 20 6D 6E 6F 70 06 71 02 70 04 00 "
             "72 73 74 75 76 10 77 78 79 7A 00 2C")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compressVba(c.plain).toHex(' '), c.compressed.toHex(' ')) << c.name;
        EXPECT_EQ(decompressVba(c.compressed), c.plain) << c.name;
    }
}

TEST(VbaCompression, RoundTripsAcrossChunkBoundaries)
{
    QByteArray code;
    for (int i = 0; code.size() < 20000; ++i)
        code += "Sub Routine" + QByteArray::number(i) + "()\r\n    Debug.Print \"line " + QByteArray::number(i * 7) + "\"\r\nEnd Sub\r\n";
    const struct {
        const char* name;
        QByteArray plain;
    } cases[] = {
        {"one byte", "x"},
        {"one chunk less one", code.left(4095)},
        {"one chunk", code.left(4096)},
        {"one chunk and one byte", code.left(4097)},
        {"several chunks", code},
        {"a long run", QByteArray(10000, 'a')},
        {"incompressible, short last chunk", randomBytes(3000, 1)},
        {"incompressible full chunk, then text", randomBytes(4096, 2) + code.left(900)},
        {"zero bytes", QByteArray(5000, '\0')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decompressVba(compressVba(c.plain)), c.plain) << c.name;
}

// A full chunk that will not shrink is stored raw, header 0x3FFF; a last
// chunk that would have to be (and so padded to 4096 bytes) is refused.
TEST(VbaCompression, StoresIncompressibleChunksRawAndRefusesPadding)
{
    const QByteArray noise = randomBytes(4096, 3);
    const QByteArray compressed = compressVba(noise);
    ASSERT_EQ(compressed.size(), 1 + 2 + 4096);
    EXPECT_EQ(compressed.mid(1, 2), hex("FF 3F"));
    EXPECT_EQ(decompressVba(compressed), noise);
    EXPECT_THROW(compressVba(randomBytes(3800, 4)), VbaError);
}

TEST(VbaCompression, DamagedContainersFailCleanly)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"wrong signature byte", hex("02 03 B0 02 61 45 00")},
        {"header cut off", hex("01 03")},
        {"header without its signature bits", hex("01 03 80 02 61 45 00")},
        {"chunk longer than the stream", hex("01 10 B0 02 61 45 00")},
        {"copy token before any byte", hex("01 02 B0 01 00 00")},
        {"copy token reaching too far back", hex("01 03 B0 02 61 00 10")},
        {"copy token cut off", hex("01 02 B0 02 61 45")},
        {"raw chunk short of 4096 bytes", hex("01 FF 3F 61 62")},
        {"chunk giving more than 4096 bytes", hex("01 05 B0 06 61 FF 0F FF 0F")},
    };
    for (const auto& c : cases)
        EXPECT_THROW(decompressVba(c.bytes), VbaError) << c.name;
    // Every prefix of a valid container either reads or fails cleanly.
    const QByteArray valid = compressVba(QByteArray("Sub A()\r\nEnd Sub\r\nSub A()\r\nEnd Sub\r\n").repeated(300));
    for (qsizetype cut = 0; cut < valid.size(); cut += 7) {
        try {
            decompressVba(valid.left(cut));
        } catch (const VbaError&) {
        }
    }
}

} // namespace
} // namespace scribane::word
