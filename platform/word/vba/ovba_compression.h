#pragma once
// The compression of VBA project streams (the `dir` stream and each module's
// source): a signature byte 0x01, then chunks of at most 4096 bytes of
// output each, every chunk a 2-byte header and either 4096 raw bytes or
// groups of a flag byte and eight literal bytes or copy tokens.

#include <QByteArray>

namespace scribane::word {

// The bytes `container` holds. Raises VbaError on a wrong signature, a
// chunk header that is not one, a chunk past the end, a copy token that
// reaches before its chunk, or a chunk giving more than 4096 bytes.
QByteArray decompressVba(const QByteArray& container);
// `bytes` compressed. Raises VbaError when the last chunk would have to be
// stored raw, which pads it and would change the text (only 3641 bytes or
// more of data that holds no repeats).
QByteArray compressVba(const QByteArray& bytes);

} // namespace scribane::word
