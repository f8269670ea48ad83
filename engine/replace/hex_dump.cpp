/*
 * Builds the dump row by row in one string reserved up front. Each row's cell codes go straight
 * into the dump, while its characters collect apart and follow after the cells.
 */
#include "engine/replace/hex_dump.h"

namespace scribane {

namespace {

constexpr int CharsPerRow = 16;
constexpr int CellsPerGroup = 4;

} // namespace

QString HexDumpText(const QString& text)
{
    const qsizetype rows = text.size() / CharsPerRow + 1;
    QString dump;
    // A full row takes 77 characters: 7 for the offset, 48 for the cells, 4 group spaces, 16
    // characters and the CR LF before the next row.
    dump.reserve(rows * 80);
    for (qsizetype row = 0; row < rows; ++row) {
        if (row > 0)
            dump += QStringLiteral("\r\n");
        const qsizetype first = row * CharsPerRow;
        dump += QStringLiteral("%1  ").arg(first, 5, 16, QLatin1Char('0')).toUpper();
        QString shown;
        for (int cell = 0; cell < CharsPerRow; ++cell) {
            const qsizetype at = first + cell;
            if (at < text.size()) {
                const char16_t code = text.at(at).unicode();
                dump += QStringLiteral("%1 ").arg(int(code), 2, 16, QLatin1Char('0')).toUpper();
                shown += code <= 32 ? QChar(u'.') : text.at(at);
            } else {
                dump += QStringLiteral("   ");
                shown += u'.';
            }
            if ((cell + 1) % CellsPerGroup == 0)
                dump += u' ';
        }
        dump += shown;
    }
    return dump;
}

} // namespace scribane
