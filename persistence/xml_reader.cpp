// The tolerant reader of XmlDocument: any element name up to white space, ">"
// or "/>", entities and character references decoded, nesting capped.

#include "persistence/xml_document.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

namespace scribane {

namespace {

// Only these four characters count as white space, both between markup and for deciding whether a
// text is blank; other Unicode spaces such as U+00A0 are text.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The encoding named in the declaration, when the data starts with one.
QByteArray declaredEncoding(const QByteArray& data)
{
    // The declaration counts only at the very first byte; data opening with a byte-order mark is
    // handled in decodeInput before this is called.
    if (!data.startsWith("<?xml"))
        return {};
    const qsizetype end = data.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArray decl = data.left(end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype p = decl.indexOf('=', at);
    if (p < 0)
        return {};
    ++p;
    while (p < decl.size() && (decl[p] == ' ' || decl[p] == '\t' || decl[p] == '\r' || decl[p] == '\n'))
        ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\''))
        return {};
    const char quote = decl[p];
    const qsizetype close = decl.indexOf(quote, p + 1);
    if (close < 0)
        return {};
    // For <?xml version="1.0" encoding=" Windows-1252 "?> the result is "windows-1252", trimmed
    // and in lower case so decodeInput can compare it to "utf-8" directly.
    return decl.mid(p + 1, close - p - 1).trimmed().toLower();
}

QString decodeInput(const QByteArray& raw)
{
    // The UTF-8 mark is dropped so that the text starts with "<" and no stray character reaches
    // the parser.
    if (raw.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(raw.mid(3));
    // Both byte orders of the UTF-16 mark go to the same UTF-16 decoder.
    if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(raw);
    }
    // Without a mark, a missing or UTF-8 declaration means UTF-8; any other name is tried as a
    // decoder name, and an unknown name falls through to Latin-1.
    const QByteArray encoding = declaredEncoding(raw);
    if (encoding.isEmpty() || encoding == "utf-8" || encoding == "utf8")
        return QString::fromUtf8(raw);
    QStringDecoder decoder(encoding.constData());
    if (decoder.isValid())
        return decoder.decode(raw);
    // Older files were written in the Windows code page; Latin-1 is the
    // closest decoder that is always there.
    return QString::fromLatin1(raw);
}

// XML reads every line break as one LF. The text is changed in place: it
// only ever gets shorter.
QString normaliseLineEnds(QString text)
{
    // Nothing before the first CR changes, so copying starts there and text without CR is returned
    // untouched.
    const qsizetype first = text.indexOf(u'\r');
    if (first < 0)
        return text;
    QChar* const begin = text.data();
    QChar* to = begin + first;
    const QChar* from = to;
    const QChar* const end = begin + text.size();
    // Each CR writes one LF and swallows a directly following LF: "a\r\r\nb" becomes "a\n\nb", two
    // line breaks.
    for (; from < end; ++from) {
        if (*from == u'\r') {
            *to++ = u'\n';
            if (from + 1 < end && from[1] == u'\n')
                ++from;
        } else {
            *to++ = *from;
        }
    }
    // Drops the tail left over after the CR LF pairs were merged.
    text.truncate(to - begin);
    return text;
}

bool validCodePoint(uint cp)
{
    // Zero and the surrogate range are refused, so "&#0;" or "&#xD800;" stay in the text
    // literally.
    return cp >= 1 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Decodes entities and character references; anything that is not one of
// them is kept as it stands.
QString decodeEntities(QStringView text)
{
    // Text without "&" has nothing to decode and is returned as a copy.
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i + 1);
        // The ";" must lie within 12 places of the "&": "&#x10FFFF;" (9 apart) qualifies, while an
        // "&" with no near ";", as in "a & b", is kept as a plain character.
        if (semi < 0 || semi - i > 12) {
            out += c;
            ++i;
            continue;
        }
        const QStringView name = text.mid(i + 1, semi - i - 1);
        QString replacement;
        if (name == u"lt")
            replacement = QStringLiteral("<");
        else if (name == u"gt")
            replacement = QStringLiteral(">");
        else if (name == u"amp")
            replacement = QStringLiteral("&");
        else if (name == u"quot")
            replacement = QStringLiteral("\"");
        else if (name == u"apos")
            replacement = QStringLiteral("'");
        else if (name.startsWith(u'#') && name.size() > 1) {
            // Decimal and hexadecimal references share the check below.
            bool ok = false;
            uint cp = 0;
            if (name[1] == u'x' || name[1] == u'X')
                cp = name.mid(2).toUInt(&ok, 16);
            else
                cp = name.mid(1).toUInt(&ok, 10);
            // toUInt accepts a sign or blanks; a reference holds digits only.
            for (QChar d : name.mid(name[1] == u'x' || name[1] == u'X' ? 2 : 1))
                if (!d.isLetterOrNumber())
                    ok = false;
            // "&#x41;" gives cp 0x41 and the replacement "A"; a reference whose number fails or
            // lies out of range leaves replacement null.
            if (ok && validCodePoint(cp)) {
                const char32_t u = cp;
                replacement = QString::fromUcs4(&u, 1);
            }
        }
        // Unknown names such as "&nbsp;" are kept: only the "&" is copied and scanning goes on
        // with the next character, so the name is copied as ordinary text.
        if (replacement.isNull()) {
            out += c;
            ++i;
            continue;
        }
        out += replacement;
        // Scanning resumes after the ";" of the reference just replaced.
        i = semi + 1;
    }
    return out;
}

