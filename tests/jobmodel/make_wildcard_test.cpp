// The Word wildcard phrase made for a find text too long for Word.

#include "jobmodel/office_base.h"

#include "tests/support/qt_printers.h"

#include <QRegularExpression>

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

TEST(MakeWildcard, AWildcardLineKeepsItsOwnWildcards)
{
    const QString head = QStringLiteral("<[A-Z][a-z]{2,} ");
    QString text = head;
    while (text.size() < 280)
        text += QStringLiteral("(alpha) beta ");
    text += QStringLiteral("[0-9]@ end?");
    const QString phrase = TOfficeBase::make_wildcard(text, true);
    EXPECT_LE(phrase.size(), 255);
    EXPECT_TRUE(phrase.startsWith(head)) << phrase.toStdString();
    // The last word stays, with its wildcard.
    EXPECT_TRUE(phrase.endsWith(QStringLiteral("*end?"))) << phrase.toStdString();
    EXPECT_FALSE(phrase.contains(u'\\'));
    // Only the one "*" between start and end is new.
    EXPECT_EQ(phrase.count(u'*'), text.count(u'*') + 1);
}

TEST(MakeWildcard, AWildcardLineIsCutBetweenWholeUnitsOutsideGroups)
{
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"a group across the cut", QString(240, u'a') + QStringLiteral("(") + QString(40, u'b') + QStringLiteral(") x")},
        {"a set across the cut", QString(250, u'a') + QStringLiteral("[bcdefghij]") + QString(30, u'c') + QStringLiteral(" x")},
        {"escapes across the cut", QString(QStringLiteral("\\(")).repeated(150) + QStringLiteral(" x")},
        {"a count after the cut", QString(253, u'a') + QStringLiteral("{1,3}") + QString(30, u'c') + QStringLiteral(" x")},
        {"a last word inside a group", QString(260, u'a') + QStringLiteral(" (b c) d(e)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString phrase = TOfficeBase::make_wildcard(c.text, true);
        EXPECT_LE(phrase.size(), 255);
        const qsizetype star = phrase.lastIndexOf(u'*');
        ASSERT_GE(star, 0) << phrase.toStdString();
        const QString start = phrase.left(star);
        const QString end = phrase.mid(star + 1);
        EXPECT_TRUE(c.text.startsWith(start)) << phrase.toStdString();
        EXPECT_TRUE(c.text.endsWith(end)) << phrase.toStdString();
        for (const QString& part : {start, end}) {
            // Escaped characters stand for themselves.
            const QString bare = QString(part).remove(QRegularExpression(QStringLiteral("\\\\.")));
            EXPECT_EQ(bare.count(u'('), bare.count(u')')) << part.toStdString();
            EXPECT_EQ(bare.count(u'['), bare.count(u']')) << part.toStdString();
            EXPECT_EQ(bare.count(u'{'), bare.count(u'}')) << part.toStdString();
            EXPECT_FALSE(part.endsWith(u'\\')) << part.toStdString();
            EXPECT_FALSE(part.startsWith(u'{') || part.startsWith(u'@')) << part.toStdString();
        }
    }
    // A wildcard phrase Word can take as it is stays whole.
    EXPECT_EQ(TOfficeBase::make_wildcard(QStringLiteral("(a)*[b]"), true), u"(a)*[b]");
}

} // namespace
} // namespace scribane::testing
