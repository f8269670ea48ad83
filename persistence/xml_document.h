#pragma once
// A small XML document of our own. The serializer's files carry element names
// such as "0", "1" or Base64 text with "+" and "/", which standard parsers
// refuse; this document reads and writes any such name.
//
// Reading: an element name runs up to white space, ">" or "/>"; entities and
// character references are decoded; literal CR LF pairs become LF. Nesting is
// capped (kMaxXmlDepth), so hostile input cannot exhaust the stack; every fault
// raises EXmlParseError with the line and column.
//
// Writing: UTF-8 without byte-order mark, CRLF line ends, two blanks of
// indentation per level, one node per line; an element holding only text (or
// CDATA) is written on one line, an element with nothing in it in the short
// form "<a/>". Texts are escaped as XML requires, CR as "&#13;". White-space
// text between elements carries no meaning and is not written.

#include "platform/rtl/exception.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace scribane {

SCRIBANE_EXCEPTION_CLASS(EXmlParseError, Exception);
SCRIBANE_EXCEPTION_CLASS(EXmlWriteError, Exception);

// The deepest element nesting the reader accepts.
inline constexpr int kMaxXmlDepth = 512;

class XmlNode {
public:
    enum class Kind { Document, Element, Text, CData, Comment, Declaration, ProcessingInstruction, DocType };

    struct Attribute {
        QString name;
        QString value;
    };

    explicit XmlNode(Kind kind, QString name = {}, QString value = {});
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    Kind kind() const { return FKind; }
    bool isElement() const { return FKind == Kind::Element; }
    // Element name, or the target of a processing instruction.
    const QString& name() const { return FName; }
    void setName(const QString& name) { FName = name; }
    // Text of a text, CDATA, comment, processing-instruction or doctype node.
    const QString& value() const { return FValue; }
    void setValue(const QString& value) { FValue = value; }

    XmlNode* parent() const { return FParent; }

    // All child nodes in order.
    int childCount() const { return static_cast<int>(FChildren.size()); }
    XmlNode* child(int index) const;
    int indexOf(const XmlNode* child) const;
    // Position of this node among its parent's children, -1 without parent.
    int indexInParent() const;

    // Inserts a node at a position (0..childCount(); out of range appends).
    XmlNode* insertChild(int index, std::unique_ptr<XmlNode> node);
    XmlNode* appendChild(std::unique_ptr<XmlNode> node);
    XmlNode* appendElement(const QString& name);
    XmlNode* appendText(const QString& text);
    XmlNode* appendCData(const QString& text);
    XmlNode* appendComment(const QString& text);
    // Removes a child and hands it to the caller.
    std::unique_ptr<XmlNode> takeChild(int index);
    void removeChild(int index);
    void swapChildren(int first, int second);
    void clearChildren();

    // Element children only.
    int elementCount() const;
    XmlNode* elementAt(int index) const;
    // The first element child with this exact name, or null.
    XmlNode* findElement(const QString& name) const;
    // The first element with this exact name below this node, depth first.
    XmlNode* findElementDeep(const QString& name) const;
    // The next element sibling, or null.
    XmlNode* nextElementSibling() const;

    // The text of an element: its text and CDATA children joined.
    QString text() const;
    // Replaces the element's children by one text node (none for "").
    void setText(const QString& text);

    // Attributes in the order they were added.
    int attributeCount() const { return static_cast<int>(FAttributes.size()); }
    const Attribute& attributeAt(int index) const;
    bool hasAttribute(const QString& name) const;
    QString attribute(const QString& name, const QString& defaultValue = {}) const;
    // Replaces the value of an existing attribute or appends a new one.
    void setAttribute(const QString& name, const QString& value);
    void removeAttribute(const QString& name);

private:
    Kind FKind;
    QString FName;
    QString FValue;
    XmlNode* FParent = nullptr;
    // Where this node last stood among its parent's children (see indexOf).
    mutable int FIndexHint = -1;
    std::vector<std::unique_ptr<XmlNode>> FChildren;
    std::vector<Attribute> FAttributes;
};

class XmlDocument {
public:
    XmlDocument();

    // The node holding the top-level nodes (declaration, comments, root).
    XmlNode* document() const { return FDocument.get(); }
    // The root element, or null.
    XmlNode* root() const;
    // Creates (or renames) the root element; a new one is appended last.
    XmlNode* setRoot(const QString& name);
    // Adds the declaration <?xml version="1.0" encoding="utf-8"?> as the first
    // node unless one is there.
    void ensureDeclaration();
    // The first comment among the top-level nodes, or null.
    XmlNode* firstComment() const;

    static XmlDocument parse(const QByteArray& data);
    QByteArray toByteArray() const;

private:
    std::unique_ptr<XmlNode> FDocument;
};

// Escapes text for element content or attribute values.
QString xmlEscapeText(const QString& text);
QString xmlEscapeAttribute(const QString& text);

} // namespace scribane
