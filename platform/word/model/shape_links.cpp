/*
 * Changes the file that a linked shape or picture draws from. The source lives in external
 * relationships of the part, named by r: attributes on the shape's elements, and often also as a
 * path argument in an INCLUDEPICTURE or LINK field code. setLinkSource finds every relationship
 * that carries the link on this shape, splits off a private copy of any that another element still
 * uses, sets the new target on each, and then rewrites the field code's path. linkSourcePath and
 * linkTargetFor convert between a relationship target, which may be a file: URI, and a plain path.
 */
#include "platform/word/model/shape_links.h"

#include "platform/word/package/package.h"
#include "platform/word/story/story_xml.h"

#include <QSet>
#include <QUrl>

#include <cstring>
#include <set>

namespace scribane::word {

namespace {

bool isRelationshipAttribute(const XmlNames& names, const pugi::xml_attribute& attribute)
{
    // Relationship attributes are recognised by the prefix the part uses for the relationships
    // namespace; when the part declares none, no attribute matches.
    const std::string& prefix = names.prefix(Ns::R);
    return !prefix.empty() && std::strncmp(attribute.name(), prefix.data(), prefix.size()) == 0 &&
           attribute.name()[prefix.size()] == ':';
}

// The relationship attributes of the shape itself (both copies of a pair),
// not those of pictures inside its text boxes.
void collectOwnReferences(const XmlNames& names, const pugi::xml_node& node, std::vector<pugi::xml_attribute>& out)
{
    for (pugi::xml_attribute attribute : node.attributes())
        if (isRelationshipAttribute(names, attribute))
            out.push_back(attribute);
    // The walk covers every element of the shape, both copies of an alternate pair, but stops at
    // text box content, whose pictures carry links of their own.
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element && !names.is(child, "txbxContent"))
            collectOwnReferences(names, child, out);
}

// How many relationship attributes of the whole part name `id`.
int referenceCount(const XmlNames& names, const pugi::xml_node& root, const char* id)
{
    int count = 0;
    // An explicit stack walks every element of the part, text boxes included, so the count covers
    // every user of the id.
    std::vector<pugi::xml_node> pending{root};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        for (pugi::xml_attribute attribute : node.attributes())
            if (isRelationshipAttribute(names, attribute) && std::strcmp(attribute.value(), id) == 0)
                ++count;
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element)
                pending.push_back(child);
    }
    return count;
}

QString freshRelationshipId(const pugi::xml_node& relationships)
{
    QSet<QString> used;
    for (pugi::xml_node child : relationships.children())
        used.insert(QString::fromUtf8(child.attribute("Id").value()));
    // The search starts past the number of ids in use: with rId1 to rId3 present it tries rId4
    // first, and it moves on only while the candidate is taken.
    for (int n = static_cast<int>(used.size()) + 1;; ++n) {
        const QString id = QStringLiteral("rId%1").arg(n);
        if (!used.contains(id))
            return id;
    }
}

// The span of the source path argument in a field code: the first argument
// of INCLUDEPICTURE, the second of LINK (after the class name). Quotes are
// part of the span. Returns false when the code has none.
bool pathArgumentSpan(const QString& code, int& start, int& end)
{
    int pos = 0;
    auto skipBlanks = [&] {
        while (pos < code.size() && code[pos].isSpace())
            ++pos;
    };
    auto skipArgument = [&] {
        // A quoted argument runs to the next quote, or to the end when there is none; an unquoted
        // one runs to the next blank.
        if (pos < code.size() && code[pos] == QLatin1Char('"')) {
            const int close = code.indexOf(QLatin1Char('"'), pos + 1);
            pos = close < 0 ? static_cast<int>(code.size()) : close + 1;
            return;
        }
        while (pos < code.size() && !code[pos].isSpace())
            ++pos;
    };
    skipBlanks();
    const int keywordStart = pos;
    skipArgument();
    // The keyword is compared without case, and for LINK the class-name argument is skipped before
    // the path. For `LINK Cls "C:\\b.dat" \a` the span is the quoted path, quotes included.
    const bool isLink = code.mid(keywordStart, pos - keywordStart).compare(QLatin1String("LINK"), Qt::CaseInsensitive) == 0;
    skipBlanks();
    if (isLink) {
        skipArgument();
        skipBlanks();
    }
    // A code that ends, or reaches a switch, before the path argument has no span.
    if (pos >= code.size() || code[pos] == QLatin1Char('\\'))
        return false;
    start = pos;
    skipArgument();
    end = pos;
    return true;
}

