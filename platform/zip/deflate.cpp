#include "platform/zip/deflate.h"

#include <libdeflate.h>

#include <memory>
#include <new>

namespace scribane::zip {

namespace {

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// A compressor for one part. It is not kept between parts: it takes about
// 650 KB, and a block that stays put from one document's save to the next
// splits the heap that each document's parts and trees reuse, which then
// grows by the size of a part. Making one costs next to nothing beside
// the deflating.
std::unique_ptr<libdeflate_compressor, CompressorFree> compressorFor(int level)
{
    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(level));
    if (!compressor)
        throw std::bad_alloc();
    return compressor;
}

libdeflate_decompressor* decompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        throw std::bad_alloc();
    return decompressor.get();
}

} // namespace

Deflated deflateWhole(const char* data, std::size_t size, int level)
{
    const auto owned = compressorFor(level);
    libdeflate_compressor* compressor = owned.get();
    Deflated result;
    result.size = size;
    result.crc = crc32Of(data, size);
    // Markup deflates to a small fraction of its size: the stream is first
    // written into room for a quarter of it, and only a part that does not
    // fit there (already compressed data) takes the full bound. A buffer of
    // the bound would reach far past the stream, and the heap with it.
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor, size);
    std::size_t written = 0;
    if (const std::size_t room = size / 4 + 1024; room < bound) {
        result.data.resize(static_cast<qsizetype>(room));
        written = libdeflate_deflate_compress(compressor, data, size, result.data.data(), room);
    }
    if (written == 0) {
        result.data.clear();
        result.data.resize(static_cast<qsizetype>(bound));
        written = libdeflate_deflate_compress(compressor, data, size, result.data.data(), bound);
    }
    if (written == 0)
        throw std::bad_alloc(); // cannot happen within the bound
    result.data.truncate(static_cast<qsizetype>(written));
    result.data.squeeze();
    return result;
}

bool inflateWhole(const char* in, std::size_t inSize, char* out, std::size_t outSize)
{
    std::size_t actual = 0;
    std::size_t consumed = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(decompressor(), in, inSize, out, outSize, &consumed, &actual);
    return result == LIBDEFLATE_SUCCESS && actual == outSize;
}

std::uint32_t crc32Of(const char* data, std::size_t size)
{
    return libdeflate_crc32(0, data, size);
}

} // namespace scribane::zip
