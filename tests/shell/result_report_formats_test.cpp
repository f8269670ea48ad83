// The four report formats of one store, byte for byte, and the format rules
// around them.
#include "platform/rtl/exception.h"
#include "shell/status/result_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane {
namespace {

// Builds a document row's node: only number, path, message text and count are set, and the term
// stays empty. A text equal to the path, a number of 0 or a count of 0 or below is left out of
// some formats, as the goldens below show.
TResultNodeData row(int number, const QString& file, const QString& text, int count)
{
    TResultNodeData data;
    data.fileNumber = number;
    data.filename = file;
    data.text = text;
    data.count = count;
    return data;
}

// Builds a child node with only a search term and its count. The XML report writes it as a <term>
// element under its document, while the HTML, CSV and tab reports leave children out.
TResultNodeData term(const QString& text, int count)
{
    TResultNodeData data;
    data.term = text;
    data.count = count;
    return data;
}

// A row with two terms, a row whose text is its file, a not-changed row, an
// error with & < > " and a tab, number 0, counts -1/0/3, links hidden, info
// shown. Every format carries the tab and the quotes whole.
TReportSnapshot store()
{
    TReportSnapshot s;
    s.programName = QStringLiteral("Scribane");
    s.version = QStringLiteral("1.2");
    s.homeAddress = QStringLiteral("https://example.com/");
    // The "&1 " prefix never reaches a report: every golden heads this section "Files changed".
    s.changed.caption = QStringLiteral("&1 Files changed");
    // Row 1's text differs from its path, so it is printed as the message, and its two terms
    // appear only in the XML golden. Row 2's text is its own path, so its message cell is empty:
    // `<td></td>` in HTML, nothing after the last comma in CSV, and no message attribute in XML.
    s.changed.rows << TReportRow{row(1, QStringLiteral("/d/a.docx"), QStringLiteral("a - 3 changes"), 3),
                                 {term(QStringLiteral("x&y"), 2), term(QStringLiteral("z"), 1)}}
                   << TReportRow{row(2, QStringLiteral("/d/b.docx"), QStringLiteral("/d/b.docx"), 0), {}};
    s.notChanged.caption = QStringLiteral("Files not changed");
    // An empty text with count -1: CSV writes an empty quoted field, "", where row 2 has no field
    // at all, and XML writes neither count nor message.
    s.notChanged.rows << TReportRow{row(3, QStringLiteral("/d/c.docx"), QString(), -1), {}};
    s.errors.caption = QStringLiteral("Errors");
    // The tab in the path becomes %09 in the HTML href but stays raw in the cell text. XML writes
    // it as &#9;, and the tab format wraps the field in quotes with inner quotes doubled.
    s.errors.rows << TReportRow{row(4, QStringLiteral("/d/t\tab.docx"), QStringLiteral("bad & <x> \"q\"\tend"), -1),
                                {}};
    s.links.caption = QStringLiteral("Link Report");
    s.links.rows << TReportRow{row(5, QStringLiteral("/d/link.docx"), QStringLiteral("hidden link"), -1), {}};
    // Hidden links: no "Link Report" section appears in any of the four goldens.
    s.linksVisible = false;
    s.infos.caption = QStringLiteral("Info");
    // Number 0 gives an empty number in every format: `<td></td>`, ",,", two tabs, and number="".
    s.infos.rows << TReportRow{row(0, QStringLiteral("/d/i.docx"), QStringLiteral("note"), -1), {}};
    s.infosVisible = true;
    return s;
}

QString crlf(const char* text)
{
    // The goldens are written with plain line feeds, and the reports end each line with CR LF, so
    // every "\n" is widened before comparing.
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

TEST(ResultReportFormats, HtmlGolden)
{
    // Format 1 is HTML. Text is escaped for &, < and >, but quotes and the tab pass through raw.
    // Each table's rows end with an empty line, and the h1 keeps a trailing blank after "Results".
    EXPECT_EQ(FormattedReport(store(), 1), crlf(R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">
<html><head><meta http-equiv="content-type" content="text/html; charset=utf-8" >
<style type="text/css">body{font-family:sans-serif;margin:1em;color:#222}h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.5em}table{border-collapse:collapse}th,td{border:1px solid #c8d0da;padding:.2em .5em;text-align:left;vertical-align:top;white-space:pre-wrap}th{background:#eef2f7}</style>
<title>Scribane 1.2 Results</title></head>
<body>
<h1>Scribane 1.2 Results </h1>
<h2>Files changed</h2>
<table>
<tr><th>Number</th><th>File</th><th>Message</th></tr>
  <tr><td>1</td><td><a href="file:///d/a.docx">/d/a.docx</a></td><td>a - 3 changes</td></tr>
  <tr><td>2</td><td><a href="file:///d/b.docx">/d/b.docx</a></td><td></td></tr>

</table>
<h2>Files not changed</h2>
<table>
<tr><th>Number</th><th>File</th><th>Message</th></tr>
  <tr><td>3</td><td><a href="file:///d/c.docx">/d/c.docx</a></td><td></td></tr>

</table>
<h2>Errors</h2>
<table>
<tr><th>Number</th><th>File</th><th>Message</th></tr>
  <tr><td>4</td><td><a href="file:///d/t%09ab.docx">/d/t	ab.docx</a></td><td>bad &amp; &lt;x&gt; "q"	end</td></tr>

</table>
<h2>Info</h2>
<table>
<tr><th>Number</th><th>File</th><th>Message</th></tr>
  <tr><td></td><td><a href="file:///d/i.docx">/d/i.docx</a></td><td>note</td></tr>

</table>
</body></html>
)"));
}

TEST(ResultReportFormats, CsvGolden)
{
    // Format 2 is CSV: path first, then an unquoted number, then the message. Inner quotes are
    // doubled. Each section ends with an empty line, and terms never appear.
    EXPECT_EQ(FormattedReport(store(), 2), crlf(R"("##Scribane 1.2 Results"
"##Files changed"
"/d/a.docx",1,"a - 3 changes"
"/d/b.docx",2,

"##Files not changed"
"/d/c.docx",3,""

"##Errors"
"/d/t	ab.docx",4,"bad & <x> ""q""	end"

"##Info"
"/d/i.docx",,"note"

)"));
}

TEST(ResultReportFormats, TabGolden)
{
    // Format 3 is tab-separated: a field is bare unless it holds a tab or a quote. In that case it
    // is quoted with its inner quotes doubled, as both fields of the error row are.
    EXPECT_EQ(FormattedReport(store(), 3), crlf("##Scribane 1.2 Results\n"
                                                "##Files changed\n"
                                                "/d/a.docx\t1\ta - 3 changes\n"
                                                "/d/b.docx\t2\t\n"
                                                "\n"
                                                "##Files not changed\n"
                                                "/d/c.docx\t3\t\n"
                                                "\n"
                                                "##Errors\n"
                                                "\"/d/t\tab.docx\"\t4\t\"bad & <x> \"\"q\"\"\tend\"\n"
                                                "\n"
                                                "##Info\n"
                                                "/d/i.docx\t\tnote\n"
                                                "\n"));
}

TEST(ResultReportFormats, XmlGolden)
{
    // Format 4 is XML. changed, notChanged, errors and infos map to Found, NotFound, Errors and
    // Infos. The header comment names program, version and home address. Attributes come in the
    // order number, count, message, name; count appears only when above 0, and a row without terms
    // closes itself.
    EXPECT_EQ(FormattedReport(store(), 4), crlf(R"(<Results>
<!-- Scribane 1.2 from https://example.com/ -->
  <Found>    <file number="1" count="3" message="a - 3 changes" name="/d/a.docx">
      <term count="2">x&amp;y</term>
      <term count="1">z</term>
    </file>
    <file number="2" name="/d/b.docx" />
  </Found>

  <NotFound>    <file number="3" name="/d/c.docx" />
  </NotFound>

  <Errors>    <file number="4" message="bad &amp; &lt;x&gt; &quot;q&quot;&#9;end" name="/d/t&#9;ab.docx" />
  </Errors>

  <Infos>    <file number="" message="note" name="/d/i.docx" />
  </Infos>

</Results>
)"));
}

TEST(ResultReportFormats, EmptyListsKeepTheirSections)
{
    // Only the errors caption is set and no rows exist in any list. infosVisible keeps its
    // default, which the last check shows leaves Infos out.
    TReportSnapshot s;
    s.programName = QStringLiteral("P");
    s.version = QStringLiteral("1");
    s.errors.caption = QStringLiteral("Errors");
    // An empty but shown list still writes its element, with two blanks between the tags, and the
    // empty line after it. The tab format likewise writes the heading and the empty line.
    EXPECT_TRUE(FormattedReport(s, 4).contains(QStringLiteral("  <Errors>  </Errors>\r\n\r\n")));
    EXPECT_TRUE(FormattedReport(s, 3).contains(QStringLiteral("##Errors\r\n\r\n")));
    EXPECT_FALSE(FormattedReport(s, 4).contains(QStringLiteral("Infos")));
}

TEST(ResultReportFormats, CaptionsLoseTheirAcceleratorPrefixAndBlanks)
{
    // A leading '&' plus digit plus blank is removed, and surrounding blanks, tab included, are
    // trimmed. A caption without these is returned as it is.
    const struct {
        const char* caption;
        const char* expected;
    } cases[] = {
        {"&1 Files with search text", "Files with search text"},
        {"&2 Files without search text", "Files without search text"},
        {"  Errors \t", "Errors"},
        {"Info", "Info"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.expected)) << c.caption;
}

TEST(ResultReportFormats, FileExtensionChoosesTheFormat)
{
    // The extension is compared without regard to case: htm and html give 1, tab gives 3, xml
    // gives 4. Any other extension, or none at all, gives 2 (CSV).
    const struct {
        const char* name;
        int format;
    } cases[] = {{"r.htm", 1}, {"r.HTML", 1}, {"r.tab", 3}, {"r.Xml", 4}, {"r.csv", 2}, {"r.txt", 2}, {"r", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ReportFormatForFileName(QString::fromUtf8(c.name)), c.format) << c.name;
}

TEST(ResultReportFormats, InvalidFormatRaisesBeforeWriting)
{
    // Only 1 to 4 are formats. Each value here must throw, otherwise FAIL() stops the test, and
    // the message must end with the rejected number.
    for (int format : {0, 5, -1}) {
        try {
            FormattedReport(store(), format);
            FAIL() << format;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid format ") + QString::number(format));
        }
    }
}

TEST(ResultReportFormats, ReportFileIsUtf8WithoutByteOrderMark)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.xml"));
    WriteReportFile(path, QStringLiteral("Grüße\r\n"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must hold exactly the UTF-8 bytes of the text, with no byte order mark in front.
    // The CR LF given is written unchanged.
    EXPECT_EQ(file.readAll(), QByteArray("Gr\xc3\xbc\xc3\x9f" "e\r\n"));
}

TEST(ResultReportFormats, UnwritableReportRaisesAndLeavesNoFile)
{
    QTemporaryDir dir;
    // The parent folders do not exist, so creating the file fails, and no file may appear at that
    // path afterwards.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/r.xml"));
    EXPECT_THROW(WriteReportFile(missing, QStringLiteral("x")), EFCreateError);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // A folder in the way: nothing is written beside it either.
    const QString folder = dir.filePath(QStringLiteral("r.xml"));
    // A folder takes the report's path, so the file cannot be opened for writing. The folder must
    // survive, and the Hidden flag makes the check also count dot-files left behind in the
    // temporary folder.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(WriteReportFile(folder, QStringLiteral("x")), EFCreateError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// A document's row under a web address links the address itself, encoded
// once: blanks and non-Latin letters percent-encoded, what is encoded
// already left as it is. A local path is a file URL.
TEST(ResultReportFormats, AWebAddressIsLinkedAsItselfEncodedOnce)
{
    // Case 1 encodes blanks and non-Latin letters as UTF-8 percent escapes. Case 2 keeps %20 and
    // %26 instead of turning them into %2520 and %2526. Case 3 lowercases the scheme. Case 4 turns
    // a local path into a file URL.
    const struct {
        QString file;
        QString link;
    } cases[] = {
        {QStringLiteral("https://sp.example.com/Shared Documents/Отчёт 1.docx"),
         QStringLiteral("https://sp.example.com/Shared%20Documents/%D0%9E%D1%82%D1%87%D1%91%D1%82%201.docx")},
        {QStringLiteral("https://sp.example.com/Shared%20Documents/a%26b.docx"),
         QStringLiteral("https://sp.example.com/Shared%20Documents/a%26b.docx")},
        {QStringLiteral("HTTP://host/a b.docx"), QStringLiteral("http://host/a%20b.docx")},
        {QStringLiteral("/d/a b.docx"), QStringLiteral("file:///d/a%20b.docx")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TReportSnapshot s;
        s.changed.rows << TReportRow{row(1, c.file, QStringLiteral("changed"), 1), {}};
        const QString html = FormattedReport(s, 1);
        EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"") + c.link + QStringLiteral("\">"))) << html.toStdString();
        // No web address may get the local-file prefix put in front of it, whatever the case of
        // its scheme.
        EXPECT_FALSE(html.contains(QStringLiteral("file:http"), Qt::CaseInsensitive));
    }
}

// The revision property's row under a document has no search text: the
// XML report gives its text.
TEST(ResultReportFormats, ARowWithoutSearchTextUnderADocumentKeepsItsTextInXml)
{
    TReportSnapshot s;
    // A child with text and count 0 but no term. XML writes count="0" even though a document's
    // count of 0 is left out, puts the text in a message attribute, and leaves the element empty.
    TResultNodeData revision;
    revision.text = QStringLiteral("Revision in property Revision updated from 3 to 4");
    revision.count = 0;
    s.changed.rows << TReportRow{row(1, QStringLiteral("/d/a.docx"), QStringLiteral("a - 1 change"), 1),
                                 {term(QStringLiteral("cat"), 1), revision}};
    const QString xml = FormattedReport(s, 4);
    EXPECT_TRUE(xml.contains(QStringLiteral("      <term count=\"1\">cat</term>\r\n"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "      <term count=\"0\" message=\"Revision in property Revision updated from 3 to 4\"></term>\r\n")))
        << xml.toStdString();
}

// "No files matched ..." stands in the window's document lists as a row of
// no document; the XML report has it under <Errors> alone.
TEST(ResultReportFormats, ARowOfNoDocumentInTheDocumentListsIsOnlyAnError)
{
    const QString text = QStringLiteral("No files matched your list of files");
    TReportSnapshot s;
    // Rows of no document: number 0 and an empty path. The same text stands in the changed list
    // and in the errors list.
    s.changed.rows << TReportRow{row(0, QString(), text, 0), {}};
    s.notChanged.rows << TReportRow{row(0, QString(), QString(), -1), {}};
    s.errors.rows << TReportRow{row(0, QString(), text, -1), {}};
    const QString xml = FormattedReport(s, 4);
    // The text must appear once, after <Errors>, so the Found and NotFound elements stay empty
    // even though their lists hold rows.
    EXPECT_EQ(xml.count(text), 1) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("  <Found>  </Found>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("  <NotFound>  </NotFound>"))) << xml.toStdString();
    const qsizetype errors = xml.indexOf(QStringLiteral("<Errors>"));
    EXPECT_GT(xml.indexOf(text), errors);
}

// ---------------------------------------------------------------- independent readers

// Names and texts that break a careless writer: quotes, markup, commas,
// tabs, line breaks of both kinds, a leading formula sign, non-Latin
// letters and a character outside the BMP.
TReportSnapshot hostileStore()
{
    TReportSnapshot s;
    s.programName = QStringLiteral("Scribane");
    s.version = QStringLiteral("1.2");
    s.homeAddress = QStringLiteral("https://example.com/");
    s.changed.caption = QStringLiteral("&1 Files changed");
    // The path holds quotes, an ampersand and angle brackets; the message holds a comma, quotes
    // and a tab. The two terms add markup, CR LF and a tab.
    s.changed.rows << TReportRow{row(1, QStringLiteral("/d/\"quoted\" & <b>.docx"), QStringLiteral("a, \"b\"\tc"), 3),
                                 {term(QStringLiteral("x & <y> \"z\""), 2), term(QStringLiteral("line\r\nbreak\ttab"), 1)}}
                   << TReportRow{row(2, QStringLiteral("/d/Ελληνικά 日本語 😀.docx"),
                                     QStringLiteral("/d/Ελληνικά 日本語 😀.docx"), 0),
                                 {}};
    s.notChanged.caption = QStringLiteral("Files not changed");
    // Commas inside the path force the CSV writer to quote it.
    s.notChanged.rows << TReportRow{row(3, QStringLiteral("/d/a,b,c.docx"), QString(), -1), {}};
    s.errors.caption = QStringLiteral("Errors");
    // A tab and a bare line feed in the path. The message starts with '=' and holds backslashes,
    // '%', '#' and '?'. The expected rows keep that text unchanged, so nothing is put in front of
    // the '='.
    s.errors.rows << TReportRow{row(4, QStringLiteral("/d/tab\there\nnew line.docx"),
                                    QStringLiteral("=cmd|'x'!A1 \\\"esc\\\" 100% #frag?q=1"), -1),
                                {}};
    // The heading each reader must find is whatever ReportCaption makes of this caption, so this
    // test fixes only that writer and reader agree.
    s.infos.caption = QStringLiteral("Info & more");
    s.infos.rows << TReportRow{row(0, QStringLiteral("/d/i.docx"), QStringLiteral("note\r\nsecond line"), -1), {}};
    s.infosVisible = true;
    return s;
}

// Converts a string list into the JSON array shape the reader script prints for one row.
QJsonArray strings(const QStringList& values)
{
    QJsonArray array;
    for (const QString& value : values)
        array.append(value);
    return array;
}

// The rows of a delimited report as its reader gives them back.
QJsonArray delimitedRows(const TReportSnapshot& s)
{
    // Expected rows of the CSV and tab files: a title row, then for each of the four sections a
    // "##" heading row, one [path, number, message] row per document, and an empty row. The
    // message is empty when the text equals the path.
    QJsonArray rows{strings({QStringLiteral("##Scribane 1.2 Results")})};
    for (const TReportSection* section : {&s.changed, &s.notChanged, &s.errors, &s.infos}) {
        rows.append(strings({QStringLiteral("##") + ReportCaption(section->caption)}));
        for (const TReportRow& r : section->rows)
            rows.append(strings({r.data.filename, getRawFileNumber(r.data),
                                 r.data.text == r.data.filename ? QString() : r.data.text}));
        rows.append(QJsonArray()); // the empty line after each block
    }
    return rows;
}

QJsonObject readIndependently(const QString& folder)
{
    const QString script =
        QDir::cleanPath(QStringLiteral(SCRIBANE_SHARE_DIR "/../../tests/shell/report_independent_reader.py"));
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {script, folder});
    // A timeout of 60 seconds, a crash or a nonzero exit records a failure with the script's
    // stderr. It returns an empty object, which the caller's ASSERT then stops on.
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        ADD_FAILURE() << "the reader failed: " << reader.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

TEST(ResultReportFormats, EveryFormatReadsBackWholeWithIndependentReaders)
{
    const TReportSnapshot s = hostileStore();
    QTemporaryDir dir;
    // All four formats of one snapshot go into one folder under the extensions the reader script
    // tells apart.
    for (const auto& [name, format] : {std::pair{"r.htm", 1}, {"r.csv", 2}, {"r.tab", 3}, {"r.xml", 4}})
        WriteReportFile(dir.filePath(QString::fromLatin1(name)), FormattedReport(s, format));
    const QJsonObject read = readIndependently(dir.path());
    ASSERT_FALSE(read.isEmpty());

    // CSV and tab must both read back to the very same rows, so neither quoting scheme loses a
    // tab, quote or line break.
    EXPECT_EQ(read.value(QStringLiteral("csv")).toArray(), delimitedRows(s));
    EXPECT_EQ(read.value(QStringLiteral("tab")).toArray(), delimitedRows(s));

    // HTML: one table per section, a header row and one row per document;
    // every link leads to its document.
    const QJsonObject html = read.value(QStringLiteral("html")).toObject();
    // The HTML reader reports parse problems under "errors", and there must be none.
    EXPECT_EQ(html.value(QStringLiteral("errors")).toArray(), QJsonArray());
    QJsonArray tables;
    QStringList links;
    for (const TReportSection* section : {&s.changed, &s.notChanged, &s.errors, &s.infos}) {
        // In the HTML table the number comes first, unlike the delimited rows where the path
        // leads.
        QJsonArray rows{strings({QStringLiteral("Number"), QStringLiteral("File"), QStringLiteral("Message")})};
        for (const TReportRow& r : section->rows) {
            rows.append(strings({getRawFileNumber(r.data), r.data.filename,
                                 r.data.text == r.data.filename ? QString() : r.data.text}));
            // Every document's path, in section and row order, must equal the reader's list of
            // links, so each href decodes back to its document.
            links << r.data.filename;
        }
        tables.append(QJsonObject{{QStringLiteral("heading"), ReportCaption(section->caption)},
                                  {QStringLiteral("rows"), rows}});
    }
    EXPECT_EQ(html.value(QStringLiteral("sections")).toArray(), tables);
    EXPECT_EQ(html.value(QStringLiteral("links")).toArray(), strings(links));

    // XML: every attribute and term exactly as given.
    QJsonArray sections;
    // The order follows the XML report: Found, NotFound, Errors, Infos.
    const std::pair<const char*, const TReportSection*> named[] = {
        {"Found", &s.changed}, {"NotFound", &s.notChanged}, {"Errors", &s.errors}, {"Infos", &s.infos}};
    for (const auto& [element, section] : named) {
        QJsonArray rows;
        for (const TReportRow& r : section->rows) {
            QJsonArray terms;
            for (const TResultNodeData& t : r.children)
                terms.append(strings({QString::number(t.count), t.term}));
            // Attributes the writer leaves out are expected as JSON null. Message needs a
            // non-empty text that differs from the path; count needs a value above 0.
            const bool message = r.data.text != r.data.filename && !r.data.text.isEmpty();
            rows.append(QJsonObject{
                {QStringLiteral("number"), getRawFileNumber(r.data)},
                {QStringLiteral("count"), r.data.count > 0 ? QJsonValue(QString::number(r.data.count)) : QJsonValue()},
                {QStringLiteral("message"), message ? QJsonValue(r.data.text) : QJsonValue()},
                {QStringLiteral("name"), r.data.filename},
                {QStringLiteral("terms"), terms},
            });
        }
        sections.append(QJsonObject{{QStringLiteral("heading"), QString::fromLatin1(element)}, {QStringLiteral("rows"), rows}});
    }
    EXPECT_EQ(read.value(QStringLiteral("xml")).toArray(), sections);
}

TEST(ResultReportFormats, CharactersXmlCannotCarryBecomeReplacementCharacters)
{
    TReportSnapshot s;
    s.programName = QStringLiteral("P");
    s.version = QStringLiteral("1");
    s.errors.caption = QStringLiteral("Errors");
    // The bell character, NUL and a lone high surrogate cannot stand in XML. Each becomes U+FFFD,
    // which gives two replacements in the message, one for each character.
    s.errors.rows << TReportRow{row(1, QStringLiteral("/d/bell\a.docx"), QStringLiteral("nul") + QChar(0) + QChar(0xD800), -1),
                                {}};
    const QString xml = FormattedReport(s, 4);
    EXPECT_TRUE(xml.contains(QStringLiteral("name=\"/d/bell\uFFFD.docx\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("message=\"nul\uFFFD\uFFFD\""))) << xml.toStdString();
}

} // namespace
} // namespace scribane
