/*
 * Builds and caches the stories of the document: the main body, footnotes, endnotes, comments,
 * text boxes, and header and footer parts reached through section references. chain(type) builds a
 * type's list on first request and keeps it in FChains. FPartStories and FBoxStories make the same
 * part or box yield the same StorySource. sections() reads the section properties of the main part
 * once and caches them behind FSectionsRead. reset and resetType set retired on the stories they
 * drop before forgetting them, so shared pointers still held elsewhere see the flag.
 */
#include "platform/word/story/story_catalog.h"

#include "platform/word/package/package.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <functional>

namespace scribane::word {

namespace {

// The array index plus one is the slot index used by SectionInfo and headerFooterStoryType:
// default is 1, first is 2, even is 3.
const char* const kReferenceTypes[3] = {"default", "first", "even"};

// Every w:txbxContent of `node` in document order, through the chosen branch
// of each alternate pair; boxes inside boxes are their own stories too.
void collectTextBoxes(const pugi::xml_node& node, const XmlNames& names, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        // Only the chosen branch is walked, so a box present in both branches is collected once.
        if (names.is(child, Ns::Mc, "AlternateContent")) {
            if (const pugi::xml_node branch = names.chosenBranch(child))
                collectTextBoxes(branch, names, out);
            continue;
        }
        // A box is recorded and then searched, so boxes nested in it follow it in the output.
        if (names.is(child, Ns::W, "txbxContent"))
            out.push_back(child);
        if (!child.first_child())
            continue;
        // Property elements (rPr, pPr, spPr...) and text hold no boxes.
        const char* name = child.name();
        const char* colon = std::strchr(name, ':');
        const char* local = colon ? colon + 1 : name;
        const size_t length = std::strlen(local);
        // Skips any local name longer than two characters that ends in Pr, such as rPr or spPr,
        // and skips t. For example, w:rPr has the local name rPr, length 3, and is skipped.
        if ((length > 2 && local[length - 2] == 'P' && local[length - 1] == 'r') || std::strcmp(local, "t") == 0)
            continue;
        collectTextBoxes(child, names, out);
    }
}

} // namespace

// For example, Footer with index 2 gives FirstPageFooter; an index outside 1 to 3 gives 0.
int headerFooterStoryType(HeaderFooterKind kind, int index)
{
    static const int headers[3] = {StoryType::PrimaryHeader, StoryType::FirstPageHeader, StoryType::EvenPagesHeader};
    static const int footers[3] = {StoryType::PrimaryFooter, StoryType::FirstPageFooter, StoryType::EvenPagesFooter};
    if (index < 1 || index > 3)
        return 0;
    return kind == HeaderFooterKind::Header ? headers[index - 1] : footers[index - 1];
}

StoryCatalog::StoryCatalog(Package& package) : FPackage(package) {}

// Only this type's chain is dropped; the next chain(type) call builds it again.
void StoryCatalog::resetType(int type)
{
    auto found = FChains.find(type);
    if (found == FChains.end())
        return;
    for (const auto& story : found->second)
        story->retired = true;
    FChains.erase(found);
}

// Section info is dropped too, so the next access reads the main part again.
void StoryCatalog::reset()
{
    for (auto& [type, stories] : FChains)
        for (const auto& story : stories)
            story->retired = true;
    for (auto& [name, story] : FPartStories)
        story->retired = true;
    for (auto& [box, story] : FBoxStories)
        story->retired = true;
    FChains.clear();
    FPartStories.clear();
    FBoxStories.clear();
    FSections.clear();
    FSectionsRead = false;
}

XmlPart* StoryCatalog::mainPart()
{
    return FPackage.part(FPackage.mainPartName());
}

std::shared_ptr<StorySource> StoryCatalog::firstStory(int type)
{
    const auto& stories = chain(type);
    // Null when the type has no stories.
    return stories.empty() ? nullptr : stories.front();
}

