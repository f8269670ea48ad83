/*
 * Reads and edits bookmark markers in a story's XML. storyBookmarks walks the story, pairs each
 * bookmarkStart with the later bookmarkEnd of the same id, and records view offsets.
 * insertBookmarkMarkers places new markers through insertElementAt, which may split a text element
 * or run. After a split the StoryText is rebuilt before another view position is resolved.
 * insertBookmarkMarkersBeside and fallbackBookmarkOf work only from existing marker nodes and
 * never rebuild.
 */
#include "platform/word/model/bookmarks.h"

#include "platform/word/story/revisions.h"
#include "platform/word/story/story_walk.h"
#include "platform/word/story/story_xml.h"
#include "platform/word/story/text_box_fallback.h"

#include <map>

namespace scribane::word {

namespace {

// The last paragraph below `node` (a row), or null.
pugi::xml_node lastParagraphIn(const XmlNames& w, const pugi::xml_node& node)
{
    // Searches from the last child backwards and descends first, so in a table row it returns the
    // last paragraph of the last cell.
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (w.is(child, "p"))
            return child;
        if (pugi::xml_node inner = lastParagraphIn(w, child))
            return inner;
    }
    return {};
}

// Puts a new element `local` at the point just before view character `pos`
// (after the story's last character when pos is its length).
pugi::xml_node insertElementAt(const StoryText& text, int pos, const char* local, bool& split)
{
    const XmlNames& w = text.names();
    const std::string name = w.q(local);
    const Piece* piece = text.pieceAt(pos);
    // No piece means the position is past the last character; the marker is appended to the last
    // paragraph that is not a row end, or null is returned when there is none.
    if (!piece) {
        for (auto it = text.paragraphs().rbegin(); it != text.paragraphs().rend(); ++it)
            if (!it->isRowEnd) {
                pugi::xml_node paragraph = it->node;
                return paragraph.append_child(name.c_str());
            }
        return {};
    }
    pugi::xml_node node = piece->node;
    switch (piece->kind) {
    case PieceKind::ParagraphMark:
    // The marker becomes the last child of the piece's node.
    case PieceKind::CellEnd: return node.append_child(name.c_str());
    case PieceKind::RowEnd: {
        // A row end has no paragraph of its own, so the marker goes into the row's last paragraph.
        pugi::xml_node paragraph = lastParagraphIn(w, node);
        return paragraph ? paragraph.append_child(name.c_str()) : pugi::xml_node();
    }
    case PieceKind::FieldCodeAttribute:
    case PieceKind::FieldBegin:
    case PieceKind::FieldEnd:
        // For a simple field, the marker goes before the whole field at its begin or code, and
        // inside it at the end; other field pieces fall through to the run handling.
        if (w.is(node, "fldSimple")) {
            if (piece->kind == PieceKind::FieldEnd)
                return node.append_child(name.c_str());
            return node.parent().insert_child_before(name.c_str(), node);
        }
        break;
    case PieceKind::Text:
    case PieceKind::FieldCode: {
        // E.g. a piece starting at view 10 with nodeOffset 0 and pos 13 gives offset 3; the
        // element splits after its third character and node becomes the second half. Offset 0
        // needs no split.
        const int offset = piece->nodeOffset + (pos - piece->start);
        if (offset > 0) {
            node = splitTextElement(node, offset);
            split = true;
        }
        break;
    }
    default: break;
    }
    const pugi::xml_node before = enclosingRun(w, node);
    splitRunBefore(w, node);
    const pugi::xml_node run = enclosingRun(w, node);
    // A changed enclosing run shows that splitRunBefore split a run, which also makes the pieces
    // stale.
    split = split || run != before;
    // A node outside any run gets the marker directly before it.
    if (!run)
        return node.parent().insert_child_before(name.c_str(), node);
    // The marker becomes a sibling of the run rather than a child, keeping it at run level.
    return run.parent().insert_child_before(name.c_str(), run);
}

} // namespace

std::vector<BookmarkInfo> storyBookmarks(const StoryText& text)
{
    const XmlNames& w = text.names();
    std::vector<BookmarkInfo> bookmarks;
    // Maps an id to its index in bookmarks while the start is unmatched; a repeated start id
    // overwrites the entry, so a later end pairs with the newer start.
    std::map<QString, size_t> open;
    walkStoryNodes(text, [&](const pugi::xml_node& node, int offset, bool leaving) {
        // Only entering a node matters; markers are empty elements.
        if (leaving)
            return true;
        if (w.is(node, "bookmarkStart")) {
            BookmarkInfo bookmark;
            bookmark.name = QString::fromUtf8(w.attr(node, "name").value());
            bookmark.id = QString::fromUtf8(w.attr(node, "id").value());
            bookmark.start = node;
            bookmark.startOffset = offset;
            // The end defaults to the start, so a start with no end is an empty span.
            bookmark.endOffset = offset;
            open[bookmark.id] = bookmarks.size();
            bookmarks.push_back(std::move(bookmark));
        } else if (w.is(node, "bookmarkEnd")) {
            const auto found = open.find(QString::fromUtf8(w.attr(node, "id").value()));
            if (found != open.end()) {
                BookmarkInfo& bookmark = bookmarks[found->second];
                bookmark.end = node;
                // An end before its start clamps to an empty span instead of a negative one.
                bookmark.endOffset = std::max(offset, bookmark.startOffset);
                // Erasing means a second end with the same id is ignored.
                open.erase(found);
            }
        }
        return true;
    });
    return bookmarks;
}