bool rewriteFieldPath(const XmlNames& names, const std::vector<pugi::xml_node>& fieldCode, const QString& path)
{
    if (fieldCode.empty())
        return false;
    QString argument = path;
    // Backslashes are doubled and the path is quoted: C:\a b.png becomes "C:\\a b.png".
    argument.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    argument = QLatin1Char('"') + argument + QLatin1Char('"');
    // A simple field holds its whole code in its instr attribute, so the span is replaced there in
    // one step.
    if (names.is(fieldCode.front(), "fldSimple")) {
        pugi::xml_attribute instruction = names.attr(fieldCode.front(), "instr");
        QString code = QString::fromUtf8(instruction.value());
        int start = 0;
        int end = 0;
        if (!pathArgumentSpan(code, start, end))
            return false;
        code.replace(start, end - start, argument);
        instruction.set_value(code.toUtf8().constData());
        return true;
    }
    QString code;
    std::vector<int> offsets;
    // A complex field's code may be split over several elements; their texts are joined, and where
    // each starts is recorded so that a span in the joined code maps back to the elements.
    for (const pugi::xml_node& node : fieldCode) {
        offsets.push_back(static_cast<int>(code.size()));
        code += elementText(node);
    }
    int start = 0;
    int end = 0;
    if (!pathArgumentSpan(code, start, end))
        return false;
    // The new argument goes where the old one starts; the rest of the old
    // one leaves the elements after it.
    for (size_t i = 0; i < fieldCode.size(); ++i) {
        const int from = offsets[i];
        const QString text = elementText(fieldCode[i]);
        const int to = from + static_cast<int>(text.size());
        // Elements outside the span are left as they are. For texts of lengths 20 and 10 and a
        // span from 15 to 25, the first element's last five characters become the new argument and
        // the second loses its first five.
        if (to <= start || from >= end)
            continue;
        const int cutStart = std::max(start, from) - from;
        const int cutEnd = std::min(end, to) - from;
        QString changed = text;
        changed.replace(cutStart, cutEnd - cutStart, start >= from && start < to ? argument : QString());
        setElementText(fieldCode[i], changed);
    }
    return true;
}

} // namespace

pugi::xml_node relationshipElement(Package& package, const XmlPart& part, const QString& id)
{
    XmlPart* relationships = package.part(relationshipsPartName(part.name()));
    // A missing .rels part or an empty id gives a null node.
    if (!relationships || id.isEmpty())
        return {};
    return relationshipNode(*relationships, id);
}

bool isExternalRelationship(Package& package, const XmlPart& part, const QString& id)
{
    const pugi::xml_node relationship = relationshipElement(package, part, id);
    // TargetMode is compared without case; a relationship without one is not external.
    return relationship && QString::fromUtf8(relationship.attribute("TargetMode").value()).compare(QLatin1String("External"),
                                                                                                   Qt::CaseInsensitive) == 0;
}

