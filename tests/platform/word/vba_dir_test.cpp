// The `dir` stream of a VBA project: the code page, the project's name and
// each module's name, stream, source offset and kind; damaged streams fail
// cleanly.

#include "vba_fixture.h"

#include "platform/word/vba/vba_dir.h"
#include "platform/word/vba/vba_error.h"

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;

TEST(VbaDir, ReadsCodePageNameAndModules)
{
    VbaFixture fixture = twoModuleProject();
    fixture.projectName = QStringLiteral("Fakturierung");
    fixture.modules[1].cache = QByteArray(1234, 'c');
    const VbaDir dir = readVbaDir(vbaDirStream(fixture));
    EXPECT_EQ(dir.codePage, 1252);
    EXPECT_EQ(dir.projectName, QStringLiteral("Fakturierung"));
    ASSERT_EQ(dir.modules.size(), 2u);
    EXPECT_EQ(dir.modules[0].name, QStringLiteral("Module1"));
    EXPECT_EQ(dir.modules[0].streamName, QStringLiteral("Module1"));
    EXPECT_EQ(dir.modules[0].textOffset, quint32(fixture.modules[0].cache.size()));
    EXPECT_TRUE(dir.modules[0].procedural);
    EXPECT_EQ(dir.modules[1].name, QStringLiteral("ThisDocument"));
    EXPECT_EQ(dir.modules[1].textOffset, 1234u);
    EXPECT_FALSE(dir.modules[1].procedural);
}

// Module names outside ASCII come from the Unicode records; the code page
// gives the project's name.
TEST(VbaDir, ReadsNamesInTheirCodePage)
{
    VbaFixture fixture = twoModuleProject();
    fixture.codePage = 1251;
    fixture.projectName = QStringLiteral("Проект");
    fixture.modules[0].name = QStringLiteral("Модуль1");
    const VbaDir dir = readVbaDir(vbaDirStream(fixture));
    EXPECT_EQ(dir.codePage, 1251);
    EXPECT_EQ(dir.projectName, QStringLiteral("Проект"));
    EXPECT_EQ(dir.modules[0].name, QStringLiteral("Модуль1"));
    EXPECT_EQ(dir.modules[0].streamName, QStringLiteral("Модуль1"));
}

TEST(VbaDir, DamagedStreamsFailCleanly)
{
    const QByteArray valid = vbaDirStream(twoModuleProject());
    // Every cut short of the end fails: the terminator is missing.
    for (qsizetype cut = 0; cut < valid.size(); ++cut)
        EXPECT_THROW(readVbaDir(valid.left(cut)), VbaError) << "cut at " << cut;

    auto replaced = [&valid](quint16 id, const QByteArray& with) {
        // The first record `id` replaced by `with` (a whole record).
        qsizetype at = 0;
        while (at + 6 <= valid.size()) {
            const quint16 here = quint16(quint8(valid[at]) | (quint8(valid[at + 1]) << 8));
            quint32 size = quint8(valid[at + 2]) | (quint8(valid[at + 3]) << 8) | (quint8(valid[at + 4]) << 16) |
                           (quint32(quint8(valid[at + 5])) << 24);
            if (here == 0x0009)
                size = 6;
            if (here == id)
                return valid.left(at) + with + valid.mid(at + 6 + size);
            at += 6 + size;
        }
        ADD_FAILURE() << "no record " << id;
        return valid;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"unknown code page", replaced(0x0003, QByteArray::fromHex("0300020000003930"))},
        {"code page of the wrong size", replaced(0x0003, QByteArray::fromHex("0300030000004E0400"))},
        {"record size past the end", replaced(0x0004, QByteArray::fromHex("0400FFFFFF7F"))},
        {"module offset missing", replaced(0x0031, QByteArray())},
        {"module without its end", replaced(0x002B, QByteArray())},
        {"no code page", replaced(0x0003, QByteArray())},
        {"module record outside a module", QByteArray::fromHex("31000400000000000000") + valid},
    };
    for (const auto& c : cases)
        EXPECT_THROW(readVbaDir(c.bytes), VbaError) << c.name;
}

} // namespace
} // namespace scribane::word
