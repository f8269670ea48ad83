/*
 * Holds an XML tree in memory and writes it out. XmlNode owns its children through unique_ptr and
 * keeps a parent pointer plus a cached index for fast sibling walks. XmlDocument wraps a
 * Document-kind node whose first element is the root, with the declaration and comments as
 * siblings. toByteArray runs Writer over the document's children, indenting by two spaces per
 * level with CRLF line ends where block layout applies, escaping text and attributes, checking
 * names and depth, and encoding as UTF-8.
 */
#include "persistence/xml_document.h"

#include <algorithm>

namespace scribane {

XmlNode::XmlNode(Kind kind, QString name, QString value)
    : FKind(kind), FName(std::move(name)), FValue(std::move(value))
{
}

// Children are freed one level at a time, so a deep tree built in code does
// not exhaust the stack.
XmlNode::~XmlNode()
{
    // Each popped node has its children moved out before it is destroyed, so its own destructor
    // finds FChildren empty and never recurses.
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(FChildren);
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->FChildren)
            pending.push_back(std::move(child));
        node->FChildren.clear();
    }
}

XmlNode* XmlNode::child(int index) const
{
    // An out-of-range index gives null, whereas swapChildren and attributeAt raise EListError.
    if (index < 0 || index >= childCount())
        return nullptr;
    return FChildren[static_cast<size_t>(index)].get();
}

int XmlNode::indexOf(const XmlNode* child) const
{
    // The position a child was last seen at is checked first, so walking
    // siblings in order costs nothing per step; a stale hint (after an
    // insertion or removal before it) only falls back to the search.
    if (child && child->FParent == this) {
        const int hint = child->FIndexHint;
        // The hint is used only after checking that the slot really holds this child, so a wrong
        // hint can never give a wrong answer.
        if (hint >= 0 && hint < childCount() && FChildren[static_cast<size_t>(hint)].get() == child)
            return hint;
    }
    for (int i = 0; i < childCount(); ++i)
        if (FChildren[static_cast<size_t>(i)].get() == child) {
            child->FIndexHint = i;
            return i;
        }
    return -1;
}

int XmlNode::indexInParent() const
{
    return FParent ? FParent->indexOf(this) : -1;
}

XmlNode* XmlNode::insertChild(int index, std::unique_ptr<XmlNode> node)
{
    if (!node)
        return nullptr;
    // Any out-of-range index appends: both -1 and childCount() + 5 put the node last.
    if (index < 0 || index > childCount())
        index = childCount();
    node->FParent = this;
    // Siblings after the insertion point now hold stale hints; indexOf notices this and searches
    // again.
    node->FIndexHint = index;
    XmlNode* result = node.get();
    // Most elements hold a few children: room for them at once.
    if (FChildren.capacity() == 0)
        FChildren.reserve(4);
    FChildren.insert(FChildren.begin() + index, std::move(node));
    return result;
}

XmlNode* XmlNode::appendChild(std::unique_ptr<XmlNode> node)
{
    return insertChild(childCount(), std::move(node));
}

XmlNode* XmlNode::appendElement(const QString& name)
{
    return appendChild(std::make_unique<XmlNode>(Kind::Element, name));
}

XmlNode* XmlNode::appendText(const QString& text)
{
    return appendChild(std::make_unique<XmlNode>(Kind::Text, QString(), text));
}

XmlNode* XmlNode::appendCData(const QString& text)
{
    return appendChild(std::make_unique<XmlNode>(Kind::CData, QString(), text));
}

XmlNode* XmlNode::appendComment(const QString& text)
{
    return appendChild(std::make_unique<XmlNode>(Kind::Comment, QString(), text));
}

std::unique_ptr<XmlNode> XmlNode::takeChild(int index)
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Ownership passes to the caller and the parent link is cleared. The stale hint is harmless
    // because indexOf checks FParent first.
    auto node = std::move(FChildren[static_cast<size_t>(index)]);
    FChildren.erase(FChildren.begin() + index);
    node->FParent = nullptr;
    return node;
}

void XmlNode::removeChild(int index)
{
    // The taken node is destroyed here with its whole subtree. An out-of-range index does nothing.
    takeChild(index);
}

void XmlNode::swapChildren(int first, int second)
{
    // The error names the larger of the two indices. Both swapped children keep stale hints until
    // indexOf searches again.
    if (first < 0 || second < 0 || first >= childCount() || second >= childCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(std::max(first, second)));
    std::swap(FChildren[static_cast<size_t>(first)], FChildren[static_cast<size_t>(second)]);
}

