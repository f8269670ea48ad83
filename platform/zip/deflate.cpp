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

// One compressor per level in use on this thread (a job uses one).
libdeflate_compressor* compressorFor(int level)
{
    thread_local int currentLevel = 0;
    thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressor;
    if (!compressor || currentLevel != level) {
        compressor.reset(libdeflate_alloc_compressor(level));
        currentLevel = level;
        if (!compressor)
            throw std::bad_alloc();
    }
    return compressor.get();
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
    libdeflate_compressor* compressor = compressorFor(level);
    Deflated result;
    result.size = size;
    result.crc = crc32Of(data, size);
    // Pages of the bound that the stream does not reach are never touched.
    result.data.resize(static_cast<qsizetype>(libdeflate_deflate_compress_bound(compressor, size)));
    const std::size_t written = libdeflate_deflate_compress(compressor, data, size, result.data.data(),
                                                            static_cast<std::size_t>(result.data.size()));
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
