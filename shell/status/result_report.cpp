/*
 * Builds the job's result report as HTML, CSV, tab-separated text or XML, and produces the plain
 * texts that are copied out of the result lists. SnapshotRows copies each list's top-level rows
 * and their direct children into TReportRow values, which the snapshot's sections hold.
 * FormattedReport picks the line builder for a format number. Each builder walks sectionsOf,
 * renders every row through rowsText with that format's escaping, and FormattedReport ends every
 * line with CRLF. WriteReportFile then writes the text, and ReportFileProblem can check the target
 * beforehand.
 */
#include "shell/status/result_report.h"

#include "foundation/text/ansi_text_file.h"
#include "platform/rtl/exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <QUrl>

#include <unistd.h>

namespace scribane {

namespace {

const QString CRLF = QStringLiteral("\r\n");

const QString ReportStyleSheet = QStringLiteral(
    "body{font-family:sans-serif;margin:1em;color:#222}"
    "h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.5em}"
    "table{border-collapse:collapse}"
    "th,td{border:1px solid #c8d0da;padding:.2em .5em;text-align:left;vertical-align:top;white-space:pre-wrap}"
    "th{background:#eef2f7}");

// A character that XML 1.0 cannot carry at all (a control character other
// than tab, line feed and carriage return, an unpaired surrogate, U+FFFE,
// U+FFFF) becomes U+FFFD, so the report stays well-formed.
QString xmlCharacters(const QString& text)
{
    // Works on a copy in place; the string keeps its length, because each bad unit is swapped for
    // exactly one character.
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const char16_t c = result.at(i).unicode();
        // A well-formed surrogate pair is kept and both of its halves are skipped, so only
        // unpaired halves reach the test below.
        if (QChar::isHighSurrogate(c) && i + 1 < result.size() && QChar::isLowSurrogate(result.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        if (control || QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            result[i] = QChar(QChar::ReplacementCharacter);
    }
    return result;
}

// "&", "<" and ">" as entities.
QString entityEscape(const QString& text)
{
    // Characters are cleaned first, and "&" is replaced before "<" and ">", so the "&" of the
    // entities added later is not escaped again.
    QString result = xmlCharacters(text);
    result.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    result.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    result.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return result;
}

// XML element text: a carriage return as a reference, which a reader
// would otherwise turn into a line feed.
QString xmlTextEscape(const QString& text)
{
    return entityEscape(text).replace(QLatin1Char('\r'), QStringLiteral("&#13;"));
}

// An attribute value between double quotes: the quote, and the white space
// that a reader would otherwise turn into blanks, as references.
QString attributeEscape(const QString& text)
{
    // Example: the text a"b plus a line feed becomes a&quot;b&#10;, which a reader reads back
    // unchanged instead of normalizing the line feed to a blank.
    QString result = entityEscape(text);
    result.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    result.replace(QLatin1Char('\t'), QStringLiteral("&#9;"));
    result.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
    result.replace(QLatin1Char('\r'), QStringLiteral("&#13;"));
    return result;
}

// The link of a document: its address when it is a web address (its
// blanks and non-Latin letters percent-encoded, what is encoded already
// kept as it is), else the file URL of its path, every character outside
// the URL set percent-encoded.
QString documentLink(const QString& fileName)
{
    const bool web = fileName.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                     fileName.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (web) {
        // An address that QUrl still finds invalid in tolerant mode falls through to the file-URL
        // branch below.
        const QUrl address(fileName, QUrl::TolerantMode);
        if (address.isValid())
            return QString::fromLatin1(address.toEncoded(QUrl::FullyEncoded));
    }
    return QString::fromLatin1(QUrl::fromLocalFile(fileName).toEncoded(QUrl::FullyEncoded));
}

// A CSV field as RFC 4180 writes it: between double quotes, each double
// quote inside doubled.
QString csvQuote(QString text)
{
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A tab-separated field: as it stands, unless a tab, a line break or a
// double quote in it would split or bend the row; then quoted as in CSV.
QString tabField(const QString& text)
{
    // Example: a"b is written as "a""b", while ab stays ab.
    static const QString special = QStringLiteral("\t\r\n\"");
    for (const QChar c : text)
        if (special.contains(c))
            return csvQuote(text);
    return text;
}

bool hasOwnText(const TResultNodeData& row)
{
    // A row whose message is just its file name gets an empty message column, so the name is not
    // written twice.
    return row.text != row.filename;
}

QString htmlRow(const TReportRow& row)
{
    const TResultNodeData& d = row.data;
    // getRawFileNumber leaves the number cell empty for rows numbered 0.
    return QStringLiteral("  <tr><td>") + getRawFileNumber(d) + QStringLiteral("</td><td><a href=\"") +
           attributeEscape(documentLink(d.filename)) + QStringLiteral("\">") + entityEscape(d.filename) +
           QStringLiteral("</a></td><td>") +
           (hasOwnText(d) ? entityEscape(d.text) : QString()) + QStringLiteral("</td></tr>") + CRLF;
}

QString csvRow(const TReportRow& row)
{
    const TResultNodeData& d = row.data;
    return csvQuote(d.filename) + QLatin1Char(',') + getRawFileNumber(d) + QLatin1Char(',') +
           (hasOwnText(d) ? csvQuote(d.text) : QString()) + CRLF;
}

QString tabRow(const TReportRow& row)
{
    const TResultNodeData& d = row.data;
    return tabField(d.filename) + QLatin1Char('\t') + getRawFileNumber(d) + QLatin1Char('\t') +
           (hasOwnText(d) ? tabField(d.text) : QString()) + CRLF;
}

QString xmlRow(const TReportRow& row)
{
    const TResultNodeData& d = row.data;
    QString line = QStringLiteral("    <file number=\"") + getRawFileNumber(d) + QLatin1Char('"');
    // Counts of 0 and -1 (not applicable) get no attribute, but a child's count below is always
    // written, -1 included.
    if (d.count > 0)
        line += QStringLiteral(" count=\"") + QString::number(d.count) + QLatin1Char('"');
    if (hasOwnText(d) && !d.text.isEmpty())
        line += QStringLiteral(" message=\"") + attributeEscape(d.text) + QLatin1Char('"');
    line += QStringLiteral(" name=\"") + attributeEscape(d.filename) + QLatin1Char('"');
    // A document without child rows becomes one self-closing element.
    if (row.children.isEmpty())
        return line + QStringLiteral(" />") + CRLF;
    line += QLatin1Char('>') + CRLF;
    for (const TResultNodeData& child : row.children) {
        line += QStringLiteral("      <term count=\"") + QString::number(child.count) + QLatin1Char('"');
        // A row of its own kind under a document (the revision property's)
        // has no search text: its text is what it says.
        if (child.term.isEmpty() && !child.text.isEmpty())
            line += QStringLiteral(" message=\"") + attributeEscape(child.text) + QLatin1Char('"');
        line += QLatin1Char('>') + xmlTextEscape(child.term) + QStringLiteral("</term>") + CRLF;
    }
    return line + QStringLiteral("    </file>") + CRLF;
}

// Text that an XML comment can hold: no "--" and no "-" at its end.
QString commentText(const QString& text)
{
    QString result = xmlCharacters(text);
    // A loop rather than one replace: "---" becomes "- --" after one pass and "- - -" after the
    // next.
    while (result.contains(QStringLiteral("--")))
        result.replace(QStringLiteral("--"), QStringLiteral("- -"));
    // XML does not allow a comment to end in "-".
    if (result.endsWith(QLatin1Char('-')))
        result += QLatin1Char(' ');
    return result;
}

// The rows of one list as one line; the window stays responsive meanwhile.
QString rowsText(const TReportSection& section, QString (*rowText)(const TReportRow&))
{
    QString text;
    for (const TReportRow& row : section.rows) {
        // Events are processed only when an application object exists; the rows are copies, so a
        // list that changes meanwhile does not change the report.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        text += rowText(row);
    }
    return text;
}

QList<const TReportSection*> sectionsOf(const TReportSnapshot& s)
{
    // The three document lists always come first; links and infos are added only when they are
    // visible in the window.
    QList<const TReportSection*> sections{&s.changed, &s.notChanged, &s.errors};
    if (s.linksVisible)
        sections << &s.links;
    if (s.infosVisible)
        sections << &s.infos;
    return sections;
}

QStringList htmlLines(const TReportSnapshot& s)
{
    // Escaped once and used for both the title and the heading.
    const QString title = entityEscape(s.programName + QLatin1Char(' ') + s.version);
    QStringList lines{
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">"),
        QStringLiteral("<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" >"),
        // The style travels with the report, which then looks the same
        // offline and asks no server for anything.
        QStringLiteral("<style type=\"text/css\">") + ReportStyleSheet + QStringLiteral("</style>"),
        QStringLiteral("<title>") + title + QStringLiteral(" Results</title></head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<h1>") + title + QStringLiteral(" Results </h1>"),
    };
    // Each section's rows form a single list entry that already ends with CRLF, so the joined text
    // has an empty line after them.
    for (const TReportSection* section : sectionsOf(s)) {
        lines << QStringLiteral("<h2>") + entityEscape(ReportCaption(section->caption)) + QStringLiteral("</h2>")
              << QStringLiteral("<table>")
              << QStringLiteral("<tr><th>Number</th><th>File</th><th>Message</th></tr>")
              << rowsText(*section, htmlRow) << QStringLiteral("</table>");
    }
    lines << QStringLiteral("</body></html>");
    return lines;
}

QStringList csvLines(const TReportSnapshot& s)
{
    QStringList lines{csvQuote(QStringLiteral("##") + s.programName + QLatin1Char(' ') + s.version +
                               QStringLiteral(" Results"))};
    // Each section starts with a quoted line that begins with "##" and carries its caption.
    for (const TReportSection* section : sectionsOf(s))
        lines << csvQuote(QStringLiteral("##") + ReportCaption(section->caption)) << rowsText(*section, csvRow);
    return lines;
}

QStringList tabLines(const TReportSnapshot& s)
{
    QStringList lines{tabField(QStringLiteral("##") + s.programName + QLatin1Char(' ') + s.version +
                               QStringLiteral(" Results"))};
    for (const TReportSection* section : sectionsOf(s))
        lines << tabField(QStringLiteral("##") + ReportCaption(section->caption)) << rowsText(*section, tabRow);
    return lines;
}

QStringList xmlLines(const TReportSnapshot& s)
{
    QStringList lines{QStringLiteral("<Results>"),
                      QStringLiteral("<!-- ") + commentText(s.programName + QLatin1Char(' ') + s.version +
                                                            QStringLiteral(" from ") + s.homeAddress) +
                          QStringLiteral(" -->")};
    // The opening tag, every row and the closing tag go into one list entry.
    const auto element = [&lines](const QString& name, const TReportSection& section) {
        lines << QStringLiteral("  <") + name + QLatin1Char('>') + rowsText(section, xmlRow) + QStringLiteral("  </") +
                     name + QLatin1Char('>') + CRLF;
    };
    // The job's "No files matched ..." stands in the document lists of the
    // window too, as a row of no document; the report gives it once, as
    // the error it is.
    const auto documentsOnly = [](TReportSection section) {
        section.rows.removeIf([](const TReportRow& row) {
            return row.data.fileNumber == 0 && row.data.filename.isEmpty() && row.children.isEmpty();
        });
        return section;
    };
    // Only the two document lists are filtered; the errors section keeps that row.
    element(QStringLiteral("Found"), documentsOnly(s.changed));
    element(QStringLiteral("NotFound"), documentsOnly(s.notChanged));
    // Links and infos follow the errors only when visible, as in the other formats.
    element(QStringLiteral("Errors"), s.errors);
    if (s.linksVisible)
        element(QStringLiteral("Links"), s.links);
    if (s.infosVisible)
        element(QStringLiteral("Infos"), s.infos);
    lines << QStringLiteral("</Results>");
    return lines;
}

void appendLogRows(const QTreeWidgetItem* parent, int depth, QString& text)
{
    // Each level of depth adds two spaces of indent; rows without a record fall back to the text
    // of their first column.
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* item = parent->child(i);
        const TResultNodeData* data = TResultNodeItem::dataOf(item);
        const QString shown = data ? data->shownText() : item->text(0);
        text += QString(depth * 2, QLatin1Char(' ')) + shown + CRLF;
        appendLogRows(item, depth + 1, text);
    }
}

} // namespace

QList<TReportRow> SnapshotRows(const QTreeWidget* list)
{
    QList<TReportRow> rows;
    // Top-level rows without a record are skipped, and only direct children are copied, so deeper
    // rows never reach a report.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        const TResultNodeData* data = TResultNodeItem::dataOf(item);
        if (!data)
            continue;
        TReportRow row{*data, {}};
        for (int c = 0; c < item->childCount(); ++c)
            if (const TResultNodeData* child = TResultNodeItem::dataOf(item->child(c)))
                row.children << *child;
        rows << row;
    }
    return rows;
}

QString ReportCaption(const QString& caption)
{
    QString text = caption;
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    // Drops everything up to the first "&" together with the character that follows it; the blanks
    // and control characters at both ends are trimmed afterwards.
    if (amp >= 0)
        text = text.mid(amp + 2);
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) <= QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) <= QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

QString getRawFileNumber(const TResultNodeData& row)
{
    return row.fileNumber == 0 ? QString() : QString::number(row.fileNumber);
}

QString FormattedReport(const TReportSnapshot& snapshot, int format)
{
    QStringList lines;
    // The numbers match ReportFormatForFileName: 1 HTML, 2 CSV, 3 tab, 4 XML; any other number
    // throws.
    switch (format) {
    case 1:
        lines = htmlLines(snapshot);
        break;
    case 2:
        lines = csvLines(snapshot);
        break;
    case 3:
        lines = tabLines(snapshot);
        break;
    case 4:
        lines = xmlLines(snapshot);
        break;
    default:
        throw Exception(QStringLiteral("Invalid format ") + QString::number(format));
    }
    QString text;
    // Every line, the last one included, ends with CRLF.
    for (const QString& line : lines)
        text += line + CRLF;
    return text;
}

void WriteReportFile(const QString& fileName, const QString& text)
{
    WriteAnsiTextFile(fileName, text);
}

QString ReportFileProblem(const QString& fileName)
{
    const QFileInfo report(fileName);
    const QString folder = report.absolutePath();
    const QFileInfo folderInfo(folder);
    QString problem;
    // Checked from the folder down to the file, so only the first problem found is reported.
    if (folderInfo.exists() && !folderInfo.isDir())
        problem = QStringLiteral("its folder \"%1\" is no folder").arg(folder);
    else if (!folderInfo.isDir())
        problem = QStringLiteral("its folder \"%1\" does not exist").arg(folder);
    else if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        problem = QStringLiteral("its folder \"%1\" cannot be written to").arg(folder);
    else if (report.isDir())
        problem = QStringLiteral("it is a folder");
    else if (report.exists() && !report.isWritable())
        problem = QStringLiteral("the file cannot be written to");
    // Empty means no problem was found. Example: /tmp/missing/r.csv with no /tmp/missing gives The
    // report file "/tmp/missing/r.csv" cannot be written: its folder "/tmp/missing" does not
    // exist.
    if (problem.isEmpty())
        return {};
    return QStringLiteral("The report file \"%1\" cannot be written: %2").arg(fileName, problem);
}

int ReportFormatForFileName(const QString& fileName)
{
    // The suffix is compared in upper case, so out.Htm gives 1; a missing or unknown suffix such
    // as .txt gives CSV.
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("HTM") || ext == QLatin1String("HTML"))
        return 1;
    if (ext == QLatin1String("TAB"))
        return 3;
    if (ext == QLatin1String("XML"))
        return 4;
    return 2;
}

