// The Word wildcard phrase made for a find text too long for Word.

#include "jobmodel/office_base.h"
#include "platform/word/find/wildcards.h"

#include "tests/support/qt_printers.h"

#include <QList>
#include <QPair>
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

// Where a Word wildcard phrase matches in `text`: each match's start and
// length, as Word's wildcard search finds them one after the other.
QList<QPair<qsizetype, qsizetype>> wildcardMatches(const QString& phrase, const QString& text)
{
    const QRegularExpression expression(word::translateWildcards(phrase).pattern,
                                        QRegularExpression::UseUnicodePropertiesOption
                                            | QRegularExpression::DotMatchesEverythingOption);
    EXPECT_TRUE(expression.isValid()) << phrase.toStdString();
    QList<QPair<qsizetype, qsizetype>> found;
    for (QRegularExpressionMatchIterator it = expression.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found.append({match.capturedStart(), match.capturedLength()});
    }
    return found;
}

// Plain words of at least `length` characters, cut there.
QString words(qsizetype length)
{
    QString text;
    while (text.size() < length)
        text += QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu ");
    return text.left(length);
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
        QStringLiteral("a word") + QString(240, u' ') + QStringLiteral("end") + QString(20, u' '),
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
    // A run of trailing blanks keeps the last word and as many blanks as fit,
    // as long as some of the start fits too; a phrase that begins with "*"
    // would find everything before its end, so there is none.
    const QString blanks = QStringLiteral("first word") + QString(240, u' ') + QStringLiteral(".") + QString(10, u' ');
    EXPECT_EQ(TOfficeBase::make_wildcard(blanks), QStringLiteral("first word") + QString(233, u' ') + QStringLiteral("*.") + QString(10, u' '));
    for (const QString& onlyBlanksFit : {QStringLiteral("first word") + QString(300, u' '), QString(300, u' ')})
        EXPECT_EQ(TOfficeBase::make_wildcard(onlyBlanksFit), QString());
}

