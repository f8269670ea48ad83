// Cutting a long replacement into Word-sized chunks and choosing the marker
// that chains them.

#include "tests/engine/job_fixture.h"

#include "engine/replace/replace_engine.h"
#include "engine/replace/replacement_chunks.h"
#include "jobmodel/search_line.h"

namespace scribane::testing {
namespace {

// Builds a string of `count` copies of `c`; a count of 0 gives an empty string.
QString repeated(char c, int count)
{
    return QString(count, QChar::fromLatin1(c));
}

// Lines need the job model's classes registered.
class ReplacementChunks : public JobTest {};

// 255 characters (115 a, 115 b, 25 c) must come out as three chunks, each taken from the front of
// `remainder`, with every chunk but the last ending in the marker.
TEST_F(ReplacementChunks, ChunksOf115WithTheMarkerBetween)
{
    auto line = TSearchLine::create1(QStringLiteral("x"), QString(), 0, 1, false, false, false, 0, 0, false, false);
    QString remainder = repeated('a', 115) + repeated('b', 115) + repeated('c', 25);
    // Each call moves the next chunk out of `remainder` into the line's replace box, so the three
    // calls must run in this order.
    TReplaceEngine::reduce(remainder, *line);
    EXPECT_EQ(line->Replace_Box(), repeated('a', 115) + QStringLiteral("##!##"));
    TReplaceEngine::reduce(remainder, *line);
    EXPECT_EQ(line->Replace_Box(), repeated('b', 115) + QStringLiteral("##!##"));
    TReplaceEngine::reduce(remainder, *line);
    EXPECT_EQ(line->Replace_Box(), repeated('c', 25)) << "the last chunk has no marker";
    EXPECT_TRUE(remainder.isEmpty());
}

struct CutCase {
    const char* name;
    QString remainder;
    qsizetype length;
};

TEST_F(ReplacementChunks, NeverCutsACodeAnEscapeOrAMacro)
{
    const QString a114 = repeated('a', 114);
    const QString a112 = repeated('a', 112);
    // Each expected length ends before the code that would cross the 115-character limit. For
    // example, with 114 a's, "^p" would start at the 115th character, so the chunk stops at 114.
    // With 113 a's, the CR LF pair fits whole in 115, but with 114 a's it would be split, so the
    // chunk stops at 114. For "^p" repeated, 57 whole codes give 114.
    const CutCase cases[] = {
        {"a caret as the 115th character", a114 + QStringLiteral("^pzz"), 114},
        {"several carets before the cut", a112 + QStringLiteral("^^^pzz"), 112},
        {"a carriage return at the cut", a114 + QStringLiteral("\r\nzz"), 114},
        {"a line feed at the cut ends the chunk", repeated('a', 113) + QStringLiteral("\r\nzz"), 115},
        {"a code by number", repeated('a', 113) + QStringLiteral("^0151zz"), 113},
        {"a short code by number", a114 + QStringLiteral("^13zz"), 114},
        {"a Unicode code", repeated('a', 110) + QStringLiteral("^u8212zz"), 110},
        {"a wildcard escape", a114 + QStringLiteral("\\1zz"), 114},
        {"a macro name", repeated('a', 110) + QStringLiteral("@INPUTFILE@zz"), 110},
        {"a doubled @", a114 + QStringLiteral("@@zz"), 114},
        {"a surrogate pair", a114 + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("zz"), 114},
        {"short text whole", QStringLiteral("abc"), 3},
        {"only carriage returns", QString(200, QChar(u'\r')), 1},
        {"only codes", QString(QStringLiteral("^p")).repeated(100), 114},
        {"a code before carets", QStringLiteral("^0151") + QString(200, QChar(u'^')), 5},
        {"a whole code when only returns follow", QStringLiteral("^") + QString(200, QChar(u'\r')), 2},
    };
    for (const CutCase& c : cases)
        EXPECT_EQ(nextChunkLength(c.remainder), c.length) << c.name;
}

TEST_F(ReplacementChunks, AVeryLongReplacementIsCutWholeIntoChunksOfAtMost115)
{
    struct Case {
        const char* name;
        QString text;
    };
    QString mixed;
    // Repeats each kind of code, macro and surrogate pair until the text passes 300000 characters,
    // so every cut lands next to some code.
    for (int i = 0; mixed.size() < 300000; ++i)
        mixed += QStringLiteral("w%1 ^p ^0151 @INPUTFILE@ \\1 \r\n").arg(i) + QString::fromUtf8("\xF0\x9F\x98\x80");
    const Case cases[] = {
        {"codes, macros and pairs", mixed},
        {"only carets", QString(200000, QChar(u'^'))},
        {"one long macro name", QStringLiteral("@") + QString(200000, QChar(u'a'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString remainder = c.text;
        QString joined;
        int chunks = 0;
        while (!remainder.isEmpty()) {
            const qsizetype length = nextChunkLength(remainder);
            // A zero length would leave `remainder` unchanged and loop forever; ASSERT ends the
            // case instead.
            ASSERT_GE(length, 1);
            // A macro name longer than a chunk is taken whole, so only that case may exceed
            // MaxReplacementChunk.
            if (length > MaxReplacementChunk) {
                // Only a code longer than a chunk goes whole.
                EXPECT_EQ(c.name, std::string("one long macro name"));
            }
            joined += remainder.left(length);
            remainder.remove(0, length);
            ++chunks;
        }
        // Joining the chunks back must give the exact text, so no character is lost or doubled at
        // a cut.
        EXPECT_EQ(joined, c.text);
        EXPECT_GT(chunks, 0);
    }
}

TEST_F(ReplacementChunks, MarkerHoldsACharacterFoundNowhereElse)
{
    const QString plain = QStringLiteral("##!##");
    // '!' appears in neither argument, so the plain marker is kept even though the text holds
    // "##".
    EXPECT_EQ(continuationMarkerFor(QStringLiteral("text ## text"), QStringLiteral("long")), plain);
    const QString inText = continuationMarkerFor(QStringLiteral("Hello!"), QStringLiteral("long"));
    const QString withCode = continuationMarkerFor(QStringLiteral("text"), QStringLiteral("a^33b"));
    const QString inReplacement = continuationMarkerFor(QStringLiteral("text"), QStringLiteral("wow!"));
    // When '!' appears in the text, in the replacement, or through a caret code in the
    // replacement, the marker keeps its "##" ends and puts U+E000 in the middle.
    for (const QString& marker : {inText, withCode, inReplacement}) {
        EXPECT_EQ(marker.size(), 5);
        EXPECT_TRUE(marker.startsWith(QStringLiteral("##")) && marker.endsWith(QStringLiteral("##")));
        EXPECT_EQ(marker[2], QChar(0xE000));
    }
    // The text holds '!', U+E000 and U+E001, so the first free character is U+E002.
    const QString taken = QStringLiteral("x!") + QChar(0xE000) + QChar(0xE001);
    EXPECT_EQ(continuationMarkerFor(taken, QString())[2], QChar(0xE002));
}

} // namespace
} // namespace scribane::testing
