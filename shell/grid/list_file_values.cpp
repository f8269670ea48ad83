// The list files' column values and the lines made from them.
#include "shell/grid/list_file_values.h"

#include "jobmodel/search_line.h"
#include "platform/rtl/exception.h"
#include "shell/office_pages/default_office_form.h"

#include <QFileInfo>

namespace scribane {

// QFileInfo::suffix is the text after the last dot, upper-cased here, so "list.Tab" gives tab and
// "a.b.csv" gives csv. A name with no dot has an empty suffix and is read as a workbook.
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
    // The values go over as they stand, and the two trailing arguments are left empty. Any
    // clamping of the search type or the look-in set happens inside create2, not here.
    return TSearchLine::create2(find, replace, searchType, ranges, matchCase, wholeWord, matchByte, highlight,
                                replaceHighlightColor, prompt, insideFieldCodes, firstOnly, skipIfIdentical,
                                QString(), QString());
}

TListFileValues TListFileValues::fromLine(const TSearchLine& line)
{
    // Each of the thirteen column values is read back from the line. TListFileValues holds no
    // formatting, so a line rebuilt from these values with makeLine carries none.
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
    // These are the eleven header texts for columns 3 to 13, in column order. listFileHeaders puts
    // the grid's two captions in front of them, and IsListFileHeader compares cell k against entry
    // k of that combined list.
    return {QStringLiteral("Search type"),        QStringLiteral("Search location"),
            QStringLiteral("Match Case"),         QStringLiteral("Whole Word"),
            QStringLiteral("Match Byte"),         QStringLiteral("Prompt"),
            QStringLiteral("Inside Field Codes"), QStringLiteral("First Only"),
            QStringLiteral("Highlight"),          QStringLiteral("skipIfIdentical"),
            QStringLiteral("replaceHighlightColor")};
}

bool IsListFileHeader(const QStringList& cells, const QStringList& headers)
{
    // An empty row is never a header, and neither is a row with more cells than there are headers.
    // A shorter row can be one: with thirteen headers, the row {"Find", "Replace"} is a header
    // when those two cells match the first two captions.
    if (cells.isEmpty() || cells.size() > headers.size())
        return false;
    for (qsizetype k = 0; k < cells.size(); ++k)
        if (cells[k].compare(headers[k], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

namespace {

// The most error text one import keeps; a longer text is cut and ends in
// "...".
constexpr qsizetype kMaxErrorText = 255;

} // namespace

QString TListFileCells::text(int row, int column, const QString& text)
{
    // A NUL or an unpaired surrogate makes the cell unreadable. The error is recorded, and "" is
    // returned so the caller can carry on with an empty value.
    if (text.contains(QChar(0)) || !QStringView(text).isValidUtf16()) {
        failed(row, column, QStringLiteral("the cell holds bytes that cannot be read as text"));
        return QString();
    }
    return text;
}

int TListFileCells::integer(int row, int column, const QString& cell)
{
    // The cell passes through text first. Unreadable bytes are therefore reported once, then read
    // as empty, which gives 0 without a second error.
    const QString trimmed = text(row, column, cell).trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    // The text is parsed in base 10: " 7 " gives 7, while "0x10", "3.5" and values outside the int
    // range fail.
    const int value = trimmed.toInt(&ok, 10);
    if (!ok)
        failed(row, column, QStringLiteral("\"%1\" is not an integer").arg(trimmed));
    // When parsing fails, the result is 0, not the column's default.
    return ok ? value : 0;
}

bool TListFileCells::boolean(int row, int column, const QString& cell, bool value)
{
    const QString trimmed = text(row, column, cell).trimmed();
    if (trimmed.isEmpty())
        return value;
    // A word the reader knows gives the same value whatever the fallback.
    const bool read = TdefaultOfficeForm::StrtoBool(trimmed, false);
    // "Yes" gives true with either fallback and is accepted. "maybe" gives false with one and true
    // with the other, so the error is recorded and `value` is returned.
    if (read != TdefaultOfficeForm::StrtoBool(trimmed, true)) {
        failed(row, column, QStringLiteral("\"%1\" is not a Boolean (true, false, yes, no, 1, -1 or 0)").arg(trimmed));
        return value;
    }
    return read;
}

void TListFileCells::errorValue(int row, int column, const QString& shown)
{
    failed(row, column, QStringLiteral("\"%1\" is an error value, not text").arg(shown));
}

void TListFileCells::failed(int row, int column, const QString& problem)
{
    // Columns count from 1, so column 3 is named by FHeaders[2]. A column outside 1 to
    // FHeaders.size() gets an empty name between the quotes.
    const QString name = column >= 1 && column <= FHeaders.size() ? FHeaders[column - 1] : QString();
    // Each error is one CRLF-ended line. Errors keep being appended after full() turns true; the
    // cut to length happens only in raiseErrors.
    FErrors += QStringLiteral("Row %1, column %2 (\"%3\"): %4\r\n").arg(row).arg(column).arg(name, problem);
}

void TListFileCells::rowFailed(int row, const QString& message)
{
    FErrors += QStringLiteral("Row %1: %2\r\n").arg(row).arg(message);
}

bool TListFileCells::full() const
{
    // full is true once the kept text passes 255 characters, the same limit raiseErrors cuts at.
    return FErrors.size() > kMaxErrorText;
}

void TListFileCells::raiseErrors() const
{
    if (FErrors.isEmpty())
        return;
    // Only the first 255 characters are shown, and "..." is added only when the text was longer. A
    // 300-character error text shows 255 characters followed by "...".
    QString shown = FErrors.left(kMaxErrorText);
    if (full())
        shown += QStringLiteral("...");
    // This throw is reached only when at least one error was recorded.
    throw EConvertError(QStringLiteral("Import Errors:\r\n\r\n") + shown);
}

bool IsBlankListLine(const TSearchLine& line)
{
    // Only an exactly empty find text counts as blank; a find text of spaces makes a real line.
    return line.Search_Box().isEmpty();
}

} // namespace scribane
