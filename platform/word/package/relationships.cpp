/*
 * Reads .rels parts into a flat list of relationships, finds them by Id or by the last segment of
 * their type URI, and turns a relationship target into a normalised part name. Relationship
 * elements are matched by local name, whatever their prefix. `Relationships` works from its own
 * copy of the attribute values, while `relationshipNode` searches an already parsed `XmlPart` and
 * returns the live element, so the caller can change it in place.
 */
#include "platform/word/package/relationships.h"

#include "platform/word/package/xml_names.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <pugixml.hpp>

#include <cstring>

namespace scribane::word {

namespace {

} // namespace

bool Relationship::hasType(const QString& name) const
{
    // The type must be longer than `name` so that a character stands before the suffix, and that
    // character must be '/': "…/relationships/officeDocument" has type "officeDocument", but not
    // "Document", since 'e' precedes that suffix.
    return type.size() > name.size() && type.endsWith(name) && type.at(type.size() - name.size() - 1) == QLatin1Char('/');
}

bool Relationships::parse(const QByteArray& bytes)
{
    // Cleared first so that a buffer pugixml rejects leaves the list empty as well as returning
    // false.
    FItems.clear();
    pugi::xml_document document;
    if (!document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())))
        return false;
    for (const pugi::xml_node& node : document.document_element().children()) {
        // Comments, processing instructions and elements with other local names are skipped; only
        // the root's direct children are read.
        if (node.type() != pugi::node_element || std::strcmp(localName(node.name()), "Relationship") != 0)
            continue;
        Relationship item;
        item.id = QString::fromUtf8(node.attribute("Id").value());
        item.type = QString::fromUtf8(node.attribute("Type").value());
        item.target = QString::fromUtf8(node.attribute("Target").value());
        // A missing TargetMode reads as empty, so the relationship is internal; "external" in any
        // case counts.
        item.external = QString::fromUtf8(node.attribute("TargetMode").value()).compare(QStringLiteral("External"), Qt::CaseInsensitive) == 0;
        // Only an entry lacking both Id and Type is dropped; one with either is kept, even with an
        // empty Target.
        if (item.id.isEmpty() && item.type.isEmpty())
            continue;
        FItems.append(item);
    }
    return true;
}

const Relationship* Relationships::byId(const QString& id) const
{
    // With duplicate Ids the first in document order wins, and `firstOfType` likewise.
    for (const Relationship& item : FItems)
        if (item.id == id)
            return &item;
    return nullptr;
}

const Relationship* Relationships::firstOfType(const QString& name) const
{
    for (const Relationship& item : FItems)
        if (item.hasType(name))
            return &item;
    return nullptr;
}

pugi::xml_node relationshipNode(const XmlPart& rels, const QString& id)
{
    const QByteArray wanted = id.toUtf8();
    for (pugi::xml_node node = rels.root().first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element && std::strcmp(localName(node.name()), "Relationship") == 0 &&
            wanted == node.attribute("Id").value())
            return node;
    return {};
}

QString relationshipsPartName(const QString& partName)
{
    // "word/document.xml" gives "word/_rels/document.xml.rels"; a name without a slash, such as
    // "", gives "_rels/" + name + ".rels".
    const qsizetype slash = partName.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : partName.left(slash + 1);
    const QString file = slash < 0 ? partName : partName.mid(slash + 1);
    return folder + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

QString resolvePartName(const QString& sourcePart, const QString& target)
{
    // Decoded before splitting, so "%2F" becomes a separator; backslashes count as slashes and any
    // "#fragment" is cut off.
    QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    decoded.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype hash = decoded.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        decoded.truncate(hash);
    QString path;
    // A leading slash makes the target package-absolute, so the source folder is ignored.
    if (decoded.startsWith(QLatin1Char('/'))) {
        path = decoded.mid(1);
    } else {
        const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
        path = (slash < 0 ? QString() : sourcePart.left(slash + 1)) + decoded;
    }
    QStringList out;
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // A ".." with nothing left to remove is dropped: from "word/document.xml",
            // "../../media/a.png" resolves to "media/a.png". The result never starts with a slash.
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(segment);
    }
    return out.join(QLatin1Char('/'));
}

} // namespace scribane::word
