#include "foundation/text/language_files.h"

#include "platform/rtl/exception.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scribane;

namespace {

class LanguageFiles : public ::testing::Test {
protected:
    void SetUp() override { useLocale("en_US.UTF-8"); }

    void useLocale(const QString& lang)
    {
        FEnv->setVariable("LANG", lang);
        FEnv->setVariable("LC_ALL", "");
        FEnv->setVariable("LC_MESSAGES", "");
    }

    QString folder() const { return FFolder.path() + QLatin1Char('/'); }

    void touch(const QString& name) const
    {
        QFile file(folder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[global]\r\n");
    }

    QString find(const QString& language, QString& found, bool mustExist = false, bool raise = false) const
    {
        return FindLanguageFile(language, folder(), found, mustExist, raise);
    }

    scribane::testing::ScopedEnvironment FEnv;
    QTemporaryDir FFolder;
};

} // namespace

TEST_F(LanguageFiles, CodeOfAFileName)
{
    const struct {
        QString file;
        int fallback;
        QString code;
    } cases[] = {
        {"schinese.ini", 0, "zh-CHS"}, {"tchinese2.ini", 0, "zh-CHT"}, {"/x/de-DE.ini", 0, "de-DE"},
        {"fr.ini", 0, "fr-BE"},        {"German.ini", 0, "de-AT"},     {"English.ini", 0, "en-AU"},
        {"de-de.ini", 0, "de-de"},     {"Klingon.ini", 0, ""},         {"Klingon.ini", 1, "en-US"},
        {"Klingon.ini", 2, "en-AU"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageFileToCode(c.file, c.fallback), c.code) << c.file.toStdString();

    try {
        LanguageFileToCode("Klingon.ini", 3);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Not implemented: 3");
    }
}

TEST_F(LanguageFiles, LoneEnglishFileIsFoundByItsLanguageName)
{
    touch("English.ini");
    QString found;
    EXPECT_EQ(find("English", found), folder() + "English.ini");
    EXPECT_EQ(found, "English - Australia");
}

TEST_F(LanguageFiles, LanguageNameFindsACodeFileThroughTheMask)
{
    touch("de-DE.ini");
    touch("French.ini");
    QString found;
    EXPECT_EQ(find("German", found), folder() + "de-DE.ini");
    EXPECT_EQ(found, "German - Austria");
    EXPECT_EQ(find("German - Germany", found), folder() + "de-DE.ini");
    EXPECT_EQ(found, "German - Germany");
}

TEST_F(LanguageFiles, LocalCultureIsTriedByCodeThenLanguageThenCountry)
{
    touch("AU.ini");
    QString found;
    EXPECT_EQ(find("English - Australia", found, true), folder() + "AU.ini");
    touch("en.ini");
    EXPECT_EQ(find("English - Australia", found, true), folder() + "en.ini");
    touch("en-AU.ini");
    EXPECT_EQ(find("English - Australia", found, true), folder() + "en-AU.ini");
    EXPECT_EQ(found, "English - Australia");
}

TEST_F(LanguageFiles, UnknownLanguage)
{
    QString found;
    EXPECT_EQ(find("Klingon", found), folder() + "en-AU.ini");
    EXPECT_EQ(found, "English - Australia");
    EXPECT_EQ(find("Klingon", found, true), "");

    try {
        find("Klingon", found, true, true);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Cannot find language file matching \"Klingon\" (neither actual  nor local en-AU) in \""
                                   + folder() + "\"");
    }

    touch("Klingon.ini");
    EXPECT_EQ(find("Klingon", found), folder() + "Klingon.ini");
    EXPECT_EQ(found, "Klingon");
}

TEST_F(LanguageFiles, CLocaleDoesNotPickAfrikaans)
{
    useLocale("C");
    touch("af-ZA.ini");
    touch("Afrikaans.ini");
    QString found;
    EXPECT_EQ(find("English", found), folder() + "en-AU.ini");
    EXPECT_EQ(found, "English - Australia");
    touch("English.ini");
    EXPECT_EQ(find("English", found), folder() + "English.ini");
}

TEST_F(LanguageFiles, LanguageNameToFileBringsInstalledFilesFirst)
{
    const QString languages = folder() + "user/Languages/";
    QList<bool> upgrades;
    const TLanguageFolderHooks previous = SetLanguageFolderHooks({
        [&] { return languages; },
        [&](const QString& target, bool upgrade) {
            upgrades << upgrade;
            QDir().mkpath(target);
            QFile file(target + "German.ini");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        },
    });

    QString found;
    EXPECT_EQ(LanguageNameToFile("German", found, false), languages + "German.ini");
    EXPECT_EQ(found, "German - Austria");
    EXPECT_EQ(LanguageNameToFile("Klingon", found, false), languages + "en-AU.ini");
    EXPECT_THROW(LanguageNameToFile("Klingon", found, true), Exception);
    EXPECT_EQ(upgrades, QList<bool>({false, true, true}));
    SetLanguageFolderHooks(previous);
}
