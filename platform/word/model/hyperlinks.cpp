/*
 * Finds a story's hyperlinks and reads and rewrites HYPERLINK field codes. HyperlinkScan walks
 * each paragraph's XML and moves a cursor through the paragraph's pieces, so the view offset
 * before and after a link's content can be read from the cursor. It tracks complex fields on a
 * stack of open fields between their begin, separate and end characters. Each link takes a
 * sequence number when it opens but is recorded when it closes, and a final stable sort by that
 * number puts outer links before the links nested in them. For codes, layoutOf maps tokens to
 * argument slots, hyperlinkArgumentEdit turns a wanted value into a CodeEdit, and
 * editHyperlinkFieldCode applies that edit to w:instr or to the w:instrText elements.
 */
#include "platform/word/model/hyperlinks.h"

#include "platform/word/model/field_code_tokens.h"
#include "platform/word/story/story_text.h"
#include "platform/word/story/story_xml.h"

#include <algorithm>
#include <cstring>

namespace scribane::word {

namespace {

// Walks a story's paragraphs as the story text reads them, keeping a cursor
// into each paragraph's pieces, so the view offset at any point of the walk
// is known: the start of the first piece not yet passed.
class HyperlinkScan {
public:
    explicit HyperlinkScan(const StoryText& story) : FStory(story), w(story.names()) {}

    std::vector<HyperlinkSite> run()
    {
        for (const StoryParagraph& paragraph : FStory.paragraphs()) {
            // Row ends hold no inline content to walk.
            if (paragraph.isRowEnd)
                continue;
            FParagraph = &paragraph;
            // Pieces belong to one paragraph, so the cursor starts again at each paragraph.
            FCursor = 0;
            walkInline(paragraph.node);
        }
        // Links are pushed when they close, so an inner link lands before its outer one, and
        // sorting by the sequence taken at the opening restores document order. Example: a
        // w:hyperlink (sequence 0) holding a HYPERLINK field (sequence 1) is found field first but
        // comes first after the sort.
        std::stable_sort(FFound.begin(), FFound.end(), [](const Found& a, const Found& b) { return a.sequence < b.sequence; });
        std::vector<HyperlinkSite> sites;
        sites.reserve(FFound.size());
        for (Found& found : FFound)
            sites.push_back(std::move(found.site));
        return sites;
    }

private:
    // A site together with the sequence it took when its element or field began, which orders the
    // result.
    struct Found {
        int sequence = 0;
        HyperlinkSite site;
    };
    // A complex field between its begin and end characters; nested fields stack, with the
    // innermost at the back.
    struct OpenField {
        pugi::xml_node begin;
        int sequence = 0;
        // The field's own w:instrText elements, gathered only before its separator.
        std::vector<pugi::xml_node> code;
        bool inResult = false;
        int start = -1; // the result's start, for a HYPERLINK field
        // Null when the field ends without a separate character.
        pugi::xml_node separator;
    };

    // The view offset of the first piece not yet passed, or the paragraph's end once every piece
    // is passed. Example: with pieces starting at 10 and 14 and the cursor at 1, it gives 14.
    int position() const
    {
        const std::vector<Piece>& pieces = FParagraph->pieces;
        return FCursor < pieces.size() ? pieces[FCursor].start : FParagraph->start + FParagraph->length;
    }
    // Passes the pieces `node` made (all but its closing one when `opening`).
    void pass(const pugi::xml_node& node, bool opening = false)
    {
        const std::vector<Piece>& pieces = FParagraph->pieces;
        // Only consecutive pieces of `node` are passed. With `opening` the walk stops at a
        // FieldEnd piece, so a w:fldSimple's closing piece stays unpassed until its content has
        // been walked.
        while (FCursor < pieces.size() && pieces[FCursor].node == node && !(opening && pieces[FCursor].kind == PieceKind::FieldEnd))
            ++FCursor;
    }

    QString codeOf(const OpenField& field) const
    {
        QString code;
        for (const pugi::xml_node& node : field.code)
            code += elementText(node);
        return code;
    }

    void walkInline(const pugi::xml_node& parent)
    {
        for (pugi::xml_node c : parent.children())
            walkInlineItem(c);
    }

