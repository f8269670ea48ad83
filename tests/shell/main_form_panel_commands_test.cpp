// The product's window: its option-panel controls and item lists, its
// application context, and its help and web commands (Tags 20 to 25).
#include "tests/shell/option_panel_fixture.h"

#include "foundation/context/help_topics.h"
#include "foundation/context/registration.h"
#include "foundation/files/instance_locks.h"
#include "foundation/files/shell_open.h"
#include "jobmodel/look_in_names.h"
#include "shell/periphery/help_panel.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPushButton>

namespace scribane::testing {
namespace {

// A control of the window by name, outside the docked help panel (a window
// of its own, whose names are its own: it has a "prompt" too).
QWidget* windowControl(TForm1& form, const char* name)
{
    // findChildren returns every descendant with the name, at any depth; the first one not inside
    // the help panel wins, and when the form has no help panel the first match is taken as it is.
    for (QWidget* control : form.findChildren<QWidget*>(QLatin1String(name)))
        if (!form.helpPanel || !form.helpPanel->isAncestorOf(control))
            return control;
    // Null when no match exists or every match lies inside the help panel; callers assert on this
    // before they use the control.
    return nullptr;
}

// Item texts in index order; an empty combo gives an empty list.
QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

using MainFormPanelControls = OptionPanelTest;

TEST_F(MainFormPanelControls, TheProductsItemListsAndCaptions)
{
    // The order is compared too, since the selection tests read currentIndex as a search type
    // constant.
    EXPECT_EQ(itemsOf(form->searchType),
              (QStringList{"Normal search", "Use wildcards", "Sounds like", "Find all word forms",
                           "Glyphmatch wildcards", "Perl regex wildcards", "Find image"}));
    QStringList places;
    for (int i = 0; i < form->lookInType->count(); ++i) {
        places << form->lookInType->item(i)->text();
        // Each location can be ticked by the user, but only between checked and unchecked; the
        // grey state is set by the code when selected lines differ.
        EXPECT_TRUE(form->lookInType->item(i)->flags() & Qt::ItemIsUserCheckable);
        EXPECT_FALSE(form->lookInType->item(i)->flags() & Qt::ItemIsUserTristate) << "a click never makes grey";
    }
    // Fourteen locations in the same order as EnglishLookInLocationNames, so item i is the
    // location with bit i, as the selection tests use it with item(liBody) and the like.
    EXPECT_EQ(places.size(), 14);
    EXPECT_EQ(places.first(), QStringLiteral("Body"));
    EXPECT_EQ(places.last(), QStringLiteral("Links (OLE and DDE)"));
    EXPECT_EQ(places, EnglishLookInLocationNames());
    EXPECT_EQ(itemsOf(form->highlight), (QStringList{"No", "Yes", "Remove"}));
    // The ampersand marks the mnemonic letter, here s, so the caption must keep it.
    EXPECT_EQ(form->match_case->text(), QStringLiteral("Match ca&se"));
    EXPECT_TRUE(form->matchByte->isHidden());
    EXPECT_EQ(form->firstOnly->text(), QStringLiteral("Replace first only"));
    EXPECT_EQ(form->firstOnly->toolTip(), QStringLiteral("Only replace the first occurence"));
    EXPECT_EQ(form->insideFieldCodes->text(), QStringLiteral("Inside field codes"));
    EXPECT_EQ(form->insideFieldCodes->toolTip(),
              QStringLiteral("Toggles field codes on to display and search inside field codes"));
    EXPECT_EQ(form->insideFieldCodes->parentWidget(), form->pnlActionsContainer2);
}

TEST_F(MainFormPanelControls, EveryPanelControlIsFoundByItsName)
{
    // "prompt" also names a control of the help panel, which is why lookups go through
    // windowControl.
    for (const char* name : {"Label7", "searchType", "LabelLookIn", "lookInType", "btnAll", "btnNone", "match_case",
                             "whole_word", "prompt", "SkipIfIdentical", "highlightLabel", "highlight",
                             "replaceHighlightColor", "matchByte", "firstOnly", "insideFieldCodes"}) {
        QWidget* control = windowControl(*form, name);
        // ASSERT stops the test here, because the next line dereferences the control.
        ASSERT_NE(control, nullptr) << name;
        // Each control must be a direct child of the option panel container, not just any
        // descendant.
        EXPECT_EQ(control->parentWidget(), form->pnlActionsContainer2) << name;
    }
}

TEST_F(MainFormPanelControls, CaptionsAndHints)
{
    // Each hint is expected verbatim, spaces and \r\n breaks included, as both tool tip and status
    // tip; SkipIfIdentical shares the prompt's text and highlightLabel the highlight box's text.
    const struct {
        const char* name;
        const char* hint;
    } hints[] = {
        {"searchType", "Which type of search - use Normal search for exact searches, or one of the wildcard  types"},
        {"lookInType", "Specify which part of the document to look in"},
        {"btnAll", "Check all the Look In locations"},
        {"btnNone", "Uncheck all the Look In locations"},
        {"match_case", "Distinguishes between UPPERCASE and lowercase letters. \r\nWhen Match Case is selected, it "
                       "finds only those\r\ninstances in which the capitalization matches the text you\r\ntyped in "
                       "the Find What box."},
        {"whole_word", "Searches for occurrences that are whole words and not part of a larger word."},
        {"prompt", "Display the found text before a replacement is made"},
        {"SkipIfIdentical", "Display the found text before a replacement is made"},
        {"highlight", "Highlight the replacement to make it easier to locate"},
        {"highlightLabel", "Highlight the replacement to make it easier to locate"},
        {"matchByte", "If checked, Scribane distinguishes between full-width and half-width letters or characters "
                      "during a search."},
    };
    for (const auto& h : hints) {
        QWidget* control = windowControl(*form, h.name);
        ASSERT_NE(control, nullptr) << h.name;
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(h.hint)) << h.name;
        EXPECT_EQ(control->statusTip(), QString::fromUtf8(h.hint)) << h.name;
    }
    EXPECT_EQ(form->Label7->text(), QStringLiteral("Action"));
    EXPECT_EQ(form->btnAll->text(), QStringLiteral("All"));
    EXPECT_EQ(form->btnNone->text(), QStringLiteral("None"));
    EXPECT_EQ(form->whole_word->text(), QStringLiteral("Match whole words only"));
    EXPECT_EQ(form->prompt->text(), QStringLiteral("Prompt on replace"));
    EXPECT_EQ(form->SkipIfIdentical->text(), QStringLiteral("Skip prompt if identical"));
    EXPECT_EQ(form->highlightLabel->text(), QStringLiteral("Highlight replacement"));
    EXPECT_EQ(form->matchByte->text(), QStringLiteral("Match half/full width forms"));
}

TEST_F(MainFormPanelControls, TheApplicationContextCarriesTheProductsValues)
{
    // The context is read by reference, and each field must hold the value for appScribane.
    TRegistration& context = GetRegistration();
    EXPECT_EQ(context.fAppId, appScribane);
    EXPECT_EQ(context.programName, QStringLiteral("Scribane"));
    EXPECT_EQ(context.eGroupName, QStringLiteral("scribane"));
    EXPECT_EQ(context.importKey, QStringLiteral("SOFTWARE\\Quorvel\\Scribane"));
    EXPECT_EQ(context.helpFile, QStringLiteral("scribane.chm"));
    // Only the address before the query is fixed; what follows the "?" depends on the argument and
    // is not checked.
    EXPECT_TRUE(context.productHomePage(QStringLiteral("x")).startsWith(QStringLiteral("https://www.quorvel.com/scribane.html?")));
    EXPECT_TRUE(context.QuorvelHomePage(QStringLiteral("x")).startsWith(QStringLiteral("https://www.quorvel.com?")));
    // onButton must be set; the cast tests it without calling it.
    EXPECT_TRUE(static_cast<bool>(context.onButton));
}

TEST_F(MainFormPanelControls, ASecondWindowOfTheProcessIsNoSecondRunningCopy)
{
    // The second form stays alive until the check runs, so both windows exist when
    // AnotherInstanceRunning is asked.
    auto second = createForm<TForm1>();
    EXPECT_FALSE(AnotherInstanceRunning());
}

// Replaces the shell opener for each test, so that commands record their targets instead of
// opening them.
class MainFormHelpCommands : public OptionPanelTest {
protected:
    void SetUp() override
    {
        OptionPanelTest::SetUp();
        // SetShellOpener hands back the opener it replaced; that opener is kept so TearDown can
        // put it back for later tests, and the recorder reports success.
        FPrevious = SetShellOpener([this](const QString& target) {
            opened << target;
            return true;
        });
    }
    void TearDown() override { SetShellOpener(FPrevious); }