void XmlNode::clearChildren()
{
    FChildren.clear();
}

int XmlNode::elementCount() const
{
    // Only element children are counted; text, comments and other kinds are skipped.
    return static_cast<int>(std::count_if(FChildren.begin(), FChildren.end(),
                                          [](const auto& n) { return n->isElement(); }));
}

XmlNode* XmlNode::elementAt(int index) const
{
    // The index counts elements only. Among children comment, A, text and B, elementAt(1) is B.
    if (index < 0)
        return nullptr;
    for (const auto& n : FChildren) {
        if (!n->isElement())
            continue;
        if (index-- == 0)
            return n.get();
    }
    return nullptr;
}

XmlNode* XmlNode::findElement(const QString& name) const
{
    // Only direct children are searched, and the first element whose name matches exactly
    // (case-sensitively) is returned.
    for (const auto& n : FChildren)
        if (n->isElement() && n->FName == name)
            return n.get();
    return nullptr;
}

XmlNode* XmlNode::findElementDeep(const QString& name) const
{
    // Iterative depth-first walk: trees built in code are not depth-capped.
    std::vector<std::pair<const XmlNode*, size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->FChildren.size()) {
            stack.pop_back();
            continue;
        }
        const XmlNode* c = node->FChildren[next++].get();
        if (!c->isElement())
            continue;
        if (c->FName == name)
            return const_cast<XmlNode*>(c);
        stack.emplace_back(c, 0);
    }
    return nullptr;
}

XmlNode* XmlNode::nextElementSibling() const
{
    if (!FParent)
        return nullptr;
    // Uses indexInParent, so stepping through siblings one after another relies on the index hint
    // rather than a fresh search each time.
    for (int i = indexInParent() + 1; i < FParent->childCount(); ++i)
        if (FParent->child(i)->isElement())
            return FParent->child(i);
    return nullptr;
}

QString XmlNode::text() const
{
    // Only direct Text and CData children are joined; text inside child elements is not included.
    QString result;
    for (const auto& n : FChildren)
        if (n->FKind == Kind::Text || n->FKind == Kind::CData)
            result += n->FValue;
    return result;
}

void XmlNode::setText(const QString& text)
{
    // Removes every child, elements included. Empty text leaves the node with no children at all.
    FChildren.clear();
    if (!text.isEmpty())
        appendText(text);
}

const XmlNode::Attribute& XmlNode::attributeAt(int index) const
{
    if (index < 0 || index >= attributeCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FAttributes[static_cast<size_t>(index)];
}

bool XmlNode::hasAttribute(const QString& name) const
{
    return std::any_of(FAttributes.begin(), FAttributes.end(), [&](const Attribute& a) { return a.name == name; });
}

QString XmlNode::attribute(const QString& name, const QString& defaultValue) const
{
    for (const auto& a : FAttributes)
        if (a.name == name)
            return a.value;
    return defaultValue;
}

void XmlNode::setAttribute(const QString& name, const QString& value)
{
    // An existing attribute keeps its position and a new one is appended, so the writer emits
    // attributes in the order they were first set.
    for (auto& a : FAttributes)
        if (a.name == name) {
            a.value = value;
            return;
        }
    FAttributes.push_back({name, value});
}

void XmlNode::removeAttribute(const QString& name)
{
    std::erase_if(FAttributes, [&](const Attribute& a) { return a.name == name; });
}

// ---------------------------------------------------------------------------

XmlDocument::XmlDocument() : FDocument(std::make_unique<XmlNode>(XmlNode::Kind::Document)) {}

XmlNode* XmlDocument::root() const
{
    // The root is the first element among the document's children, skipping any declaration and
    // comments before it.
    return FDocument->elementAt(0);
}

XmlNode* XmlDocument::setRoot(const QString& name)
{
    // An existing root is renamed in place, keeping its attributes and children.
    if (XmlNode* r = root()) {
        r->setName(name);
        return r;
    }
    return FDocument->appendElement(name);
}

void XmlDocument::ensureDeclaration()
{
    // A declaration anywhere at document level counts. Otherwise a new one is put first, declaring
    // version 1.0 and utf-8.
    for (int i = 0; i < FDocument->childCount(); ++i)
        if (FDocument->child(i)->kind() == XmlNode::Kind::Declaration)
            return;
    auto decl = std::make_unique<XmlNode>(XmlNode::Kind::Declaration, QStringLiteral("xml"));
    decl->setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    decl->setAttribute(QStringLiteral("encoding"), QStringLiteral("utf-8"));
    FDocument->insertChild(0, std::move(decl));
}

XmlNode* XmlDocument::firstComment() const
{
    // Only document-level comments are considered, so a comment inside the root is never returned.
    for (int i = 0; i < FDocument->childCount(); ++i)
        if (FDocument->child(i)->kind() == XmlNode::Kind::Comment)
            return FDocument->child(i);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Writer

namespace {

void appendCharRef(QString& out, char16_t c)
{
    // Decimal character reference: a carriage return becomes "&#13;".
    out += QStringLiteral("&#%1;").arg(static_cast<int>(c));
}

// &, < and > are always escaped, and a double quote only inside attributes. Carriage returns and
// other control characters become character references. Line feed and tab are kept in text but
// referenced in attributes, where attribute-value normalization would otherwise turn them into
// spaces.
QString escape(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"':
            if (attribute)
                out += QLatin1String("&quot;");
            else
                out += qc;
            break;
        case u'\r': appendCharRef(out, c); break;
        case u'\n':
        case u'\t':
            if (attribute)
                appendCharRef(out, c);
            else
                out += qc;
            break;
        default:
            if (c < 0x20)
                appendCharRef(out, c);
            else
                out += qc;
        }
    }
    return out;
}

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), isXmlSpace);
}

