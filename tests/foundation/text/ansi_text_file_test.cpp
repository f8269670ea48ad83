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