std::shared_ptr<StorySource> StoryCatalog::nextStory(const std::shared_ptr<StorySource>& story)
{
    // Placeholders and null have no successor; otherwise the story is found by pointer in its
    // type's chain, and the last story, or one not in the chain, gives null.
    if (!story || story->isEmptyPlaceholder())
        return nullptr;
    const auto& stories = chain(story->type);
    for (size_t i = 0; i + 1 < stories.size(); ++i)
        if (stories[i] == story)
            return stories[i + 1];
    return nullptr;
}

std::shared_ptr<StorySource> StoryCatalog::textBoxStory(XmlPart* part, const pugi::xml_node& box)
{
    // A main-part box is looked up in the TextFrame chain first, so it yields the same object the
    // chain holds; others are cached by the box node's internal object.
    if (part == mainPart())
        for (const auto& story : chain(StoryType::TextFrame))
            if (story->segments.front() == box)
                return story;
    auto& story = FBoxStories[box.internal_object()];
    if (!story) {
        story = std::make_shared<StorySource>();
        story->type = StoryType::TextFrame;
        story->part = part;
        story->segments.push_back(box);
    }
    return story;
}

std::vector<std::shared_ptr<StorySource>> StoryCatalog::allStories()
{
    std::vector<std::shared_ptr<StorySource>> out;
    // Walks every integer type from MainText to FirstPageFooter, building each chain on demand.
    for (int type = StoryType::MainText; type <= StoryType::FirstPageFooter; ++type)
        for (const auto& story : chain(type))
            out.push_back(story);
    return out;
}

const std::vector<std::shared_ptr<StorySource>>& StoryCatalog::chain(int type)
{
    auto found = FChains.find(type);
    if (found != FChains.end())
        return found->second;
    std::vector<std::shared_ptr<StorySource>> stories;
    XmlPart* main = mainPart();
    const XmlNames& names = main->names();
    // One story per notes part, with one segment per note; a missing part, or a part whose notes
    // are all separators, adds no story.
    auto noteStory = [&](const char* relationType, const char* element) {
        const QString name = FPackage.relatedPartOfType(FPackage.mainPartName(), QString::fromLatin1(relationType));
        XmlPart* part = name.isEmpty() ? nullptr : FPackage.part(name);
        if (!part)
            return;
        auto story = std::make_shared<StorySource>();
        story->type = type;
        story->part = part;
        const XmlNames& own = part->names();
        const std::string typeAttribute = own.name(Ns::W, "type");
        for (const pugi::xml_node& child : part->root().children()) {
            if (!own.is(child, Ns::W, element))
                continue;
            // An absent w:type reads as an empty string, so such notes are kept.
            const char* kind = child.attribute(typeAttribute.c_str()).value();
            if (std::strcmp(kind, "separator") == 0 || std::strcmp(kind, "continuationSeparator") == 0 ||
                std::strcmp(kind, "continuationNotice") == 0)
                continue;
            story->segments.push_back(child);
        }
        if (!story->segments.empty())
            stories.push_back(story);
    };

    switch (type) {
    case StoryType::MainText: {
        // The body is the single segment; a main part without a body yields no story.
        const pugi::xml_node body = main->root().child(names.name(Ns::W, "body").c_str());
        if (body) {
            auto story = std::make_shared<StorySource>();
            story->type = type;
            story->part = main;
            story->segments.push_back(body);
            stories.push_back(story);
        }
        break;
    }
    case StoryType::Footnotes: noteStory("footnotes", "footnote"); break;
    case StoryType::Endnotes: noteStory("endnotes", "endnote"); break;
    case StoryType::Comments: noteStory("comments", "comment"); break;
    case StoryType::TextFrame: {
        std::vector<pugi::xml_node> boxes;
        // One story per box in the main part, in document order; none when the part reports that
        // it cannot hold boxes.
        if (main->mayHoldTextBoxes())
            collectTextBoxes(main->root(), names, boxes);
        for (const pugi::xml_node& box : boxes) {
            auto story = std::make_shared<StorySource>();
            story->type = type;
            story->part = main;
            story->segments.push_back(box);
            stories.push_back(story);
        }
        break;
    }
    default: {
        for (int index = 1; index <= 3; ++index)
            for (const HeaderFooterKind kind : {HeaderFooterKind::Header, HeaderFooterKind::Footer}) {
                // Exactly one kind and index pair maps to a header or footer type; the others are
                // skipped.
                if (headerFooterStoryType(kind, index) != type)
                    continue;
                const auto& all = sections();
                for (const SectionInfo& section : all) {
                    const QString& id = kind == HeaderFooterKind::Header ? section.headers[index - 1] : section.footers[index - 1];
                    if (id.isEmpty())
                        continue;
                    const Relationship* relationship = FPackage.relationships(FPackage.mainPartName()).byId(id);
                    const QString name = relationship ? FPackage.relatedPart(FPackage.mainPartName(), *relationship) : QString();
                    if (name.isEmpty())
                        continue;
                    auto story = partStory(type, name);
                    // Each part is added once, in the order of the sections that first reference
                    // it.
                    if (story && std::find(stories.begin(), stories.end(), story) == stories.end())
                        stories.push_back(story);
                }
            }
        break;
    }
    }
    // Empty lists are cached too, so a failed lookup is not repeated until a reset.
    return FChains.emplace(type, std::move(stories)).first->second;
}

