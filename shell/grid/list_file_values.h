#pragma once
// The search lines' list files: thirteen columns (find text, replacement,
// search type, look-in set, match case, whole word, match byte, prompt,
// inside field codes, first only, highlight, skip if identical, highlight
// colour), kept as a tab-separated file, a CSV file or an Excel workbook.

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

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

// Whether the first cells of a list file's first row are its header: each
// cell equals the header text of its column in any letter case.
bool IsListFileHeader(const QStringList& cells, const QStringList& headers);

// Reads the cells of a list file's rows that the import takes, each as its
// column's type, and keeps the cells that cannot be read, each named by its
// row, column (both from 1) and header. Every cell is read as text first:
// an error value, a NUL character (which also stands for bytes the file's
// encoding does not define, TUndefinedBytes::nul) or half of a surrogate
// pair is no text. A list with such a cell is refused as a whole.
class TListFileCells {
public:
    // `headers`: the header texts of the thirteen columns.
    explicit TListFileCells(QStringList headers) : FHeaders(std::move(headers)) {}

    // A text cell: its text; "" when it is no text.
    QString text(int row, int column, const QString& text);
    // An integer cell: its trimmed text in decimal, 0 when empty.
    int integer(int row, int column, const QString& text);
    // A Boolean cell: true, false, yes, no, 1, -1 or 0 in any letter case;
    // `value` (the column's default) when empty.
    bool boolean(int row, int column, const QString& text, bool value);
    // Records a cell holding an error value (shown as "#DIV/0!").
    void errorValue(int row, int column, const QString& shown);
    // Records a row that could not be read at all.
    void rowFailed(int row, const QString& message);

    // Whether so many errors are kept that the rest would not be shown.
    bool full() const;
    // Raises EConvertError with "Import Errors:" and the kept errors (about
    // the first 255 characters of them) when there are any.
    void raiseErrors() const;

private:
    void failed(int row, int column, const QString& problem);
    QStringList FHeaders;
    QString FErrors;
};

} // namespace scribane
