// TForm1's search-line list files: the choice by file kind, the lines made
// from imported values, and the tab-separated and CSV files.
#include "shell/main_form.h"

#include "jobmodel/search_line.h"
#include "persistence/object_lists.h"
#include "platform/rtl/exception.h"
#include "shell/search_line_grid.h"

namespace scribane {

// The file kind from ListFileKind picks the reader: workbooks go to the workbook reader, and every
// other kind goes to the text reader, which is given that kind.
void TForm1::addStrings(const QString& filename, TStringList* list)
{
    const TListFileKind kind = ListFileKind(filename);
    if (kind == TListFileKind::workbook)
        addStringsFromWorkbook(filename, list);
    else
        addStringsFromText(filename, list, kind);
}

void TForm1::saveStrings(TStringList* list, const QString& filename)
{
    // The grid's rows are copied into `list` first, so the writer below writes what the grid holds
    // now and not what the list held before.
    copyTreeToList(list);
    const TListFileKind kind = ListFileKind(filename);
    if (kind == TListFileKind::workbook)
        saveStringsToWorkbook(list, filename);
    else
        saveStringsToText(list, filename, kind);
}

// With no list, the imported line becomes a new grid row that owns it. With a list, the line is
// added as the object of an entry keyed by its Search_Box text.
void TForm1::addImportedLine(const TListFileValues& values, TStringList* list)
{
    std::unique_ptr<TSearchLine> line = values.makeLine();
    if (!list) {
        myTree->appendRow(std::move(line));
        return;
    }
    list->AddObject(line->Search_Box(), line.get());
    // release stops the unique_ptr from freeing the line, because the list entry now points to it.
    // Without this step that entry would point to a freed line.
    line.release();
}

void TForm1::addStringsFromText(const QString& filename, TStringList* list, TListFileKind kind)
{
    (void)filename;
    (void)list;
    (void)kind;
    throw ENotImplemented(QStringLiteral("Not implemented: search-line list files"));
}

void TForm1::saveStringsToText(TStringList* list, const QString& filename, TListFileKind kind)
{
    (void)filename;
    (void)list;
    (void)kind;
    throw ENotImplemented(QStringLiteral("Not implemented: search-line list files"));
}

} // namespace scribane
