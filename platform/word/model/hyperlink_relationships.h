#pragma once
// The relationships a story part's hyperlinks point through: reading a
// target, changing it, giving one link a relationship of its own, and the
// references to a relationship from the part.

#include "platform/word/package/xml_part.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace scribane::word {

class Package;

class HyperlinkRelationships {
public:
    // The relationships of `part` (a story part of `package`), edited in the
    // package's parsed .rels part.
    HyperlinkRelationships(Package& package, XmlPart& part);

    // The target of relationship `id` as stored; "" when there is none.
    QString target(const QString& id) const;
    // Whether an element of the part other than `except` refers to `id`
    // (copies in an mc:Fallback, which follow their Choice, are not counted).
    bool isShared(const QString& id, const pugi::xml_node& except) const;
    // The same with several elements of one link excepted.
    bool isShared(const QString& id, const std::vector<pugi::xml_node>& except) const;
    // Sets the target of relationship `id`, an external one from then on.
    void setTarget(const QString& id, const QString& target);
    // Adds an external hyperlink relationship; returns its id.
    QString add(const QString& target);
    // Removes relationship `id` unless an element of the part still refers
    // to it, in an mc:Fallback copy too: a copy that is not brought in step
    // with its Choice keeps its links.
    void removeUnused(const QString& id);

    // The qualified name of the r:id attribute in the part, declaring the
    // relationships namespace on the part's root when it lacks it.
    std::string idAttributeName();

private:
    // Changes the .rels part (created when missing) and stores it again.
    void edit(const std::function<void(pugi::xml_node relationships)>& change);
    int references(const QString& id, const std::function<bool(const pugi::xml_node&)>& excepted, bool inFallbacks = false) const;

    Package& FPackage;
    XmlPart& FPart;
    QString FRelsName;
};

} // namespace scribane::word
