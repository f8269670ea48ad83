/*
 * Finds the shapes of a story in its XML and tells what each one is. ShapeWalker walks the
 * container depth-first and keeps a stack of open fields (w:fldChar begin/separate/end and
 * w:fldSimple) and a count of enclosing tracked deletions. It lists each w:drawing, w:pict,
 * w:object or alternate-content pair as floating or inline, together with the code of an
 * INCLUDEPICTURE or LINK field whose result holds it. The query functions resolve a listed shape
 * through describedElement and branch on VML versus DrawingML; linkReference also decides between
 * Picture and LinkedPicture in the type functions.
 */
#include "platform/word/model/shapes.h"

#include "platform/word/story/story_xml.h"

#include <cstring>

namespace scribane::word {

namespace {

bool isLocal(const pugi::xml_node& node, const char* local)
{
    // Matches on the local name only, so any prefix (w:, wp:, a:...) is accepted; text and other
    // non-element nodes never match.
    return node.type() == pugi::node_element && XmlNames::hasLocalName(node, local);
}

bool inNamespace(const XmlNames& w, const pugi::xml_node& node, Ns ns)
{
    const std::string& prefix = w.prefix(ns);
    const char* name = node.name();
    if (prefix.empty())
        return !std::strchr(name, ':');
    // Compares the prefix as text: with prefix "v", "v:shape" matches but "vx:shape" does not,
    // because the character after the prefix must be ':'. When the namespace has no prefix, a name
    // matches only if it has no colon at all.
    return std::strncmp(name, prefix.data(), prefix.size()) == 0 && name[prefix.size()] == ':';
}

pugi::xml_node childWithLocal(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_node child : node.children())
        if (isLocal(child, local))
            return child;
    return {};
}

// The first descendant of `node` in document order that `match` accepts,
// not looking into text boxes (their content is the box's own story).
template <typename Match>
pugi::xml_node findOutsideBoxes(const XmlNames& w, const pugi::xml_node& node, const Match& match)
{
    // Pre-order search: `node` itself is never tested, and a txbxContent subtree is skipped whole.
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element || w.is(child, "txbxContent"))
            continue;
        if (match(child))
            return child;
        if (const pugi::xml_node found = findOutsideBoxes(w, child, match))
            return found;
    }
    return {};
}

bool isShapeElement(const XmlNames& w, const pugi::xml_node& node)
{
    return w.is(node, "drawing") || w.is(node, "pict") || w.is(node, "object");
}

// The element read for a listed shape: a pair's chosen drawing, picture or
// object; the node itself otherwise.
pugi::xml_node readElement(const XmlNames& w, const pugi::xml_node& shape)
{
    if (!w.is(shape, Ns::Mc, "AlternateContent"))
        return shape;
    // Null when the chosen branch holds no drawing, picture or object; the walker then walks that
    // branch as ordinary content.
    for (pugi::xml_node child : w.chosenBranch(shape).children())
        if (isShapeElement(w, child))
            return child;
    return {};
}

// What a w:drawing shows: the first element of its a:graphicData.
pugi::xml_node drawingContent(const pugi::xml_node& drawing)
{
    // Only the first wp:anchor or wp:inline is read; a drawing with neither gives null.
    for (pugi::xml_node placement : drawing.children()) {
        if (!isLocal(placement, "anchor") && !isLocal(placement, "inline"))
            continue;
        const pugi::xml_node data = childWithLocal(childWithLocal(placement, "graphic"), "graphicData");
        for (pugi::xml_node child : data.children())
            if (child.type() == pugi::node_element)
                return child;
        // A graphicData with no element child, or a missing one, is returned as it is (possibly
        // null).
        return data;
    }
    return {};
}

const char* const kVmlShapes[] = {"shape", "rect", "roundrect", "oval", "line", "polyline", "curve", "arc", "image", "group"};

bool isVmlShape(const XmlNames& w, const pugi::xml_node& node)
{
    // The namespace is checked as well because local names such as "line" or "image" are not
    // unique to VML.
    if (node.type() != pugi::node_element || !inNamespace(w, node, Ns::V))
        return false;
    for (const char* local : kVmlShapes)
        if (XmlNames::hasLocalName(node, local))
            return true;
    return false;
}

// The VML shape of a w:pict or w:object, or the node itself when it is one.
pugi::xml_node vmlShape(const XmlNames& w, const pugi::xml_node& node)
{
    if (isVmlShape(w, node))
        return node;
    for (pugi::xml_node child : node.children())
        if (isVmlShape(w, child))
            return child;
    return {};
}

bool isDrawingMlItem(const pugi::xml_node& node)
{
    // The kinds of element a DrawingML group lists as its items.
    for (const char* local : {"wsp", "pic", "grpSp", "graphicFrame", "cxnSp", "contentPart"})
        if (isLocal(node, local))
            return true;
    return false;
}