QString linkSourcePath(const QString& target)
{
    // Targets that are not file: URIs are taken as paths already.
    if (!target.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return target;
    QString rest = target.mid(5);
    if (rest.startsWith(QLatin1String("///"))) {
        rest = rest.mid(3);
        // "file:///C:\..." and "file:///\\server\..." name Windows paths as they stand.
        const bool drive = rest.size() >= 2 && rest[0].isLetter() && rest[1] == QLatin1Char(':');
        const bool share = rest.startsWith(QLatin1String("\\\\"));
        if (!drive && !share)
            rest.prepend(QLatin1Char('/'));
    }
    return QUrl::fromPercentEncoding(rest.toUtf8());
}

QString linkTargetFor(const QString& oldTarget, const QString& path)
{
    // When the old target was not a file: URI, the new path is stored as it stands.
    if (!oldTarget.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return path;
    QString encoded = path;
    // % is escaped before spaces, or the % of each new %20 would be escaped again; other
    // characters are written unescaped.
    encoded.replace(QLatin1Char('%'), QLatin1String("%25"));
    encoded.replace(QLatin1Char(' '), QLatin1String("%20"));
    const bool drive = encoded.size() >= 2 && encoded[0].isLetter() && encoded[1] == QLatin1Char(':');
    if (drive)
        return QLatin1String("file:///") + encoded;
    if (encoded.startsWith(QLatin1Char('/')) && !encoded.startsWith(QLatin1String("//")))
        return QLatin1String("file://") + encoded;
    return QLatin1String("file:") + encoded;
}

bool setLinkSource(Package& package, XmlPart& part, const pugi::xml_node& shape, const pugi::xml_attribute& reference,
                   const std::vector<pugi::xml_node>& fieldCode, const QString& path)
{
    const XmlNames& names = part.names();
    XmlPart* relationships = package.part(relationshipsPartName(part.name()));
    const pugi::xml_node linked = relationshipElement(package, part, QString::fromUtf8(reference.value()));
    // Nothing changes when the part has no .rels part or the named relationship is not found.
    if (!relationships || !linked)
        return false;
    const QString oldTarget = QString::fromUtf8(linked.attribute("Target").value());
    const QByteArray newTarget = linkTargetFor(oldTarget, path).toUtf8();

    std::vector<pugi::xml_attribute> own;
    collectOwnReferences(names, shape, own);
    // The ids that carry this link: the one named, and those of the shape's
    // other copy that point to the same file.
    std::set<std::string> ids{reference.value()};
    // Only external relationships of the shape whose target equals the old one join the set, so a
    // relationship to another file stays untouched.
    for (const pugi::xml_attribute& attribute : own) {
        const QString id = QString::fromUtf8(attribute.value());
        const pugi::xml_node relationship = relationshipElement(package, part, id);
        if (relationship && isExternalRelationship(package, part, id) &&
            QString::fromUtf8(relationship.attribute("Target").value()) == oldTarget)
            ids.insert(attribute.value());
    }
    for (const std::string& id : ids) {
        pugi::xml_node relationship = relationshipElement(package, part, QString::fromStdString(id));
        int ownCount = 0;
        for (const pugi::xml_attribute& attribute : own)
            ownCount += std::strcmp(attribute.value(), id.c_str()) == 0 ? 1 : 0;
        // More uses of the id in the part than the shape holds means another user shares it. With
        // rId5 named by both copies of this shape (2) and by another shape (3 in all), the
        // relationship is copied.
        if (referenceCount(names, part.root(), id.c_str()) > ownCount) {
            // Shared with another shape or link: this shape gets its own.
            const QByteArray freshId = freshRelationshipId(relationships->root()).toUtf8();
            // The copy goes right after the original and takes a fresh id, and each attribute of
            // this shape that named the old id moves to it, leaving the other users on the
            // original.
            relationship = relationships->root().insert_copy_after(relationship, relationship);
            relationship.attribute("Id").set_value(freshId.constData());
            for (pugi::xml_attribute attribute : own)
                if (std::strcmp(attribute.value(), id.c_str()) == 0)
                    attribute.set_value(freshId.constData());
            part.markChanged();
        }
        // The new target lands on the private copy, or on the original when no one else uses it.
        relationship.attribute("Target").set_value(newTarget.constData());
    }
    // The .rels part is marked changed whether or not the field code is rewritten; the result
    // reports only the field code.
    relationships->markChanged();
    const bool codeChanged = rewriteFieldPath(names, fieldCode, path);
    if (codeChanged)
        part.markChanged();
    return codeChanged;
}

} // namespace scribane::word