    void walkInlineItem(const pugi::xml_node& c)
    {
        // Text and other non-element nodes are skipped.
        if (c.type() != pugi::node_element)
            return;
        const char* n = w.wordLocalName(c);
        if (n && std::strcmp(n, "r") == 0) {
            walkRun(c);
        } else if (!n) {
            // Of an mc:AlternateContent, only the branch chosenBranch picks is walked; other
            // elements that wordLocalName gives no name for are not entered.
            if (w.is(c, Ns::Mc, "AlternateContent"))
                walkInline(w.chosenBranch(c));
        } else if (w.is(c, "hyperlink")) {
            // The sequence is taken before the content is walked, so links nested inside get later
            // numbers.
            const int sequence = FSequence++;
            const int start = position();
            walkInline(c);
            // The span is the content's, from the first piece inside it to the first piece after
            // it, so an empty link has start equal to end.
            add(sequence, HyperlinkSite::Kind::Element, c, {}, start, position());
        } else if (w.is(c, "smartTag") || w.is(c, "customXml") || w.is(c, "ins") || w.is(c, "moveTo") || w.is(c, "dir")
                   || w.is(c, "bdo")) {
            walkInline(c);
        } else if (w.is(c, "sdt")) {
            // Only the content of a content control is walked, not its properties.
            walkInline(w.child(c, "sdtContent"));
        } else if (w.is(c, "fldSimple")) {
            const int sequence = FSequence++;
            // The field's opening pieces are passed first, so that `start` is where its result
            // begins.
            pass(c, true);
            const int start = position();
            walkInline(c);
            const int end = position();
            pass(c);
            // The sequence is used up even when the code is not HYPERLINK; only the order of the
            // sequences matters.
            if (isHyperlinkCode(QString::fromUtf8(w.attr(c, "instr").value())))
                add(sequence, HyperlinkSite::Kind::SimpleField, c, {}, start, end);
        }
    }

    void walkRun(const pugi::xml_node& content)
    {
        for (pugi::xml_node c : content.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (w.is(c, Ns::Mc, "AlternateContent")) {
                // A null branch means nothing was chosen, and the element is skipped.
                if (pugi::xml_node branch = w.chosenBranch(c))
                    walkRun(branch);
                continue;
            }
            if (w.is(c, "fldChar")) {
                fieldChar(c);
                continue;
            }
            // Code text goes only to the innermost open field and only before its separator, so a
            // nested field's code is never joined into its outer field's code.
            if (w.is(c, "instrText") && !FFields.empty() && !FFields.back().inResult)
                FFields.back().code.push_back(c);
            // Every other run child, instrText included, moves the cursor past its own pieces.
            pass(c);
        }
    }

    void fieldChar(const pugi::xml_node& c)
    {
        const char* type = w.attr(c, "fldCharType").value();
        if (std::strcmp(type, "begin") == 0) {
            pass(c);
            FFields.push_back({c, FSequence++, {}, false, -1, {}});
        } else if (std::strcmp(type, "separate") == 0) {
            pass(c);
            // Only the first separate of the innermost field counts; a second one, or one with no
            // open field, is passed and ignored.
            if (!FFields.empty() && !FFields.back().inResult) {
                OpenField& field = FFields.back();
                field.inResult = true;
                field.separator = c;
                // The result start is set only for HYPERLINK code, and that is how the end branch
                // tells a link from any other field.
                if (isHyperlinkCode(codeOf(field)))
                    field.start = position();
            }
        } else if (std::strcmp(type, "end") == 0) {
            if (!FFields.empty()) {
                OpenField& field = FFields.back();
                // The end is read before the end character is passed, so the span stops after the
                // last piece of the result.
                const int end = position();
                HyperlinkSite* site = nullptr;
                if (field.start >= 0)
                    site = &add(field.sequence, HyperlinkSite::Kind::ComplexField, field.begin, field.code, field.start, end);
                else if (!field.inResult && isHyperlinkCode(codeOf(field)))
                    site = &add(field.sequence, HyperlinkSite::Kind::ComplexField, field.begin, field.code, end, end);
                // The pointer into FFound stays valid because no other site is added before it is
                // used.
                if (site) {
                    site->separator = field.separator;
                    site->finish = c;
                }
                // The field is closed whether or not it was a link, so the field around it becomes
                // the innermost again.
                FFields.pop_back();
            }
            // An end with no open field is only passed.
            pass(c);
        } else {
            pass(c);
        }
    }

    HyperlinkSite& add(int sequence, HyperlinkSite::Kind kind, const pugi::xml_node& node, std::vector<pugi::xml_node> code,
                       int start, int end)
    {
        Found found;
        found.sequence = sequence;
        found.site.kind = kind;
        found.site.node = node;
        found.site.code = std::move(code);
        found.site.start = start;
        // The end is kept at least at the start, so a span is never negative.
        found.site.end = std::max(start, end);
        FFound.push_back(std::move(found));
        // The reference holds only until the next push_back into FFound.
        return FFound.back().site;
    }

