#pragma once
// Editing the small XML parts that hold document properties and package
// links (docProps/core.xml, docProps/app.xml, .rels parts): an edit works on
// a fresh parse of the part's current bytes and stores the result as the
// part's new bytes, so a part added in this session keeps later edits too.
// A part that is missing is created with its relationship and content type.

#include "platform/word/package/package.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace scribane::word {

// A part related to the package (or to another part) by one relationship.
struct RelatedPartKind {
    // Relationship type names the part is found by ("core-properties", ...;
    // the Strict spelling second when it differs).
    QStringList typeNames;
    // The full relationship type a new part is linked with.
    QString relationshipType;
    QString contentType;
    // The name a new part gets ("docProps/core.xml").
    QString defaultName;
    // The whole part a new one starts from.
    QByteArray skeleton;
};

// The name of the part of that kind related to `sourcePart` ("" for the
// package), or "" when there is none.
QString findRelatedPart(Package& package, const QString& sourcePart, const RelatedPartKind& kind);

// Runs `edit` on the part of that kind related to `sourcePart`, creating the
// part (with its relationship and content type) first when it is missing.
// `edit` returns whether it changed anything; only then is the part stored,
// and a part that was missing is only created then. Returns that answer.
bool editRelatedPart(Package& package, const QString& sourcePart, const RelatedPartKind& kind,
                     const std::function<bool(XmlPart&)>& edit);

// Runs `edit` on the part `name` as above; the part must exist. Returns
// whether it changed anything.
bool editPart(Package& package, const QString& name, const std::function<bool(XmlPart&)>& edit);

// The name of the .rels part of `sourcePart`, made empty (and declared in
// the content types) when missing.
QString ensureRelationshipsPart(Package& package, const QString& sourcePart);
// Adds a relationship to `sourcePart` ("" for the package), creating its
// .rels part when missing; returns the new relationship's id.
QString addRelationship(Package& package, const QString& sourcePart, const QString& type, const QString& target,
                        bool external);
// Sets the target of the relationship `id` of `sourcePart`; false when
// there is no such relationship.
bool setRelationshipTarget(Package& package, const QString& sourcePart, const QString& id, const QString& target);
// Removes the relationship `id` of `sourcePart` (nothing when missing).
void removeRelationship(Package& package, const QString& sourcePart, const QString& id);

// The prefix `root` declares for a namespace (one of the URIs; "" for a
// default namespace), or nullopt when it declares none of them.
std::optional<std::string> declaredPrefix(const pugi::xml_node& root, std::initializer_list<const char*> uris);
// The prefix of the namespace `uri` on `root`, declaring it there (as
// `preferred`, or a free variant of it) when it is not declared yet.
std::string ensurePrefix(pugi::xml_node root, std::initializer_list<const char*> uris, const char* preferred);
// "<prefix>:<local>", or "<local>" for an empty prefix.
std::string qualified(const std::string& prefix, const char* local);

} // namespace scribane::word
