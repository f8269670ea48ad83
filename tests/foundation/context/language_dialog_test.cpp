// The language dialog: its list of language files, choosing a language
// from the main window, and its link to more languages online.

#include "tests/foundation/context/context_fixture.h"
#include "tests/foundation/context/test_main_form.h"
#include "tests/foundation/log_capture.h"
#include "tests/support/scripted_messages.h"

#include "foundation/context/language_dialog.h"
#include "foundation/text/cultures.h"
#include "foundation/text/string_loader.h"
#include "foundation/windows/modal_run.h"

#include <QListWidget>

namespace scribane::testing {
namespace {

// The fixture installs a context in SetUp, so that dialogs can find the user's language folder.
class LanguageDialogTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        installContext();
    }
    void TearDown() override
    {
        SetModalRunner({});
        SetShellOpener({});
        SetStringLoader(nullptr);
        ContextTest::TearDown();
    }
    // Writes a language file that holds only an empty [global] section.
    void userLanguage(const QString& name) { writeFile(userLanguages() + name, "[global]\r\n"); }
    QString userLanguages() const { return root + "docs/Quorvel/Scribane/Languages/"; }
    static QStringList listed(const TTLangForm& dialog)
    {
        QStringList texts;
        // Gathers the item texts in the order the list shows them.
        for (int row = 0; row < dialog.languages->count(); ++row)
            texts << dialog.languages->item(row)->text();
        return texts;
    }
    // Answers the next modal run: selects `language` in the dialog (when
    // given) and closes it with `result`.
    void answerDialog(const QString& language, int result)
    {
        // Replaces running the dialog: the runner gets the dialog and returns the result as if the
        // user had closed it.
        SetModalRunner([language, result](QDialog& dialog) {
            // The reference form of dynamic_cast throws std::bad_cast if the dialog is not a
            // TTLangForm.
            auto& form = dynamic_cast<TTLangForm&>(dialog);
            // An empty name leaves the current selection as it is. So does a name with no matching
            // item.
            if (!language.isEmpty()) {
                const auto items = form.languages->findItems(language, Qt::MatchExactly);
                if (!items.isEmpty())
                    form.languages->setCurrentItem(items.front());
            }
            return result;
        });
    }

    // Catches the message boxes shown during a test, so that tests can count and read them.
    ScopedMessageScript messages;
};

TEST_F(LanguageDialogTest, ListsLanguageFilesByLanguageName)
{
    // The file names cover a plain name, culture codes, a name with a culture code, a file that is
    // not .ini, and a bare ".ini".
    for (const char* name : {"German.ini", "de-DE.ini", "de.ini", "Deutsch.de-CH.ini", "notes.txt", ".ini"})
        userLanguage(name);
    auto dialog = createForm<TTLangForm>(nullptr);
    // The expected entries are in alphabetical order by name. notes.txt never appears.
    EXPECT_EQ(listed(*dialog),
              QStringList({"German", "German - Austria", "German - Germany", "German - Switzerland"}));
    // The dialog's title is "Options".
    EXPECT_EQ(dialog->windowTitle(), "Options");
}

TEST_F(LanguageDialogTest, AFileNamedForNoCultureIsSkipped)
{
    LogCapture log;
    userLanguage("German.ini");
    // xx-QQ names no culture. The file is skipped, and the skip is logged under the file's name.
    userLanguage("Broken.xx-QQ.ini");
    auto dialog = createForm<TTLangForm>(nullptr);
    EXPECT_EQ(listed(*dialog), QStringList({"German"}));
    EXPECT_TRUE(log.entries().join("\n").contains("dialog skips language file Broken.xx-QQ.ini"));
}

TEST_F(LanguageDialogTest, InstalledLanguagesAreBroughtIntoTheUserFolder)
{
    // Only the installed folder holds French.ini before the dialog is made.
    writeFile(installFolder() + "Languages/French.ini", "[global]\r\n");
    auto dialog = createForm<TTLangForm>(nullptr);
    // Making the dialog copies the installed file into the user folder, and the list is built from
    // there.
    EXPECT_TRUE(QFileInfo::exists(userLanguages() + "French.ini"));
    EXPECT_EQ(listed(*dialog), QStringList({"French"}));
}

