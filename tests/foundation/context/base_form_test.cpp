// The base form with a main window in the shell's place: resolving and
// installing the language, translating windows, previous names, and the
// notice for a language without a file.

#include "tests/foundation/context/context_fixture.h"
#include "tests/foundation/context/test_main_form.h"
#include "tests/foundation/log_capture.h"
#include "tests/support/scripted_messages.h"

#include "foundation/text/cultures.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/pushed_messages.h"

#include <QElapsedTimer>
#include <QTest>

namespace scribane::testing {
namespace {

// Sections are named by form class and keys by component name and property; Label1 is lblWelcome's
// previous name, TestMainForm.Caption gives the window title, and the escaped \r\n in
// cbChoice.items splits the value into the entries Eins and Zwei.
const QByteArray GermanTexts = "[TTestMainForm]\r\n"
                               "Label1.Caption=Willkommen\r\n"
                               "btnStart.Caption=Starten\r\n"
                               "TestMainForm.Caption=Testfenster\r\n"
                               "[TTestChildForm]\r\n"
                               "lblChild.Caption=Kind\r\n"
                               "cbChoice.items=Eins\\r\\nZwei\r\n";

// SetUp installs a fresh context; TearDown removes the string loader so one test's translations
// cannot reach the next test's windows.
class BaseFormTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        installContext();
    }
    void TearDown() override
    {
        SetStringLoader(nullptr);
        ContextTest::TearDown();
    }
    // Writes into the installation's Languages folder; the German test expects such files to be
    // copied over to userLanguages().
    void installLanguage(const QString& name, const QByteArray& content)
    {
        writeFile(installFolder() + "Languages/" + name, content);
    }
    QString userLanguages() const { return root + "docs/Quorvel/Scribane/Languages/"; }

    ScopedMessageScript messages;
};

TEST_F(BaseFormTest, GermanWithOnlyDeDeIsTranslatedWithoutNotice)
{
    installLanguage("de-DE.ini", GermanTexts);
    // German is configured but only a de-DE file exists; it still matches, with no pushed notice,
    // and the form keeps reporting the configured name.
    auto form = createForm<TTestMainForm>("German");

    EXPECT_TRUE(QFileInfo::exists(userLanguages() + "de-DE.ini")) << "the installed files came over";
    EXPECT_EQ(form->lblWelcome->text(), "Willkommen") << "found through the previous name";
    EXPECT_EQ(form->btnStart->text(), "Starten");
    EXPECT_EQ(form->windowTitle(), "Testfenster");
    EXPECT_EQ(form->GetLanguage(), "German");
    EXPECT_EQ(form->LanguageLoadedCalls, 1);
    EXPECT_EQ(PushedMessageCount(), 0);
    EXPECT_TRUE(GetStringLoader()->translates());

    // Later windows take the installed loader and the main window's language.
    auto child = createForm<TTestChildForm>(form.get());
    EXPECT_EQ(child->lblChild->text(), "Kind");
    EXPECT_EQ(child->GetLanguage(), "German");
    EXPECT_EQ(child->cbChoice->itemText(0), "One") << "lists only with FLoadCombos";
    auto withLists = createForm<TTestChildForm>(form.get(), true);
    EXPECT_EQ(withLists->cbChoice->itemText(0), "Eins");
    EXPECT_EQ(withLists->cbChoice->itemText(1), "Zwei");
}

TEST_F(BaseFormTest, AnUnknownLanguageFallsBackToTheLocalCultureWithADelayedNotice)
{
    installLanguage("English.ini", "[global]\r\n");
    // An unmatched name falls back to a language starting with the local culture's name; the
    // notice about it is pushed once but not yet shown.
    auto form = createForm<TTestMainForm>("Klingon");
    const QString expectedNotice = "Configured language name \"Klingon\" does not have an existing corresponding "
                                   "language file. Using language \"" + form->GetLanguage() + "\" instead.";
    EXPECT_NE(form->GetLanguage(), "Klingon");
    EXPECT_TRUE(form->GetLanguage().startsWith(GetLocalLanguage().LanguageName())) << form->GetLanguage().toStdString();
    EXPECT_EQ(form->StoredLanguage, form->GetLanguage()) << "the main window stores the language it runs in";
    EXPECT_EQ(PushedMessageCount(), 1);
    EXPECT_TRUE(messages->shown().empty()) << "not shown while the window is being made";

    // Polls for up to six seconds while processing events, since the notice only appears from the
    // event loop; it must take at least 2.5 seconds to appear.
    QElapsedTimer clock;
    clock.start();
    while (messages->shown().empty() && clock.elapsed() < 6000)
        QTest::qWait(50);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_GE(clock.elapsed(), 2500);
    EXPECT_TRUE(messages->shown().front().text.contains(expectedNotice)) << messages->shown().front().text.toStdString();
}

TEST_F(BaseFormTest, NoConfiguredLanguageTakesTheUsersOne)
{
    installLanguage("English.ini", "[global]\r\n");
    auto form = createForm<TTestMainForm>();
    EXPECT_EQ(form->GetLanguage(), GetWindowsLanguageName());
    EXPECT_EQ(PushedMessageCount(), 0);
}

TEST_F(BaseFormTest, PreviousNamesAreKeptPerCurrentName)
{
    // Lookup ignores case (BTNGO finds btnGo), a second set replaces the first, and an empty
    // previous name makes the lookup return the current name again; PreviousNameOf gives the same
    // answer from outside the form.
    TTestChildForm form(nullptr);
    EXPECT_EQ(form.GetPreviousName("btnGo"), "btnGo");
    form.SetPreviousName("btnGo", "Button1");
    EXPECT_EQ(form.GetPreviousName("BTNGO"), "Button1");
    EXPECT_EQ(PreviousNameOf(&form, "btnGo"), "Button1");
    form.SetPreviousName("btnGo", "Button2");
    EXPECT_EQ(form.GetPreviousName("btnGo"), "Button2");
    form.SetPreviousName("btnGo", "");
    EXPECT_EQ(form.GetPreviousName("btnGo"), "btnGo");
}

TEST_F(BaseFormTest, AWindowWithoutLoaderIsLeftAsDesigned)
{
    // The loader is removed after SetUp's installContext, and with a null parent there is no main
    // window, so the texts stay as designed and the language is empty.
    SetStringLoader(nullptr);
    auto child = createForm<TTestChildForm>(nullptr);
    EXPECT_EQ(child->lblChild->text(), "Child");
    EXPECT_EQ(child->GetLanguage(), "") << "no main window to ask";
}

} // namespace
} // namespace scribane::testing
