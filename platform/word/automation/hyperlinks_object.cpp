/*
 * Word's Hyperlinks collections and Hyperlink object, worked over the story XML. A collection asks
 * its scope function again at each Count and Item, takes the story's cached link sites (with the
 * shape links for the document's collection) and hands out HyperlinkObjects that keep only the
 * link's node. Each Hyperlink property first calls locate(), which checks that the document is
 * open, has the same generation and the story is not retired, then finds the node again. Three
 * kinds of site are handled: w:hyperlink elements (address in a package relationship, sub-address
 * and tip in attributes), shape links (one target split at "#"), and field sites of any other kind
 * (values in field code arguments). Setters call guardEdit before changing XML, then report the
 * change to the document.
 */
#include "platform/word/automation/hyperlinks_object.h"

#include "platform/word/automation/fields_object.h"
#include "platform/word/model/hyperlink_relationships.h"
#include "platform/word/story/story_text.h"
#include "platform/word/story/story_xml.h"
#include "platform/word/story/text_box_fallback.h"
#include "platform/word/word_error.h"

namespace scribane::word {

using ole::OleVariant;

namespace {

// Word refuses longer addresses (and keeps the old one).
constexpr int kMaxAddressLength = 255;

// Marked noreturn so that shapeLink can end with it and need no return value.
[[noreturn]] void raiseDeleted()
{
    raiseWordError(QStringLiteral("The object has been deleted."));
}

// True when the link's text meets [start, end): they overlap, a collapsed
// range stands inside the link (not at its end), or an empty link inside the range.
bool intersects(const HyperlinkSite& site, int start, int end)
{
    // For example, a link over [5, 10) and a range [10, 12): 10 < 10 fails, and neither the range
    // nor the link is empty, so they do not meet; a collapsed range at 5 meets it, one at 10 does
    // not.
    if (site.start < end && start < site.end)
        return true;
    if (start == end)
        return (site.start <= start && start < site.end) || (site.start == site.end && site.start == start);
    return site.start == site.end && start <= site.start && site.start < end;
}

// Whether a VML copy of a text box that holds `node` refers to no
// relationship `id`: its writer gave that copy relationships of its own,
// which a changed target does not reach.
bool fallbackHasOwnRelationship(const XmlNames& w, const pugi::xml_node& node, const std::string& idName, const QString& id)
{
    // Every enclosing txbxContent is checked, so one outer box whose copy lacks the id is enough
    // for true; the id is compared with the raw attribute text.
    const QByteArray wanted = id.toUtf8();
    for (pugi::xml_node box = node.parent(); box; box = box.parent()) {
        if (!w.is(box, "txbxContent"))
            continue;
        const pugi::xml_node copy = fallbackCopyOf(w, box);
        if (copy && !copy.find_node([&](const pugi::xml_node& element) { return wanted == element.attribute(idName.c_str()).value(); }))
            return true;
    }
    return false;
}

} // namespace

OleVariant makeDocumentHyperlinks(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document)
{
    DocumentState* doc = document.get();
    // The raw pointer stays valid while the collection lives, as the collection holds the same
    // document in FDocument; the main story is covered whole, shapes included.
    return makeObject<HyperlinksObject>(host, document, [doc] {
        return HyperlinksObject::Scope{doc->model().stories().firstStory(StoryType::MainText), -1, -1, true};
    });
}

OleVariant makeRangeHyperlinks(const std::shared_ptr<WordHost>& host, const std::shared_ptr<RangeState>& range)
{
    // Checked once now, so a stale range raises at creation, and again at each call, where the
    // span is read afresh so the collection follows edits.
    range->check();
    return makeObject<HyperlinksObject>(host, range->document, [range] {
        range->check();
        const LiveSpan span = range->current();
        return HyperlinksObject::Scope{range->story, span.start, span.end};
    });
}

HyperlinksObject::HyperlinksObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document,
                                   std::function<Scope()> scope)
    : WordObject(std::move(host)), FDocument(std::move(document)), FScope(std::move(scope))
{
    addProperty(QStringLiteral("Count"), [this](const Arguments&) {
        Scope scope = FScope();
        return OleVariant(std::int32_t(sites(scope).size()));
    });
    addProperty(
        QStringLiteral("Item"),
        [this](const Arguments& args) {
            Scope scope = FScope();
            const std::vector<HyperlinkSite> found = sites(scope);
            // Items are 1-based: index 0, or one past the count, raises.
            const int index = args.value(0).toInt();
            if (index < 1 || index > static_cast<int>(found.size()))
                raiseDocumentError(FDocument->model().displayName(), QStringLiteral(": the requested member of the collection does not exist."));
            return makeObject<HyperlinkObject>(hostPointer(), FDocument, scope.story, found[static_cast<size_t>(index - 1)].node);
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
}

// The document scope takes every text and shape link of the story and ignores start and end; a
// range scope keeps only the text links that meet its span, and -1 for start means the whole
// story.
std::vector<HyperlinkSite> HyperlinksObject::sites(Scope& scope) const
{
    if (!scope.story || scope.story->isEmptyPlaceholder())
        return {};
    const std::vector<HyperlinkSite>& all = cachedStoryHyperlinks(*FDocument, scope.story);
    if (scope.withShapes) {
        // In document order; at one place the text's link comes first.
        std::vector<HyperlinkSite> merged = all;
        for (const ShapeHyperlink& link : cachedStoryShapeHyperlinks(*FDocument, scope.story)) {
            HyperlinkSite site;
            site.kind = HyperlinkSite::Kind::Shape;
            site.node = link.node();
            // A shape link has no text of its own, so it is a zero-width site at its offset.
            site.start = link.offset;
            site.end = link.offset;
            merged.push_back(site);
        }
        // The sort is stable and the text links are pushed first, so with a text link and a shape
        // link both at offset 7 the text link stays first.
        std::stable_sort(merged.begin(), merged.end(), [](const HyperlinkSite& a, const HyperlinkSite& b) { return a.start < b.start; });
        return merged;
    }
    if (scope.start < 0)
        return all;
    std::vector<HyperlinkSite> inside;
    for (const HyperlinkSite& site : all)
        if (intersects(site, scope.start, scope.end))
            inside.push_back(site);
    return inside;
}

HyperlinkObject::HyperlinkObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document,
                                 std::shared_ptr<StorySource> story, pugi::xml_node node)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
    , FStory(std::move(story))
    , FNode(node)
    , FGeneration(FDocument->generation())
{
    addProperty(
        QStringLiteral("Address"), [this](const Arguments&) { return OleVariant(address(locate())); },
        [this](const OleVariant& value, const Arguments&) { setAddress(value.toString()); });
    addProperty(
        QStringLiteral("SubAddress"),
        [this](const Arguments&) { return OleVariant(attributeOrArgument(locate(), "anchor", HyperlinkArgument::SubAddress)); },
        [this](const OleVariant& value, const Arguments&) {
            setAttributeOrArgument("anchor", HyperlinkArgument::SubAddress, value.toString());
        });
    addProperty(
        QStringLiteral("ScreenTip"),
        [this](const Arguments&) { return OleVariant(attributeOrArgument(locate(), "tooltip", HyperlinkArgument::ScreenTip)); },
        [this](const OleVariant& value, const Arguments&) {
            setAttributeOrArgument("tooltip", HyperlinkArgument::ScreenTip, value.toString());
        });
    addProperty(
        QStringLiteral("TextToDisplay"),
        [this](const Arguments&) {
            const HyperlinkSite site = locate();
            return OleVariant(text().text(site.start, site.end));
        },
        [this](const OleVariant& value, const Arguments&) { setTextToDisplay(value.toString()); });
    // MsoHyperlinkType: 0 a range's link, 1 a shape's.
    addProperty(QStringLiteral("Type"), [this](const Arguments&) {
        // A shape site spans no text, so its TextToDisplay reads as empty.
        return OleVariant(std::int32_t(locate().kind == HyperlinkSite::Kind::Shape ? 1 : 0));
    });
    addProperty(QStringLiteral("Range"), [this](const Arguments&) {
        const HyperlinkSite site = locate();
        return makeRangeObject(hostPointer(), FDocument, FStory, site.start, site.end);
    });
}

StoryText& HyperlinkObject::text() const
{
    return *FDocument->text(FStory);
}

// Text sites are searched first; a node not found among them must be a shape link, else shapeLink
// raises.
HyperlinkSite HyperlinkObject::locate() const
{
    if (FDocument->isClosed() || FDocument->generation() != FGeneration || FStory->retired)
        raiseDeleted();
    for (const HyperlinkSite& site : cachedStoryHyperlinks(*FDocument, FStory))
        if (site.node == FNode)
            return site;
    const ShapeHyperlink link = shapeLink();
    HyperlinkSite site;
    site.kind = HyperlinkSite::Kind::Shape;
    site.node = FNode;
    site.start = link.offset;
    site.end = link.offset;
    return site;
}

ShapeHyperlink HyperlinkObject::shapeLink() const
{
    if (FDocument->isClosed() || FDocument->generation() != FGeneration || FStory->retired)
        raiseDeleted();
    for (const ShapeHyperlink& link : cachedStoryShapeHyperlinks(*FDocument, FStory))
        if (link.node() == FNode)
            return link;
    raiseDeleted();
}

std::pair<QString, QString> HyperlinkObject::shapeTarget() const
{
    // For example, "a.htm#sec#2" splits at the first "#" into "a.htm" and "sec#2".
    const QString target = shapeHyperlinkTarget(shapeLink(), FDocument->model().package(), *FStory->part);
    const qsizetype hash = target.indexOf(QLatin1Char('#'));
    return hash < 0 ? std::pair(target, QString()) : std::pair(target.left(hash), target.mid(hash + 1));
}

void HyperlinkObject::setShapeTarget(const QString& address, const QString& subAddress)
{
    // The "#" is added only with a sub-address, so an empty sub-address leaves the address alone.
    const QString target = subAddress.isEmpty() ? address : address + QLatin1Char('#') + subAddress;
    // The link is located before guardEdit, so a deleted link raises "deleted" before any
    // protection error.
    const ShapeHyperlink link = shapeLink();
    guardEdit();
    // The change is reported only when the setter says the target changed.
    if (setShapeHyperlinkTarget(link, FDocument->model().package(), *FStory->part, target)) {
        FDocument->model().noteChange();
        FDocument->syncChanges();
    }
}

void HyperlinkObject::setShapeTip(const QString& tip)
{
    const ShapeHyperlink link = shapeLink();
    // Putting the tip it already has neither checks protection nor marks anything changed.
    if (shapeHyperlinkTip(link) == tip)
        return;
    guardEdit();
    if (setShapeHyperlinkTip(link, tip)) {
        FStory->part->markChanged();
        FDocument->model().noteChange();
        FDocument->syncChanges();
    }
}

QString HyperlinkObject::address(const HyperlinkSite& site) const
{
    if (site.kind == HyperlinkSite::Kind::Shape)
        return shapeTarget().first;
    // Field sites keep the address as the field code's Address argument.
    if (site.kind != HyperlinkSite::Kind::Element)
        return hyperlinkCodeArgument(hyperlinkFieldCode(text(), site), HyperlinkArgument::Address);
    XmlPart& part = *FStory->part;
    // A w:hyperlink without r:id gives an empty id.
    const QString id = QString::fromUtf8(site.node.attribute(part.names().name(Ns::R, "id").c_str()).value());
    return HyperlinkRelationships(FDocument->model().package(), part).target(id);
}

QString HyperlinkObject::attributeOrArgument(const HyperlinkSite& site, const char* attribute, HyperlinkArgument argument) const
{
    if (site.kind == HyperlinkSite::Kind::Shape)
        return argument == HyperlinkArgument::SubAddress ? shapeTarget().second : shapeHyperlinkTip(shapeLink());
    if (site.kind != HyperlinkSite::Kind::Element)
        return hyperlinkCodeArgument(hyperlinkFieldCode(text(), site), argument);
    return QString::fromUtf8(text().names().attr(site.node, attribute).value());
}

void HyperlinkObject::guardEdit()
{
    // A RangeState over the link's story only, built to reuse checkEditAllowed.
    RangeState range;
    range.document = FDocument;
    range.story = FStory;
    range.text = FDocument->text(FStory);
    checkEditAllowed(range);
}

void HyperlinkObject::noteMarkupChanged(bool fieldCodeChanged)
{
    StoryText& story = text();
    // Shown field codes are part of the view.
    if (fieldCodeChanged && story.showFieldCodes())
        story.rebuild();
    story.setModified(true);
    FDocument->syncChanges();
}

void HyperlinkObject::setAddress(const QString& value)
{
    HyperlinkSite site = locate();
    // A "#" splits off the sub-address.
    const qsizetype hash = value.indexOf(QLatin1Char('#'));
    const QString newAddress = hash < 0 ? value : value.left(hash);
    // Word keeps the old address when it refuses the new one.
    if (newAddress.size() > kMaxAddressLength || firstNonXmlCharacter(value) >= 0)
        return;
    if (site.kind == HyperlinkSite::Kind::Shape) {
        // With no "#" in the value the shape keeps its current sub-address.
        setShapeTarget(newAddress, hash < 0 ? shapeTarget().second : value.mid(hash + 1));
        return;
    }
    guardEdit();
    if (site.kind != HyperlinkSite::Kind::Element) {
        // Each of these calls locates the link again, so the second one sees the field code as the
        // first left it.
        setAttributeOrArgument(nullptr, HyperlinkArgument::Address, newAddress);
        if (hash >= 0)
            setAttributeOrArgument(nullptr, HyperlinkArgument::SubAddress, value.mid(hash + 1));
        return;
    }
    if (hash >= 0)
        setAttributeOrArgument("anchor", HyperlinkArgument::SubAddress, value.mid(hash + 1));
    DocumentModel& model = FDocument->model();
    XmlPart& part = *FStory->part;
    HyperlinkRelationships relationships(model.package(), part);
    const std::string idName = part.names().name(Ns::R, "id");
    pugi::xml_attribute idAttribute = site.node.attribute(idName.c_str());
    const QString id = QString::fromUtf8(idAttribute.value());
    // An id counts only when the part's relationships really hold it.
    const bool hasRelationship = !id.isEmpty() && model.package().relationships(part.name()).byId(id);
    if (hasRelationship && relationships.target(id) == newAddress)
        return;
    // An empty address drops r:id, and the relationship too once no other link uses it.
    if (newAddress.isEmpty()) {
        if (!idAttribute)
            return;
        site.node.remove_attribute(idAttribute);
        relationships.removeUnused(id);
        noteMarkupChanged(false);
        return;
    }
    // A relationship this link alone uses is retargeted in place.
    if (hasRelationship && !relationships.isShared(id, site.node)) {
        relationships.setTarget(id, newAddress);
        // A box's VML copy with relationships of its own takes the box's
        // content again, as after an edit of its text.
        if (fallbackHasOwnRelationship(part.names(), site.node, idName, id)) {
            noteMarkupChanged(false);
            return;
        }
        model.noteChange();
        FDocument->syncChanges();
        return;
    }
    // A link of its own: the other links of the shared relationship stay.
    const QString added = relationships.add(newAddress);
    const std::string name = relationships.idAttributeName();
    pugi::xml_attribute attribute = site.node.attribute(name.c_str());
    (attribute ? attribute : site.node.append_attribute(name.c_str())).set_value(added.toUtf8().constData());
    noteMarkupChanged(false);
}

void HyperlinkObject::setAttributeOrArgument(const char* attribute, HyperlinkArgument argument, const QString& value)
{
    HyperlinkSite site = locate();
    // The error names the code point in at least four upper-case hex digits, so 0x1 shows as
    // U+0001.
    if (const int bad = firstNonXmlCharacter(value); bad >= 0)
        raiseDocumentError(FDocument->model().displayName(),
                           QStringLiteral(": the sub-address or screen tip holds the character U+%1, which a Word document cannot hold.")
                               .arg(QString::number(value[bad].unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    if (site.kind == HyperlinkSite::Kind::Shape) {
        if (argument == HyperlinkArgument::SubAddress)
            setShapeTarget(shapeTarget().first, value);
        else
            setShapeTip(value);
        return;
    }
    // `attribute` is used only for w:hyperlink elements; setAddress passes nullptr just for field
    // sites, which return before it is read.
    if (site.kind != HyperlinkSite::Kind::Element) {
        const QString code = hyperlinkFieldCode(text(), site);
        const CodeEdit edit = hyperlinkArgumentEdit(code, argument, value);
        // An edit that leaves the code as it was changes nothing and checks no protection.
        if (edit.appliedTo(code) == code)
            return;
        guardEdit();
        editHyperlinkFieldCode(text(), site, edit);
        noteMarkupChanged(true);
        return;
    }
    const XmlNames& names = text().names();
    pugi::xml_attribute stored = names.attr(site.node, attribute);
    // An absent attribute reads as "", so clearing one that is absent does nothing, while a
    // non-empty value equals the stored one only if the attribute exists.
    if (QString::fromUtf8(stored.value()) == value && (stored || value.isEmpty()))
        return;
    guardEdit();
    if (value.isEmpty())
        site.node.remove_attribute(stored);
    else
        (stored ? stored : site.node.append_attribute(names.q(attribute).c_str())).set_value(value.toUtf8().constData());
    noteMarkupChanged(false);
}

void HyperlinkObject::setTextToDisplay(const QString& value)
{
    const HyperlinkSite site = locate();
    // An empty text would take the link with it; a field without a
    // separator has no place for a result; a shape shows no text.
    if (site.kind == HyperlinkSite::Kind::Shape || value.isEmpty() || text().text(site.start, site.end) == value
        || (site.kind == HyperlinkSite::Kind::ComplexField && !site.separator))
        return;
    // The length difference gives the count of inserted characters: a story of 100 that grows to
    // 104 after "Home" means 4.
    const int lengthBefore = text().length();
    // Range.Text over the shown text: the new runs take the first one's properties.
    makeRangeObject(hostPointer(), FDocument, FStory, site.start, site.end).toObject().put(QStringLiteral("Text"), value);
    if (site.start == site.end)
        moveIntoEmptyLink(site, text().length() - lengthBefore);
}

void HyperlinkObject::moveIntoEmptyLink(const HyperlinkSite& site, int inserted)
{
    StoryText& story = text();
    // If the link now covers text, the editor already put it inside, and nothing moves.
    if (locate().end > site.start)
        return;
    const XmlNames& names = story.names();
    std::vector<pugi::xml_node> runs;
    // Runs are collected once each in order; a run holding several inserted characters is skipped
    // after its first.
    for (int pos = site.start; pos < site.start + inserted; ++pos)
        if (const Piece* piece = story.pieceAt(pos))
            if (pugi::xml_node run = enclosingRun(names, piece->node); run && (runs.empty() || runs.back() != run))
                runs.push_back(run);
    pugi::xml_node link = site.node;
    const pugi::xml_node endRun = site.kind == HyperlinkSite::Kind::ComplexField ? enclosingRun(names, site.finish) : pugi::xml_node();
    for (const pugi::xml_node& run : runs) {
        // In a field the runs go before the end run's fldChar, so they fall inside the result; for
        // an element they are appended to the link. A run with another parent stays where it is.
        if (endRun && run.parent() == endRun.parent())
            endRun.parent().insert_move_before(run, endRun);
        else if (!endRun && run.parent() == link.parent())
            link.append_move(run);
    }
    // The view is the same; only the containers of its runs changed.
    story.rebuild();
    story.setModified(true);
    FDocument->syncChanges();
}

} // namespace scribane::word
