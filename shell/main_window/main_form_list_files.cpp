// TForm1's search-line list files: the choice by file kind, the lines made
// from imported values, and the tab-separated and CSV files.
#include "shell/main_window/main_form.h"

#include "foundation/text/ansi_text_file.h"
#include "foundation/text/format.h"
#include "jobmodel/search_line.h"
#include "persistence/object_lists.h"
#include "platform/rtl/exception.h"
#include "shell/grid/list_file_values.h"
#include "shell/grid/search_line_grid.h"

#include <QCoreApplication>

namespace scribane {

namespace {

// One text line of a list file and the line break that ended it (CR LF,
// LF or CR; empty for a last line without one).
struct TTextLine {
    QString text;
    QString lineBreak;
};

// The lines of `text` with their breaks, so that a quoted field that spans
// lines keeps each break as the file has it. A final line break adds no
// empty line.
QList<TTextLine> textLinesWithBreaks(const QString& text)
{
    QList<TTextLine> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        const bool crlf = c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n');
        const qsizetype breakLength = crlf ? 2 : 1;
        lines.append({text.mid(start, i - start), text.mid(i, breakLength)});
        i += breakLength - 1;
        start = i + 1;
    }
    if (start < text.size())
        lines.append({text.mid(start), QString()});
    return lines;
}

// The number of line breaks in `text` (CR LF counting once).
int lineBreakCount(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n') ||
            (text.at(i) == QLatin1Char('\r') && (i + 1 == text.size() || text.at(i + 1) != QLatin1Char('\n'))))
            ++count;
    }
    return count;
}

// The line number (from 1) of the line that holds the opening quote of the
// field still open after the line at position `lastLine` (from 0): each line
// the field took in left its line break in the parser's carried text.
int openFieldLineNumber(int lastLine, const QString& continuedFieldData)
{
    return lastLine - lineBreakCount(continuedFieldData) + 2;
}

} // namespace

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
    copyTreeToList(list);
    const TListFileKind kind = ListFileKind(filename);
    if (kind == TListFileKind::workbook)
        saveStringsToWorkbook(list, filename);
    else
        saveStringsToText(list, filename, kind);
}

void TForm1::addImportedLines(const std::vector<TListFileValues>& lines, TStringList* list)
{
    for (const TListFileValues& values : lines) {
        std::unique_ptr<TSearchLine> line = values.makeLine();
        if (!list) {
            myTree->appendRow(std::move(line));
            continue;
        }
        list->AddObject(line->Search_Box(), line.get());
        line.release();
    }
}

void TForm1::addStringsFromText(const QString& filename, TStringList* list, TListFileKind kind)
{
    const bool tab = kind == TListFileKind::tab;
    const QString delimiter = tab ? QStringLiteral("\t") : QStringLiteral(",");
    const auto clean = [tab](const QString& field) {
        bool notLastField = false;
        return tab ? retrieveTab(field, notLastField) : retrieveCSV(field, notLastField);
    };
    const QStringList headers = listFileHeaders();
    // Bytes the file's encoding does not define come as NUL characters: a
    // cell that holds one is no text and refuses the list.
    const QList<TTextLine> lines = textLinesWithBreaks(ReadAnsiTextFile(filename, TUndefinedBytes::nul));

    bool incompleteRecord = false;
    QStringList buffer;
    // The lines are added once the whole file has been read: a list with a
    // cell that cannot be read gives none.
    std::vector<TListFileValues> imported;
    TListFileCells cells(headers);
    int recordLine = 0;
    for (int i = 0; i < lines.size() && !cells.full(); ++i) {
        if (i % 1000 == 0)
            setStatusText(Format(QStringLiteral("Importing row %d"), {i + 1}));
        if (!incompleteRecord)
            recordLine = i + 1;
        const TTextLine& line = lines.at(i);
        parseCSVintoBuffer2(line.text, line.lineBreak.isEmpty() ? QStringLiteral("\r\n") : line.lineBreak, delimiter,
                            incompleteRecord, buffer);
        const bool header = i == 0 && buffer.size() >= 3 &&
                            IsListFileHeader({clean(buffer.at(0)), clean(buffer.at(1)), clean(buffer.at(2))}, headers);
        if (!incompleteRecord && !header && !buffer.isEmpty()) {
            // Every record starts from the columns' defaults.
            TListFileValues values;
            const auto has = [&buffer](int column) { return buffer.size() > column; };
            const auto field = [&](int column) { return clean(buffer.at(column)); };
            const auto text = [&](int column) { return cells.text(recordLine, column + 1, field(column)); };
            const auto integer = [&](int column, int& value) {
                if (has(column))
                    value = cells.integer(recordLine, column + 1, field(column));
            };
            const auto boolean = [&](int column, bool& value) {
                if (has(column))
                    value = cells.boolean(recordLine, column + 1, field(column), value);
            };
            values.find = text(0);
            values.replace = has(1) ? text(1) : QString();
            integer(2, values.searchType);
            integer(3, values.ranges);
            boolean(4, values.matchCase);
            boolean(5, values.wholeWord);
            boolean(6, values.matchByte);
            boolean(7, values.prompt);
            boolean(8, values.insideFieldCodes);
            boolean(9, values.firstOnly);
            integer(10, values.highlight);
            boolean(11, values.skipIfIdentical);
            integer(12, values.replaceHighlightColor);
            if (!values.find.isEmpty())
                imported.push_back(values);
        }
        // The window stays painted and answers during a long import.
        QCoreApplication::processEvents();
    }
    cells.raiseErrors();
    if (incompleteRecord) {
        // The file ended inside a quoted field: the record it belongs to
        // was never complete, and reading on would only guess.
        throw EReadError(Format(QStringLiteral("The quoted field that begins on line %d of \"%s\" has no closing "
                                               "quote: the file ends inside it"),
                                {openFieldLineNumber(static_cast<int>(lines.size()) - 1, continuedFieldData),
                                 filename}));
    }
    addImportedLines(imported, list);
    setStatusText(Format(QStringLiteral("Done. Imported rows: %d"), {static_cast<int>(imported.size())}));
}

void TForm1::saveStringsToText(TStringList* list, const QString& filename, TListFileKind kind)
{
    const bool csv = kind == TListFileKind::csv;
    const QString delimiter = csv ? QStringLiteral(",") : QStringLiteral("\t");
    const auto textLine = [csv, &delimiter](QStringList fields) {
        if (csv)
            for (QString& field : fields) {
                field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                field = QLatin1Char('"') + field + QLatin1Char('"');
            }
        return fields.join(delimiter) + QStringLiteral("\r\n");
    };
    const auto number = [](int value) { return QString::number(value); };

    QString text = textLine(listFileHeaders());
    for (int k = 0; list && k < list->Count(); ++k) {
        setStatusText(Format(QStringLiteral("Exporting row %d"), {k + 1}));
        const auto* line = qobject_cast<TSearchLine*>(list->Objects(k));
        if (!line || IsBlankListLine(*line))
            continue;
        const TListFileValues v = TListFileValues::fromLine(*line);
        text += textLine({v.find, v.replace, number(v.searchType), number(v.ranges), BooltoStr(v.matchCase),
                          BooltoStr(v.wholeWord), BooltoStr(v.matchByte), BooltoStr(v.prompt),
                          BooltoStr(v.insideFieldCodes), BooltoStr(v.firstOnly), number(v.highlight),
                          BooltoStr(v.skipIfIdentical), number(v.replaceHighlightColor)});
    }

    WriteAnsiTextFile(filename, text);
}

} // namespace scribane
