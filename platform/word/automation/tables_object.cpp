/*
 * Builds Word's Tables, Table, Cell, Rows and Columns objects over a story's text. storyTables
 * groups consecutive paragraphs by their outermost w:tbl into view spans. A TablePlace keeps a
 * table's node and the document generation, and it locates the table again before each read. It
 * raises the deleted-object error when the generation has changed or the table no longer appears.
 * Cell ranges come from scanning the paragraphs inside the w:tc, and Tables lists the tables that
 * meet a range's current live span.
 */
#include "platform/word/automation/tables_object.h"

#include "platform/word/automation/fields_object.h"
#include "platform/word/story/story_text.h"
#include "platform/word/word_error.h"

#include <functional>

namespace scribane::word {

using ole::OleVariant;

namespace {

// A table and the view span of its paragraphs and row ends.
struct TableSpan {
    pugi::xml_node table;
    int start = 0;
    int end = 0;
};

// The outermost w:tbl around `node` inside its story (null when none).
pugi::xml_node outermostTable(const XmlNames& names, const pugi::xml_node& node)
{
    pugi::xml_node outer;
    // The climb stops at a text box's content or at the body, so an outer table never claims a
    // box's paragraphs. The last w:tbl met on the way up is the outermost.
    for (pugi::xml_node up = node.parent(); up && !names.is(up, "txbxContent") && !names.is(up, "body"); up = up.parent())
        if (names.is(up, "tbl"))
            outer = up;
    return outer;
}

// The story's tables in document order.
std::vector<TableSpan> storyTables(const StoryText& text)
{
    const XmlNames& names = text.names();
    std::vector<TableSpan> tables;
    for (const StoryParagraph& paragraph : text.paragraphs()) {
        // A row's end stands for its w:tr, which lies inside the table too.
        const pugi::xml_node table = outermostTable(names, paragraph.node);
        if (!table)
            continue;
        const int end = paragraph.start + paragraph.length;
        // A table's paragraphs are consecutive, so a new span starts when the outermost node
        // changes. Paragraphs at 0 to 4 and 5 to 9 of one table give the span 0 to 10.
        if (tables.empty() || tables.back().table != table)
            tables.push_back({table, paragraph.start, end});
        else
            tables.back().end = end;
    }
    return tables;
}

// The children named `local` of a table or row, through the content
// controls and custom XML that may wrap rows and cells.
void collectChildren(const XmlNames& names, const pugi::xml_node& node, const char* local, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (names.is(child, local))
            out.push_back(child);
        else if (names.is(child, "sdt") || names.is(child, "sdtContent") || names.is(child, "customXml"))
            collectChildren(names, child, local, out);
    }
}

std::vector<pugi::xml_node> childrenNamed(const XmlNames& names, const pugi::xml_node& node, const char* local)
{
    std::vector<pugi::xml_node> out;
    collectChildren(names, node, local, out);
    return out;
}

bool isInside(const pugi::xml_node& node, const pugi::xml_node& container)
{
    // A node counts as inside itself.
    for (pugi::xml_node up = node; up; up = up.parent())
        if (up == container)
            return true;
    return false;
}

// What the objects of one table share: where the table is.
struct TablePlace {
    std::shared_ptr<DocumentState> document;
    std::shared_ptr<StorySource> story;
    pugi::xml_node table;
    int generation = 0;

