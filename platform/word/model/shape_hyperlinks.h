#pragma once
// The hyperlinks of shapes and pictures in a story: DrawingML a:hlinkClick
// (on wp:docPr, pic:cNvPr, wps:cNvPr; its r:id names an external
// relationship) and VML href attributes (on v:shape and its kin). One link
// is every link element of one drawing, VML picture, object or alternate
// pair that points at the same target, so a shape's DrawingML copy and its
// VML copy are one link and change together.

#include "platform/word/package/xml_part.h"

#include <QString>

#include <vector>

namespace scribane::word {

class Package;
class StoryText;

struct ShapeHyperlink {
    // Every element holding the link: a:hlinkClick elements first, then
    // elements with a VML href, each in document order.
    std::vector<pugi::xml_node> drawingLinks;
    std::vector<pugi::xml_node> vmlLinks;
    // The view offset where the shape stands in its story.
    int offset = 0;
    // What identifies the link: its first element.
    pugi::xml_node node() const { return drawingLinks.empty() ? vmlLinks.front() : drawingLinks.front(); }
};

// The shape hyperlinks of the story, in document order.
std::vector<ShapeHyperlink> findShapeHyperlinks(const StoryText& story, Package& package, XmlPart& part);

// The link's target as stored ("" when its relationship is missing).
QString shapeHyperlinkTarget(const ShapeHyperlink& link, Package& package, XmlPart& part);
// Points every element of the link at `target`: a relationship the link
// alone uses gets the new target, one that other elements share is left to
// them and the link gets one of its own; VML copies take the target as
// their href. False when nothing changed.
bool setShapeHyperlinkTarget(const ShapeHyperlink& link, Package& package, XmlPart& part, const QString& target);

// The screen tip: a:hlinkClick's tooltip, else the VML title.
QString shapeHyperlinkTip(const ShapeHyperlink& link);
// Sets the tooltip of the DrawingML elements and the title of the VML ones
// ("" removes them). False when nothing changed.
bool setShapeHyperlinkTip(const ShapeHyperlink& link, const QString& tip);

} // namespace scribane::word