// Reads the decoded, LF-only text s with the cursor pos, building nodes under a stack of open
// elements; fail throws at the first fault, so a document is returned only complete.
class Parser {
public:
    explicit Parser(QString text) : s(std::move(text)) {}

    void run(XmlNode* document)
    {
        // The document node sits at the bottom of the stack and is never popped: an end tag found
        // there fails instead.
        std::vector<Open> stack{{document}};
        bool hasRoot = false;
        const qsizetype n = s.size();
        while (pos < n) {
            Open& top = stack.back();
            // Everything up to the next "<" (or the end) is one text run for the innermost open
            // element.
            if (s[pos] != u'<') {
                const qsizetype start = pos;
                qsizetype end = s.indexOf(u'<', pos);
                if (end < 0)
                    end = n;
                pos = end;
                text(top, start, end, top.node == document);
                continue;
            }
            // The longer prefixes are tested first: "<!--" and "<![CDATA[" before "<!", and "</"
            // and "<?" before the start-tag case.
            if (at(u"<!--")) {
                const qsizetype end = s.indexOf(QLatin1String("-->"), pos + 4);
                if (end < 0)
                    fail(pos, QStringLiteral("Comment is not closed"));
                top.node->appendComment(s.mid(pos + 4, end - pos - 4));
                top.markup = true;
                pos = end + 3;
            } else if (at(u"<![CDATA[")) {
                const qsizetype end = s.indexOf(QLatin1String("]]>"), pos + 9);
                if (end < 0)
                    fail(pos, QStringLiteral("CDATA section is not closed"));
                // Unlike comments, CDATA does not set markup, so an element holding only CDATA and
                // blanks still keeps its blanks.
                if (top.node == document)
                    fail(pos, QStringLiteral("CDATA outside the root element"));
                top.node->appendCData(s.mid(pos + 9, end - pos - 9));
                pos = end + 3;
            } else if (at(u"<?")) {
                processingInstruction(top.node, document);
                top.markup = true;
            } else if (at(u"<!")) {
                docType(top.node);
                top.markup = true;
            } else if (at(u"</")) {
                const qsizetype start = pos;
                pos += 2;
                const QStringView name = readName(NameKind::EndTag);
                skipSpace();
                if (pos >= n || s[pos] != u'>')
                    fail(pos, QStringLiteral("End tag </%1> is not closed").arg(name));
                ++pos;
                if (top.node == document)
                    fail(start, QStringLiteral("End tag </%1> without start tag").arg(name));
                if (top.node->name() != name)
                    fail(start, QStringLiteral("End tag </%1> does not match <%2>").arg(name, top.node->name()));
                finishElement(top);
                stack.pop_back();
            } else {
                const qsizetype start = pos;
                if (top.node == document && hasRoot)
                    fail(start, QStringLiteral("More than one root element"));
                // The stack also holds the document, so with 512 elements open its size is 513 and
                // a further start tag fails.
                if (static_cast<int>(stack.size()) > kMaxXmlDepth)
                    fail(start, QStringLiteral("Elements nested deeper than %1 levels").arg(kMaxXmlDepth));
                ++pos;
                const QStringView name = readName(NameKind::Element);
                // "<>" or "< a>" gives an empty name, since readName stops at once at ">" or white
                // space.
                if (name.isEmpty())
                    fail(start, QStringLiteral("Element without a name"));
                XmlNode* element = top.node->appendElement(shared(name));
                top.markup = true;
                if (top.node == document)
                    hasRoot = true;
                // Only a start tag that stays open is pushed; "<a/>" is complete at once and needs
                // no end tag or finishElement; blanksFrom marks where this element's waiting
                // blanks will begin.
                if (readAttributes(element))
                    stack.push_back({element, blanks.size()});
            }
        }
        // The innermost element still open is the one reported.
        if (stack.size() > 1)
            fail(n, QStringLiteral("Element <%1> is not closed").arg(stack.back().node->name()));
        if (!hasRoot)
            fail(n, QStringLiteral("No root element"));
    }

private:
    // An element being read: whether it holds markup (anything but text and
    // CDATA) and text that is not blank, and where its blank texts not yet
    // made nodes begin in `blanks`.
    struct Open {
        XmlNode* node;
        // Entries of blanks below this index belong to enclosing elements and are left alone.
        std::size_t blanksFrom = 0;
        bool markup = false;
        bool mixed = false;
    };
    // A blank text not made a node yet: the child position it would take
    // and its text (a stretch of the input, or its decoded text).
    struct Blank {
        // The child count when the text was seen, before any waiting blank before it is inserted.
        int childIndex;
        qsizetype start;
        qsizetype end;
        // Null unless the raw text held "&"; then the text is read from s.
        QString decoded;
    };

