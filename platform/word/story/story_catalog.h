#pragma once
// Which parts and containers form a document's stories (WdStoryType 1–11),
// the sections read from w:sectPr, and how each section's headers and
// footers resolve, including the chains NextStoryRange follows.

#include "platform/word/package/xml_part.h"

#include <QString>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace scribane::word {

class Package;

namespace StoryType {
inline constexpr int MainText = 1;
inline constexpr int Footnotes = 2;
inline constexpr int Endnotes = 3;
inline constexpr int Comments = 4;
inline constexpr int TextFrame = 5;
inline constexpr int EvenPagesHeader = 6;
inline constexpr int PrimaryHeader = 7;
inline constexpr int EvenPagesFooter = 8;
inline constexpr int PrimaryFooter = 9;
inline constexpr int FirstPageHeader = 10;
inline constexpr int FirstPageFooter = 11;
} // namespace StoryType

// One story: its part and its containers (segments), in order. A story with
// no part (a header that does not exist) has no segments and is read-only.
struct StorySource {
    int type = 0;
    XmlPart* part = nullptr;
    std::vector<pugi::xml_node> segments;
    // Set when the story was read again after its XML changed under it;
    // ranges over a retired story raise.
    bool retired = false;
    bool isEmptyPlaceholder() const { return part == nullptr; }
};

// WdHeaderFooterIndex: 1 primary, 2 first page, 3 even pages.
enum class HeaderFooterKind { Header, Footer };
int headerFooterStoryType(HeaderFooterKind kind, int index);

struct SectionInfo {
    pugi::xml_node sectPr;
    // The relationship ids of the section's own references, by index - 1.
    std::array<QString, 3> headers;
    std::array<QString, 3> footers;
    bool titlePage = false;
};

class StoryCatalog {
public:
    explicit StoryCatalog(Package& package);

    // The first story of a type, or null when the document lacks it.
    std::shared_ptr<StorySource> firstStory(int type);
    // The story after `story` in its type's chain, or null at the end.
    std::shared_ptr<StorySource> nextStory(const std::shared_ptr<StorySource>& story);
    // Every story of the document in the order a body-and-headers search
    // visits them (types 1–11, each chain in order).
    std::vector<std::shared_ptr<StorySource>> allStories();
    // allStories() and then the text boxes of the headers and footers, each
    // part's boxes once: every story that holds text of the document.
    std::vector<std::shared_ptr<StorySource>> everyStory();

    const std::vector<SectionInfo>& sections();
    // The story section `section` (0-based) shows for a header or footer:
    // its own reference, else what the section before resolved to. An empty
    // placeholder story when no section up to it has one.
    std::shared_ptr<StorySource> headerFooter(int section, HeaderFooterKind kind, int index);
    // True when section > 0 has no reference of its own of that kind and index.
    bool linkToPrevious(int section, HeaderFooterKind kind, int index);
    // Primary always; first page with w:titlePg; even pages with the
    // settings' w:evenAndOddHeaders.
    bool exists(int section, HeaderFooterKind kind, int index);

    // The type-5 story of the text box `box` (a w:txbxContent of `part`):
    // for the main part the story of its chain, for a header or footer box a
    // story of its own, the same one on every call.
    std::shared_ptr<StorySource> textBoxStory(XmlPart* part, const pugi::xml_node& box);

    // Forgets every story (after edits that restructure parts).
    void reset();
    // Forgets the stories of one type, retiring them.
    void resetType(int type);

private:
    const std::vector<std::shared_ptr<StorySource>>& chain(int type);
    std::shared_ptr<StorySource> partStory(int type, const QString& partName);
    XmlPart* mainPart();

    Package& FPackage;
    std::map<int, std::vector<std::shared_ptr<StorySource>>> FChains;
    std::map<QString, std::shared_ptr<StorySource>> FPartStories; // header/footer part -> story
    std::map<pugi::xml_node_struct*, std::shared_ptr<StorySource>> FBoxStories; // boxes outside the main part
    std::vector<SectionInfo> FSections;
    bool FSectionsRead = false;
};

} // namespace scribane::word