bool isValidBookmarkName(const QString& name)
{
    // E.g. "_Toc1" fails because its first character is not a letter; isLetter accepts non-ASCII
    // letters too.
    if (name.isEmpty() || name.size() > 40 || !name.front().isLetter())
        return false;
    for (QChar c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    return true;
}

void removeBookmarkMarkers(const BookmarkInfo& bookmark)
{
    // Null markers are skipped, so a bookmark missing its end removes only its start.
    if (pugi::xml_node end = bookmark.end)
        end.parent().remove_child(end);
    if (pugi::xml_node start = bookmark.start)
        start.parent().remove_child(start);
}

BookmarkInfo insertBookmarkMarkers(StoryText& text, int start, int end, const QString& name, const QString& id, bool& runsSplit)
{
    BookmarkInfo added;
    const XmlNames& w = text.names();
    const QByteArray idBytes = id.toUtf8();
    runsSplit = false;
    bool split = false;
    // The end goes in first; if it split anything the pieces are stale, so the story is rebuilt
    // before start is looked up.
    pugi::xml_node endMarker = insertElementAt(text, end, "bookmarkEnd", split);
    if (!endMarker)
        return added;
    endMarker.append_attribute(w.q("id").c_str()) = idBytes.constData();
    if (split)
        text.rebuild();
    runsSplit = split;
    split = false;
    // For an empty span the start goes directly before the end marker, so it cannot be resolved to
    // a spot after it.
    pugi::xml_node startMarker = start == end ? endMarker.parent().insert_child_before(w.q("bookmarkStart").c_str(), endMarker)
                                              : insertElementAt(text, start, "bookmarkStart", split);
    if (!startMarker) {
        // Removes the end marker so no unmatched end is left; any runs already split stay split,
        // and runsSplit still reports it.
        endMarker.parent().remove_child(endMarker);
        return added;
    }
    startMarker.append_attribute(w.q("id").c_str()) = idBytes.constData();
    startMarker.append_attribute(w.q("name").c_str()) = name.toUtf8().constData();
    if (split)
        text.rebuild();
    runsSplit = runsSplit || split;
    added.name = name;
    added.id = id;
    added.start = startMarker;
    added.end = endMarker;
    // The offsets are the requested view positions, not read back from the rebuilt story.
    added.startOffset = start;
    added.endOffset = end;
    return added;
}

BookmarkInfo insertBookmarkMarkersBeside(const XmlNames& w, const BookmarkInfo& other, const QString& name, const QString& id)
{
    BookmarkInfo added;
    // Both markers must exist, as the new ones are placed relative to them.
    if (!other.start || !other.end)
        return added;
    const QByteArray idBytes = id.toUtf8();
    pugi::xml_node start = other.start.parent().insert_child_before(w.q("bookmarkStart").c_str(), other.start);
    start.append_attribute(w.q("id").c_str()) = idBytes.constData();
    start.append_attribute(w.q("name").c_str()) = name.toUtf8().constData();
    // Copying the column range makes a table-column bookmark cover the same columns.
    for (const char* local : {"colFirst", "colLast", "displacedByCustomXml"})
        if (pugi::xml_attribute value = w.attr(other.start, local))
            start.append_attribute(value.name()) = value.value();
    // Placing the end after the other's end nests the new span around the old one.
    pugi::xml_node end = other.end.parent().insert_child_after(w.q("bookmarkEnd").c_str(), other.end);
    end.append_attribute(w.q("id").c_str()) = idBytes.constData();
    if (pugi::xml_attribute value = w.attr(other.end, "displacedByCustomXml"))
        end.append_attribute(value.name()) = value.value();
    added.name = name;
    added.id = id;
    added.start = start;
    added.end = end;
    added.startOffset = other.startOffset;
    added.endOffset = other.endOffset;
    return added;
}

BookmarkInfo fallbackBookmarkOf(const XmlNames& w, const BookmarkInfo& bookmark, const QString& name)
{
    BookmarkInfo found;
    pugi::xml_node box = bookmark.start.parent();
    // Climbs to the enclosing text-box content; a bookmark outside any text box yields an empty
    // result.
    while (box && !w.is(box, "txbxContent"))
        box = box.parent();
    const pugi::xml_node copy = box ? fallbackCopyOf(w, box) : pugi::xml_node();
    if (!copy)
        return found;
    const QByteArray wanted = name.toUtf8();
    const std::string startName = w.q("bookmarkStart");
    const std::string endName = w.q("bookmarkEnd");
    const std::string idName = w.q("id");
    const std::string nameName = w.q("name");
    // Takes the first start with the wanted name; its end is then matched by the copy's own id,
    // which can differ from the read copy's id.
    for (const pugi::xpath_node& start : copy.select_nodes((".//" + startName).c_str())) {
        if (wanted != start.node().attribute(nameName.c_str()).value())
            continue;
        found.start = start.node();
        found.name = name;
        found.id = QString::fromUtf8(found.start.attribute(idName.c_str()).value());
        for (const pugi::xpath_node& end : copy.select_nodes((".//" + endName).c_str()))
            if (found.id == QString::fromUtf8(end.node().attribute(idName.c_str()).value())) {
                found.end = end.node();
                break;
            }
        // Stops after the first name match, even if its end was not found.
        break;
    }
    return found;
}

long long highestBookmarkId(Package& package)
{
    return highestIdInStoryParts(package);
}

} // namespace scribane::word