void checkElementName(const QString& name)
{
    // A name is refused when it is empty, starts with !, ? or /, or contains whitespace, angle
    // brackets, quotes or &.
    bool bad = name.isEmpty() || name.startsWith(u'!') || name.startsWith(u'?') || name.startsWith(u'/');
    for (QChar c : name)
        if (isXmlSpace(c) || c == u'<' || c == u'>' || c == u'"' || c == u'\'' || c == u'&')
            bad = true;
    if (bad)
        throw EXmlWriteError(QStringLiteral("Element name \"%1\" cannot be written").arg(name));
}

void checkAttributeName(const QString& name)
{
    bool bad = name.isEmpty();
    for (QChar c : name)
        if (isXmlSpace(c) || c == u'<' || c == u'>' || c == u'"' || c == u'\'' || c == u'=' || c == u'/'
            || c == u'&')
            bad = true;
    if (bad)
        throw EXmlWriteError(QStringLiteral("Attribute name \"%1\" cannot be written").arg(name));
}

QString commentText(const QString& text)
{
    QString t = text;
    // Replacement is repeated because a single pass can leave new pairs: "---" becomes "- --" and
    // then "- - -". A trailing "-" gets a space so the closing "-->" cannot run into it.
    while (t.contains(QLatin1String("--")))
        t.replace(QLatin1String("--"), QLatin1String("- -"));
    if (t.endsWith(u'-'))
        t += u' ';
    return t;
}

QString cdataText(const QString& text)
{
    QString t = text;
    // Each "]]>" is split across two CDATA sections: "a]]>b" is written as
    // "<![CDATA[a]]]]><![CDATA[>b]]>".
    t.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QLatin1String("<![CDATA[") + t + QLatin1String("]]>");
}

bool isBlockChild(const XmlNode& n)
{
    // These kinds start on their own line in block layout; Text and CData stay inline.
    switch (n.kind()) {
    case XmlNode::Kind::Element:
    case XmlNode::Kind::Comment:
    case XmlNode::Kind::ProcessingInstruction:
    case XmlNode::Kind::DocType:
    case XmlNode::Kind::Declaration:
        return true;
    default:
        return false;
    }
}

// An element is laid out one child a line when it holds markup and no text
// that means something; otherwise its content goes on its own line as it is.
bool writesAsBlock(const XmlNode& e)
{
    bool markup = false;
    for (int i = 0; i < e.childCount(); ++i) {
        const XmlNode& c = *e.child(i);
        // Any non-blank text switches the element to inline output so mixed content keeps its
        // exact spacing. Blank text alone does not count as content.
        if (c.kind() == XmlNode::Kind::Text && !isBlank(c.value()))
            return false;
        markup = markup || isBlockChild(c);
    }
    return markup;
}