QString SelectedRowsText(const QTreeWidget* list)
{
    QString text;
    // The iterator walks the whole tree in display order, child rows included; const_cast is there
    // only because the iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(list), QTreeWidgetItemIterator::Selected); *it; ++it) {
        const TResultNodeData* data = TResultNodeItem::dataOf(*it);
        text += (data ? data->shownText() : (*it)->text(0)) + CRLF;
    }
    return text;
}

QString TabResultText(TTabResultType type, const QTreeWidget* list, const QString* caption)
{
    QString text;
    // The caption line comes first, so a null list still yields the caption alone.
    if (caption)
        text = ReportCaption(*caption) + CRLF;
    if (!list)
        return text;
    switch (type) {
    case TTabResultType::trtFiles:
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const TResultNodeData* data = TResultNodeItem::dataOf(list->topLevelItem(i));
            // Only the top-level rows are listed, one file name per line.
            text += (data ? data->filename : list->topLevelItem(i)->text(0)) + CRLF;
        }
        return text;
    case TTabResultType::trtLog:
        // The log form writes the whole tree, each level indented.
        appendLogRows(list->invisibleRootItem(), 0, text);
        return text;
    }
    // Reached only for a type value that neither case handles.
    throw Exception(QStringLiteral("Not implemented: "));
}

} // namespace scribane