    StoryText& text() const
    {
        // Any change of generation makes the table read as deleted, even if its XML node survived.
        if (document->generation() != generation)
            raiseObjectDeleted();
        return liveStoryText(*document, story);
    }
    // The table's span now; raises when the table is gone.
    TableSpan locate() const
    {
        // The table is gone once its node is no longer the outermost table of any paragraph.
        for (const TableSpan& span : storyTables(text()))
            if (span.table == table)
                return span;
        raiseObjectDeleted();
    }
    [[noreturn]] void raiseNoMember() const { raiseNoCollectionMember(*document); }
};

// A count, as Rows and Columns give it.
class CountObject : public WordObject {
public:
    CountObject(std::shared_ptr<WordHost> host, std::function<int()> count) : WordObject(std::move(host))
    {
        addProperty(QStringLiteral("Count"), [count](const Arguments&) { return OleVariant(std::int32_t(count())); });
    }
};

// What a cell's text is reached through: Cell.Shape.TextFrame.TextRange.
class CellTextObject : public WordObject {
public:
    CellTextObject(std::shared_ptr<WordHost> host, const QString& member, std::function<OleVariant()> inner) : WordObject(std::move(host))
    {
        addProperty(member, [inner](const Arguments&) { return inner(); });
    }
};

// The w:tc of cell (row, column); raises when the table has none there.
pugi::xml_node cellNode(const TablePlace& place, int row, int column)
{
    // The table is checked first, so a deleted table raises the deleted-object error, not the
    // missing-member one.
    place.locate();
    const XmlNames& names = place.text().names();
    const std::vector<pugi::xml_node> rows = childrenNamed(names, place.table, "tr");
    // Rows and cells are counted as they stand in the XML, 1-based, so column numbers follow the
    // w:tc elements a row actually has.
    if (row < 1 || row > int(rows.size()))
        place.raiseNoMember();
    const std::vector<pugi::xml_node> cells = childrenNamed(names, rows[size_t(row - 1)], "tc");
    if (column < 1 || column > int(cells.size()))
        place.raiseNoMember();
    return cells[size_t(column - 1)];
}

// The w:tc whose end a paragraph's cell mark is.
pugi::xml_node nearestCell(const XmlNames& names, const pugi::xml_node& paragraph)
{
    for (pugi::xml_node up = paragraph.parent(); up; up = up.parent())
        if (names.is(up, "tc"))
            return up;
    return {};
}

// The text of cell (row, column), its end-of-cell mark left out.
OleVariant cellRange(const std::shared_ptr<WordHost>& host, const TablePlace& place, int row, int column)
{
    const pugi::xml_node tc = cellNode(place, row, column);
    const StoryText& text = place.text();
    int start = -1;
    int end = -1;
    for (const StoryParagraph& paragraph : text.paragraphs()) {
        // Row-end marks belong to the row, so they are skipped. Paragraphs of a nested table
        // inside the cell are included.
        if (paragraph.isRowEnd || !isInside(paragraph.node, tc))
            continue;
        if (start < 0)
            start = paragraph.start;
        end = paragraph.start + paragraph.length;
        // Only the cell's own final mark is dropped, and only when it is in view. The last
        // paragraph of a nested cell keeps its mark because its nearest w:tc is the inner one. For
        // a cell holding "ab" at 10 with its mark at 12, the range is 10 to 12.
        if (paragraph.lastOfCell && paragraph.markInView && nearestCell(text.names(), paragraph.node) == tc)
            --end;
    }
    // A cell with no paragraph in the view collapses to the table's start.
    if (start < 0)
        start = end = place.locate().start;
    // max keeps the end from falling before the start.
    return makeRangeObject(host, place.document, place.story, start, std::max(start, end));
}

class CellObject : public WordObject {
public:
    CellObject(std::shared_ptr<WordHost> host, const TablePlace& place, int row, int column) : WordObject(std::move(host)), FDocument(place.document)
    {
        addProperty(QStringLiteral("RowIndex"), [row](const Arguments&) { return OleVariant(std::int32_t(row)); });
        addProperty(QStringLiteral("ColumnIndex"), [column](const Arguments&) { return OleVariant(std::int32_t(column)); });
        const std::shared_ptr<WordHost> shared = hostPointer();
        // The place is copied into the lambda, so each Range call locates the table again on its
        // own.
        addProperty(QStringLiteral("Range"), [shared, place, row, column](const Arguments&) { return cellRange(shared, place, row, column); });
        // Cell.Shape.TextFrame.TextRange: the same text.
        addProperty(QStringLiteral("Shape"), [shared, place, row, column](const Arguments&) {
            // Checks the cell now, so Shape raises at once for a missing cell. The TextRange at
            // the end of the chain reads the range only when asked.
            cellNode(place, row, column);
            const auto range = [shared, place, row, column] { return cellRange(shared, place, row, column); };
            const auto frame = [shared, range] { return makeObject<CellTextObject>(shared, QStringLiteral("TextRange"), range); };
            return makeObject<CellTextObject>(shared, QStringLiteral("TextFrame"), frame);
        });
    }

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    std::shared_ptr<DocumentState> FDocument;
};

class TableObject : public WordObject {
public:
    TableObject(std::shared_ptr<WordHost> host, TablePlace place) : WordObject(std::move(host)), FPlace(std::move(place))
    {
        addProperty(QStringLiteral("Rows"), [this](const Arguments&) {
            // Checks at creation; the count lambda copies the place and checks again at each
            // Count.
            FPlace.locate();
            return makeObject<CountObject>(hostPointer(), [place = FPlace] {
                place.locate();
                return int(childrenNamed(place.text().names(), place.table, "tr").size());
            });
        });
        addProperty(QStringLiteral("Columns"), [this](const Arguments&) {
            FPlace.locate();
            return makeObject<CountObject>(hostPointer(), [place = FPlace] { return columnCount(place); });
        });
        addMethod(QStringLiteral("Cell"), {QStringLiteral("Row"), QStringLiteral("Column")}, [this](const Arguments& args) {
            // Both indexes are required, so a missing one raises the parameter-not-optional error
            // instead of reading as 0.
            if (args.value(0).isMissing() || args.value(1).isMissing())
                throw ole::EOleSysError(ole::DISP_E_PARAMNOTOPTIONAL);
            FPlace.locate();
            return makeObject<CellObject>(hostPointer(), FPlace, args.value(0).toInt(), args.value(1).toInt());
        });
        addProperty(QStringLiteral("Range"), [this](const Arguments&) {
            const TableSpan span = FPlace.locate();
            return makeRangeObject(hostPointer(), FPlace.document, FPlace.story, span.start, span.end);
        });
    }

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FPlace.document; }

private:
    // The table grid's columns; without a grid, the most cells a row has.
    static int columnCount(const TablePlace& place)
    {
        place.locate();
        const XmlNames& names = place.text().names();
        // A grid with gridCol entries decides the count. Otherwise the widest row does: rows of 2,
        // 4 and 3 cells give 4.
        const int grid = int(childrenNamed(names, names.child(place.table, "tblGrid"), "gridCol").size());
        if (grid > 0)
            return grid;
        int most = 0;
        for (const pugi::xml_node& row : childrenNamed(names, place.table, "tr"))
            most = std::max(most, int(childrenNamed(names, row, "tc").size()));
        return most;
    }

