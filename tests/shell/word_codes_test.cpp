// The Word-code actions: the code each caption gives, and the window's
// actions that keep it whatever their caption becomes.
#include "shell/main_window/main_form.h"
#include "shell/main_window/word_codes.h"

#include <QAction>

#include <gtest/gtest.h>

namespace scribane {
namespace {

// Every Word-code action, its caption and the code it inserts.
const struct {
    // Object name of the window's action.
    const char* name;
    // Caption shown for the action.
    const char* caption;
    // Code the caption's brackets hold; it is also the action's data.
    const char* code;
} kCodes[] = {
    {"acnParagraphmarkp3", "Paragraph mark (^p)", "^p"},
    {"acnClipboardcontentsc1", "Clipboard contents (^c)", "^c"},
    {"acnContentsofFindWhatbox2", "Contents of Find What box (^&)", "^&"},
    {"acnabcharactert3", "Tab character (^t)", "^t"},
    {"acnAnycharacter3", "Inline graphic (^g)", "^g"},
    {"acnWhitespacew2", "White space (^w)", "^w"},
    {"acnCaretcharacter3", "Caret character (^^)", "^^"},
    {"acnNonbreakingspaces3", "Non-breaking space (^s)", "^s"},
    {"acnManualpagebreakm3", "Manual page break (^m)", "^m"},
    {"acnManuallinkbreak3", "Manual link break (^|)", "^|"},
    {"acnColumnbreakn3", "Column break (^n)", "^n"},
    {"acnSectionbreakb1", "Section break (^b)", "^b"},
    {"acnAnycharacter4", "Any character (^?)", "^?"},
    {"acnAnydigit1", "Any digit (^#)", "^#"},
    {"acnAnyletter1", "Any letter (^$)", "^$"},
    {"acnASCIIcharnnn3", "ASCII char (^nnn)", "^nnn"},
    {"acnASCIIcharnnn1", "ANSI char (^0nnn)", "^0nnn"},
    {"acnAnysinglecharacter1", "Any single character (?)", "?"},
    {"acnAnystringofcharacters1", "Any string of characters (*)", "*"},
    {"acnOneofthespecifiedcharacters1", "One of the specified characters ([ ])", "[ ]"},
    {"acnFootnotemarkf1", "Footnote mark (^f)", "^f"},
    {"acnEndnotemarke1", "Endnote mark (^e)", "^e"},
    {"acnFIeldd1", "Field (^d)", "^d"},
    {"acnhebeginningofaword1", "The beginning of a word (<)", "<"},
    {"acnheendofaword1", "The end of a word (>)", ">"},
    {"acnmnuInlineComment", "Inline comment (^a)", "^a"},
    {"acnEmdash3", "Em dash (^+)", "^+"},
    {"acnEndash3", "En dash (^=)", "^="},
    {"acnNonbreakinghyphen2", "Non-breaking hyphen (^~)", "^~"},
    {"acnOptionalhyphen3", "Optional hyphen (^-)", "^-"},
    {"acnAnysinglecharacterinthisrange1", "Any single character in this range ([-])", "[-]"},
    {"acnAnysinglecharacterexceptthecharactersintherangexz1",
     "Any single character except those in the range ([!x-z])", "[!x-z]"},
    {"acnExactlynoccurrencesofthepreviouscharacterorexpressionn1", "n occurrences of the previous expression ({n})",
     "{n}"},
    {"acnAtleastnoccurrencesofthepreviouscharacterorexpressionn1",
     "n or more occurrences of the previous expression ({n,})", "{n,}"},
    {"acnFromntomoccurrencesofthepreviouscharacterorexpressionnm1",
     "n to m occurrences of the previous expression ({n,m})", "{n,m}"},
    {"acnOneormoreoccurrencesofthepreviouscharacterorexpression1",
     "One or more occurrences of the previous expression (@)", "@"},
};

// The table and WordCodeActions() are both checked against 36, so an action added to one but not
// the other fails here.
TEST(WordCodes, EachActionOfTheWindowHasItsCaptionAndKeepsItsCode)
{
    // Builds the main window so its actions can be found by object name.
    auto form = createForm<TForm1>();
    EXPECT_EQ(std::size(kCodes), 36u);
    EXPECT_EQ(WordCodeActions().size(), 36);
    for (const auto& c : kCodes) {
        const QString caption = QString::fromUtf8(c.caption);
        // The code comes from the caption alone. "Any string of characters (*)" gives "*", and
        // "One of the specified characters ([ ])" gives "[ ]", square brackets included.
        EXPECT_EQ(WordCodeOfCaption(caption), QString::fromUtf8(c.code)) << c.caption;
        auto* action = form->findChild<QAction*>(QLatin1String(c.name));
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->text(), caption);
        // The code is also held in the action's data, apart from its caption text.
        EXPECT_EQ(action->data().toString(), QString::fromUtf8(c.code)) << c.name;
    }
}

TEST(WordCodes, ACaptionWithoutABracketGivesNoCode)
{
    // A caption with no "(" gives an empty string. So does one whose brackets hold nothing, or one
    // that does not end in ")".
    EXPECT_EQ(WordCodeOfCaption(QStringLiteral("Paragraph mark")), QString());
    EXPECT_EQ(WordCodeOfCaption(QStringLiteral("Empty ()")), QString());
    EXPECT_EQ(WordCodeOfCaption(QStringLiteral("Ends open (")), QString());
    // The first "(" opens the code, the last character closes it.
    EXPECT_EQ(WordCodeOfCaption(QStringLiteral("a (b) c (^p)")), QStringLiteral("b) c (^p"));
}

} // namespace
} // namespace scribane
