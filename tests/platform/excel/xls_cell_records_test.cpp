// The cell records of a legacy workbook stream that FreeXL leaves out:
// Boolean and error cells and the results of formulas.
#include "platform/excel/error_values.h"
#include "platform/excel/xls_cell_records.h"

#include <QtEndian>

#include <cstring>

#include <gtest/gtest.h>

namespace scribane::excel {
namespace {

QByteArray u16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray record(quint16 type, const QByteArray& data)
{
    return u16(type) + u16(static_cast<quint16>(data.size())) + data;
}

QByteArray bof(quint16 kind)
{
    return record(0x0809, u16(0x0600) + u16(kind) + QByteArray(12, '\0'));
}

QByteArray cellHeader(quint16 row, quint16 column)
{
    return u16(row) + u16(column) + u16(15);
}

// A formula's cached result given by its type byte (0 text, 1 Boolean,
// 2 error, 3 empty text) and value byte.
QByteArray specialResult(quint8 type, quint8 value)
{
    QByteArray result(8, '\0');
    result[0] = char(type);
    result[2] = char(value);
    result[6] = char(0xFF);
    result[7] = char(0xFF);
    return result;
}

QByteArray formula(quint16 row, quint16 column, const QByteArray& result)
{
    // options, chain, and a formula of one token (TRUE, ptgBool)
    return record(0x0006, cellHeader(row, column) + result + u16(0) + u32(0) + u16(2) + QByteArray("\x1D\x01", 2));
}

// A workbook stream of one sheet named `name` holding `cells`, with
// `globals` added to the workbook's own records.
QByteArray workbookStream(const QString& name, const QByteArray& cells, const QByteArray& globals = {})
{
    QByteArray sheetName = QByteArray(1, char(name.size())) + QByteArray(1, '\x01');
    for (const QChar c : name)
        sheetName += u16(c.unicode());
    const QByteArray head = bof(0x0005) + globals;
    const QByteArray boundSheetWithoutStart = u16(0) + sheetName; // visibility and type, the name
    const qsizetype boundSheetSize = 4 + 4 + boundSheetWithoutStart.size();
    const qsizetype sheetStart = head.size() + boundSheetSize + 4;
    return head + record(0x0085, u32(quint32(sheetStart)) + boundSheetWithoutStart) + record(0x000A, {}) +
           bof(0x0010) + cells + record(0x000A, {});
}

TEST(XlsCellRecords, BooleansErrorsAndFormulaResultsAreRead)
{
    double number = 2.5;
    QByteArray numberBytes(8, '\0');
    std::memcpy(numberBytes.data(), &number, 8);
    // A text result of 5 characters: "Αβ" in the STRING record (16-bit),
    // "cde" in its CONTINUE record (8-bit).
    const QByteArray text = formula(4, 0, specialResult(0, 0)) +
                            record(0x0207, u16(5) + QByteArray(1, '\x01') + u16(0x0391) + u16(0x03B2)) +
                            record(0x003C, QByteArray(1, '\0') + QByteArray("cde"));
    const QByteArray cells = record(0x0205, cellHeader(0, 4) + QByteArray("\x01\x00", 2)) +
                             record(0x0205, cellHeader(0, 5) + QByteArray("\x00\x00", 2)) +
                             record(0x0205, cellHeader(0, 6) + QByteArray("\x07\x01", 2)) +
                             formula(1, 4, specialResult(1, 1)) + formula(1, 5, specialResult(1, 0)) +
                             formula(2, 0, specialResult(2, 0x2A)) + formula(3, 0, specialResult(3, 0)) + text +
                             formula(5, 0, numberBytes);
    const XlsCellRecords records = parseXlsCellRecords(workbookStream(QStringLiteral("Liste"), cells));
    ASSERT_EQ(records.sheets.size(), 1);
    const XlsCellRecords::Sheet& sheet = records.sheets[0];
    EXPECT_EQ(sheet.name, QStringLiteral("Liste"));
    EXPECT_TRUE(sheet.unreadable.isEmpty());
    const auto value = [&sheet](int row, int column) { return sheet.values.value({row, column}); };
    EXPECT_EQ(value(0, 4).vt(), ole::VT_BOOL);
    EXPECT_TRUE(value(0, 4).toBool());
    EXPECT_EQ(value(0, 5).vt(), ole::VT_BOOL);
    EXPECT_FALSE(value(0, 5).toBool());
    EXPECT_EQ(value(0, 6), errorValueFromText(QStringLiteral("#DIV/0!")));
    EXPECT_TRUE(value(1, 4).toBool());
    EXPECT_EQ(value(1, 5).vt(), ole::VT_BOOL);
    EXPECT_FALSE(value(1, 5).toBool());
    EXPECT_EQ(value(2, 0), errorValueFromText(QStringLiteral("#N/A")));
    EXPECT_TRUE(sheet.values.contains({3, 0}));
    EXPECT_TRUE(value(3, 0).isEmpty());
    EXPECT_EQ(value(4, 0).toString(), QStringLiteral("Αβcde"));
    EXPECT_EQ(value(5, 0).toDouble(), 2.5);
}

TEST(XlsCellRecords, ResultsThatCannotBeReadAreNamed)
{
    const QByteArray cells = formula(2, 3, specialResult(9, 0)) + formula(6, 1, specialResult(0, 0)) +
                             record(0x0205, cellHeader(7, 7) + QByteArray("\x01\x00", 2));
    const XlsCellRecords records = parseXlsCellRecords(workbookStream(QStringLiteral("S"), cells));
    ASSERT_EQ(records.sheets.size(), 1);
    // An unknown result type; a text result without its STRING record.
    EXPECT_EQ(records.sheets[0].unreadable, (QList<QPair<int, int>>{{2, 3}, {6, 1}}));
    EXPECT_TRUE(records.sheets[0].values.value({7, 7}).toBool());
}

TEST(XlsCellRecords, EncryptedOrForeignStreamsGiveNothing)
{
    const QByteArray cells = record(0x0205, cellHeader(0, 0) + QByteArray("\x01\x00", 2));
    EXPECT_TRUE(parseXlsCellRecords(workbookStream(QStringLiteral("S"), cells, record(0x002F, QByteArray(6, '\0'))))
                    .sheets.isEmpty());
    EXPECT_TRUE(parseXlsCellRecords(QByteArray("not a workbook at all")).sheets.isEmpty());
    EXPECT_TRUE(parseXlsCellRecords(workbookStream(QStringLiteral("S"), cells).left(30)).sheets.size() <= 1);
}

} // namespace
} // namespace scribane::excel