    QString s;
    qsizetype pos = 0;
    std::vector<Blank> blanks;
    // Names and short texts repeat throughout a file: each is made once and
    // shared by every node that holds it.
    QHash<QStringView, QString> sharedTexts;

    // Only texts of up to 16 characters are pooled; the keys are views into s, which is never
    // changed after construction, so they stay valid.
    static constexpr qsizetype LongestSharedText = 16;

    QString shared(QStringView text)
    {
        if (text.size() > LongestSharedText)
            return text.toString();
        auto known = sharedTexts.constFind(text);
        if (known == sharedTexts.constEnd())
            known = sharedTexts.insert(text, text.toString());
        return *known;
    }

    static bool isBlank(QStringView text)
    {
        return std::all_of(text.begin(), text.end(), isSpace);
    }

    // Text in `top` from `start` to `end`. Blank text between markup carries
    // no meaning: it waits, and becomes a node only where the element turns
    // out to hold text or no markup at all.
    void text(Open& top, qsizetype start, qsizetype end, bool outsideRoot)
    {
        const QStringView raw = QStringView(s).mid(start, end - start);
        const bool entities = raw.contains(u'&');
        QString decoded = entities ? decodeEntities(raw) : QString();
        // With entities the decoded text is tested, so "&#32;" counts as blank.
        const bool blank = entities ? isBlank(decoded) : isBlank(raw);
        if (outsideRoot) {
            if (!blank)
                fail(start, QStringLiteral("Text outside the root element"));
            return;
        }
        // A blank text waits until the element shows whether it holds text; once it does, blanks
        // are appended as ordinary text.
        if (blank && !top.mixed) {
            blanks.push_back({top.node->childCount(), start, end, std::move(decoded)});
            return;
        }
        if (!top.mixed) {
            top.mixed = true;
            // The first real text turns every waiting blank of this element into a node before the
            // text itself is appended.
            keepBlanks(top);
        }
        top.node->appendText(entities ? decoded : shared(raw));
    }