TEST_F(LanguageDialogTest, SelectsTheGivenLanguageElseTheLocalCulture)
{
    LogCapture log;
    for (const char* name : {"en-AU.ini", "en-US.ini", "German.ini"})
        userLanguage(name);
    auto dialog = createForm<TTLangForm>(nullptr);
    // Matching ignores case: "GERMAN" selects the "German" entry.
    dialog->setLanguage("GERMAN");
    EXPECT_EQ(dialog->getLanguage(), "German");
    // The test runs in the "C" locale, which counts as English: the first
    // English culture by name, English - Australia.
    ASSERT_EQ(GetLocalLanguage().Code, "en-AU");
    // An unknown name falls back to the entry for the local culture.
    dialog->setLanguage("Klingon");
    EXPECT_EQ(dialog->getLanguage(), "English - Australia");
    // The fallback to the local language is logged.
    EXPECT_TRUE(log.entries().contains("Info   not found. defaulting to local English")) << log.entries().join("\n").toStdString();
}

TEST_F(LanguageDialogTest, WithoutTheLocalLanguageNorEnglishNothingIsSelected)
{
    // Neither English nor the local language is among the files, so the fallback finds nothing.
    for (const char* name : {"fr-FR.ini", "German.ini"})
        userLanguage(name);
    auto dialog = createForm<TTLangForm>(nullptr);
    dialog->setLanguage("Klingon");
    // With nothing selected, getLanguage returns an empty string.
    EXPECT_EQ(dialog->getLanguage(), "");
}

TEST_F(LanguageDialogTest, AnotherEntryOfTheLocalLanguageIsTheFallback)
{
    // en-AU, the local culture, is missing, so another English entry is taken. "English - United
    // Kingdom" comes before "English - United States" in list order.
    for (const char* name : {"en-US.ini", "en-GB.ini", "German.ini"})
        userLanguage(name);
    auto dialog = createForm<TTLangForm>(nullptr);
    dialog->setLanguage("Klingon");
    EXPECT_EQ(dialog->getLanguage(), "English - United Kingdom") << "the first in list order";
}

// The main form starts with German chosen, out of two user language files.
class ChooseLanguageTest : public LanguageDialogTest {
protected:
    void SetUp() override
    {
        LanguageDialogTest::SetUp();
        for (const char* name : {"German.ini", "English.ini"})
            userLanguage(name);
        form = createForm<TTestMainForm>("German");
        ASSERT_EQ(form->GetLanguage(), "German");
    }
    std::unique_ptr<TTestMainForm> form;
};

TEST_F(ChooseLanguageTest, AnotherLanguageIsStoredAndTheUserToldOnce)
{
    // Selects English and accepts with result 1.
    answerDialog("English", 1);
    form->ChooseLanguage({});
    // Exactly one message tells the user that the new language needs a restart.
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown().front().text, "You must exit Scribane before the new language will take effect");
    EXPECT_EQ(form->GetLanguage(), "English");
    // The new choice is both current and stored.
    EXPECT_EQ(form->StoredLanguage, "English");
}

TEST_F(ChooseLanguageTest, TheSameLanguageOrCancelChangesNothing)
{
    // Accepting the language already in use changes nothing.
    answerDialog("German", 1);
    form->ChooseLanguage({});
    // Result 2 leaves the dialog without taking the English selection.
    answerDialog("English", 2);
    form->ChooseLanguage({});
    // Neither run shows a message, and the language stays German.
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_EQ(form->GetLanguage(), "German");
}

TEST_F(ChooseLanguageTest, TheLinkOpensTheLanguagesPage)
{
    QStringList opened;
    // Records each address instead of opening it.
    SetShellOpener([&](const QString& address) {
        opened << address;
        return true;
    });
    // The runner clicks the online link inside the dialog, then leaves with result 2.
    SetModalRunner([](QDialog& dialog) {
        auto& lang = dynamic_cast<TTLangForm&>(dialog);
        lang.onlineClick(lang.online);
        return 2;
    });
    TTestMainForm* main = form.get();
    // The callback routes to the main form's Usermanual1Click while the dialog runs.
    form->ChooseLanguage([main](QObject* sender) { main->Usermanual1Click(sender); });
    // Exactly one address is opened.
    ASSERT_EQ(opened.size(), 1);
    // The address is the languages page carrying the tracking query, and its source tag ends it.
    EXPECT_TRUE(opened.front().startsWith("https://www.quorvel.com/languages.html?src=UN&application=Scribane"));
    EXPECT_TRUE(opened.front().endsWith("&source=langform"));
}

} // namespace
} // namespace scribane::testing
