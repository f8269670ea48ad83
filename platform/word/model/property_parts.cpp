/*
 * Creates and edits the XML parts a package links through relationships, and the .rels parts that
 * hold those links. editRelatedPart finds a related part by its relationship type names and passes
 * it to editPart, or builds a new one from the kind's skeleton; only when the edit reports a
 * change is the new part stored, its content type declared and its link added with
 * addRelationship. addRelationship picks the lowest free rId, makes sure the source's .rels part
 * exists, and appends the element through editPart, which edits the package's parsed part and
 * marks it changed. The prefix helpers find or declare namespace prefixes on a root element for
 * callers that write qualified names.
 */
#include "platform/word/model/property_parts.h"

#include "platform/word/word_error.h"

#include <QSet>

#include <cstring>

namespace scribane::word {

namespace {

const char kRelationshipsNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
const char kRelationshipsType[] = "application/vnd.openxmlformats-package.relationships+xml";

// The empty relationships part a source gets when it has none; its root uses the default
// namespace, so sameNamespace gives it unprefixed children.
QByteArray relationshipsSkeleton()
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Relationships xmlns=\"") + kRelationshipsNs +
           "\"></Relationships>";
}

// Parses `bytes` as the part `name`; raises naming the document when they
// are not well-formed.
void load(Package& package, XmlPart& part, const QString& name, const QByteArray& bytes)
{
    QString error;
    part.setName(name);
    // The parser's error text follows the part's name in the raised message, and a package without
    // a path is called "Document".
    if (!part.load(bytes, &error))
        raiseDocumentError(package.path().isEmpty() ? QStringLiteral("Document") : package.path(),
                           QStringLiteral(" is damaged: the part \"%1\" %2.").arg(name, error));
}

// The element name of a child of `root` in the root's own prefix.
std::string sameNamespace(const pugi::xml_node& root, const char* local)
{
    // Keeps the root's prefix with its colon: for a root "pr:Relationships" and "Relationship"
    // this gives "pr:Relationship"; with no colon, the local name alone.
    const char* name = root.name();
    const char* colon = std::strchr(name, ':');
    return colon ? std::string(name, static_cast<size_t>(colon - name + 1)) + local : std::string(local);
}

// The target of a relationship from `sourcePart` to the part `name`.
QString relativeTarget(const QString& sourcePart, const QString& name)
{
    // Targets are relative to the source's folder: from "word/document.xml", the part
    // "word/media/a.xml" becomes "media/a.xml", and a part outside that folder gets an absolute
    // "/" target. For the package (source "") the folder is empty, so the name is used as it
    // stands.
    const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : sourcePart.left(slash + 1);
    if (name.startsWith(folder, Qt::CaseInsensitive))
        return name.mid(folder.size());
    return QLatin1Char('/') + name;
}

} // namespace

