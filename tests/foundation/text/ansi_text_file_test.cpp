// Text files a user wrote: their encoding by byte-order mark or as the ANSI
// code page, and their lines.

#include "foundation/text/ansi_text_file.h"
#include "tests/foundation/raised.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace scribane {
namespace {

TEST(AnsiTextFile, DecodesByMarkElseUtf8ElseWindows1252)
{
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF" "M\xC3\xBCller \xE2\x82\xAC"), QString::fromUtf8("Müller €")},
        {"UTF-16 little-endian", QByteArray("\xFF\xFE" "\xFC\x00" "a\x00", 6), QString::fromUtf8("üa")},
        {"UTF-16 big-endian", QByteArray("\xFE\xFF" "\x00\xFC" "\x00" "a", 6), QString::fromUtf8("üa")},
        {"UTF-8 without mark", QByteArray("M\xC3\xBCller"), QString::fromUtf8("Müller")},
        {"older Windows-1252", QByteArray("\x93M\xFCller\x94 \x80"), QString::fromUtf8("“Müller” €")},
        {"plain ASCII", QByteArray("plain"), QStringLiteral("plain")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeAnsiText(c.bytes), c.text);
    }
}

// Bytes the encoding does not define: U+FFFD by default, U+0000 where a
// reader asks so it can refuse them; every other character decodes alike in
// both ways.
TEST(AnsiTextFile, UndefinedBytesBecomeTheReplacementCharacterOrNul)
{
    const QChar r(QChar::ReplacementCharacter);
    const struct {
        const char* what;
        QByteArray bytes;
        QString replaced; // with U+FFFD standing for each undefined byte
        QString asNul;
    } cases[] = {
        {"a byte UTF-8 has not, after its mark", QByteArray("\xEF\xBB\xBF" "a\xFF" "b"), QString("a") + r + "b",
         QString("a") + QChar(0) + "b"},
        {"a UTF-8 sequence the file ends inside", QByteArray("\xEF\xBB\xBF" "a\xE2\x82"), QString("a") + r + r,
         QString("a") + QChar(0) + QChar(0)},
        {"a UTF-8 sequence cut short", QByteArray("\xEF\xBB\xBF" "a\xE2\x82" "b"), QString("a") + r + r + "b",
         QString("a") + QChar(0) + QChar(0) + "b"},
        {"an odd last byte of UTF-16", QByteArray("\xFF\xFE" "a\x00" "b", 5), QString("a") + r, QString("a") + QChar(0)},
        {"valid text", QByteArray("\xEF\xBB\xBF" "\xEF\xBF\xBD \xC2\x81"), QString(r) + " " + QChar(0x81),
         QString(r) + " " + QChar(0x81)},
        {"Windows-1252 with its defined bytes", QByteArray("caf\xE9 \x80"), QString::fromUtf8("café €"), QString::fromUtf8("café €")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeAnsiText(c.bytes), c.replaced);
        EXPECT_EQ(DecodeAnsiText(c.bytes, TUndefinedBytes::nul), c.asNul);
    }
    // The five bytes Windows-1252 leaves undefined, in a file that is no
    // UTF-8: kept as the C1 controls of their numbers, or NUL.
    const QByteArray undefined("caf\xE9 \x81\x8D\x8F\x90\x9D");
    EXPECT_EQ(DecodeAnsiText(undefined),
              QString::fromUtf8("café ") + QChar(0x81) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D));
    EXPECT_EQ(DecodeAnsiText(undefined, TUndefinedBytes::nul), QString::fromUtf8("café ") + QString(5, QChar(0)));
}

TEST(AnsiTextFile, SplitsLinesAtAnyLineBreak)
{
    EXPECT_EQ(SplitTextLines(QStringLiteral("a\r\nb\nc\rd")), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines(QStringLiteral("a\r\n")), QStringList({"a"}));
    EXPECT_EQ(SplitTextLines(QStringLiteral("a\n\nb")), QStringList({"a", "", "b"}));
    EXPECT_TRUE(SplitTextLines(QString()).isEmpty());
}

TEST(AnsiTextFile, ReadsLinesOrRaisesWithTheFileName)
{
    QTemporaryDir folder;
    const QString name = folder.path() + QStringLiteral("/list.txt");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF" "one\r\ntwo\r\n");
    file.close();
    EXPECT_EQ(ReadAnsiTextFileLines(name), QStringList({"one", "two"}));

    const QString missing = folder.path() + QStringLiteral("/missing.txt");
    EXPECT_TRUE(scribane::testing::raisedMessage([&] { ReadAnsiTextFileLines(missing); })
                    .startsWith("Cannot open file \"" + missing + "\". "));
}

} // namespace
} // namespace scribane
