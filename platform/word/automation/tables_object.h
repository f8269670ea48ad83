#pragma once
// Word's Tables collection of a Range, Table, its Rows and Columns counts,
// and Cell (with its Range, and a Shape whose TextFrame.TextRange is the
// same text). A table is a w:tbl not nested in another table of its story;
// a Table holds its w:tbl and finds it again at every call, raising "The
// object has been deleted." once an edit removed it. Cell(i, k) is the k-th
// cell of row i as the row holds it (merged cells are one cell).

#include "platform/word/automation/range_object.h"

namespace scribane::word {

// Range.Tables: the tables of the range's story that meet it.
ole::OleVariant makeRangeTables(const std::shared_ptr<WordHost>& host, const std::shared_ptr<RangeState>& range);
// The first table of a story (a shape's text); raises naming `what` when
// the story holds none.
ole::OleVariant makeFirstTable(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                               const std::shared_ptr<StorySource>& story, const QString& what);

} // namespace scribane::word
