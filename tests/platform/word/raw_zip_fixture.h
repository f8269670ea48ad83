#pragma once
// Zip records written byte by byte, for packages libzip would not write: a
// package's entries read back as stored, edited (a wrong CRC, a recorded
// size that is not the entry's), and written again.

#include "docx_fixture.h"

#include <QByteArray>

#include <functional>
#include <string>
#include <vector>

namespace scribane::word::test {

quint32 crc32Of(const QByteArray& data);

struct RawEntry {
    std::string name;
    QByteArray data; // as stored
    quint16 method = 0;
    quint32 crc = 0;
    quint32 size = 0; // inflated, as recorded
    quint16 flags = 0;
};

// Little-endian numbers of a zip record.
quint32 u32(const QByteArray& b, qsizetype at);
quint16 u16(const QByteArray& b, qsizetype at);

// The entries of a zip written by libzip (no Zip64, no comment).
std::vector<RawEntry> rawEntries(const QByteArray& zip);
// A zip of the entries, in order, with their fields as they are.
QByteArray rawZip(const std::vector<RawEntry>& entries);
// The package `document` whose entry `name` is changed by `edit`.
QByteArray withEntry(const DocxBuilder& document, const std::string& name, const std::function<void(RawEntry&)>& edit);

} // namespace scribane::word::test