pugi::xml_node linkedOleObject(const XmlNames& w, const pugi::xml_node& node)
{
    return findOutsideBoxes(w, node, [&](const pugi::xml_node& n) {
        // Only an o:OLEObject whose unprefixed Type is exactly "Link" counts; any other value
        // reads as embedded.
        return w.is(n, Ns::O, "OLEObject") && std::strcmp(n.attribute("Type").value(), "Link") == 0;
    });
}

bool holdsOleObject(const XmlNames& w, const pugi::xml_node& node)
{
    return static_cast<bool>(findOutsideBoxes(w, node, [&](const pugi::xml_node& n) { return w.is(n, Ns::O, "OLEObject"); }));
}

int drawingMlType(const XmlNames& w, const pugi::xml_node& element, const ExternalRelationship& external)
{
    if (isLocal(element, "wgp") || isLocal(element, "grpSp"))
        return ShapeKind::Group;
    if (isLocal(element, "wpc"))
        return ShapeKind::Canvas;
    if (isLocal(element, "wsp")) {
        // A text box is drawn as one (txBox); a shape given text stays a shape.
        const pugi::xml_node properties = childWithLocal(element, "cNvSpPr");
        const bool hasText = childWithLocal(element, "txbx") || childWithLocal(element, "linkedTxbx");
        const char* textBox = properties.attribute("txBox").value();
        const bool drawnAsBox = std::strcmp(textBox, "1") == 0 || std::strcmp(textBox, "true") == 0;
        // A wsp holding txbx with cNvSpPr txBox="1" gives TextBox; the same with cNvSpPr lacking
        // txBox gives AutoShape; with txbx and no cNvSpPr at all it gives TextBox.
        return hasText && (drawnAsBox || !properties) ? ShapeKind::TextBox : ShapeKind::AutoShape;
    }
    if (isLocal(element, "pic"))
        return linkReference(w, element, external) ? ShapeKind::LinkedPicture : ShapeKind::Picture;
    if (isLocal(element, "chart"))
        return ShapeKind::Chart;
    if (isLocal(element, "relIds"))
        return ShapeKind::SmartArt;
    // A graphic frame takes the kind of the first element in its graphicData, so a frame holding a
    // chart element gives Chart; with no element child it falls through to AutoShape.
    if (isLocal(element, "graphicFrame")) {
        const pugi::xml_node data = childWithLocal(childWithLocal(element, "graphic"), "graphicData");
        for (pugi::xml_node child : data.children())
            if (child.type() == pugi::node_element)
                return drawingMlType(w, child, external);
    }
    return ShapeKind::AutoShape;
}

int vmlType(const XmlNames& w, const pugi::xml_node& element, const ExternalRelationship& external)
{
    // A w:pict or w:object holding an OLE object is an object first, whatever VML shape draws its
    // preview.
    if (!isVmlShape(w, element) && holdsOleObject(w, element))
        return linkedOleObject(w, element) ? ShapeKind::LinkedOle : ShapeKind::EmbeddedOle;
    const pugi::xml_node shape = vmlShape(w, element);
    if (isLocal(shape, "group"))
        return ShapeKind::Group;
    // A text box is of the text box shape type (202); other shapes may hold text too.
    if (childWithLocal(shape, "textbox") &&
        (std::strcmp(shape.attribute("type").value(), "#_x0000_t202") == 0 ||
         std::strcmp(shape.attribute((w.prefix(Ns::O) + ":spt").c_str()).value(), "202") == 0))
        return ShapeKind::TextBox;
    // Picture is the last VML kind tried, so a text box holding imagedata stays a text box.
    if (childWithLocal(shape, "imagedata"))
        return linkReference(w, shape, external) ? ShapeKind::LinkedPicture : ShapeKind::Picture;
    return ShapeKind::AutoShape;
}

// The element whose kind, items, text and name a shape has.
pugi::xml_node describedElement(const XmlNames& w, const pugi::xml_node& shape)
{
    const pugi::xml_node element = readElement(w, shape);
    if (w.is(element, "drawing"))
        return drawingContent(element);
    return element;
}

// Keeps state across the recursion: FFields is the stack of open fields, innermost last, and
// FDeleted the depth of deleted or moved-from content.
class ShapeWalker {
public:
    explicit ShapeWalker(const XmlNames& w) : FNames(w) {}

