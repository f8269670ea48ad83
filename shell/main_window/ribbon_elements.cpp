/*
 * Builds the main window's ribbon markup from static tables and registers it once.
 * RegisterRibbonElements fills one element list in a fixed order: the leading rows, then the
 * Word-code commands numbered on from 52 and from 85 with captions taken from WordCodeCaption,
 * then the trailing rows. Icons and key tips are attached afterwards by looking rows up by name.
 * mainLayout then places ids into the application menu, the three tabs and the two contextual tab
 * sets. Every id the layout names is the id of one of the rows added here.
 */
#include "shell/main_window/ribbon_elements.h"

#include "platform/ribbon/ribbon_markup.h"
#include "shell/main_window/word_codes.h"

#include <memory>
#include <mutex>

namespace scribane {

using ribbon::TRibbonControlKind;
using ribbon::TRibbonMarkupElementList;

// The element list is constructed with this name at registration, so code that asks for the ribbon
// by this name finds the list built below.
QString MainRibbonResourceName()
{
    return QStringLiteral("Ribbon_TdefaultOfficeForm");
}

namespace {

// One element of the list. Empty strings become empty texts, so most rows supply only a label.
struct TElementRow {
    const char* name;
    // The command id that the layout and TMainRibbonId refer to. For example, cmdRecent's 11 is
    // ridRecentFiles and cmdContextMicrosoft_SFR's 111 is ridContextStyleFindReplace.
    int id;
    const char* label;
    const char* description;
    const char* tooltipTitle;
    const char* tooltipDescription;
};

// The elements before the Word codes, in list order.
const TElementRow kLeadingElements[] = {
    {"tabHome", 10, "Home", "Home", "", ""},
    {"grpHomeFile", 100, "File", "", "", ""},
    {"acnOpen1", 1001, "Open", "Open a Scribane settings file", "Open (Ctrl+O)", "Open a Scribane settings file"},
    {"acnSave1", 1002, "&Save", "", "Save", "Save a Scribane settings file"},
    {"acnSaveas1", 1003, "Save as...", "", "", ""},
    {"acnSendto1", 1004, "Send to...", "", "", ""},
    {"grpHomeEdit", 14, "Edit", "", "", ""},
    {"acnCuTAction", 15, "Cut", "", "Cut Ctrl+X", ""},
    {"acnCopyMenuItem", 16, "Copy", "", "Copyt Ctrl+C", ""},
    {"acnPasteMenuItem", 17, "Paste", "", "Paste Ctl+V", ""},
    {"acnSelectAllMenuItem", 18, "Select all", "", "Select all Ctrl+A", ""},
    {"grpHelpers", 40, "Helpers", "", "", ""},
    {"acnVideoHowtouseProduct1", 42, "Video: How to use Tabrivo", "", "", ""},
    {"acnProductFAQ1", 43, "Tabrivo FAQ", "", "", ""},
    {"acnProductForums1", 44, "Tabrivo Forum", "", "", ""},
    {"grpWildcards", 41, "Wildcards", "", "", ""},
    {"acnExcelnativewildcards1", 45, "Excel native wildcards", "", "", ""},
    {"acnGlyphmatchwildcards1", 46, "Glyphmatch wildcards", "", "", ""},
    {"acnPerlregexwildcards1", 47, "Perl regex wildcards", "", "", ""},
    {"tabOptions", 200, "Options", "", "", ""},
    {"grpOptions", 19, "", "", "", ""},
    {"acnChangelanguage1", 20, "&Change language...", "", "", ""},
    {"acnSetapplicationloglevel1", 21, "&Set application loglevel", "", "", ""},
    {"acnShowclipboardcontents1", 38, "Show clipboard contents", "", "", ""},
    {"tabHelp", 300, "Help", "", "", ""},
    {"grpHelp", 22, "Help", "", "", ""},
    {"acnContents1", 26, "&Contents", "", "Help information", ""},
    {"acnIndex1", 27, "&Index", "", "Help index", ""},
    {"acnShowTipoftheDay1", 28, "Show Tip of the Day", "", "", ""},
    {"grpOnTheWeb", 23, "On the web", "", "", ""},
    {"acnProductHomePage1", 34, "xx Home Page", "", "", ""},
    {"acnQuorvelontheWeb1", 48, "Quorvel on the Web", "", "", ""},
    {"acnSubscribetoProductupdatelist1", 35, "Subscribe to xx update list", "", "", ""},
    {"acnTechnicalsupport1", 36, "Technical support", "", "", ""},
    {"acnTellAFriend", 37, "Tell a Friend", "", "", ""},
    {"grpAbout", 25, "About", "", "", ""},
    {"acnAbout1", 29, "&About", "", "About", ""},
    {"acnCheckwebforupdates1", 30, "Check for updates", "", "Check web for xx updates", ""},
    {"cmdRecent", 11, "Recent files", "", "", ""},
    {"acnExit1", 12, "Exit", "Close the application", "Alt+F4", ""},
    {"menuFile", 13, "File", "", "", ""},
    {"CmdApplicationMenu", 49, "", "", "", ""},
    {"IDR_GRP_MICROSOFTCODES", 50, "Find and Replace", "", "", ""},
};

// The Word-code commands: ids 52 to 75, then 85 to 95.
const char* const kWordCodeElements52[] = {
    "acnParagraphmarkp3", "acnabcharactert3",      "acnEmdash3",          "acnEndash3",
    "acnCaretcharacter3", "acnManuallinkbreak3",   "acnColumnbreakn3",    "acnManualpagebreakm3",
    "acnNonbreakingspaces3", "acnNonbreakinghyphen2", "acnOptionalhyphen3", "acnAnycharacter3",
    "acnAnycharacter4",   "acnAnydigit1",          "acnAnyletter1",       "acnFootnotemarkf1",
    "acnEndnotemarke1",   "acnFIeldd1",            "acnSectionbreakb1",   "acnWhitespacew2",
    "acnmnuInlineComment", "acnASCIIcharnnn3",     "acnASCIIcharnnn1",    "acnabcharactert2",
};
// RegisterRibbonElements numbers these 11 names from 85, so they take ids 85 to 95 and end just
// below IDR_GFR_COMMON's 96. The 24 names of the table above take ids 52 to 75.
const char* const kWordCodeElements85[] = {
    "acnAnysinglecharacter1",
    "acnAnystringofcharacters1",
    "acnhebeginningofaword1",
    "acnheendofaword1",
    "acnOneofthespecifiedcharacters1",
    "acnAnysinglecharacterinthisrange1",
    "acnAnysinglecharacterexceptthecharactersintherangexz1",
    "acnExactlynoccurrencesofthepreviouscharacterorexpressionn1",
    "acnAtleastnoccurrencesofthepreviouscharacterorexpressionn1",
    "acnFromntomoccurrencesofthepreviouscharacterorexpressionnm1",
    "acnOneormoreoccurrencesofthepreviouscharacterorexpression1",
};

// The elements after the Word codes, in list order.
const TElementRow kTrailingElements[] = {
    {"IDR_GFR_COMMON", 96, "Common", "Common codes", "", ""},
    {"IDR_GFR_BREAKS", 97, "Breaks", "Break codes", "", ""},
    {"IDR_GFR_CHARS", 98, "Chars", "Chars codes", "", ""},
    {"IDR_GFR_NOTES", 99, "Notes", "Code for notes", "", ""},
    {"IDR_GFR_COMPLEX", 101, "Complex", "Complex expressions codes", "", ""},
    {"IDR_GFR_OTHER", 102, "Other", "Other codes", "", ""},
    {"acnFormat", 103, "Format", "", "", ""},
    {"acnFormatFont", 104, "Font", "", "", ""},
    {"acnFormatParagraph", 105, "Paragraph", "", "", ""},
    {"acnFormatClearAll", 106, "Clear format", "", "", ""},
    {"acnFormatStyle", 107, "Style", "", "", ""},
    {"acnFormatLanguage", 108, "Language", "", "", ""},
    {"acnFormatFrame", 109, "Frame", "", "", ""},
    {"grpMicrosoftWordFormat", 110, "Styles", "", "", ""},
    {"cmdContextMicrosoft_SFR", 111, "Microsoft Word", "", "", ""},
    {"tabMicrosoftWord_StyleFindReplace", 112, "Word Styles, Find&&Replace", "", "", ""},
    {"tabMicrosoftWord_Style", 113, "Word Styles", "", "", ""},
    {"cmdContextMicrosoft_S", 114, "Microsoft Word", "", "", ""},
};

// The commands' icons (freedesktop icon names) and key tips. A tab's key
// tip selects it; the commands' key tips are unique within their tab, the
// application menu's within the menu.
struct TLookRow {
    // Matched against the element list by name; a name that is not in the list is skipped without
    // error.
    const char* name;
    // Empty for the tabs and the application menu, which get only a key tip.
    const char* icon;
    const char* keyTip;
};

// Applied only after every element row has been added, because SetLook addresses an element by the
// ID found through its name. A tab row gives the key tip that selects that tab, for example "H"
// for Home.
const TLookRow kLooks[] = {
    // the application menu
    {"CmdApplicationMenu", "", "F"},
    {"acnOpen1", "document-open", "O"},
    {"acnSave1", "document-save", "S"},
    {"acnSaveas1", "document-save-as", "A"},
    {"acnSendto1", "mail-send", "D"},
    {"acnExit1", "application-exit", "X"},
    // Home
    {"tabHome", "", "H"},
    {"acnPasteMenuItem", "edit-paste", "V"},
    {"acnCuTAction", "edit-cut", "X"},
    {"acnCopyMenuItem", "edit-copy", "C"},
    {"acnSelectAllMenuItem", "edit-select-all", "A"},
    {"acnVideoHowtouseProduct1", "media-playback-start", "W"},
    {"acnProductFAQ1", "help-faq", "Q"},
    {"acnProductForums1", "internet-group-chat", "U"},
    {"acnExcelnativewildcards1", "edit-find", "N"},
    {"acnGlyphmatchwildcards1", "edit-find-replace", "G"},
    {"acnPerlregexwildcards1", "system-search", "R"},
    // Options
    {"tabOptions", "", "O"},
    {"acnChangelanguage1", "preferences-desktop-locale", "L"},
    {"acnSetapplicationloglevel1", "document-properties", "G"},
    {"acnShowclipboardcontents1", "edit-paste", "B"},
    // Help
    {"tabHelp", "", "E"},
    {"acnContents1", "help-contents", "C"},
    {"acnIndex1", "help-browser", "I"},
    {"acnShowTipoftheDay1", "dialog-information", "T"},
    {"acnQuorvelontheWeb1", "internet-web-browser", "W"},
    {"acnProductHomePage1", "go-home", "P"},
    {"acnTechnicalsupport1", "help-faq", "S"},
    {"acnTellAFriend", "mail-forward", "F"},
    {"acnAbout1", "help-about", "A"},
    {"acnCheckwebforupdates1", "system-software-update", "U"},
    // the two Word tab sets
    {"tabMicrosoftWord_StyleFindReplace", "", "W"},
    {"tabMicrosoftWord_Style", "", "W"},
    {"acnFormatFont", "preferences-desktop-font", "F"},
    {"acnFormatStyle", "format-text-bold", "S"},
    {"acnFormatParagraph", "format-justify-left", "P"},
    {"acnFormatLanguage", "preferences-desktop-locale", "L"},
    {"acnFormatFrame", "insert-object", "R"},
    {"acnFormatClearAll", "edit-clear", "E"},
    {"IDR_GFR_COMMON", "insert-text", "1"},
    {"IDR_GFR_BREAKS", "insert-text", "2"},
    {"IDR_GFR_CHARS", "insert-text", "3"},
    {"IDR_GFR_NOTES", "insert-text", "4"},
    {"IDR_GFR_COMPLEX", "insert-text", "5"},
    {"IDR_GFR_OTHER", "insert-text", "6"},
};

// Names are read as Latin-1 and texts as UTF-8; the fields go over in TElementRow's order.
void addRow(TRibbonMarkupElementList& list, const TElementRow& row)
{
    list.Add({QLatin1String(row.name), row.id, QString::fromUtf8(row.label), QString::fromUtf8(row.description),
              QString::fromUtf8(row.tooltipTitle), QString::fromUtf8(row.tooltipDescription)});
}

// A Word-code command gets its caption from WordCodeActions and no description or tool tip. For
// example, acnEmdash3, third in the first table, gets id 54 and the caption "Em dash (^+)". A name
// that WordCodeActions lacks gets an empty caption.
void addWordCode(TRibbonMarkupElementList& list, const char* name, int id)
{
    const QString actionName = QLatin1String(name);
    list.Add({actionName, id, WordCodeCaption(actionName), {}, {}, {}});
}

// Places ids, not names. Application menu 49 holds File entry 13 with Open, Save and Save as, then
// Send to and Exit in entries marked 0, and the recent-files list under ridRecentFiles. Tabs 10,
// 200 and 300 are Home, Options and Help. Each group lists its buttons in display order, so Paste
// (17) comes before Cut (15).
ribbon::TRibbonLayout mainLayout()
{
    constexpr auto button = TRibbonControlKind::button;
    constexpr auto gallery = TRibbonControlKind::gallery;
    ribbon::TRibbonLayout layout;
    layout.applicationMenu = {49, {{13, {1001, 1002, 1003}}, {0, {1004}}, {0, {12}}}, ridRecentFiles};
    layout.tabs = {
        {10,
         {{14, {{17, button}, {15, button}, {16, button}, {18, button}}},
          {40, {{42, button}, {43, button}, {44, button}}},
          {41, {{45, button}, {46, button}, {47, button}}}}},
        {200, {{19, {{20, button}, {21, button}, {38, button}}}}},
        {300,
         {{22, {{26, button}, {27, button}, {28, button}}},
          {23, {{48, button}, {34, button}, {36, button}, {37, button}}},
          {25, {{29, button}, {30, button}}}}},
    };
    // The six format commands: Font, Style, Paragraph, Language, Frame,
    // Clear format.
    const ribbon::TRibbonGroup styles{
        110, {{104, button}, {107, button}, {105, button}, {108, button}, {109, button}, {106, button}}};
    // The six galleries run 96 to 102 but skip 100, which is the id of the Home tab's File group.
    const ribbon::TRibbonGroup codes{
        50, {{96, gallery}, {97, gallery}, {98, gallery}, {99, gallery}, {101, gallery}, {102, gallery}}};
    // Both contextual sets share the styles group. Set 111 shows tab 112 with the styles and the
    // code galleries; set 114 shows tab 113 with the styles only.
    layout.contextSets = {
        {ridContextStyleFindReplace, {{112, {styles, codes}}}},
        {ridContextStyle, {{113, {styles}}}},
    };
    return layout;
}

} // namespace

// std::call_once runs the build exactly once even with concurrent callers; a caller that arrives
// while the build runs waits until registration has finished.
void RegisterRibbonElements()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto list = std::make_shared<TRibbonMarkupElementList>(MainRibbonResourceName());
        for (const TElementRow& row : kLeadingElements)
            addRow(*list, row);
        // A Word-code id comes from position: the n-th name of each table gets that table's start
        // plus n, so reordering a table renumbers its commands.
        int id = 52;
        for (const char* name : kWordCodeElements52)
            addWordCode(*list, name, id++);
        id = 85;
        for (const char* name : kWordCodeElements85)
            addWordCode(*list, name, id++);
        for (const TElementRow& row : kTrailingElements)
            addRow(*list, row);
        // Looks are set only after all rows exist, because a row is found by its name and then
        // addressed by its ID.
        for (const TLookRow& look : kLooks)
            if (const ribbon::TRibbonMarkupElement* element = list->FindByName(QLatin1String(look.name)))
                list->SetLook(element->ID, {QLatin1String(look.icon), QLatin1String(look.keyTip)});
        list->SetLayout(mainLayout());
        // The registry receives the shared list, and nothing here keeps a reference to it after
        // the move.
        ribbon::RegisterRibbonMarkup(std::move(list));
    });
}

} // namespace scribane