    TablePlace FPlace;
};

class TablesObject : public WordObject {
public:
    TablesObject(std::shared_ptr<WordHost> host, std::shared_ptr<RangeState> range) : WordObject(std::move(host)), FRange(std::move(range))
    {
        addProperty(QStringLiteral("Count"), [this](const Arguments&) { return OleVariant(std::int32_t(tables().size())); });
        addProperty(
            QStringLiteral("Item"),
            [this](const Arguments& args) {
                const std::vector<TableSpan> found = tables();
                const int index = args.value(0).toInt();
                if (index < 1 || index > int(found.size()))
                    raiseNoCollectionMember(*FRange->document);
                // The table object takes the document's current generation, so a later change of
                // generation makes it raise as deleted.
                return makeObject<TableObject>(hostPointer(), TablePlace{FRange->document, FRange->story, found[size_t(index - 1)].table,
                                                                         FRange->document->generation()});
            },
            {}, {QStringLiteral("Index")});
        setDefaultMember(QStringLiteral("Item"));
    }

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FRange->document; }

private:
    // The tables meeting the range: overlapping it, or holding a collapsed range.
    std::vector<TableSpan> tables() const
    {
        FRange->check();
        // A story without a part has no text, and so no tables.
        if (!FRange->text)
            return {};
        const LiveSpan span = FRange->current();
        std::vector<TableSpan> found = storyTables(*FRange->text);
        std::erase_if(found, [&span](const TableSpan& table) {
            // A collapsed range meets a table when it stands inside [start, end), and a wider
            // range when the spans overlap. For a table at 10 to 20, an insertion point at 20
            // meets none, while the range 15 to 25 meets it.
            return span.start == span.end ? !(table.start <= span.start && span.start < table.end)
                                          : !(table.start < span.end && span.start < table.end);
        });
        return found;
    }

    std::shared_ptr<RangeState> FRange;
};

} // namespace

OleVariant makeRangeTables(const std::shared_ptr<WordHost>& host, const std::shared_ptr<RangeState>& range)
{
    // The range is checked when the collection is made, and again at each Count or Item.
    range->check();
    return makeObject<TablesObject>(host, range);
}

OleVariant makeFirstTable(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                          const std::shared_ptr<StorySource>& story, const QString& what)
{
    // An empty placeholder story has no text to scan, so it raises the no-table error, like a
    // story without tables.
    if (!story->isEmptyPlaceholder()) {
        const std::vector<TableSpan> tables = storyTables(liveStoryText(*document, story));
        if (!tables.empty())
            return makeObject<TableObject>(host, TablePlace{document, story, tables.front().table, document->generation()});
    }
    raiseDocumentError(document->model().displayName(), QStringLiteral(": %1 holds no table.").arg(what));
}

} // namespace scribane::word