    void walk(const pugi::xml_node& node)
    {
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (FNames.is(child, "fldChar")) {
                fieldCharacter(child);
            } else if (FNames.is(child, "instrText")) {
                // Instruction text counts only while the innermost field is still in its code
                // part, before its separate character.
                if (!FFields.empty() && !FFields.back().inResult)
                    FFields.back().code.push_back(child);
            } else if (FNames.is(child, "fldSimple")) {
                // A simple field has no code part: it opens already in its result, with the
                // element itself as its code, and closes once its content has been walked.
                FFields.push_back({{child}, true});
                walk(child);
                FFields.pop_back();
            } else if (FNames.is(child, "del") || FNames.is(child, "moveFrom")) {
                // A depth count rather than a flag, so nested deletions restore correctly on the
                // way out.
                ++FDeleted;
                walk(child);
                --FDeleted;
            } else if (isShapeElement(FNames, child)) {
                // A drawing floats unless isInlineDrawing says otherwise; VML floats only when
                // isFloatingVml says so.
                add(child, FNames.is(child, "drawing") ? !isInlineDrawing(child) : isFloatingVml(child));
            } else if (FNames.is(child, Ns::Mc, "AlternateContent")) {
                // A pair is one shape only when its chosen branch holds one; the branch's other
                // content is not walked then.
                if (readElement(FNames, child))
                    add(child, isFloatingObject(FNames, child));
                else
                    walk(FNames.chosenBranch(child));
            } else if (!FNames.is(child, "txbxContent")) {
                // Text box content is skipped: its shapes belong to the box's own story.
                walk(child);
            }
        }
    }

    StoryShapes shapes;

private:
    // `code` gathers the instruction elements in document order; `inResult` turns true at the
    // separate character.
    struct OpenField {
        std::vector<pugi::xml_node> code;
        bool inResult = false;
    };

    void fieldCharacter(const pugi::xml_node& fieldChar)
    {
        // A stray separate or end with no open field is ignored rather than popping an empty
        // stack.
        const char* kind = FNames.attr(fieldChar, "fldCharType").value();
        if (std::strcmp(kind, "begin") == 0)
            FFields.push_back({});
        else if (std::strcmp(kind, "separate") == 0 && !FFields.empty())
            FFields.back().inResult = true;
        else if (std::strcmp(kind, "end") == 0 && !FFields.empty())
            FFields.pop_back();
    }

    // The code of the innermost field around, when it links a picture or object.
    std::vector<pugi::xml_node> linkFieldCode() const
    {
        if (FFields.empty() || !FFields.back().inResult)
            return {};
        const OpenField& field = FFields.back();
        QString code;
        for (const pugi::xml_node& node : field.code)
            code += FNames.is(node, "fldSimple") ? QString::fromUtf8(FNames.attr(node, "instr").value()) : elementText(node);
        const QString keyword = code.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        if (keyword == QLatin1String("INCLUDEPICTURE") || keyword == QLatin1String("LINK"))
            return field.code;
        return {};
    }

    void add(const pugi::xml_node& node, bool floating)
    {
        // Shapes in deleted content are dropped here, after their nodes have still been seen, so
        // field bookkeeping inside them stays balanced.
        if (FDeleted > 0)
            return;
        (floating ? shapes.floating : shapes.inlines).push_back({node, linkFieldCode()});
    }

    const XmlNames& FNames;
    std::vector<OpenField> FFields;
    int FDeleted = 0;
};

} // namespace

StoryShapes readStoryShapes(const XmlNames& w, const pugi::xml_node& container)
{
    ShapeWalker walker(w);
    walker.walk(container);
    // The walker is discarded, so its lists are moved out.
    return std::move(walker.shapes);
}

int shapeType(const XmlNames& w, const pugi::xml_node& shape, const ExternalRelationship& external)
{
    const pugi::xml_node element = describedElement(w, shape);
    if (!element)
        return ShapeKind::AutoShape;
    // A described element in the VML namespace, or an unresolved w:pict or w:object, goes the VML
    // way; everything else, including a drawing's graphicData content, goes the DrawingML way.
    if (inNamespace(w, element, Ns::V) || w.is(element, "pict") || w.is(element, "object"))
        return vmlType(w, element, external);
    return drawingMlType(w, element, external);
}

int inlineShapeType(const XmlNames& w, const pugi::xml_node& shape, const ExternalRelationship& external)
{
    // WdInlineShapeType.
    switch (shapeType(w, shape, external)) {
    case ShapeKind::EmbeddedOle: return 1;
    case ShapeKind::LinkedOle: return 2;
    case ShapeKind::LinkedPicture: return 4;
    case ShapeKind::Chart: return 12;
    case ShapeKind::SmartArt: return 15;
    default: break;
    }
    // Any kind without its own inline type is a picture, or a horizontal line when the VML shape
    // has o:hr="t".
    const pugi::xml_node vml = vmlShape(w, describedElement(w, shape));
    if (vml && std::strcmp(vml.attribute((w.prefix(Ns::O) + ":hr").c_str()).value(), "t") == 0)
        return 6; // a horizontal line
    return 3;     // a picture
}

