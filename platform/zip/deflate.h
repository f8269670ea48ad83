#pragma once
// Raw deflate, inflate and CRC-32 through libdeflate: whole buffers at a
// time, several times faster than zlib's streams. One decompressor is kept
// per thread; a compressor is made for each part deflated.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace scribane::zip {

// A part deflated whole: what a zip entry stores for it.
struct Deflated {
    QByteArray data;       // raw deflate stream
    std::uint32_t crc = 0; // CRC-32 of the inflated bytes
    std::uint64_t size = 0;
};

// Deflates `size` bytes at `level` (1 to 12; 6 is zlib's default) and takes their CRC.
Deflated deflateWhole(const char* data, std::size_t size, int level = 6);

// Inflates the raw deflate stream `in` into exactly `outSize` bytes at
// `out`; false when the stream is damaged or inflates to another size.
bool inflateWhole(const char* in, std::size_t inSize, char* out, std::size_t outSize);

std::uint32_t crc32Of(const char* data, std::size_t size);

} // namespace scribane::zip