    // Usermanual1Click picks the command from the sender's Tag property, so a bare QObject with
    // that dynamic property is enough as sender; it lives only for the call.
    void run(int tag)
    {
        QObject sender;
        sender.setObjectName(QStringLiteral("helpCommand"));
        sender.setProperty("Tag", tag);
        form->Usermanual1Click(&sender);
    }

    // Targets in the order they were opened; cleared before each case.
    QStringList opened;

private:
    ShellOpener FPrevious;
};

TEST_F(MainFormHelpCommands, TheProductsWebPagesOpenOnTheMakersSite)
{
    const struct {
        int tag;
        const char* address;
    } cases[] = {
        {20, "https://www.quorvel.com/scribane/video.html"},
        {21, "https://www.quorvel.com/scribane/faq"},
        {24, "https://www.quorvel.com/forums/viewforum.php?f=28"},
    };
    // Each tag must open exactly one target, the listed address; the list is cleared first so that
    // cases don't mix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        opened.clear();
        run(c.tag);
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.address)});
    }
}

TEST_F(MainFormHelpCommands, TheWildcardHelpTopicsOpenTheirPages)
{
    // The three topic pages are first created empty in the help folder; each case then expects the
    // path folder plus page, e.g. tag 23 opens HelpTopicPage(310).
    const QString folder = TRegistration::HelpFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int topic : {300, 310, 320}) {
        QFile page(folder + HelpTopicPage(topic));
        // Opening for writing creates the empty file, which closes when page goes out of scope on
        // each turn.
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    }
    const struct {
        int tag;
        int topic;
    } cases[] = {{22, 300}, {23, 310}, {25, 320}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        opened.clear();
        run(c.tag);
        EXPECT_EQ(opened, QStringList{folder + HelpTopicPage(c.topic)});
    }
    // The folder and its pages are removed so that no files stay behind.
    QDir(folder).removeRecursively();
}

} // namespace
} // namespace scribane::testing
