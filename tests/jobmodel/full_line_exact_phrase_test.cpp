// The phrase Word is given where a long line's whole match differs from
// what its shortened phrase found: searched from the match's start, it must
// find exactly the match (its lazy "*" stopping at the match's end, never at
// an earlier copy of that end), within Word's 255 characters.

#include "jobmodel/full_line_check.h"
#include "jobmodel/search_line.h"
#include "platform/word/find/wildcards.h"
#include "settings_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace scribane {
namespace {

std::shared_ptr<const TFullLineCheck> checkOfALongWildcardLine()
{
    // Any long wildcard line without groups: the phrase depends on the match alone.
    const QString find = QStringLiteral("a*") + QString(300, u'b');
    const auto line = TSearchLine::create1(find, QStringLiteral("x"), styWordWildcards, 8, true, false, false, 0, 0,
                                           false, true);
    return TFullLineCheck::make(*line, QStringLiteral("a*") + QString(200, u'b'));
}

// How much of `text`, from its start, the wildcard `phrase` finds; -1 when
// it finds nothing there.
qsizetype foundAtStart(const QString& phrase, const QString& text)
{
    const QRegularExpression expression(QStringLiteral("\\A(?:") + word::translateWildcards(phrase).pattern + u')',
                                        QRegularExpression::DotMatchesEverythingOption
                                            | QRegularExpression::UseUnicodePropertiesOption);
    EXPECT_TRUE(expression.isValid()) << phrase.toStdString();
    const QRegularExpressionMatch found = expression.match(text);
    return found.hasMatch() ? found.capturedLength(0) : -1;
}

// Texts of 150 to 1,500 characters from a small alphabet (so ends repeat
// often), Word's wildcard characters, digits after a group-like escape,
// paragraph marks, tabs, other control characters and pairs beyond the
// first plane.
QString generatedMatch(std::mt19937& random)
{
    static const QStringList pieces{QStringLiteral("a"),  QStringLiteral("b"),  QStringLiteral("c"),
                                    QStringLiteral(" "),  QStringLiteral("*"),  QStringLiteral("?"),
                                    QStringLiteral("@"),  QStringLiteral("["),  QStringLiteral("]"),
                                    QStringLiteral("("),  QStringLiteral(")"),  QStringLiteral("{"),
                                    QStringLiteral("}"),  QStringLiteral("<"),  QStringLiteral(">"),
                                    QStringLiteral("!"),  QStringLiteral("\\"), QStringLiteral("^"),
                                    QStringLiteral("1"),  QStringLiteral("\r"), QStringLiteral("\t"),
                                    QString(QChar(0x07)), QStringLiteral("\U0001F600"), QStringLiteral("\u00e9")};
    std::uniform_int_distribution<int> length(150, 1500);
    std::uniform_int_distribution<int> kinds(0, 2);
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    // Some texts draw from three letters only, some from everything.
    const qsizetype alphabet = kinds(random) == 0 ? 3 : pieces.size();
    std::uniform_int_distribution<qsizetype> drawn(0, alphabet - 1);
    QString text;
    for (int i = length(random); text.size() < i;)
        text += pieces[alphabet == 3 ? drawn(random) : piece(random)];
    return text;
}

using FullLineExactPhrase = testing::SettingsTest;

// `text` without a half surrogate pair at either end.
QString wholeCharacters(QString text)
{
    if (!text.isEmpty() && text.front().isLowSurrogate())
        text.remove(0, 1);
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

TEST_F(FullLineExactPhrase, FindsExactlyTheMatchFromItsStartOverGeneratedTexts)
{
    const auto check = checkOfALongWildcardLine();
    std::mt19937 random(20261216);
    int phrased = 0;
    for (int i = 0; i < 400; ++i) {
        const QString match = generatedMatch(random);
        const QString phrase = check->exactPhrase(match);
        SCOPED_TRACE(i);
        if (phrase.isEmpty())
            continue;
        ++phrased;
        EXPECT_LE(phrase.size(), 255);
        // What follows the match in the document: more of the same text,
        // its end among it.
        const QString after
            = wholeCharacters(match.right(40)) + wholeCharacters(match.left(300)) + wholeCharacters(match.right(40));
        EXPECT_EQ(foundAtStart(phrase, match + after), match.size()) << phrase.toStdString();
    }
    // Most texts have an end that occurs nowhere earlier.
    EXPECT_GT(phrased, 200);
}

// The inverse: where every end of the match occurs earlier in it, no phrase
// of its start and end can stop at its end, and none is given; a match
// whose literal text fits is given whole.
TEST_F(FullLineExactPhrase, NoneWhereEveryEndRepeatsAndTheWholeWhereItFits)
{
    const auto check = checkOfALongWildcardLine();
    for (const QString& repeated : {QString(600, u'x'), QStringLiteral("ab").repeated(400),
                                    QStringLiteral("\U0001F600").repeated(300)})
        EXPECT_EQ(check->exactPhrase(repeated), QString()) << repeated.size();
    EXPECT_EQ(check->exactPhrase(QStringLiteral("a*b")), QStringLiteral("a\\*b"));
    const QString fits(255, u'y');
    EXPECT_EQ(check->exactPhrase(fits), fits);
}

} // namespace
} // namespace scribane
