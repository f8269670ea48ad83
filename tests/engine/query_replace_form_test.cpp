// The replace prompt: its controls and texts, the answers of its buttons, Esc
// and the close box, the focus on the previous answer, the replacement as the
// user leaves it, the dump tab, the split of the found-text page and the
// stored placement.

#include "tests/engine/query_replace_fixture.h"

#include "foundation/context/form_info.h"
#include "persistence/file_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

namespace scribane::testing {
namespace {

using QueryReplaceWindow = QueryReplaceTest;

// Checks the prompt's fixed properties: its title, default and minimum size, stay-on-top flag,
// modality and help context, and that the first tab is open. Resizing to 100x50 is below the
// minimum in both directions, so both are raised to 521x198.
TEST_F(QueryReplaceWindow, CaptionSizeAndKind)
{
    EXPECT_EQ(prompt->windowTitle(), "Proceed with replace?");
    EXPECT_EQ(prompt->size(), QSize(702, 350));
    EXPECT_EQ(prompt->minimumSize(), QSize(521, 198));
    EXPECT_TRUE(prompt->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(prompt->isModal());
    EXPECT_EQ(prompt->property("HelpContext").toInt(), 1170);
    EXPECT_EQ(prompt->PageControl1->currentWidget(), prompt->TabSheet1) << "FormCreate opens the first tab";
    prompt->resize(100, 50);
    EXPECT_EQ(prompt->size(), QSize(521, 198)) << "no smaller than the minimum";
}

// The tab texts and label captions keep their ampersands, so each names its own Alt accelerator.
TEST_F(QueryReplaceWindow, TabsLabelsAndHints)
{
    const QTabWidget* tabs = prompt->PageControl1;
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->widget(0), prompt->TabSheet1);
    EXPECT_EQ(tabs->tabText(0), "&1 Found text");
    EXPECT_EQ(tabs->widget(1), prompt->TabSheet2);
    EXPECT_EQ(tabs->tabText(1), "&2 Search information");
    EXPECT_EQ(tabs->widget(2), prompt->TabSheet3);
    EXPECT_EQ(tabs->tabText(2), "&3 Hex dump");

    EXPECT_EQ(prompt->Label3->text(), "File being processed:");
    EXPECT_EQ(prompt->Label1->text(), "Replace the found text");
    EXPECT_EQ(prompt->Label2->text(), "Wi&th this replacement text?");
    // With replaceText as the buddy, Label2's Alt+T mnemonic moves the focus into the replacement
    // memo.
    EXPECT_EQ(prompt->Label2->buddy(), prompt->replaceText);
    EXPECT_EQ(prompt->foundText->toolTip(), "The found text, with surrounding context");
    EXPECT_EQ(prompt->replaceText->toolTip(),
              "Any changes made here are once only. Use the Change button to make permanent changes");

    // Where each control sits.
    EXPECT_TRUE(prompt->TabSheet1->isAncestorOf(prompt->Panel2));
    EXPECT_TRUE(prompt->Panel2->isAncestorOf(prompt->foundFilename));
    // Splitter1 holds the found text's panel first and the replacement's panel second; the
    // half-and-half test further down measures these two panels.
    EXPECT_EQ(prompt->Splitter1->widget(0), prompt->Panel1);
    EXPECT_EQ(prompt->Splitter1->widget(1), prompt->Panel4);
    EXPECT_TRUE(prompt->Panel1->isAncestorOf(prompt->foundText));
    EXPECT_TRUE(prompt->Panel4->isAncestorOf(prompt->replaceText));
    EXPECT_TRUE(prompt->TabSheet2->isAncestorOf(prompt->extraInfo));
    EXPECT_TRUE(prompt->TabSheet3->isAncestorOf(prompt->hexDump));
    EXPECT_EQ(prompt->Splitter2->widget(0), prompt->PageControl1);
    EXPECT_EQ(prompt->Splitter2->widget(1), prompt->Panel3) << "the buttons at the right";
}

// The memo checks compare the font the window requests, not the face the machine resolves it to.
TEST_F(QueryReplaceWindow, MemosUseAFixedPitchCourierNew)
{
    // What the window asks for; which face the machine gives for it is the
    // machine's (its fonts differ from one machine to the next).
    for (QPlainTextEdit* memo : {prompt->foundText, prompt->replaceText, prompt->extraInfo, prompt->hexDump}) {
        const QFont font = memo->font();
        // families() can be empty, so the first family falls back to family().
        EXPECT_EQ(font.families().value(0, font.family()), "Courier New") << memo->objectName().toStdString();
        EXPECT_TRUE(font.fixedPitch()) << memo->objectName().toStdString();
        EXPECT_EQ(font.styleHint(), QFont::TypeWriter) << memo->objectName().toStdString();
    }
    EXPECT_TRUE(prompt->foundText->isReadOnly());
    EXPECT_FALSE(prompt->replaceText->isReadOnly());
    EXPECT_TRUE(prompt->hexDump->isReadOnly());
    // The dump keeps each line unwrapped, with both scroll bars always present.
    EXPECT_EQ(prompt->hexDump->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(prompt->hexDump->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(prompt->hexDump->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// A pointer to a TQueryReplace member lets one table drive the same checks on every button; answer
// is the code the prompt is expected to return when that button is clicked.
struct ButtonCase {
    QPushButton* TQueryReplace::*button;
    const char* name;
    const char* caption;
    const char* hint;
    int answer;
};

const ButtonCase Buttons[] = {
    {&TQueryReplace::yesButton, "yesButton", "&Replace", "Replace this occurrence", 6},
    {&TQueryReplace::noButton, "noButton", "&Skip", "Skip replacing this occurence", 7},
    {&TQueryReplace::yesFileButton, "yesFileButton", "Replace (&file)", "Replace in remainder of this file", 20},
    {&TQueryReplace::noFileButton, "noFileButton", "Ski&p file", "Skip replacing in remainder of this file", 21},
    {&TQueryReplace::yesJobButton, "yesJobButton", "Repl&ace (job)", "Replace all occurences in every file", 22},
    {&TQueryReplace::noJobButton, "noJobButton", "Al&ways skip", "Skip replacing for every file", 23},
    {&TQueryReplace::cancelButton, "cancelButton", "Cancel", "Stop processing", 2},
};

TEST_F(QueryReplaceWindow, EachButtonAnswersWithItsCode)
{
    for (const ButtonCase& c : Buttons) {
        // Applies the member pointer to the fixture's prompt to reach the button itself.
        QPushButton* button = prompt.get()->*c.button;
        EXPECT_EQ(button->objectName(), c.name);
        EXPECT_EQ(button->text(), c.caption) << c.name;
        EXPECT_EQ(button->toolTip(), c.hint) << c.name;
        EXPECT_TRUE(prompt->Panel3->isAncestorOf(button)) << c.name;
        // answerButton is expected to map each answer code to its button, except code 2, the
        // cancel button, which has no mapping.
        EXPECT_EQ(prompt->answerButton(c.answer), c.answer == 2 ? nullptr : button) << c.name;

        PromptQuestion question;
        // The replacement is left untouched, so it must come back exactly as the fixture offered
        // it, whichever button answers.
        EXPECT_EQ(askAndClick(question, c.button), c.answer) << c.name;
        EXPECT_FALSE(prompt->isVisible()) << c.name;
        EXPECT_EQ(question.replace, "Lessor") << c.name;
    }
}

// All three ways of dismissing the prompt must answer raCancel. The third case checks that Escape
// pressed inside the replacement memo still reaches the prompt.
TEST_F(QueryReplaceWindow, EscapeAndTheCloseBoxAnswerCancel)
{
    PromptQuestion question;
    EXPECT_EQ(ask(question, [](TQueryReplace& shown) { QTest::keyClick(&shown, Qt::Key_Escape); }), raCancel);
    EXPECT_EQ(ask(question, [](TQueryReplace& shown) { shown.close(); }), raCancel);
    EXPECT_FALSE(prompt->isVisible());
    // Escape inside the replacement memo too.
    EXPECT_EQ(ask(question, [](TQueryReplace& shown) { QTest::keyClick(shown.replaceText, Qt::Key_Escape); }),
              raCancel);
}

// The focus follows the previous answer: 0 and 6 both put it on yesButton, and each other code
// puts it on its own button.
TEST_F(QueryReplaceWindow, ThePreviousAnswerTakesTheFocus)
{
    const struct {
        int previous;
        QPushButton* TQueryReplace::*focused;
    } cases[] = {
        {0, &TQueryReplace::yesButton},        {6, &TQueryReplace::yesButton},
        {7, &TQueryReplace::noButton},         {20, &TQueryReplace::yesFileButton},
        {21, &TQueryReplace::noFileButton},    {22, &TQueryReplace::yesJobButton},
        {23, &TQueryReplace::noJobButton},
    };
    for (const auto& c : cases) {
        PromptQuestion question;
        question.lastResponse = c.previous;
        QWidget* focus = nullptr;
        ask(question, [&](TQueryReplace& shown) {
            // The focus is read while the prompt is shown. Cancel then closes it, since this test
            // does not care about the answer.
            focus = shown.focusWidget();
            shown.cancelButton->click();
        });
        EXPECT_EQ(focus, prompt.get()->*c.focused) << c.previous;
    }
}

// With raReplaceInFile as the previous answer, yesFileButton has the focus, so Return clicks it
// and the same answer comes back.
TEST_F(QueryReplaceWindow, EnterRepeatsThePreviousAnswer)
{
    PromptQuestion question;
    question.lastResponse = raReplaceInFile;
    EXPECT_EQ(ask(question, [](TQueryReplace& shown) { QTest::keyClick(shown.focusWidget(), Qt::Key_Return); }),
              raReplaceInFile);
}

// The prompt object is reused between questions. Codes 2, 1 and 99 have no button of their own, so
// the focus stays where the previous showing left it.
TEST_F(QueryReplaceWindow, AnyOtherPreviousAnswerLeavesTheFocusWhereItWas)
{
    PromptQuestion question;
    question.lastResponse = raSkipFile;
    // This first showing, with raSkipFile as the previous answer, leaves the focus on
    // noFileButton; the later showings are checked against that.
    EXPECT_EQ(askAndClick(question, &TQueryReplace::noButton), raSkip);
    for (int other : {2, 1, 99}) {
        question.lastResponse = other;
        QWidget* focus = nullptr;
        ask(question, [&](TQueryReplace& shown) {
            focus = shown.focusWidget();
            shown.cancelButton->click();
        });
        EXPECT_EQ(focus, prompt->noFileButton) << other << " " << (focus ? focus->objectName().toStdString() : "none");
    }
}

// The found-text memo joins prelim, found and postlim. Here "before \0the " + "Landlord" + "
// after" gives "before the Landlord after".
TEST_F(QueryReplaceWindow, ShowsTheQuestion)
{
    PromptQuestion question;
    question.prelim = QStringLiteral("before ") + QChar(u'\0') + QStringLiteral("the ");
    question.postlim = QStringLiteral(" after");
    QString found, extra, file, replacement;
    bool modified = true;
    const int answer = ask(question, [&](TQueryReplace& shown) {
        found = shown.foundText->toPlainText();
        extra = shown.extraInfo->toPlainText();
        file = shown.foundFilename->text();
        replacement = shown.replaceText->toPlainText();
        // Loading the offered replacement must not mark the memo's document as modified, so it is
        // not taken for a user edit.
        modified = shown.replaceText->document()->isModified();
        shown.noButton->click();
    });
    EXPECT_EQ(answer, raSkip);
    EXPECT_EQ(found, "before the Landlord after") << "NUL characters of the text before are dropped";
    // TheFoundText keeps only the found part, without the surrounding context.
    EXPECT_EQ(prompt->TheFoundText, "Landlord");
    EXPECT_EQ(extra, "Find what:Landlord\nReplace with:Lessor");
    EXPECT_EQ(file, "/home/ann/Documents/lease.docx");
    EXPECT_EQ(replacement, "Lessor");
    EXPECT_FALSE(modified);
}

// Typing at the end of the replacement memo, as a user does.
void typeAtEnd(TQueryReplace& shown, const QString& text)
{
    // The memo takes the focus first, so the key clicks reach it. The cursor goes to the end, so
    // the typing is appended.
    shown.replaceText->setFocus();
    shown.replaceText->moveCursor(QTextCursor::End);
    // Each line break in the text is sent as a Return key press, as a user would type it, rather
    // than as a '\n' character.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(shown.replaceText, Qt::Key_Return);
        QTest::keyClicks(shown.replaceText, lines[i]);
    }
}

// An edited replacement is handed back both when the user replaces and when the user skips.
TEST_F(QueryReplaceWindow, TheEditedReplacementComesBackWithReplaceAndWithSkip)
{
    for (const auto& [button, answer] : {std::pair{&TQueryReplace::yesButton, raReplace},
                                         std::pair{&TQueryReplace::noButton, raSkip}}) {
        PromptQuestion question;
        const int given = ask(question, [button](TQueryReplace& shown) {
            typeAtEnd(shown, " (the owner)");
            (shown.*button)->click();
        });
        EXPECT_EQ(given, answer);
        EXPECT_EQ(question.replace, "Lessor (the owner)") << answer;
    }
    // The next question offers its own replacement, unedited.
    PromptQuestion next;
    QString offered;
    bool modified = true;
    // A fresh question must show its own replacement in an unmodified memo; the edit from the
    // earlier question must not carry over.
    ask(next, [&](TQueryReplace& shown) {
        offered = shown.replaceText->toPlainText();
        modified = shown.replaceText->document()->isModified();
        shown.yesButton->click();
    });
    EXPECT_EQ(offered, "Lessor");
    EXPECT_FALSE(modified);
}

TEST_F(QueryReplaceWindow, AnUntouchedReplacementComesBackCharacterForCharacter)
{
    // The string mixes a CRLF, a lone CR, a no-break space, a tab and a literal ^p. Left
    // untouched, it must come back unchanged.
    const QString given = QStringLiteral("line one\r\nline\u00a0two\rthree\ttab^p");
    PromptQuestion question;
    question.replace = given;
    EXPECT_EQ(askAndClick(question, &TQueryReplace::yesButton), raReplace);
    EXPECT_EQ(question.replace, given);
}

// Line breaks already in the replacement keep their form after an edit (CRLF, lone CR and lone LF
// alike), while a break the user types comes back as CRLF: "one" plus a typed Return and "2" gives
// "one\r\n2".
TEST_F(QueryReplaceWindow, AnEditedReplacementKeepsItsLineBreaksAndCharacters)
{
    const struct {
        QString given;
        QString typed;
        QString returned;
    } cases[] = {
        {QStringLiteral("one\r\ntwo\u00a0"), QStringLiteral("x"), QStringLiteral("one\r\ntwo\u00a0x")},
        {QStringLiteral("one\rtwo"), QStringLiteral("x"), QStringLiteral("one\rtwox")},
        {QStringLiteral("one\ntwo"), QStringLiteral("x"), QStringLiteral("one\ntwox")},
        {QStringLiteral("one"), QStringLiteral("\n2"), QStringLiteral("one\r\n2")},
    };
    for (const auto& c : cases) {
        PromptQuestion question;
        question.replace = c.given;
        ask(question, [&](TQueryReplace& shown) {
            typeAtEnd(shown, c.typed);
            shown.yesButton->click();
        });
        EXPECT_EQ(question.replace, c.returned) << c.given.toStdString();
    }
}

TEST_F(QueryReplaceWindow, TheDumpTabShowsTheFoundText)
{
    PromptQuestion question;
    question.prelim = QStringLiteral("context ");
    question.found = QStringLiteral("A\tB");
    askAndClick(question, &TQueryReplace::yesButton);
    // The dump is checked after the answer, by switching to its tab. It must show only the found
    // text "A\tB", without the "context " prelim.
    prompt->PageControl1->setCurrentWidget(prompt->TabSheet3);
    EXPECT_EQ(prompt->hexDump->toPlainText(), HexDumpText("A\tB").replace("\r\n", "\n")) << "only the found text";

    // While the dump tab is open, the next question rebuilds it at once.
    question.found = QStringLiteral("Tenant");
    QString dump;
    // This time the dump tab is already current, so its text is read while the question is still
    // on screen.
    ask(question, [&](TQueryReplace& shown) {
        dump = shown.hexDump->toPlainText();
        shown.yesButton->click();
    });
    EXPECT_EQ(dump, HexDumpText("Tenant"));
}

// After any resize, the found text's panel gets the floor of half the room and the replacement's
// panel the rest. With a room of 201, that is 100 and 101.
TEST_F(QueryReplaceWindow, TheFoundTextTakesHalfOfTheRoomAboveTheReplacement)
{
    prompt->show();
    for (const QSize size : {QSize(900, 640), QSize(521, 198), QSize(640, 401), QSize(702, 350)}) {
        // The user had moved the splitter.
        prompt->Splitter1->setSizes({20, 1000});
        // Events are processed after each step, so the layout settles before any heights are read.
        QApplication::processEvents();
        prompt->resize(size);
        QApplication::processEvents();
        // The room is the page height less the file-name panel and the splitter handle.
        const int room = prompt->TabSheet1->height() - prompt->Panel2->height() - prompt->Splitter1->handleWidth();
        EXPECT_EQ(prompt->Panel1->height(), room / 2) << size.width() << "x" << size.height();
        EXPECT_EQ(prompt->Panel4->height(), room - room / 2) << size.width() << "x" << size.height();
    }
    prompt->hide();
}

TEST_F(QueryReplaceWindow, ThePlacementIsStoredUnderItsName)
{
    PromptQuestion question;
    ask(question, [](TQueryReplace& shown) {
        shown.setGeometry(10, 20, 640, 400);
        shown.yesButton->click();
    });
    // The form is destroyed before the store is read; the test expects the placement to be written
    // by then.
    prompt.reset();

    auto store = CreateFromFileRegistry<TFormInfos>("Quorvel/Scribane/FormInfos.xml", frftUser);
    ASSERT_TRUE(store);
    // The entry is looked up by the lowercased form name, while FormName itself reads
    // "TQueryReplace".
    const int index = store->Forms()->IndexOf("tqueryreplace");
    ASSERT_GE(index, 0);
    auto* data = qobject_cast<TFormInfoData*>(store->Forms()->Objects(index));
    ASSERT_TRUE(data);
    EXPECT_EQ(QRect(data->Left(), data->Top(), data->Width(), data->Height()), QRect(10, 20, 640, 400));

    // A new prompt must come back at the stored geometry.
    auto again = createForm<TQueryReplace>();
    EXPECT_EQ(again->geometry(), QRect(10, 20, 640, 400));
    EXPECT_EQ(again->FormInfo1->Company, "Quorvel");
    EXPECT_EQ(again->FormInfo1->FormName, "TQueryReplace");
}

} // namespace
} // namespace scribane::testing