    const StoryText& FStory;
    const XmlNames& w;
    const StoryParagraph* FParagraph = nullptr;
    // Index of the first piece of FParagraph not yet passed.
    size_t FCursor = 0;
    // The next sequence number, shared by w:hyperlink elements, simple fields and every field
    // begin in the story.
    int FSequence = 0;
    std::vector<OpenField> FFields;
    std::vector<Found> FFound;
};

using CodeToken = FieldCodeToken;

// Where the arguments of a HYPERLINK code are: token indexes, -1 when absent.
struct CodeLayout {
    int address = -1;
    int subAddressSwitch = -1;
    int subAddress = -1;
    int screenTipSwitch = -1;
    int screenTip = -1;
};

// Token 0 is the field name and is skipped. Example: for HYPERLINK "a" \l "b" \o "c" the address
// is 1, \l and its value are 2 and 3, and \o and its value are 4 and 5. For HYPERLINK \l "b" "a",
// the jump past the \l argument leaves "a" (index 3) as the address.
CodeLayout layoutOf(const std::vector<CodeToken>& tokens)
{
    CodeLayout layout;
    const int count = static_cast<int>(tokens.size());
    for (int k = 1; k < count; ++k) {
        const CodeToken& token = tokens[k];
        if (!token.isSwitch()) {
            if (layout.address < 0)
                layout.address = k;
            continue;
        }
        // A general switch always takes the next token, whatever it is, so that token is never
        // read as the address.
        if (token.isGeneralSwitch()) {
            ++k; // its argument
            continue;
        }
        const QChar letter = token.value[1].toLower();
        if (letter != u'l' && letter != u'o' && letter != u't')
            continue; // \m, \n, \h take no argument
        // A switch followed by another switch, or by nothing, has no argument (-1).
        const int argument = k + 1 < count && !tokens[k + 1].isSwitch() ? k + 1 : -1;
        // Only the first \l and the first \o are recorded; the arguments of later ones are still
        // skipped.
        if (letter == u'l' && layout.subAddressSwitch < 0) {
            layout.subAddressSwitch = k;
            layout.subAddress = argument;
        } else if (letter == u'o' && layout.screenTipSwitch < 0) {
            layout.screenTipSwitch = k;
            layout.screenTip = argument;
        }
        // Jumping past the argument keeps it from being taken as the address; \t takes its
        // argument this way even though it fills no slot.
        if (argument > 0)
            k = argument;
    }
    return layout;
}

QString quoted(const QString& value)
{
    QString text = value;
    // Backslashes are doubled before quotes are escaped, because the other order would double the
    // backslash just added before each quote. Example: a"b\c gives "a\"b\\c".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

std::vector<HyperlinkSite> findHyperlinks(const StoryText& story)
{
    return HyperlinkScan(story).run();
}

QString hyperlinkFieldCode(const StoryText& story, const HyperlinkSite& site)
{
    if (site.kind == HyperlinkSite::Kind::SimpleField)
        return QString::fromUtf8(story.names().attr(site.node, "instr").value());
    QString code;
    for (const pugi::xml_node& node : site.code)
        code += elementText(node);
    return code;
}

void editHyperlinkFieldCode(const StoryText& story, const HyperlinkSite& site, const CodeEdit& edit)
{
    // An empty edit leaves the XML untouched and creates no instr attribute.
    if (edit.isEmpty())
        return;
    const XmlNames& w = story.names();
    if (site.kind == HyperlinkSite::Kind::SimpleField) {
        pugi::xml_node field = site.node;
        pugi::xml_attribute instr = w.attr(field, "instr");
        const QString code = edit.appliedTo(QString::fromUtf8(instr.value()));
        (instr ? instr : field.append_attribute(w.q("instr").c_str())).set_value(code.toUtf8().constData());
        return;
    }
    // The element the inserted text goes to: the one where the removed text
    // starts, or where the insertion point is (the earlier one at a border).
    const int removeEnd = edit.position + edit.removed;
    size_t target = site.code.size();
    std::vector<QString> texts;
    int offset = 0;
    for (size_t k = 0; k < site.code.size(); ++k) {
        texts.push_back(elementText(site.code[k]));
        const int end = offset + static_cast<int>(texts.back().size());
        // Example: with texts "HYPER" and "LINK x", an insertion at 5 goes to the first element,
        // which ends there. A replacement starting at 5 goes to the second element, since 5 is not
        // before the first element's end.
        if (target == site.code.size() && (edit.position < end || (edit.position == end && edit.removed == 0)))
            target = k;
        offset = end;
    }
    // A position past the end of the code puts the insertion into the last element.
    if (target == site.code.size())
        target = site.code.size() - 1;
    offset = 0;
    for (size_t k = 0; k < site.code.size(); ++k) {
        const QString& text = texts[k];
        const int length = static_cast<int>(text.size());
        // Each element loses the part of [position, removeEnd) that lies inside its own span and
        // keeps the rest. Example: replacing 4 characters at 3 with "XY" in "HYPER" + "LINK x"
        // gives "HYPXY" and "NK x".
        const int cutFrom = std::clamp(edit.position - offset, 0, length);
        const int cutTo = std::clamp(removeEnd - offset, 0, length);
        const QString updated = text.left(cutFrom) + (k == target ? edit.inserted : QString()) + text.mid(cutTo);
        // Elements the edit does not reach are not rewritten.
        if (updated != text)
            setElementText(site.code[k], updated);
        offset += length;
    }
}

int firstNonXmlCharacter(const QString& text)
{
    const int length = static_cast<int>(text.size());
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i].unicode();
        // A high surrogate followed by a low one is a valid pair, and both units are skipped.
        if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        // A surrogate of either kind that is not part of a pair is caught here. Example: "a"
        // followed by an unpaired high surrogate gives 1.
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
            return i;
    }
    return -1;
}

bool isHyperlinkCode(const QString& code)
{
    const std::vector<CodeToken> tokens = tokenizeFieldCode(code);
    // A quoted first token, such as HYPERLINK in quotes, is an argument and does not count.
    return !tokens.empty() && !tokens.front().quoted && tokens.front().value.compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) == 0;
}