    // The element's waiting blank texts become nodes where they stood.
    void keepBlanks(Open& top)
    {
        for (std::size_t i = top.blanksFrom; i < blanks.size(); ++i) {
            const Blank& blank = blanks[i];
            auto node = std::make_unique<XmlNode>(
                XmlNode::Kind::Text, QString(),
                blank.decoded.isNull() ? s.mid(blank.start, blank.end - blank.start) : blank.decoded);
            // Each earlier insert shifts later positions by one: blanks seen at child counts 0 and
            // 1 around <a/> and <b/> go to 0 and 1+1=2, giving blank, a, blank, b.
            top.node->insertChild(blank.childIndex + int(i - top.blanksFrom), std::move(node));
        }
        // Removes this element's entries and keeps those of enclosing elements.
        blanks.resize(top.blanksFrom);
    }

    // An element of blank text alone keeps it; one with markup drops it.
    void finishElement(Open& top)
    {
        // For <a>  </a> the blank stays as the element's text; with any child element, comment,
        // instruction or doctype the blanks are dropped.
        if (!top.mixed && !top.markup)
            keepBlanks(top);
        else
            blanks.resize(top.blanksFrom);
    }

    // Compares without copying; at the end of the text no prefix matches.
    bool at(QStringView prefix) const { return QStringView(s).mid(pos).startsWith(prefix); }

    [[noreturn]] void fail(qsizetype where, const QString& what) const
    {
        int line = 1;
        qsizetype lineStart = 0;
        for (qsizetype i = 0; i < where && i < s.size(); ++i)
            if (s[i] == u'\n') {
                ++line;
                lineStart = i + 1;
            }
        throw EXmlParseError(QStringLiteral("%1 at line %2, column %3").arg(what).arg(line).arg(where - lineStart + 1));
    }

    void skipSpace()
    {
        while (pos < s.size() && isSpace(s[pos]))
            ++pos;
    }

    enum class NameKind { Element, EndTag, Attribute };

    // A name runs up to white space, ">" or "/>" (and "=" for attributes);
    // in an end tag only white space and ">" end it.
    QStringView readName(NameKind kind)
    {
        const qsizetype start = pos;
        while (pos < s.size()) {
            const QChar c = s[pos];
            if (isSpace(c) || c == u'>')
                break;
            // In "<a/>" the name is "a"; in an end tag "/" is part of the name.
            if (kind != NameKind::EndTag && c == u'/' && pos + 1 < s.size() && s[pos + 1] == u'>')
                break;
            if (kind == NameKind::Attribute && c == u'=')
                break;
            // A "<" inside a name means an earlier tag was left open, so it fails rather than
            // reading across the next tag.
            if (c == u'<')
                fail(pos, QStringLiteral("Unexpected \"<\" in a name"));
            ++pos;
        }
        return QStringView(s).mid(start, pos - start);
    }

