#include "foundation/text/cultures.h"
#include "platform/rtl/exception.h"

#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

using namespace scribane;

namespace {

// Sets the locale variables as a shell would; the others are cleared.
void setLocale(scribane::testing::ScopedEnvironment& env, const QString& lang, const QString& lcAll = "",
               const QString& lcMessages = "")
{
    env->setVariable("LANG", lang);
    env->setVariable("LC_ALL", lcAll);
    env->setVariable("LC_MESSAGES", lcMessages);
}

} // namespace

TEST(Cultures, TableRowsWorthNaming)
{
    const auto table = CultureTable();
    ASSERT_EQ(table.size(), 136u);
    const struct {
        int row;
        TLanguage language;
    } rows[] = {
        {0, {"af-ZA", "Afrikaans - South Africa", "0x0436", "AFK"}},
        {49, {"en-US", "English - United States", "0x0409", "ENU"}},
        {38, {"en-AU", "English - Australia", "0x0C09", "ENA"}},
        {63, {"de-AT", "German - Austria", "0x0C07", "DEA"}},
        {30, {"zh-CHS", "Chinese (Simplified)", "0x0004", ""}},
        {31, {"zh-CHT", "Chinese (Traditional)", "0x7C04", ""}},
        {85, {"mk-MK", "Macedonian (FYROM)", "0x042F", "MKD"}},
        {135, {"vi-VN", "Vietnamese - Vietnam", "0x042A", "VIT"}},
    };
    for (const auto& r : rows) {
        const TLanguage& actual = table[r.row].language;
        EXPECT_EQ(actual.Code, r.language.Code);
        EXPECT_EQ(actual.Name, r.language.Name);
        EXPECT_EQ(actual.Culture, r.language.Culture);
        EXPECT_EQ(actual.ISO639x, r.language.ISO639x);
    }
    EXPECT_EQ(table[97].ansiCodePage, 1251); // ru-RU
    EXPECT_EQ(table[49].ansiCodePage, 1252);
}

TEST(Cultures, PartsOfARecord)
{
    const TLanguage mk = FindLanguageByCode("mk-MK");
    EXPECT_EQ(mk.LanguageName(), "");
    EXPECT_EQ(mk.CountryName(), "Macedonian (FYROM)");
    const TLanguage azeri = FindLanguageByCode("Cy-az-AZ");
    EXPECT_EQ(azeri.LanguageCode(), "Cy-az");
    EXPECT_EQ(azeri.CountryCode(), "AZ");
    EXPECT_EQ(azeri.LanguageName(), "Azeri (Cyrillic)");
    EXPECT_EQ(azeri.CountryName(), "Azerbaijan");

    EXPECT_EQ(FindLanguageByCode("de-de"), (TLanguage{"DE-DE", "german - germany", "", ""}));
    EXPECT_FALSE(FindLanguageByCode("de-DE") == FindLanguageByCode("de-AT"));
    EXPECT_TRUE(SameLanguage(FindLanguageByCode("de-DE"), FindLanguageByCode("de-CH")));
    EXPECT_FALSE(SameLanguage(FindLanguageByCode("de-DE"), FindLanguageByCode("en-US")));
    EXPECT_TRUE(TLanguage().IsNull());
}

TEST(Cultures, Lookups)
{
    EXPECT_EQ(FindLanguageByName("English").Code, "en-AU");
    EXPECT_EQ(FindLanguageByName("english - united states").Code, "en-US");
    EXPECT_EQ(FindLanguageByName("German").Code, "de-AT");
    EXPECT_EQ(FindLanguageByName("Bokmål").Code, "nb-NO");
    EXPECT_TRUE(FindLanguageByName("").IsNull());
    EXPECT_TRUE(FindLanguageByName("Klingon").IsNull());
    EXPECT_EQ(FindLanguageOrDefault("Klingon").Code, "en-US");
    EXPECT_EQ(FindLanguageOrDefault("").Code, "en-US");

    try {
        FindLanguageByCode("xx-YY");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Cannot find language by code xx-YY");
    }
}

TEST(Cultures, LanguageOfTheUserLocale)
{
    scribane::testing::ScopedEnvironment env;
    const struct {
        QString lang, lcAll, lcMessages, expected;
    } cases[] = {
        {"en_US.UTF-8", "", "", "English"},
        {"de_DE.UTF-8", "", "", "German"},
        {"de_CH", "", "", "German"},
        {"C", "", "", "English"},
        {"POSIX", "", "", "English"},
        {"C.UTF-8", "", "", "English"},
        {"", "", "", "English"},
        {"en_US.UTF-8", "fr_FR.UTF-8", "de_DE", "French"},
        {"en_US.UTF-8", "", "ru_RU.UTF-8", "Russian"},
        {"sr_RS@latin", "", "", "Serbian (Latin)"},
        {"sr_RS", "", "", "Serbian (Cyrillic)"},
        {"nb_NO.UTF-8", "", "", "Norwegian (Bokm\u00e5l)"},
        {"mk_MK", "", "", "Macedonian (FYROM)"},
        {"pt_BR", "", "", "Portuguese"},
    };
    for (const auto& c : cases) {
        setLocale(env, c.lang, c.lcAll, c.lcMessages);
        EXPECT_EQ(GetWindowsLanguageName(), c.expected) << c.lang.toStdString();
    }

    setLocale(env, "C");
    EXPECT_EQ(GetLocalLanguage().Code, "en-AU"); // never the first culture containing "c"
    setLocale(env, "de_DE.UTF-8");
    EXPECT_EQ(GetLocalLanguageCode(), "de-AT");
    setLocale(env, "nb_NO.UTF-8");
    EXPECT_EQ(GetLocalLanguageCode(), "nb-NO");
}
