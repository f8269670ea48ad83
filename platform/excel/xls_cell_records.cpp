/*
 * Pulls the workbook stream out of a legacy .xls compound file with libgsf and scans its BIFF
 * records for Boolean cells, error cells and the cached results of formulas. A first pass over the
 * globals collects each sheet's name and the stream offset of its records. A second pass seeks to
 * each offset and reads that sheet's BOOLERR and FORMULA records, taking a formula's text result
 * from the STRING record after it and any CONTINUE records. Formula cells whose result cannot be
 * read are listed as unreadable instead of being given a value.
 */
#include "platform/excel/xls_cell_records.h"

#include "platform/excel/error_values.h"
#include "platform/system/gsf_library.h"

#include <QFile>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>

#include <algorithm>
#include <cstring>

namespace scribane::excel {

namespace {

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0207;
constexpr quint16 kBoolErr = 0x0205;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kSharedFormula = 0x04BC;
constexpr quint16 kArray = 0x0221;
constexpr quint16 kTable = 0x0236;

struct Record {
    quint16 type = 0;
    qsizetype offset = 0; // of the record's header in the stream
    QByteArray data;
};

// No bounds are checked here, so callers check record sizes before reading.
quint16 u16(const QByteArray& data, qsizetype at)
{
    return static_cast<quint16>(static_cast<quint8>(data[at]) | (static_cast<quint8>(data[at + 1]) << 8));
}

quint32 u32(const QByteArray& data, qsizetype at)
{
    return static_cast<quint32>(u16(data, at)) | (static_cast<quint32>(u16(data, at + 2)) << 16);
}

// Characters of a BIFF8 text: 8-bit (Latin-1) or UTF-16LE by the flag.
QString characters(const QByteArray& data, qsizetype at, qsizetype count, bool wide)
{
    // count is in characters, so wide text spans 2*count bytes from at.
    if (wide) {
        QString text(count, Qt::Uninitialized);
        for (qsizetype i = 0; i < count; ++i)
            text[i] = QChar(u16(data, at + 2 * i));
        return text;
    }
    return QString::fromLatin1(data.constData() + at, count);
}

class RecordReader {
public:
    explicit RecordReader(const QByteArray& stream) : FStream(stream) {}
    bool next(Record& record)
    {
        // Stops without moving on a truncated header or body, so a cut-off stream ends the scan
        // rather than reading past it.
        if (FAt + 4 > FStream.size())
            return false;
        record.type = u16(FStream, FAt);
        const quint16 length = u16(FStream, FAt + 2);
        if (FAt + 4 + length > FStream.size())
            return false;
        record.offset = FAt;
        record.data = FStream.mid(FAt + 4, length);
        FAt += 4 + length;
        return true;
    }
    // The CONTINUE record that follows, if any (consumed).
    bool nextContinue(Record& record)
    {
        const qsizetype at = FAt;
        if (!next(record))
            return false;
        if (record.type == kContinue)
            return true;
        // Rewinding leaves the non-CONTINUE record for the caller's main loop.
        FAt = at;
        return false;
    }
    qsizetype position() const { return FAt; }
    void seek(qsizetype at) { FAt = at; }

private:
    const QByteArray& FStream;
    qsizetype FAt = 0;
};

// A STRING record's text (a text result of the formula before it), with the
// characters that go on in CONTINUE records.
bool stringRecordText(const Record& record, RecordReader& reader, bool biff8, QString& text)
{
    const QByteArray& data = record.data;
    if (data.size() < 2)
        return false;
    // The first two bytes hold the character count. Before BIFF8 the 8-bit text follows at once;
    // BIFF8 adds a flag byte whose low bit selects UTF-16.
    const qsizetype count = u16(data, 0);
    if (!biff8) {
        if (data.size() < 2 + count)
            return false;
        text = QString::fromLatin1(data.constData() + 2, count);
        return true;
    }
    if (data.size() < 3)
        return false;
    bool wide = (static_cast<quint8>(data[2]) & 0x01) != 0;
    qsizetype at = 3;
    const QByteArray* part = &data;
    Record more;
    while (text.size() < count) {
        const qsizetype width = wide ? 2 : 1;
        // Counts whole characters left in this part: five bytes of wide text give two, and the
        // rest must come from a CONTINUE record.
        const qsizetype available = (part->size() - at) / width;
        const qsizetype take = std::min(available, count - text.size());
        text += characters(*part, at, take, wide);
        if (text.size() >= count)
            break;
        // The text goes on in a CONTINUE record, which starts with its own
        // 8-bit or 16-bit flag.
        if (!reader.nextContinue(more) || more.data.isEmpty())
            return false;
        part = &more.data;
        wide = (static_cast<quint8>(more.data[0]) & 0x01) != 0;
        at = 1;
    }
    return true;
}

QString sheetName(const QByteArray& data, bool biff8)
{
    if (data.size() < 8)
        return {};
    // The record's first four bytes are the sheet's stream offset, and byte 6 holds the name's
    // length, which is clipped to the bytes present.
    const qsizetype count = static_cast<quint8>(data[6]);
    if (!biff8)
        return QString::fromLatin1(data.constData() + 7, std::min<qsizetype>(count, data.size() - 7));
    const bool wide = (static_cast<quint8>(data[7]) & 0x01) != 0;
    const qsizetype fits = (data.size() - 8) / (wide ? 2 : 1);
    return characters(data, 8, std::min(count, fits), wide);
}

} // namespace

XlsCellRecords parseXlsCellRecords(const QByteArray& stream)
{
    XlsCellRecords result;
    RecordReader reader(stream);
    Record record;
    if (!reader.next(record) || record.type != kBof || record.data.size() < 4)
        return result;
    // The first BOF's version field decides the text layout used for sheet names and STRING
    // records.
    const bool biff8 = u16(record.data, 0) == 0x0600;
    // The globals: the sheets and where each one's records begin.
    QList<quint32> sheetStarts;
    while (reader.next(record) && record.type != kEof) {
        // FILEPASS marks an encrypted stream, so the scan stops and returns whatever was gathered
        // so far.
        if (record.type == kFilePass)
            return result;
        if (record.type == kBoundSheet && record.data.size() >= 6) {
            sheetStarts << u32(record.data, 0);
            // sheetStarts and result.sheets grow together, so the same index addresses one sheet
            // in both.
            result.sheets.push_back({sheetName(record.data, biff8), {}, {}});
        }
    }
    for (qsizetype index = 0; index < sheetStarts.size(); ++index) {
        XlsCellRecords::Sheet& sheet = result.sheets[index];
        reader.seek(sheetStarts[index]);
        // An offset that does not land on a BOF leaves that sheet with no values.
        if (!reader.next(record) || record.type != kBof)
            continue;
        while (reader.next(record) && record.type != kEof) {
            const QByteArray& data = record.data;
            // Row and column are in the first four bytes, the value at byte 6, and byte 7 selects
            // a Boolean (0) or an error code.
            if (record.type == kBoolErr && data.size() >= 8) {
                const QPair<int, int> cell(u16(data, 0), u16(data, 2));
                const quint8 value = static_cast<quint8>(data[6]);
                if (data[7] == 0)
                    sheet.values.insert(cell, ole::OleVariant(value != 0));
                else
                    sheet.values.insert(cell, errorValueFromBiffCode(value));
            } else if (record.type == kFormula) {
                // A record too short for its result is listed as unreadable when it holds at least
                // the cell position, and skipped otherwise.
                if (data.size() < 14) {
                    if (data.size() >= 4)
                        sheet.unreadable << QPair<int, int>(u16(data, 0), u16(data, 2));
                    continue;
                }
                const QPair<int, int> cell(u16(data, 0), u16(data, 2));
                // Unless bytes 12 and 13 are 0xFFFF, bytes 6 to 13 are the result as a double;
                // otherwise byte 6 gives the result kind and byte 8 a Boolean or error code.
                if (u16(data, 12) != 0xFFFF) {
                    double number = 0;
                    std::memcpy(&number, data.constData() + 6, sizeof number);
                    sheet.values.insert(cell, ole::OleVariant(number));
                    continue;
                }
                switch (static_cast<quint8>(data[6])) {
                case 0: { // a text, in the STRING record that follows
                    Record text;
                    QString value;
                    // A shared or array formula's own record may come between.
                    const qsizetype after = reader.position();
                    bool read = reader.next(text);
                    while (read && (text.type == kSharedFormula || text.type == kArray || text.type == kTable))
                        read = reader.next(text);
                    if (read && text.type == kString && stringRecordText(text, reader, biff8, value)) {
                        sheet.values.insert(cell, ole::OleVariant(value));
                    } else {
                        sheet.unreadable << cell;
                        reader.seek(after);
                    }
                    break;
                }
                case 1: sheet.values.insert(cell, ole::OleVariant(data[8] != 0)); break;
                case 2: sheet.values.insert(cell, errorValueFromBiffCode(static_cast<quint8>(data[8]))); break;
                // Result kind 3 gives the cell an empty value.
                case 3: sheet.values.insert(cell, ole::OleVariant()); break;
                default: sheet.unreadable << cell; break;
                }
            }
        }
    }
    return result;
}

QByteArray readXlsWorkbookStream(const QString& path)
{
    // gsf is initialised before any gsf call, and the GError and each object reference taken below
    // are released on every path out.
    platform::InitialiseGsf();
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!input) {
        if (error)
            g_error_free(error);
        return {};
    }
    GsfInfile* storage = gsf_infile_msole_new(input, &error);
    g_object_unref(input);
    if (!storage) {
        if (error)
            g_error_free(error);
        return {};
    }
    QByteArray bytes;
    // The first of Workbook or Book found ends the search, even if reading it fails. Sizes of zero
    // or of 2^31 bytes and above leave the array empty.
    for (const char* name : {"Workbook", "Book"}) {
        GsfInput* child = gsf_infile_child_by_name(storage, name);
        if (!child)
            continue;
        const gsf_off_t size = gsf_input_size(child);
        if (size > 0 && size < (gsf_off_t(1) << 31)) {
            bytes.resize(static_cast<qsizetype>(size));
            if (!gsf_input_read(child, size_t(size), reinterpret_cast<guint8*>(bytes.data())))
                bytes.clear();
        }
        g_object_unref(child);
        break;
    }
    g_object_unref(storage);
    return bytes;
}

} // namespace scribane::excel
