// The story knows whether its view is well-formed UTF-16 (Find searches it
// without PCRE2's own check then) and keeps knowing it across edits; an edit
// that would leave half a surrogate pair in a text element gives the view a
// fresh reading gives, whichever edit path it takes.

#include "tests/platform/word/word_xml_fixture.h"

#include <gtest/gtest.h>

using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

const QChar High(0xD83D);
const QChar Low(0xDE00);

TEST(StoryUtf16, HalfPairsReadAsAFreshReadingReadsThem)
{
    const QString pair = QString(High) + Low;
    WordXml xml("<w:p><w:r><w:t>ab" + pair.toStdString() + "cd</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>ef</w:t></w:r></w:p>");
    StoryText& story = xml.story();
    EXPECT_TRUE(story.viewIsUtf16());
    // Half a pair replaced, or half a pair written: xml.view() compares
    // the view with a fresh reading after each edit.
    ASSERT_TRUE(story.replace(3, 4, QStringLiteral("x")));
    xml.view();
    ASSERT_TRUE(story.replace(0, 1, QString(Low)));
    xml.view();
    ASSERT_TRUE(story.replace(6, 8, QString(High)));
    xml.view();
    EXPECT_EQ(story.viewIsUtf16(), StoryText(story.segments(), story.names()).viewIsUtf16());
    // A pair written whole stays a pair, in place.
    ASSERT_TRUE(story.replace(1, 2, pair));
    EXPECT_EQ(xml.view().mid(1, 2), pair);
    EXPECT_EQ(story.viewIsUtf16(), StoryText(story.segments(), story.names()).viewIsUtf16());
}

} // namespace