QString findRelatedPart(Package& package, const QString& sourcePart, const RelatedPartKind& kind)
{
    // Type names are tried in the kind's order, so the first that yields a part wins and later
    // spellings serve only packages without it.
    for (const QString& typeName : kind.typeNames) {
        const QString name = package.relatedPartOfType(sourcePart, typeName);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

bool editPart(Package& package, const QString& name, const std::function<bool(XmlPart&)>& edit)
{
    // The package's own parsed part is edited, so what was read from it (its
    // relationships) follows; parsing raises the package's message for a
    // part that is not well-formed. An edit that returns false has changed
    // nothing.
    XmlPart* part = package.part(name);
    if (!part)
        raiseDocumentError(package.path().isEmpty() ? QStringLiteral("Document") : package.path(),
                           QStringLiteral(" is damaged: the part \"%1\" is missing.").arg(name));
    if (!edit(*part))
        return false;
    // Only an edit that reports a change marks the part changed; nothing undoes the tree when the
    // edit returns false.
    part->markChanged();
    return true;
}

bool editRelatedPart(Package& package, const QString& sourcePart, const RelatedPartKind& kind,
                     const std::function<bool(XmlPart&)>& edit)
{
    const QString existing = findRelatedPart(package, sourcePart, kind);
    if (!existing.isEmpty())
        return editPart(package, existing, edit);

    // A free name is found by numbering before the extension: if "docProps/core.xml" is taken,
    // "docProps/core2.xml" is tried, then "core3.xml", and so on.
    QString name = kind.defaultName;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    for (int n = 2; package.hasPart(name); ++n)
        name = kind.defaultName.left(dot) + QString::number(n) + kind.defaultName.mid(dot);
    XmlPart part;
    // The skeleton is parsed under the new name so that a bad skeleton raises like a damaged part;
    // nothing is in the package yet.
    load(package, part, name, kind.skeleton);
    // When the edit reports no change, the new part is dropped: no bytes, content type or
    // relationship are added.
    if (!edit(part))
        return false;
    package.setPartBytes(name, part.serialize());
    package.setContentType(name, kind.contentType);
    // The relationship is added last, after the part's bytes and content type exist.
    addRelationship(package, sourcePart, kind.relationshipType, relativeTarget(sourcePart, name), false);
    return true;
}

QString ensureRelationshipsPart(Package& package, const QString& sourcePart)
{
    const QString relsName = relationshipsPartName(sourcePart);
    // The .rels part is made only when missing, and an existing one is kept whatever it holds; the
    // content type is set only when the package declares none for that name.
    if (!package.hasPart(relsName)) {
        package.setPartBytes(relsName, relationshipsSkeleton());
        // Undeclared, readers take the package as damaged.
        if (package.contentType(relsName).isEmpty())
            package.setContentType(relsName, QString::fromLatin1(kRelationshipsType));
    }
    return relsName;
}

QString addRelationship(Package& package, const QString& sourcePart, const QString& type, const QString& target, bool external)
{
    // Ids come from the package's list of the source's relationships, and the lowest unused "rIdN"
    // is taken: with rId1, rId2 and rId4 present, the new id is rId3.
    QSet<QString> taken;
    for (const Relationship& relationship : package.relationships(sourcePart).items())
        taken.insert(relationship.id);
    int number = 1;
    while (taken.contains(QStringLiteral("rId%1").arg(number)))
        ++number;
    const QString id = QStringLiteral("rId%1").arg(number);
    // The element takes the root's prefix so that it stays in the relationships namespace;
    // TargetMode is written only for external targets.
    auto add = [&](XmlPart& rels) {
        pugi::xml_node root = rels.root();
        pugi::xml_node node = root.append_child(sameNamespace(root, "Relationship").c_str());
        node.append_attribute("Id").set_value(id.toUtf8().constData());
        node.append_attribute("Type").set_value(type.toUtf8().constData());
        node.append_attribute("Target").set_value(target.toUtf8().constData());
        if (external)
            node.append_attribute("TargetMode").set_value("External");
        return true;
    };
    // ensureRelationshipsPart runs first so that editPart finds the part; its answer is not needed
    // because add always reports a change.
    editPart(package, ensureRelationshipsPart(package, sourcePart), add);
    return id;
}

bool setRelationshipTarget(Package& package, const QString& sourcePart, const QString& id, const QString& target)
{
    const Relationship* relationship = package.relationships(sourcePart).byId(id);
    if (!relationship)
        return false;
    // An unchanged target returns true without marking the .rels part changed.
    if (relationship->target == target)
        return true;
    editPart(package, relationshipsPartName(sourcePart), [&](XmlPart& rels) {
        pugi::xml_node node = relationshipNode(rels, id);
        pugi::xml_attribute attribute = node.attribute("Target");
        // A relationship element without a Target gets one appended.
        if (!attribute)
            attribute = node.append_attribute("Target");
        attribute.set_value(target.toUtf8().constData());
        return true;
    });
    return true;
}

void removeRelationship(Package& package, const QString& sourcePart, const QString& id)
{
    if (!package.relationships(sourcePart).byId(id))
        return;
    editPart(package, relationshipsPartName(sourcePart), [&](XmlPart& rels) {
        pugi::xml_node node = relationshipNode(rels, id);
        // If the element is not found in the parsed part, the edit returns false and the part
        // stays unmarked.
        return node && rels.root().remove_child(node);
    });
}

std::optional<std::string> declaredPrefix(const pugi::xml_node& root, std::initializer_list<const char*> uris)
{
    // Only the declarations on `root` itself are read, in attribute order; the first whose URI is
    // any of `uris` wins, and a bare "xmlns" gives "". Since "xmlns:" is six characters, name + 6
    // is the prefix.
    for (const pugi::xml_attribute& attribute : root.attributes()) {
        const char* name = attribute.name();
        const bool isDefault = std::strcmp(name, "xmlns") == 0;
        if (!isDefault && std::strncmp(name, "xmlns:", 6) != 0)
            continue;
        for (const char* uri : uris)
            if (std::strcmp(attribute.value(), uri) == 0)
                return isDefault ? std::string() : std::string(name + 6);
    }
    return std::nullopt;
}

std::string ensurePrefix(pugi::xml_node root, std::initializer_list<const char*> uris, const char* preferred)
{
    if (std::optional<std::string> prefix = declaredPrefix(root, uris))
        return *prefix;
    // When none is declared, `preferred` is tried, then preferred with 1, 2, ... appended, until
    // root has no declaration of that name: "cp" already bound elsewhere gives "cp1". The first
    // URI of the list is the one declared.
    std::string prefix = preferred;
    for (int n = 1; root.attribute(("xmlns:" + prefix).c_str()); ++n)
        prefix = preferred + std::to_string(n);
    root.append_attribute(("xmlns:" + prefix).c_str()).set_value(*uris.begin());
    return prefix;
}

std::string qualified(const std::string& prefix, const char* local)
{
    // With an empty prefix (a default namespace), the bare local name already lies in that
    // namespace.
    return prefix.empty() ? std::string(local) : prefix + ':' + local;
}

} // namespace scribane::word
