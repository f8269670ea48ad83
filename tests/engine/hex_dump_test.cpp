// The hexadecimal dump of the replace prompt's found text.

#include "engine/replace/hex_dump.h"
#include "tests/support/qt_printers.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// Cells past the end of the text: three spaces each, one more after every
// fourth cell.
QString blankCells(int count, int firstCell = 0)
{
    // Builds the padding the dump writes where a row runs out of text. firstCell keeps the group
    // gaps in step with the row: blankCells(12, 4) covers cells 4 to 15 and adds a gap after cells
    // 7, 11 and 15, giving 12 * 3 + 3 = 39 characters.
    QString cells;
    for (int cell = firstCell; cell < firstCell + count; ++cell) {
        cells += QStringLiteral("   ");
        if ((cell + 1) % 4 == 0)
            cells += u' ';
    }
    return cells;
}

// One table row: the test's name, the text handed to HexDumpText and the exact dump expected, with
// rows joined by CR LF.
struct DumpCase {
    const char* name;
    QString text;
    QString dump;
};

class HexDumpTable : public ::testing::TestWithParam<DumpCase> {};

TEST_P(HexDumpTable, RowsCellsAndCharacters)
{
    EXPECT_EQ(HexDumpText(GetParam().text), GetParam().dump);
}

// The whole first row, shared by the cases of 16 or more letters: a five-digit offset, two spaces,
// four groups of four cells, then the characters themselves.
const QString Row0Letters = QStringLiteral("00000  41 42 43 44  45 46 47 48  49 4A 4B 4C  4D 4E 4F 50  ABCDEFGHIJKLMNOP");

INSTANTIATE_TEST_SUITE_P(
    Texts, HexDumpTable,
    ::testing::Values(
        DumpCase{"Empty", QString(), QStringLiteral("00000  ") + blankCells(16) + QString(16, u'.')},
        DumpCase{"TwentyCharactersFillFourCellsOfTheSecondRow", QStringLiteral("ABCDEFGHIJKLMNOPQRST"),
                 Row0Letters + QStringLiteral("\r\n00010  51 52 53 54  ") + blankCells(12, 4) +
                     QStringLiteral("QRST............")},
        DumpCase{"SixteenCharactersEndWithABlankRow", QStringLiteral("ABCDEFGHIJKLMNOP"),
                 Row0Letters + QStringLiteral("\r\n00010  ") + blankCells(16) + QString(16, u'.')},
        DumpCase{"TabSpaceAndControlCodesShowAsDots", QStringLiteral("\tA B\r"),
                 QStringLiteral("00000  09 41 20 42  0D ") + blankCells(11, 5) + QStringLiteral(".A.B") +
                     QString(12, u'.')},
        DumpCase{"CodesAbove255ShowInFullAndAsThemselves", QStringLiteral("\u00e9\u0394\u20ac!"),
                 QStringLiteral("00000  E9 394 20AC 21  ") + blankCells(12, 4) +
                     QStringLiteral("\u00e9\u0394\u20ac!............")},
        DumpCase{"OffsetsCountInHexadecimal", QString(33, u'x'),
                 QStringLiteral("00000  78 78 78 78  78 78 78 78  78 78 78 78  78 78 78 78  xxxxxxxxxxxxxxxx\r\n"
                                "00010  78 78 78 78  78 78 78 78  78 78 78 78  78 78 78 78  xxxxxxxxxxxxxxxx\r\n"
                                "00020  78 ") +
                     blankCells(15, 1) + QStringLiteral("x...............")}),
    [](const ::testing::TestParamInfo<DumpCase>& info) { return std::string(info.param.name); });

// Single-byte text keeps every row at 7 + 16 * 3 + 4 + 16 = 75 characters. A length that is a
// whole multiple of 16 still ends with a padded row, so 0 gives 1 row, 16 gives 2 and 160 gives
// 11.
TEST(HexDump, ARowPerSixteenCharactersPlusOne)
{
    for (int length : {0, 1, 15, 16, 17, 31, 32, 160}) {
        const QStringList rows = HexDumpText(QString(length, u'a')).split(QStringLiteral("\r\n"));
        EXPECT_EQ(rows.size(), length / 16 + 1) << length;
        for (const QString& row : rows)
            EXPECT_EQ(row.size(), 7 + 16 * 3 + 4 + 16) << length;
    }
}

} // namespace
} // namespace scribane::testing
