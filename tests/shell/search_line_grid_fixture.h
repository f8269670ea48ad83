/*
 * Test helpers for building and reading a search-line grid. makeLine creates a TSearchLine with
 * the given Find and Replace texts. fillGrid appends one row per pair, in order, handing each line
 * to the grid. findTexts and numberTexts read the Find column and the number column back in
 * display order, so tests can compare them with a literal list.
 */
#pragma once
// A search-line grid filled with lines of given Find and Replace texts.

#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"
#include "shell/grid/search_line_grid.h"

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace scribane::testing {

inline std::unique_ptr<TSearchLineBase> makeLine(const QString& find, const QString& replace = QString())
{
    auto line = create<TSearchLine>();
    line->SetSearch_Box(find);
    line->SetReplace_Box(replace);
    return line;
}

inline void fillGrid(TSearchLineGrid& grid, const std::vector<std::pair<QString, QString>>& rows)
{
    for (const auto& [find, replace] : rows)
        grid.appendRow(makeLine(find, replace));
}

inline QStringList findTexts(const TSearchLineGrid& grid)
{
    QStringList texts;
    for (int i = 0; i < grid.rowCount(); ++i) {
        const TSearchLineBase* line = grid.row(i)->searchLine();
        texts.append(line ? line->Search_Box() : QStringLiteral("<none>"));
    }
    return texts;
}

inline QStringList numberTexts(const TSearchLineGrid& grid)
{
    QStringList texts;
    for (int i = 0; i < grid.rowCount(); ++i)
        texts.append(grid.row(i)->text(TSearchLineGrid::colNumber));
    return texts;
}

} // namespace scribane::testing
