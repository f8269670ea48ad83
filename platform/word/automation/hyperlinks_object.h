#pragma once
// Word's Hyperlinks collections (of the main story, and of a range) and the
// Hyperlink object. A Hyperlink holds its XML node (the w:hyperlink, the
// w:fldSimple or the field's begin w:fldChar), so it stays the same link
// across edits; once its node is gone it raises "The object has been deleted."

#include "platform/word/automation/range_object.h"
#include "platform/word/model/hyperlinks.h"
#include "platform/word/model/shape_hyperlinks.h"

namespace scribane::word {

// Document.Hyperlinks: the hyperlinks of the main story, those of its
// shapes and pictures included.
ole::OleVariant makeDocumentHyperlinks(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document);
// Range.Hyperlinks: the hyperlinks of the range's story that intersect it.
ole::OleVariant makeRangeHyperlinks(const std::shared_ptr<WordHost>& host, const std::shared_ptr<RangeState>& range);

class HyperlinksObject : public WordObject {
public:
    // `story` gives the story and the span the collection covers (whole
    // story: -1, -1); it is asked again at every Count and Item.
    struct Scope {
        std::shared_ptr<StorySource> story;
        int start = -1;
        int end = -1;
        bool withShapes = false; // the story's shape hyperlinks too
    };
    HyperlinksObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, std::function<Scope()> scope);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    std::vector<HyperlinkSite> sites(Scope& scope) const;

    std::shared_ptr<DocumentState> FDocument;
    std::function<Scope()> FScope;
};

class HyperlinkObject : public WordObject {
public:
    HyperlinkObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, std::shared_ptr<StorySource> story,
                    pugi::xml_node node);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    // The link as it is now; raises when it is gone.
    HyperlinkSite locate() const;
    StoryText& text() const;
    QString address(const HyperlinkSite& site) const;
    // A shape's link (a site of kind Shape) as it is now.
    ShapeHyperlink shapeLink() const;
    // A shape link's target split at its first "#": address and sub-address.
    std::pair<QString, QString> shapeTarget() const;
    void setShapeTarget(const QString& address, const QString& subAddress);
    void setShapeTip(const QString& tip);
    QString attributeOrArgument(const HyperlinkSite& site, const char* attribute, HyperlinkArgument argument) const;
    void setAddress(const QString& address);
    // Sets the w:hyperlink attribute, or the field code's argument.
    void setAttributeOrArgument(const char* attribute, HyperlinkArgument argument, const QString& value);
    void setTextToDisplay(const QString& value);
    // After text was put into an empty link, where the story's editor puts it
    // beside the link: moves the `inserted` characters' runs into the link.
    void moveIntoEmptyLink(const HyperlinkSite& site, int inserted);
    // Raises when the document's protection forbids editing the link's story.
    void guardEdit();
    // Carries an edit of the story part's XML outside its text into the document.
    void noteMarkupChanged(bool fieldCodeChanged);

    std::shared_ptr<DocumentState> FDocument;
    std::shared_ptr<StorySource> FStory;
    pugi::xml_node FNode;
    int FGeneration = 0;
};

} // namespace scribane::word
