// MatchAllWordForms: the forms of an English word (hunspell's en_US
// dictionary, regular inflections it accepts, irregular forms); the searches
// are in find_options_test.cpp.

#include "platform/word/find/find_word_forms.h"

#include <gtest/gtest.h>

using namespace scribane::word;

namespace {

TEST(WordForms, FormsComeFromTheDictionaryAndTheTable)
{
    WordForms& forms = englishWordForms();
    const QStringList sit = forms.formsOf(QStringLiteral("sit"));
    for (const char* f : {"sit", "sits", "sat", "sitting"})
        EXPECT_TRUE(sit.contains(QLatin1String(f))) << f;
    const QStringList walk = forms.formsOf(QStringLiteral("walked"));
    for (const char* f : {"walk", "walks", "walked", "walking"})
        EXPECT_TRUE(walk.contains(QLatin1String(f))) << f;
    EXPECT_TRUE(forms.formsOf(QStringLiteral("man")).contains(QStringLiteral("men")));
    EXPECT_TRUE(forms.formsOf(QStringLiteral("Went")).contains(QStringLiteral("gone")));
    if (forms.hasDictionary()) {
        EXPECT_FALSE(walk.contains(QStringLiteral("walkking")));
        EXPECT_FALSE(sit.contains(QStringLiteral("sitted")));
        // Doubled forms lead to their base, but a word that merely ends so
        // is no form of a shorter word.
        EXPECT_TRUE(forms.formsOf(QStringLiteral("stopped")).contains(QStringLiteral("stop")));
        EXPECT_FALSE(forms.formsOf(QStringLiteral("added")).contains(QStringLiteral("ad")));
        EXPECT_FALSE(forms.formsOf(QStringLiteral("inning")).contains(QStringLiteral("in")));
    }
}

} // namespace
