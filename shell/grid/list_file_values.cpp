// The list files' column values and the lines made from them.
#include "shell/grid/list_file_values.h"

#include "jobmodel/search_line.h"

#include <QFileInfo>

namespace scribane {

TListFileKind ListFileKind(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("TAB"))
        return TListFileKind::tab;
    if (ext == QLatin1String("CSV"))
        return TListFileKind::csv;
    return TListFileKind::workbook;
}

std::unique_ptr<TSearchLine> TListFileValues::makeLine() const
{
    return TSearchLine::create2(find, replace, searchType, ranges, matchCase, wholeWord, matchByte, highlight,
                                replaceHighlightColor, prompt, insideFieldCodes, firstOnly, skipIfIdentical,
                                QString(), QString());
}

TListFileValues TListFileValues::fromLine(const TSearchLine& line)
{
    TListFileValues v;
    v.find = line.Search_Box();
    v.replace = line.Replace_Box();
    v.searchType = line.SearchType();
    v.ranges = line.Ranges();
    v.matchCase = line.Match_Case();
    v.wholeWord = line.Whole_Word();
    v.matchByte = line.MatchByte();
    v.prompt = line.Prompt();
    v.insideFieldCodes = line.InsideFieldCodes();
    v.firstOnly = line.FirstOnly();
    v.highlight = line.Highlight();
    v.skipIfIdentical = line.SkipIfIdentical();
    v.replaceHighlightColor = line.ReplaceHighlightColor();
    return v;
}

QStringList ListFileFixedHeaders()
{
    return {QStringLiteral("Search type"),        QStringLiteral("Search location"),
            QStringLiteral("Match Case"),         QStringLiteral("Whole Word"),
            QStringLiteral("Match Byte"),         QStringLiteral("Prompt"),
            QStringLiteral("Inside Field Codes"), QStringLiteral("First Only"),
            QStringLiteral("Highlight"),          QStringLiteral("skipIfIdentical"),
            QStringLiteral("replaceHighlightColor")};
}

bool IsBlankListLine(const TSearchLine& line)
{
    return line.Search_Box().isEmpty();
}

} // namespace scribane