std::vector<pugi::xml_node> groupItems(const XmlNames& w, const pugi::xml_node& shape)
{
    std::vector<pugi::xml_node> items;
    const pugi::xml_node element = describedElement(w, shape);
    // Only direct DrawingML items are collected, so a nested grpSp is one item.
    if (isLocal(element, "wgp") || isLocal(element, "grpSp")) {
        for (pugi::xml_node child : element.children())
            if (isDrawingMlItem(child))
                items.push_back(child);
        return items;
    }
    const pugi::xml_node vml = vmlShape(w, element);
    if (isLocal(vml, "group"))
        for (pugi::xml_node child : vml.children())
            if (isVmlShape(w, child))
                items.push_back(child);
    return items;
}

ShapeText shapeText(const XmlNames& w, const pugi::xml_node& shape)
{
    ShapeText text;
    const pugi::xml_node element = describedElement(w, shape);
    if (isLocal(element, "wsp")) {
        // followsChain is set only when there is no own txbxContent but a linkedTxbx is present.
        text.box = w.child(childWithLocal(element, "txbx"), "txbxContent");
        text.followsChain = !text.box && childWithLocal(element, "linkedTxbx");
        return text;
    }
    // Pictures, charts and other non-VML, non-wsp elements have no text frame.
    if (!element || !(inNamespace(w, element, Ns::V) || w.is(element, "pict") || w.is(element, "object")))
        return text;
    const pugi::xml_node textbox = childWithLocal(vmlShape(w, element), "textbox");
    text.box = w.child(textbox, "txbxContent");
    // A VML box of a linked chain after the first holds no content of its own.
    text.followsChain = textbox && !text.box;
    return text;
}

QString shapeName(const XmlNames& w, const pugi::xml_node& shape)
{
    const pugi::xml_node read = readElement(w, shape);
    // A drawing is named by the docPr of its first placement; a drawing without one falls through
    // to the checks below.
    if (w.is(read, "drawing")) {
        for (pugi::xml_node placement : read.children())
            if (isLocal(placement, "anchor") || isLocal(placement, "inline"))
                return QString::fromUtf8(childWithLocal(placement, "docPr").attribute("name").value());
    }
    const pugi::xml_node element = describedElement(w, shape);
    if (isDrawingMlItem(element)) {
        // For a group item the first cNvPr in document order outside text boxes gives the name.
        const pugi::xml_node properties = findOutsideBoxes(w, element, [](const pugi::xml_node& n) { return isLocal(n, "cNvPr"); });
        return QString::fromUtf8(properties.attribute("name").value());
    }
    // Empty when there is no VML shape or it has no id.
    return QString::fromUtf8(vmlShape(w, element).attribute("id").value());
}

pugi::xml_attribute linkReference(const XmlNames& w, const pugi::xml_node& shape, const ExternalRelationship& external)
{
    // Not routed through describedElement: the OLE searches below need the w:object or w:pict
    // itself, not its VML shape.
    const pugi::xml_node element = w.is(shape, Ns::Mc, "AlternateContent") ? readElement(w, shape) : shape;
    const pugi::xml_node described = w.is(element, "drawing") ? drawingContent(element) : element;
    if (isLocal(described, "wgp") || isLocal(described, "grpSp") || isLocal(described, "wpc") ||
        isLocal(vmlShape(w, described), "group"))
        return {}; // the pictures of a group or canvas are its items
    const std::string id = w.name(Ns::R, "id");
    // Order matters: a linked object's r:id wins, then an embedded object yields nothing, then an
    // a:blip r:link, then v:imagedata.
    if (const pugi::xml_node ole = linkedOleObject(w, element))
        return ole.attribute(id.c_str());
    if (holdsOleObject(w, element))
        return {}; // an embedded object's picture is its preview
    const std::string link = w.name(Ns::R, "link");
    const pugi::xml_node blip =
        findOutsideBoxes(w, element, [&](const pugi::xml_node& n) { return isLocal(n, "blip") && n.attribute(link.c_str()); });
    if (blip)
        return blip.attribute(link.c_str());
    const std::string href = w.name(Ns::R, "href");
    pugi::xml_attribute found;
    findOutsideBoxes(w, element, [&](const pugi::xml_node& n) {
        if (!w.is(n, Ns::V, "imagedata"))
            return false;
        // r:href is tried before r:id on each imagedata, and either is taken only when `external`
        // says its relationship is external.
        for (const std::string& name : {href, id}) {
            const pugi::xml_attribute attribute = n.attribute(name.c_str());
            if (attribute && external(QString::fromUtf8(attribute.value()))) {
                found = attribute;
                return true;
            }
        }
        return false;
    });
    return found;
}

} // namespace scribane::word
