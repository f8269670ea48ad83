/*
 * Exposes a shape's link as LinkFormat.SourceFullName. findLink finds the shape again from the
 * stored address on every call, so the object never holds a stale node. A read follows the shape's
 * reference attribute to its package relationship and turns that relationship's Target into a
 * path. A put checks, in order, that the link still exists, that protection allows the change,
 * that the path is non-empty and that it differs from the current one. It then rewrites the source
 * through setLinkSource, tells the story its XML changed when a field code moved, and marks the
 * model changed.
 */
#include "platform/word/automation/link_format_object.h"

#include "platform/word/automation/fields_object.h"

#include "platform/word/model/shape_links.h"
#include "platform/word/story/story_text.h"
#include "platform/word/word_error.h"

namespace scribane::word {

using ole::OleVariant;

namespace {

// The found shape together with its link reference attribute; a null attribute means the shape has
// no link.
struct FoundLink {
    FoundShape shape;
    pugi::xml_attribute reference;
};

// The link of the shape at `address`; the reference is null when it has none.
FoundLink findLink(const ShapeAddress& address)
{
    // The reference starts null and is filled after the shape is found, because linkReference
    // needs the shape's part and node.
    FoundLink link{findShape(address), {}};
    link.reference = linkReference(link.shape.part->names(), link.shape.node, externalTest(*address.document, link.shape.part));
    return link;
}

} // namespace

ole::OleVariant makeLinkFormat(const std::shared_ptr<WordHost>& host, const ShapeAddress& address)
{
    // An unlinked shape yields an empty object (Nothing) rather than a LinkFormat.
    if (!findLink(address).reference)
        return OleVariant(ole::OleObject());
    return makeObject<LinkFormatObject>(host, address);
}

LinkFormatObject::LinkFormatObject(std::shared_ptr<WordHost> host, ShapeAddress address)
    : ShapeBoundObject(std::move(host), std::move(address))
{
    addProperty(
        QStringLiteral("SourceFullName"), [this](const Arguments&) { return OleVariant(sourceFullName()); },
        [this](const OleVariant& value, const Arguments&) { setSourceFullName(stringArgument(value)); });
}

QString LinkFormatObject::sourceFullName() const
{
    const FoundLink link = findLink(address());
    // The shape may have lost its link, or been removed, after this object was created.
    if (!link.reference)
        raiseWordError(QStringLiteral("The object has been deleted."));
    const pugi::xml_node relationship =
        relationshipElement(address().document->model().package(), *link.shape.part, QString::fromUtf8(link.reference.value()));
    // The relationship's Target attribute is passed through linkSourcePath to give the path that
    // is reported.
    return linkSourcePath(QString::fromUtf8(relationship.attribute("Target").value()));
}

void LinkFormatObject::setSourceFullName(const QString& path)
{
    DocumentModel& model = address().document->model();
    const FoundLink link = findLink(address());
    if (!link.reference)
        raiseWordError(QStringLiteral("The object has been deleted."));
    const int protection = model.protectionType();
    // Only a positive protection type refuses. Range code treats 0 as tracked-changes protection
    // and -1 as none, and neither of those blocks a link change here.
    if (protection > 0)
        raiseShapeError(QStringLiteral(": the document is protected, which does not allow changing a link; %1.")
                            .arg(model.unprotectAdvice()));
    if (path.isEmpty())
        raiseShapeError(QStringLiteral(": a link's source cannot be empty."));
    // Setting the current path again returns before any edit, so noteChange is not called and the
    // document stays unchanged.
    if (path == sourceFullName())
        return;
    const pugi::xml_node relationship = relationshipElement(model.package(), *link.shape.part, QString::fromUtf8(link.reference.value()));
    if (!relationship)
        raiseShapeError(QStringLiteral(": the link's relationship \"%1\" is missing, so its source cannot be changed.")
                            .arg(QString::fromUtf8(link.reference.value())));
    // Field codes are searched only in the listed shape's own field.
    const bool listed = link.shape.node == link.shape.listed;
    const bool codeChanged = setLinkSource(model.package(), *link.shape.part, link.shape.node, link.reference,
                                           listed ? link.shape.fieldCode : std::vector<pugi::xml_node>{}, path);
    // The code is read again, by the story text and by the fields.
    if (codeChanged)
        noteStoryXmlEdited(*address().document, link.shape.story);
    // Runs after every real change, whether or not a field code was rewritten.
    model.noteChange();
}

} // namespace scribane::word