// Accumulates the whole output in out, one node at a time, starting from the document's children
// at depth 0.
class Writer {
public:
    QString out;

    void node(const XmlNode& n, int depth, bool block)
    {
        // What the reader would refuse is not written.
        if (n.kind() == XmlNode::Kind::Element && depth >= kMaxXmlDepth)
            throw EXmlWriteError(QStringLiteral("Elements nested deeper than %1 levels cannot be written").arg(kMaxXmlDepth));
        // In block mode each node is indented two spaces per depth level and ends with CRLF;
        // inline nodes get neither.
        if (block)
            out += QString(depth * 2, u' ');
        switch (n.kind()) {
        case XmlNode::Kind::Element: element(n, depth, block); break;
        case XmlNode::Kind::Text: out += escape(n.value(), false); break;
        case XmlNode::Kind::CData: out += cdataText(n.value()); break;
        case XmlNode::Kind::Comment: out += QLatin1String("<!--") + commentText(n.value()) + QLatin1String("-->"); break;
        case XmlNode::Kind::Declaration:
            out += QLatin1String("<?xml");
            attributes(n);
            out += QLatin1String("?>");
            break;
        case XmlNode::Kind::ProcessingInstruction:
            out += QLatin1String("<?") + n.name();
            if (!n.value().isEmpty())
                out += u' ' + QString(n.value()).replace(QLatin1String("?>"), QLatin1String("? >"));
            out += QLatin1String("?>");
            break;
        case XmlNode::Kind::DocType: out += QLatin1String("<!") + n.value() + u'>'; break;
        case XmlNode::Kind::Document: break;
        }
        if (block)
            out += QLatin1String("\r\n");
    }

    void attributes(const XmlNode& n)
    {
        for (int i = 0; i < n.attributeCount(); ++i) {
            const auto& a = n.attributeAt(i);
            checkAttributeName(a.name);
            out += u' ' + a.name + QLatin1String("=\"") + escape(a.value, true) + u'"';
        }
    }

    void element(const XmlNode& e, int depth, bool block)
    {
        checkElementName(e.name());
        out += u'<' + e.name();
        attributes(e);
        // Only empty text children are ignored here, so an element holding just an empty text node
        // is written as "<name/>".
        bool hasContent = false;
        for (int i = 0; i < e.childCount() && !hasContent; ++i) {
            const XmlNode& c = *e.child(i);
            hasContent = c.kind() != XmlNode::Kind::Text || !c.value().isEmpty();
        }
        if (!hasContent) {
            out += QLatin1String("/>");
            return;
        }
        // A name ending in "/" would read as the short empty form.
        if (e.attributeCount() == 0 && e.name().endsWith(u'/'))
            out += u' ';
        out += u'>';
        // In block layout each non-text child goes on its own indented line and the closing tag is
        // indented to the element's depth. Otherwise children are written inline with no added
        // whitespace, as in "<Name>abc</Name>".
        if (block && writesAsBlock(e)) {
            out += QLatin1String("\r\n");
            for (int i = 0; i < e.childCount(); ++i) {
                const XmlNode& c = *e.child(i);
                if (c.kind() == XmlNode::Kind::Text)
                    continue; // blank text between markup
                node(c, depth + 1, true);
            }
            out += QString(depth * 2, u' ');
        } else {
            for (int i = 0; i < e.childCount(); ++i)
                node(*e.child(i), depth + 1, false);
        }
        out += QLatin1String("</") + e.name() + u'>';
    }
};

} // namespace

QString xmlEscapeText(const QString& text)
{
    return escape(text, false);
}

QString xmlEscapeAttribute(const QString& text)
{
    return escape(text, true);
}

QByteArray XmlDocument::toByteArray() const
{
    Writer w;
    // Blank text at document level is dropped and non-blank text raises EXmlWriteError. Every
    // other top-level node starts a line at depth 0.
    for (int i = 0; i < FDocument->childCount(); ++i) {
        const XmlNode& n = *FDocument->child(i);
        if (n.kind() == XmlNode::Kind::Text) {
            if (isBlank(n.value()))
                continue;
            throw EXmlWriteError(QStringLiteral("Text outside the root element cannot be written"));
        }
        w.node(n, 0, true);
    }
    // The bytes are always UTF-8, the encoding that ensureDeclaration declares.
    return w.out.toUtf8();
}

} // namespace scribane