// A code is one unit: the phrase never holds half of one, so "^^" stays a
// literal caret and a number stays whole.
TEST(MakeWildcard, APlainTextIsCutBetweenWholeCodes)
{
    struct Case {
        const char* name;
        QString text;
        QString phrase;
    };
    const Case cases[] = {
        // The start ends where a caret pair would be split.
        {"a caret pair at the limit", QString(250, u'a') + QStringLiteral("^^") + QString(40, u'b') + QStringLiteral(" end"),
         QString(250, u'a') + QStringLiteral("*end")},
        {"a number code at the limit", QString(249, u'a') + QStringLiteral("^013") + QString(40, u'b') + QStringLiteral(" end"),
         QString(249, u'a') + QStringLiteral("*end")},
        // The end begins at a whole code when its last ten characters would
        // begin inside one.
        {"a caret pair in a long last word", QString(250, u'a') + QStringLiteral(" xx^^yyyyyyyyy"),
         QString(243, u'a') + QStringLiteral("*^^yyyyyyyyy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TOfficeBase::make_wildcard(c.text), c.phrase);
    }
}

// A normal line keeps its meaning in the phrase: its codes become the
// wildcard codes of the same characters, or wildcards that find at least as
// much, and without match case each letter is the set of its cases; a
// whole-word line of letters and digits keeps its word boundaries.
TEST(MakeWildcard, ANormalLineKeepsItsCodesAndItsCaseRule)
{
    const QString filler = QString(260, u'a');
    struct Case {
        const char* name;
        QString start;      // before the filler
        bool matchCase;
        bool wholeWord;
        QString phraseStart; // what the phrase begins with
    };
    const Case cases[] = {
        {"paragraph mark", QStringLiteral("^p"), true, false, QStringLiteral("^13")},
        {"any character", QStringLiteral("^?"), true, false, QStringLiteral("?")},
        {"any digit", QStringLiteral("^#"), true, false, QStringLiteral("[0-9]")},
        {"any letter", QStringLiteral("^$"), true, false, QStringLiteral("?")},
        {"white space", QStringLiteral("^w"), true, false, QStringLiteral("?@")},
        {"caret", QStringLiteral("^^"), true, false, QStringLiteral("^^")},
        {"tab", QStringLiteral("^t"), true, false, QStringLiteral("^t")},
        {"Windows-1252 code", QStringLiteral("^0149"), true, false, QStringLiteral("^0149")},
        {"Unicode code", QStringLiteral("^u8226"), true, false, QStringLiteral("\u2022")},
        {"Unicode code of a wildcard character", QStringLiteral("^u40"), true, false, QStringLiteral("\\(")},
        {"cases", QStringLiteral("Ab"), false, false, QStringLiteral("[Aa][bB]")},
        {"a letter of three cases", QStringLiteral("s"), false, false, QStringLiteral("[sS\u017f]")},
        {"digits have no cases", QStringLiteral("12"), false, false, QStringLiteral("12")},
        {"whole word", QStringLiteral("b"), true, true, QStringLiteral("<b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = c.start + filler + (c.wholeWord ? QStringLiteral("end") : QStringLiteral(" end"));
        const QString phrase = TOfficeBase::make_wildcard(text, false, c.matchCase, c.wholeWord);
        EXPECT_LE(phrase.size(), 255);
        EXPECT_TRUE(phrase.startsWith(c.phraseStart)) << phrase.toStdString();
        // Word takes the phrase.
        EXPECT_NO_THROW(word::translateWildcards(phrase)) << phrase.toStdString();
    }
    // The end too; the whole-word phrase ends at a word's end.
    EXPECT_TRUE(TOfficeBase::make_wildcard(filler + QStringLiteral(" END^p"), false, false).endsWith(u"*[Ee][Nn][Dd]^13"));
    EXPECT_TRUE(TOfficeBase::make_wildcard(QString(300, u'x'), false, true, true).endsWith(u">"));
    // A whole-word line with a blank has no word boundaries to keep.
    EXPECT_FALSE(TOfficeBase::make_wildcard(filler + QStringLiteral(" end"), false, true, true).startsWith(u'<'));
    // Word's own rule for word characters decides, beyond the first plane too:
    // a letter there keeps the boundaries, a picture character is no letter.
    for (const auto& [character, word] : {std::pair{QStringLiteral("\U0001D400"), true}, std::pair{QStringLiteral("\U00010400"), true},
                                          std::pair{QStringLiteral("\U0001F600"), false}, std::pair{QStringLiteral("\U0001F44D"), false}}) {
        SCOPED_TRACE(character.toStdString());
        EXPECT_EQ(TOfficeBase::make_wildcard(character + filler, false, true, true).startsWith(u'<'), word);
    }

    // Whatever the case of the text, the phrase of a line without match
    // case finds it, from its start to its end.
    const QString line = QStringLiteral("The Minutes ^# ") + words(300) + QStringLiteral(" Closed.^p");
    const QString instance = QStringLiteral("tHE mINUTES 7 ") + words(300).toUpper() + QStringLiteral(" cLOSED.\r");
    const QList<QPair<qsizetype, qsizetype>> found =
        wildcardMatches(TOfficeBase::make_wildcard(line, false, false), QStringLiteral("x ") + instance);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0], (QPair<qsizetype, qsizetype>(2, instance.size())));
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
    // 300 characters whose last word has three letters: the first 251
    // characters, "*" and that word, as for any other long line.
    const QString example = words(296) + QStringLiteral(" end");
    ASSERT_EQ(example.size(), 300);
    EXPECT_EQ(TOfficeBase::make_wildcard(example, true), example.left(251) + QStringLiteral("*end"));

    struct Case {
        const char* name;
        QString line;     // a Word wildcard line longer than Word takes
        QString instance; // a text the line finds
        QString kept;     // what the phrase keeps after its "*"
    };
    const Case cases[] = {
        {"plain words", example, example, QStringLiteral("end")},
        {"a group across the cut", words(240) + QStringLiteral("(colo?r ") + words(40) + QStringLiteral(") x"),
         words(240) + QStringLiteral("colour ") + words(40) + QStringLiteral(" x"), QStringLiteral("x")},
        {"a set and a count across the cut",
         words(245) + QStringLiteral("[0-9]{2,4} ") + words(30) + QStringLiteral(" fin"),
         words(245) + QStringLiteral("123 ") + words(30) + QStringLiteral(" fin"), QStringLiteral("fin")},
        {"the last word inside a group",
         QStringLiteral("<[A-Z][a-z]@ ") + words(250) + QStringLiteral(" ([0-9]{4}) (autumn) (exhibition)"),
         QStringLiteral("Committee ") + words(250) + QStringLiteral(" 2026 autumn exhibition"),
         QStringLiteral("(exhibition)")},
        {"the last word inside a group, then blanks", words(260) + QStringLiteral(" (autumn) (exhibition)   "),
         words(260) + QStringLiteral(" autumn exhibition   "), QStringLiteral("(exhibition)   ")},
        {"codes across the cut", QString(QStringLiteral("a^t")).repeated(100) + QStringLiteral(" end"),
         QString(QStringLiteral("a\t")).repeated(100) + QStringLiteral(" end"), QStringLiteral("end")},
        {"escapes across the cut", QString(QStringLiteral("\\(")).repeated(150) + QStringLiteral(" x"),
         QString(150, u'(') + QStringLiteral(" x"), QStringLiteral("x")},
        // "^^" is a literal caret: the "(" after it opens a group.
        {"a literal caret before a group across the cut",
         words(240) + QStringLiteral("^^(colo?r ") + words(40) + QStringLiteral(") x"),
         words(240) + QStringLiteral("^colour ") + words(40) + QStringLiteral(" x"), QStringLiteral("x")},
        {"a line that ends with a group", words(250) + QStringLiteral(" (colo?r ") + words(40) + QStringLiteral(")"),
         words(250) + QStringLiteral(" colour ") + words(40), QStringLiteral("(colo?r ") + words(40) + QStringLiteral(")")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString phrase = TOfficeBase::make_wildcard(c.line, true);
        ASSERT_LE(phrase.size(), 255);
        const qsizetype star = phrase.lastIndexOf(u'*');
        ASSERT_GE(star, 0) << phrase.toStdString();
        const QString start = phrase.left(star);
        const QString end = phrase.mid(star + 1);
        EXPECT_TRUE(c.line.startsWith(start)) << phrase.toStdString();
        EXPECT_EQ(end, c.kept) << phrase.toStdString();
        // The start stays too, up to a cut between units near the limit.
        EXPECT_GE(start.size(), 200) << phrase.toStdString();
        for (const QString& part : {start, end}) {
            // Escaped characters stand for themselves.
            const QString bare = QString(part).remove(QRegularExpression(QStringLiteral("\\\\.")));
            EXPECT_EQ(bare.count(u'('), bare.count(u')')) << part.toStdString();
            EXPECT_EQ(bare.count(u'['), bare.count(u']')) << part.toStdString();
            EXPECT_EQ(bare.count(u'{'), bare.count(u'}')) << part.toStdString();
            EXPECT_FALSE(part.endsWith(u'\\') || QString(part).remove(QStringLiteral("^^")).endsWith(u'^'))
                << part.toStdString();
            EXPECT_FALSE(part.startsWith(u'{') || part.startsWith(u'@')) << part.toStdString();
        }
        // The phrase finds what the line finds, and nothing else, in a text
        // that holds the line's text twice among other words.
        const QString sample = QStringLiteral("Minutes of 12 May. ") + c.instance
                               + QStringLiteral(" Other business: none (see below) at 10:30.\r")
                               + c.instance + QStringLiteral(" The end.");
        const QList<QPair<qsizetype, qsizetype>> expected = wildcardMatches(c.line, sample);
        EXPECT_EQ(expected.size(), 2);
        EXPECT_EQ(wildcardMatches(phrase, sample), expected) << phrase.toStdString();
    }
    // A wildcard phrase Word can take as it is stays whole.
    EXPECT_EQ(TOfficeBase::make_wildcard(QStringLiteral("(a)*[b]"), true), u"(a)*[b]");
}

// A long wildcard line no cut between whole units can shorten while keeping
// both the start and the end of its text gives no phrase at all: never a
// bare "*", nor one that begins with "*" and finds everything before its
// end.
TEST(MakeWildcard, AWildcardLineThatCannotBeCutGivesNoPhrase)
{
    const QString group = QStringLiteral("(") + words(318) + QStringLiteral(")");
    ASSERT_EQ(group.size(), 320);
    const QString lines[] = {
        group,
        group + QStringLiteral("   "),
        QStringLiteral("The (") + words(300) + QStringLiteral(" end"),
        QStringLiteral("intro ") + group,
        // A long group first, then a short end.
        QStringLiteral("(<[A-Z][a-z]@> ") + QString(QStringLiteral("[a-z]@ ")).repeated(40) + QStringLiteral(")^13"),
        QStringLiteral("(") + QString(QStringLiteral("[A-Z]@ ")).repeated(40) + QStringLiteral(") ?"),
        QStringLiteral("(") + words(300) + QStringLiteral(") exhibition"),
        group + QStringLiteral(" end "),
        // "^^(" opens a group after a literal caret.
        QStringLiteral("^^(") + words(300) + QStringLiteral(")"),
        QString(300, u' '),
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.left(12).toStdString());
        EXPECT_EQ(TOfficeBase::make_wildcard(line, true), QString());
    }
    // Searched as plain text, the same line is escaped and keeps its end.
    EXPECT_TRUE(TOfficeBase::make_wildcard(group).endsWith(QStringLiteral("\\)"))) << TOfficeBase::make_wildcard(group).toStdString();
}

} // namespace
} // namespace scribane::testing
