/*
 * Keeps the table of Word-code actions in one function-local list and offers two lookups over it.
 * WordCodeCaption finds a caption by exact action name; WordCodeOfCaption cuts the code out of any
 * caption text, English or translated.
 */
#include "shell/main_window/word_codes.h"

namespace scribane {

// Built once on the first call (thread-safe static initialisation) and returned by reference, so
// all callers share one list for the program's life.
const QList<TWordCodeAction>& WordCodeActions()
{
    static const QList<TWordCodeAction> actions = {
        {"acnParagraphmarkp3", "Paragraph mark (^p)"},
        {"acnClipboardcontentsc1", "Clipboard contents (^c)"},
        {"acnContentsofFindWhatbox2", "Contents of Find What box (^&)"},
        {"acnabcharactert3", "Tab character (^t)"},
        {"acnAnycharacter3", "Inline graphic (^g)"},
        {"acnWhitespacew2", "White space (^w)"},
        {"acnCaretcharacter3", "Caret character (^^)"},
        {"acnNonbreakingspaces3", "Non-breaking space (^s)"},
        {"acnManualpagebreakm3", "Manual page break (^m)"},
        {"acnManuallinkbreak3", "Manual link break (^|)"},
        {"acnColumnbreakn3", "Column break (^n)"},
        {"acnSectionbreakb1", "Section break (^b)"},
        {"acnAnycharacter4", "Any character (^?)"},
        {"acnAnydigit1", "Any digit (^#)"},
        {"acnAnyletter1", "Any letter (^$)"},
        {"acnASCIIcharnnn3", "ASCII char (^nnn)"},
        {"acnASCIIcharnnn1", "ANSI char (^0nnn)"},
        {"acnAnysinglecharacter1", "Any single character (?)"},
        {"acnAnystringofcharacters1", "Any string of characters (*)"},
        {"acnOneofthespecifiedcharacters1", "One of the specified characters ([ ])"},
        {"acnFootnotemarkf1", "Footnote mark (^f)"},
        {"acnEndnotemarke1", "Endnote mark (^e)"},
        {"acnFIeldd1", "Field (^d)"},
        {"acnhebeginningofaword1", "The beginning of a word (<)"},
        {"acnheendofaword1", "The end of a word (>)"},
        {"acnmnuInlineComment", "Inline comment (^a)"},
        {"acnEmdash3", "Em dash (^+)"},
        {"acnEndash3", "En dash (^=)"},
        {"acnNonbreakinghyphen2", "Non-breaking hyphen (^~)"},
        {"acnOptionalhyphen3", "Optional hyphen (^-)"},
        {"acnAnysinglecharacterinthisrange1", "Any single character in this range ([-])"},
        {"acnAnysinglecharacterexceptthecharactersintherangexz1",
         "Any single character except those in the range ([!x-z])"},
        {"acnExactlynoccurrencesofthepreviouscharacterorexpressionn1", "n occurrences of the previous expression ({n})"},
        {"acnAtleastnoccurrencesofthepreviouscharacterorexpressionn1",
         "n or more occurrences of the previous expression ({n,})"},
        {"acnFromntomoccurrencesofthepreviouscharacterorexpressionnm1",
         "n to m occurrences of the previous expression ({n,m})"},
        {"acnOneormoreoccurrencesofthepreviouscharacterorexpression1",
         "One or more occurrences of the previous expression (@)"},
    };
    return actions;
}

// Example: in "Em dash (^+)" the "(" is at 8 and the size is 12, so length is 12 - 8 - 2 = 2 and
// mid(9, 2) gives "^+". For "x()" the length is 0, which gives an empty string.
QString WordCodeOfCaption(const QString& caption)
{
    // Only the first "(" is used, so brackets inside the code, as in "([ ])", stay part of it.
    const qsizetype open = caption.indexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    // From after the "(" up to, not including, the last character.
    const qsizetype length = caption.size() - open - 2;
    return length > 0 ? caption.mid(open + 1, length) : QString();
}

// A linear search over the 36 actions that compares the whole name case-sensitively. The ribbon
// calls it once for each Word-code command while building its list.
QString WordCodeCaption(const QString& actionName)
{
    for (const TWordCodeAction& action : WordCodeActions())
        if (actionName == QLatin1String(action.name))
            return QString::fromUtf8(action.caption);
    return QString();
}

} // namespace scribane