std::shared_ptr<StorySource> StoryCatalog::partStory(int type, const QString& partName)
{
    // Cached per part name; the type given by the first caller stays with the story, and a missing
    // part is not cached.
    auto found = FPartStories.find(partName);
    if (found != FPartStories.end())
        return found->second;
    XmlPart* part = FPackage.part(partName);
    if (!part)
        return nullptr;
    auto story = std::make_shared<StorySource>();
    story->type = type;
    story->part = part;
    story->segments.push_back(part->root());
    FPartStories.emplace(partName, story);
    return story;
}

const std::vector<SectionInfo>& StoryCatalog::sections()
{
    if (FSectionsRead)
        return FSections;
    // The flag is set before reading, so the result is kept even when it is empty.
    FSectionsRead = true;
    XmlPart* main = mainPart();
    const XmlNames& names = main->names();
    const pugi::xml_node body = main->root().child(names.name(Ns::W, "body").c_str());
    const std::string idName = names.name(Ns::R, "id");
    const std::string typeName = names.name(Ns::W, "type");
    auto read = [&](const pugi::xml_node& sectPr) {
        SectionInfo info;
        info.sectPr = sectPr;
        for (const pugi::xml_node& child : sectPr.children()) {
            const bool header = names.is(child, Ns::W, "headerReference");
            const bool footer = names.is(child, Ns::W, "footerReference");
            if (!header && !footer)
                continue;
            const char* kind = child.attribute(typeName.c_str()).value();
            // An unknown or missing w:type falls into slot 0, the default. For example, "even"
            // gives slot 2.
            int index = 0;
            for (int i = 0; i < 3; ++i)
                if (std::strcmp(kind, kReferenceTypes[i]) == 0)
                    index = i;
            const QString id = QString::fromUtf8(child.attribute(idName.c_str()).value());
            (header ? info.headers : info.footers)[static_cast<size_t>(index)] = id;
        }
        info.titlePage = names.isOn(names.child(sectPr, "titlePg"));
        FSections.push_back(info);
    };
    // Paragraph-level section properties, in document order, then the body's own.
    std::function<void(const pugi::xml_node&)> walk = [&](const pugi::xml_node& node) {
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (names.is(child, Ns::W, "p")) {
                const pugi::xml_node pPr = child.child(names.name(Ns::W, "pPr").c_str());
                if (const pugi::xml_node sectPr = pPr.child(names.name(Ns::W, "sectPr").c_str()))
                    read(sectPr);
                continue;
            }
            if (names.is(child, Ns::W, "sectPr") || names.is(child, Ns::W, "tbl"))
                continue;
            walk(child);
        }
    };
    // The last section comes from the body's sectPr, or is left empty when there is none.
    if (body) {
        walk(body);
        const pugi::xml_node last = body.child(names.name(Ns::W, "sectPr").c_str());
        if (last)
            read(last);
        else
            FSections.push_back(SectionInfo{});
    }
    // There is always at least one section, even when there is no body.
    if (FSections.empty())
        FSections.push_back(SectionInfo{});
    return FSections;
}

