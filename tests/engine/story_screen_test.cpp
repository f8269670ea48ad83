// The screen of a story's text: it never says a plain search cannot find a
// text the story holds (as written, in other case, across the characters
// Word passes over, in full-width forms), and it does say so for texts the
// story lacks, so that series of searches can end where one may find.

#include "engine/replace/story_screen.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "jobmodel/settings.h"
#include "officedialogs/word_dialog_arguments.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace scribane::testing {
namespace {

// Letters of several scripts and cases (ß and ẞ, final and medial sigma,
// dotted and dotless i, the long s, the Kelvin sign), full-width letters,
// quotes, dashes, the characters Word passes over, Arabic with a kashida,
// Hebrew, ideographs and a character of two units.
const QStringList Alphabet = {
    QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("x"), QStringLiteral("A"),
    QStringLiteral("B"), QStringLiteral("Z"), QStringLiteral(" "), QStringLiteral("ä"), QStringLiteral("Ö"),
    QStringLiteral("ß"), QStringLiteral("ẞ"), QStringLiteral("é"), QStringLiteral("É"), QStringLiteral("ç"),
    QStringLiteral("Σ"), QStringLiteral("σ"), QStringLiteral("ς"), QStringLiteral("Д"), QStringLiteral("ж"),
    QStringLiteral("ı"), QStringLiteral("İ"), QStringLiteral("ſ"), QStringLiteral("\u212A"), QStringLiteral("ｃ"),
    QStringLiteral("Ａ"), QStringLiteral("1"), QStringLiteral("."), QStringLiteral("'"), QStringLiteral("\u2019"),
    QStringLiteral("\""), QStringLiteral("-"), QStringLiteral("\u2013"), QStringLiteral("\u00AD"),
    QStringLiteral("\u200B"), QStringLiteral("\u00A0"), QStringLiteral("\r"), QStringLiteral("\u0628"),
    QStringLiteral("\u0640"), QStringLiteral("\u05D0"), QStringLiteral("漢"), QStringLiteral("\U0001F600"),
};

QString generatedText(std::mt19937& random, int characters)
{
    QString text;
    for (int k = 0; k < characters; ++k)
        text += Alphabet[qsizetype(random() % unsigned(Alphabet.size()))];
    return text;
}

// A piece of `text` that splits no pair of units.
QString pieceOf(std::mt19937& random, const QString& text)
{
    qsizetype from = qsizetype(random() % unsigned(text.size()));
    if (text[from].isLowSurrogate())
        --from;
    qsizetype to = std::min(text.size(), from + 1 + qsizetype(random() % 8));
    if (to < text.size() && text[to].isLowSurrogate())
        ++to;
    return text.mid(from, to - from);
}

// Each unit in its other case (simple mappings, as a search ignoring case
// takes them).
QString otherCase(const QString& text)
{
    QString other = text;
    for (QChar& c : other)
        c = c.isUpper() ? QChar(QChar::toLower(c.unicode())) : QChar(QChar::toUpper(c.unicode()));
    return other;
}

QString widened(const QString& text)
{
    QString wide = text;
    for (QChar& c : wide)
        if (c.unicode() >= 0x21 && c.unicode() <= 0x7E)
            c = QChar(char16_t(c.unicode() + 0xFEE0));
    return wide;
}

QString withoutPassedOver(QString text)
{
    return text.remove(QChar(0x00AD)).remove(QChar(0x200B));
}

TEST(StoryScreen, NeverSaysATextTheStoryHoldsCannotBeFound)
{
    std::mt19937 random(73);
    for (int t = 0; t < 200; ++t) {
        const QString text = generatedText(random, 1 + int(random() % 300));
        const TStoryScreen screen(text);
        for (int p = 0; p < 40; ++p) {
            const QString piece = pieceOf(random, text);
            const std::string shown = "'" + piece.toStdString() + "' in '" + text.toStdString() + "'";
            EXPECT_TRUE(screen.mayFind(piece, true)) << shown;
            EXPECT_TRUE(screen.mayFind(piece, false)) << shown;
            EXPECT_TRUE(screen.mayFind(otherCase(piece), false)) << "other case " << shown;
            EXPECT_TRUE(screen.mayFind(withoutPassedOver(piece), true)) << "passed over " << shown;
            EXPECT_TRUE(screen.mayFind(widened(piece), false)) << "wide " << shown;
            EXPECT_TRUE(screen.mayFind(widened(piece), true)) << "wide " << shown;
        }
        // Each word of letters and digits, as Word looks for a whole word.
        const QString words = withoutPassedOver(text);
        for (qsizetype i = 0; i < words.size();) {
            if (!words[i].isLetterOrNumber()) {
                ++i;
                continue;
            }
            const qsizetype start = i;
            while (i < words.size() && (words[i].isLetterOrNumber() || words[i].isMark()))
                ++i;
            const QString word = words.mid(start, i - start);
            const std::string shown = "word '" + word.toStdString() + "' in '" + text.toStdString() + "'";
            EXPECT_TRUE(screen.mayFind(word, true, true)) << shown;
            EXPECT_TRUE(screen.mayFind(otherCase(word), false, true)) << shown;
        }
    }
}

TEST(StoryScreen, TellsThePlainTextsTheStoryLacks)
{
    const TStoryScreen screen(
        QStringLiteral("The quick brown Fox jumps over Straße and Ωμέγα\rto concatenate well-known 12ab"));
    struct Case {
        const char* find;
        bool matchCase;
        bool mayFind;
        bool wholeWord = false;
    };
    const Case cases[] = {
        {"quick", false, true},
        {"QUICK", false, true},
        {"QUICK", true, false},
        {"Fox jumps", true, true},
        {"fox", true, false},
        {"cow", false, false},
        {"ick bro", false, true},
        // A text of one or two characters, and a text cut by a quote.
        {"z", false, false},
        {"xj", false, false},
        {"Fo", true, true},
        {"qu'ck", false, true},
        {"zz'ck", false, false},
        {"STRASSE", false, false},
        {"strasse", false, false},
        {"STRAẞE", false, true},
        {"ΩΜΈΓΑ", false, true},
        {"ωμέγα", true, false},
        // What the screen is not sure of may find.
        {"", false, true},
        {"^p", false, true},
        {"zz^tzz", false, true},
        {"\u0628\u0640", false, true},
        // A whole word: only a word of the story, not a part of one.
        {"cate", false, true},
        {"cate", false, false, true},
        {"CONCATENATE", false, true, true},
        {"CONCATENATE", true, false, true},
        {"known", false, true, true},
        {"well-known", false, true, true},
        {"12ab", true, true, true},
        {"12", false, false, true},
        {"ωμέγα", false, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen.mayFind(QString::fromUtf8(c.find), c.matchCase, c.wholeWord), c.mayFind)
            << c.find << " " << c.matchCase << " " << c.wholeWord;
}

// Only a plain line can be said to find nothing, or to be likely to find
// (which ends its series); of any other line, and of a text with no gram to
// look up, the screen knows nothing.
TEST(StoryScreen, OnlyPlainLinesAreJudged)
{
    using Finding = TStoryScreen::TFinding;
    // A line's formatting lists are made by class name.
    RegisterJobModelClasses();
    const TStoryScreen screen(QStringLiteral("a cat and a dog"));
    const auto line = [](const char* find, int searchType = styNormal) {
        std::unique_ptr<TSearchLine> made = TSearchLine::create1(QString::fromUtf8(find), QStringLiteral("x"), searchType,
                                                                 1, false, false, false, 0, 0, false, false);
        return made;
    };
    EXPECT_EQ(screen.judge(*line("cow")), Finding::None);
    EXPECT_EQ(screen.judge(*line("CAT")), Finding::Likely);
    EXPECT_EQ(screen.judge(*line("a ^p")), Finding::Unknown);
    EXPECT_EQ(screen.judge(*line("\u0628\u0640")), Finding::Unknown);
    EXPECT_EQ(screen.judge(*line("\u2019\"")), Finding::Unknown);
    for (const int type : {int(styWordWildcards), int(stySoundsLike), int(styWordForms)})
        EXPECT_EQ(screen.judge(*line("cow", type)), Finding::Unknown) << type;
    const std::unique_ptr<TSearchLine> highlighted = line("cow");
    highlighted->SetHighlight(1);
    EXPECT_EQ(screen.judge(*highlighted), Finding::Unknown);
    const std::unique_ptr<TSearchLine> formatted = line("cow");
    formatted->SearchOfficeDlgAttr()->Arguments<officedialogs::TWordFormatFontArgs>()->SetOfficeValue(
        "Italic", ole::OleVariant(true));
    EXPECT_EQ(screen.judge(*formatted), Finding::Unknown);
    const std::unique_ptr<TSearchLine> matchCase = line("Cat");
    matchCase->SetMatch_Case(true);
    EXPECT_EQ(screen.judge(*matchCase), Finding::None);
}

TEST(StoryScreen, WhatWentInMayBeFoundInTheCasesWordGivesIt)
{
    TStoryScreen screen(QStringLiteral("a cat and a dog"));
    EXPECT_FALSE(screen.mayFind(QStringLiteral("tiger"), false));
    screen.add(QStringLiteral("tiger"));
    for (const char* find : {"tiger", "TIGER", "Tiger", "ige"})
        EXPECT_TRUE(screen.mayFind(QString::fromUtf8(find), true)) << find;
    EXPECT_TRUE(screen.mayFind(QStringLiteral("tIgEr"), false));
    EXPECT_FALSE(screen.mayFind(QStringLiteral("lion"), false));
}

} // namespace
} // namespace scribane::testing
