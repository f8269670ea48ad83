#pragma once
// The search lines' list files: thirteen columns (find text, replacement,
// search type, look-in set, match case, whole word, match byte, prompt,
// inside field codes, first only, highlight, skip if identical, highlight
// colour), kept as a tab-separated file, a CSV file or an Excel workbook.

#include <QString>
#include <QStringList>

#include <memory>

namespace scribane {

class TSearchLine;

// The kind of a list file, from its extension (any letter case): ".TAB",
// ".CSV", anything else a workbook.
enum class TListFileKind { tab, csv, workbook };
TListFileKind ListFileKind(const QString& fileName);

// The thirteen values of one line, starting at each column's default.
struct TListFileValues {
    QString find;
    QString replace;
    int searchType = 0;
    int ranges = 7;
    bool matchCase = false;
    bool wholeWord = false;
    bool matchByte = false;
    bool prompt = false;
    bool insideFieldCodes = false;
    bool firstOnly = false;
    int highlight = 0;
    bool skipIfIdentical = true;
    int replaceHighlightColor = 65535;

    // A new line made from the values with no formatting (the line's own
    // constructor turns a negative search type into 0 and a look-in set of
    // 0 into 1).
    std::unique_ptr<TSearchLine> makeLine() const;
    static TListFileValues fromLine(const TSearchLine& line);
};

// Whether a line is a blank row of the grid: no find text. A list file holds
// no such line (a reader skips it), so export leaves it out.
bool IsBlankListLine(const TSearchLine& line);

// The texts of columns 3 to 13 of the header row ("Search type", ...,
// "replaceHighlightColor"); columns 1 and 2 are the grid's captions.
QStringList ListFileFixedHeaders();

} // namespace scribane