    // Reads the attributes of a start tag; true when the element stays open.
    bool readAttributes(XmlNode* element)
    {
        for (;;) {
            skipSpace();
            if (pos >= s.size())
                fail(pos, QStringLiteral("Start tag <%1> is not closed").arg(element->name()));
            // ">" leaves the element open; "/>" closes it at once and the caller pushes nothing.
            if (s[pos] == u'>') {
                ++pos;
                return true;
            }
            if (at(u"/>")) {
                pos += 2;
                return false;
            }
            const qsizetype start = pos;
            const QString name = shared(readName(NameKind::Attribute));
            if (name.isEmpty())
                fail(start, QStringLiteral("Attribute without a name in <%1>").arg(element->name()));
            skipSpace();
            if (pos >= s.size() || s[pos] != u'=')
                fail(pos, QStringLiteral("Attribute %1 has no value").arg(name));
            ++pos;
            skipSpace();
            if (pos >= s.size() || (s[pos] != u'"' && s[pos] != u'\''))
                fail(pos, QStringLiteral("Attribute %1 has no quoted value").arg(name));
            const QChar quote = s[pos];
            // The value runs to the next quote of the same kind, so the other quote character may
            // appear inside it.
            const qsizetype end = s.indexOf(quote, pos + 1);
            if (end < 0)
                fail(pos, QStringLiteral("Value of attribute %1 is not closed").arg(name));
            // Entities are decoded in the value; an attribute repeated in one tag goes through
            // setAttribute, so it stays a single attribute.
            element->setAttribute(name, decodeEntities(QStringView(s).mid(pos + 1, end - pos - 1)));
            pos = end + 1;
        }
    }

    void processingInstruction(XmlNode* top, XmlNode* document)
    {
        const qsizetype start = pos;
        const qsizetype end = s.indexOf(QLatin1String("?>"), pos + 2);
        if (end < 0)
            fail(start, QStringLiteral("Processing instruction is not closed"));
        pos += 2;
        const qsizetype nameStart = pos;
        // The target runs to the first white space; the rest, trimmed, is the content.
        while (pos < end && !isSpace(s[pos]))
            ++pos;
        const QString target = s.mid(nameStart, pos - nameStart);
        const QString content = s.mid(pos, end - pos).trimmed();
        // Only "<?xml ...?>" at the top level becomes a Declaration; elsewhere it is kept as an
        // ordinary processing instruction.
        if (target == u"xml" && top == document) {
            auto decl = std::make_unique<XmlNode>(XmlNode::Kind::Declaration, target);
            // Pseudo-attributes of the declaration.
            Parser inner(content + QStringLiteral(" >"));
            inner.readAttributes(decl.get());
            top->appendChild(std::move(decl));
        } else {
            top->appendChild(std::make_unique<XmlNode>(XmlNode::Kind::ProcessingInstruction, target, content));
        }
        // Skips the "?>" that closes the instruction.
        pos = end + 2;
    }

    // "<!DOCTYPE ...>" and other declarations: kept as they stand.
    void docType(XmlNode* top)
    {
        const qsizetype start = pos;
        int brackets = 0;
        QChar quote;
        // Quotes and brackets are tracked so that a ">" inside a quoted literal or an internal
        // subset "[...]" does not end the declaration.
        for (qsizetype i = pos + 2; i < s.size(); ++i) {
            const QChar c = s[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'[') {
                ++brackets;
            } else if (c == u']') {
                --brackets;
            } else if (c == u'>' && brackets <= 0) {
                // The value excludes "<!" and the closing ">": "<!DOCTYPE a [<!ENTITY x 'y'>]>"
                // keeps "DOCTYPE a [<!ENTITY x 'y'>]".
                top->appendChild(std::make_unique<XmlNode>(XmlNode::Kind::DocType, QString(), s.mid(pos + 2, i - pos - 2)));
                pos = i + 1;
                return;
            }
        }
        // Input ending inside the declaration, for example with an unmatched quote or "[", reaches
        // here.
        fail(start, QStringLiteral("Declaration is not closed"));
    }
};

} // namespace

XmlDocument XmlDocument::parse(const QByteArray& data)
{
    XmlDocument doc;
    // Decoding comes before line-end normalisation, which comes before parsing, so the parser and
    // its error positions see only LF line breaks.
    Parser parser(normaliseLineEnds(decodeInput(data)));
    parser.run(doc.FDocument.get());
    return doc;
}

} // namespace scribane