QString hyperlinkCodeArgument(const QString& code, HyperlinkArgument argument)
{
    const std::vector<CodeToken> tokens = tokenizeFieldCode(code);
    const CodeLayout layout = layoutOf(tokens);
    const int index = argument == HyperlinkArgument::Address      ? layout.address
                      : argument == HyperlinkArgument::SubAddress ? layout.subAddress
                                                                  : layout.screenTip;
    // An absent slot gives an empty string, and so does a switch with no argument.
    return index < 0 ? QString() : tokens[index].value;
}

CodeEdit hyperlinkArgumentEdit(const QString& code, HyperlinkArgument argument, const QString& value)
{
    const std::vector<CodeToken> tokens = tokenizeFieldCode(code);
    // A code with no tokens gives no edit.
    if (tokens.empty())
        return {};
    const CodeLayout layout = layoutOf(tokens);
    auto insertAt = [](int position, const QString& text) { return CodeEdit{position, 0, text}; };
    auto replaceToken = [&](int index, const QString& text) { return CodeEdit{tokens[index].start, tokens[index].end - tokens[index].start, text}; };
    // From the end of the token before `first` to the end of `last`.
    auto removeTokens = [&](int first, int last) { return CodeEdit{tokens[first - 1].end, tokens[last].end - tokens[first - 1].end, {}}; };
    // The address is replaced in place, removed together with the space before it, or inserted
    // right after the field name.
    if (argument == HyperlinkArgument::Address) {
        if (layout.address < 0)
            return value.isEmpty() ? CodeEdit{} : insertAt(tokens.front().end, QLatin1Char(' ') + quoted(value));
        // removeTokens starts at the end of the token before, so the space before the removed
        // tokens goes and the space after stays. Example: in HYPERLINK "a" \o "t", removing the
        // screen tip leaves HYPERLINK "a". Indexes here are at least 1, so the token before always
        // exists.
        if (value.isEmpty())
            return removeTokens(layout.address, layout.address);
        return replaceToken(layout.address, quoted(value));
    }
    const bool sub = argument == HyperlinkArgument::SubAddress;
    const int switchIndex = sub ? layout.subAddressSwitch : layout.screenTipSwitch;
    const int valueIndex = sub ? layout.subAddress : layout.screenTip;
    // A missing switch is added, with its value, after the last token.
    if (switchIndex < 0) {
        if (value.isEmpty())
            return {};
        return insertAt(tokens.back().end, (sub ? QStringLiteral(" \\l ") : QStringLiteral(" \\o ")) + quoted(value));
    }
    // An empty value removes the switch and its value, or just the switch when it has no value.
    if (value.isEmpty())
        return removeTokens(switchIndex, valueIndex < 0 ? switchIndex : valueIndex);
    // A switch without a value gets the value right after the switch.
    if (valueIndex < 0)
        return insertAt(tokens[switchIndex].end, QLatin1Char(' ') + quoted(value));
    return replaceToken(valueIndex, quoted(value));
}

} // namespace scribane::word
