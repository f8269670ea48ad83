// The Word wildcard phrase made for a find text too long for Word.

#include "jobmodel/office_base.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// The parts of a wildcard phrase around its one unescaped "*", unescaped;
// false when the phrase has no such "*", more than one, or a lone "\" or
// wildcard character.
bool split(const QString& phrase, QString& start, QString& end)
{
    static const QString special = QStringLiteral("()[]{}<>?*@!\\");
    int stars = 0;
    QString* part = &start;
    for (qsizetype k = 0; k < phrase.size(); ++k) {
        const QChar c = phrase[k];
        if (c == u'\\') {
            if (++k == phrase.size() || !special.contains(phrase[k]))
                return false;
            *part += phrase[k];
        } else if (c == u'*') {
            ++stars;
            part = &end;
        } else if (special.contains(c)) {
            return false;
        } else {
            *part += c;
        }
    }
    return stars == 1;
}

TEST(MakeWildcard, KeepsTheStartAndTheLastWordOfA300CharacterText)
{
    QString text;
    while (text.size() < 296)
        text += QStringLiteral("Lorem ipsum dolor sit amet ");
    text = text.left(296) + QStringLiteral(" end");
    ASSERT_EQ(text.size(), 300);
    const QString phrase = TOfficeBase::make_wildcard(text);
    EXPECT_EQ(phrase, text.left(251) + QStringLiteral("*end"));
    EXPECT_EQ(phrase.size(), 255);
}

TEST(MakeWildcard, KeepsAtMostTenCharactersOfTheLastWord)
{
    const QString text = QString(290, u'a') + QStringLiteral(" abcdefghijklmno");
    EXPECT_EQ(TOfficeBase::make_wildcard(text), text.left(244) + QStringLiteral("*fghijklmno"));
}

TEST(MakeWildcard, KeepsTrailingBlanksWithTheLastWord)
{
    const QString text = QString(290, u'a') + QStringLiteral(" last   ");
    EXPECT_EQ(TOfficeBase::make_wildcard(text), text.left(247) + QStringLiteral("*last   "));
}

TEST(MakeWildcard, EscapesWordsWildcardCharacters)
{
    const QString text = QString(290, u'a') + QStringLiteral(" (x)?");
    EXPECT_EQ(TOfficeBase::make_wildcard(text), QString(247, u'a') + QStringLiteral("*\\(x\\)\\?"));

    QString special;
    while (special.size() < 400)
        special += QStringLiteral("a(b)[c]{d}<e>?f*g@h!i\\j ");
    special += QStringLiteral("t@il!");
    const QString phrase = TOfficeBase::make_wildcard(special);
    EXPECT_LE(phrase.size(), 255);
    EXPECT_GE(phrase.size(), 254); // an escape pair is never split
    QString start, end;
    ASSERT_TRUE(split(phrase, start, end)) << phrase.toStdString();
    EXPECT_TRUE(special.startsWith(start));
    EXPECT_EQ(end, u"t@il!");
}

TEST(MakeWildcard, StaysWithinWordsLimitWhateverTheText)
{
    const QString texts[] = {
        QStringLiteral("word") + QString(300, u' '),
        QString(300, u' '),
        QString(256, u'x'),
        QString(300, u'?'),
        QStringLiteral("a ") + QString(400, u'*'),
        QString(150, QChar(0xD83D)).replace(QChar(0xD83D), QStringLiteral("\U0001F600")) + QStringLiteral(" end"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        const QString phrase = TOfficeBase::make_wildcard(text);
        EXPECT_LE(phrase.size(), 255);
        QString start, end;
        ASSERT_TRUE(split(phrase, start, end)) << phrase.toStdString();
        EXPECT_TRUE(text.startsWith(start));
        EXPECT_TRUE(text.contains(end));
        // No half of a surrogate pair is left alone.
        for (const QString& part : {start, end})
            EXPECT_TRUE(part.isEmpty() || !part.back().isHighSurrogate());
    }
    // A run of trailing blanks keeps the last word and as many blanks as fit.
    const QString blanks = QStringLiteral("first word") + QString(300, u' ');
    EXPECT_EQ(TOfficeBase::make_wildcard(blanks), QStringLiteral("*word") + QString(250, u' '));
}

} // namespace
} // namespace scribane::testing