std::shared_ptr<StorySource> StoryCatalog::headerFooter(int section, HeaderFooterKind kind, int index)
{
    const auto& all = sections();
    const int type = headerFooterStoryType(kind, index);
    // Starts at section, capped at the last one, and steps back over sections with no reference of
    // this kind, which follow the previous one. For example, if section 3 has no first-page header
    // and section 1 has one, section 1's part is used.
    for (int s = std::min(section, static_cast<int>(all.size()) - 1); s >= 0; --s) {
        const QString& id = kind == HeaderFooterKind::Header ? all[static_cast<size_t>(s)].headers[static_cast<size_t>(index - 1)]
                                                             : all[static_cast<size_t>(s)].footers[static_cast<size_t>(index - 1)];
        if (id.isEmpty())
            continue;
        const Relationship* relationship = FPackage.relationships(FPackage.mainPartName()).byId(id);
        const QString name = relationship ? FPackage.relatedPart(FPackage.mainPartName(), *relationship) : QString();
        if (!name.isEmpty())
            if (auto story = partStory(type, name))
                return story;
        // A reference that does not resolve ends the search rather than falling back further.
        break;
    }
    // With no part found, or a negative section, an uncached placeholder with only its type set is
    // returned.
    auto placeholder = std::make_shared<StorySource>();
    placeholder->type = type;
    return placeholder;
}

bool StoryCatalog::linkToPrevious(int section, HeaderFooterKind kind, int index)
{
    const auto& all = sections();
    // The first section, and sections out of range, have no previous one to link to.
    if (section <= 0 || section >= static_cast<int>(all.size()))
        return false;
    const SectionInfo& info = all[static_cast<size_t>(section)];
    return (kind == HeaderFooterKind::Header ? info.headers : info.footers)[static_cast<size_t>(index - 1)].isEmpty();
}

bool StoryCatalog::exists(int section, HeaderFooterKind kind, int index)
{
    Q_UNUSED(kind);
    const auto& all = sections();
    // Primary headers and footers always exist; first-page ones need the section's titlePg, and
    // even-page ones need evenAndOddHeaders in settings, for every section and kind.
    if (index == 1)
        return true;
    if (index == 2)
        return section >= 0 && section < static_cast<int>(all.size()) && all[static_cast<size_t>(section)].titlePage;
    const QString settingsName = FPackage.relatedPartOfType(FPackage.mainPartName(), QStringLiteral("settings"));
    XmlPart* settings = settingsName.isEmpty() ? nullptr : FPackage.part(settingsName);
    if (!settings)
        return false;
    return settings->names().isOn(settings->names().child(settings->root(), "evenAndOddHeaders"));
}

std::vector<std::shared_ptr<StorySource>> StoryCatalog::everyStory()
{
    std::vector<std::shared_ptr<StorySource>> out = allStories();
    std::vector<XmlPart*> parts;
    for (const auto& story : out)
        if (story->type >= StoryType::EvenPagesHeader && story->part &&
            std::find(parts.begin(), parts.end(), story->part) == parts.end())
            parts.push_back(story->part);
    for (XmlPart* part : parts) {
        if (!part->mayHoldTextBoxes())
            continue;
        std::vector<pugi::xml_node> boxes;
        collectTextBoxes(part->root(), part->names(), boxes);
        for (const pugi::xml_node& box : boxes)
            out.push_back(textBoxStory(part, box));
    }
    return out;
}

} // namespace scribane::word
