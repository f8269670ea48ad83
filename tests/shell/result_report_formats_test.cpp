// The four report formats of one store, byte for byte, and the format rules
// around them.
#include "platform/rtl/exception.h"
#include "shell/result_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane {
namespace {

TResultNodeData row(int number, const QString& file, const QString& text, int count)
{
    TResultNodeData data;
    data.fileNumber = number;
    data.filename = file;
    data.text = text;
    data.count = count;
    return data;
}

TResultNodeData term(const QString& text, int count)
{
    TResultNodeData data;
    data.term = text;
    data.count = count;
    return data;
}

// A row with two terms, a row whose text is its file, a not-changed row, an
// error with & < > " and a tab, number 0, counts -1/0/3, links hidden, info
// shown.
TReportSnapshot store()
{
    TReportSnapshot s;
    s.programName = QStringLiteral("Scribane");
    s.version = QStringLiteral("1.2");
    s.homeAddress = QStringLiteral("https://example.com/");
    s.styleSheetAddress = QStringLiteral("https://example.com/report.css");
    s.changed.caption = QStringLiteral("&1 Files changed");
    s.changed.rows << TReportRow{row(1, QStringLiteral("/d/a.docx"), QStringLiteral("a - 3 changes"), 3),
                                 {term(QStringLiteral("x&y"), 2), term(QStringLiteral("z"), 1)}}
                   << TReportRow{row(2, QStringLiteral("/d/b.docx"), QStringLiteral("/d/b.docx"), 0), {}};
    s.notChanged.caption = QStringLiteral("Files not changed");
    s.notChanged.rows << TReportRow{row(3, QStringLiteral("/d/c.docx"), QString(), -1), {}};
    s.errors.caption = QStringLiteral("Errors");
    s.errors.rows << TReportRow{row(4, QStringLiteral("/d/t\tab.docx"), QStringLiteral("bad & <x> \"q\"\tend"), -1),
                                {}};
    s.links.caption = QStringLiteral("Link Report");
    s.links.rows << TReportRow{row(5, QStringLiteral("/d/link.docx"), QStringLiteral("hidden link"), -1), {}};
    s.linksVisible = false;
    s.infos.caption = QStringLiteral("Info");
    s.infos.rows << TReportRow{row(0, QStringLiteral("/d/i.docx"), QStringLiteral("note"), -1), {}};
    s.infosVisible = true;
    return s;
}

QString crlf(const char* text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

TEST(ResultReportFormats, HtmlGolden)
{
    EXPECT_EQ(FormattedReport(store(), 1), crlf(R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">
<html><head><meta http-equiv="content-type" content="text/html; charset=utf-8" >
<link rel="stylesheet" type="text/css" href="https://example.com/report.css" >
<title>Scribane 1.2 Results</title></head>
<body>
<h1>Scribane 1.2 Results </h1>
<h2>Files changed</h2>
<table>
<th><td>Number</td><td>File</td><td>Message</td></th>
  <tr><td>1</td><td><a href="/d/a.docx">/d/a.docx</a></td><td>a - 3 changes</td></tr>
  <tr><td>2</td><td><a href="/d/b.docx">/d/b.docx</a></td><td></td></tr>

</table>
<h2>Files not changed</h2>
<table>
<th><td>Number</td><td>File</td><td>Message</td></th>
  <tr><td>3</td><td><a href="/d/c.docx">/d/c.docx</a></td><td></td></tr>

</table>
<h2>Errors</h2>
<table>
<th><td>Number</td><td>File</td><td>Message</td></th>
  <tr><td>4</td><td><a href="/d/t	ab.docx">/d/t	ab.docx</a></td><td>bad &amp; &lt;x&gt; "q"	end</td></tr>

</table>
<h2>Info</h2>
<table>
<th><td>Number</td><td>File</td><td>Message</td></th>
  <tr><td></td><td><a href="/d/i.docx">/d/i.docx</a></td><td>note</td></tr>

</table>
</body></html>
)"));
}

TEST(ResultReportFormats, CsvGolden)
{
    EXPECT_EQ(FormattedReport(store(), 2), crlf(R"("##Scribane 1.2 Results"
"##Files changed"
"/d/a.docx",1,"a - 3 changes"
"/d/b.docx",2,

"##Files not changed"
"/d/c.docx",3,""

"##Errors"
"/d/t	ab.docx",4,"bad & <x> \"q\"	end"

"##Info"
"/d/i.docx",,"note"

)"));
}

TEST(ResultReportFormats, TabGolden)
{
    EXPECT_EQ(FormattedReport(store(), 3), crlf("##Scribane 1.2 Results\n"
                                                "##Files changed\n"
                                                "/d/a.docx\t1\ta - 3 changes\n"
                                                "/d/b.docx\t2\t\n"
                                                "\n"
                                                "##Files not changed\n"
                                                "/d/c.docx\t3\t\n"
                                                "\n"
                                                "##Errors\n"
                                                "/d/t ab.docx\t4\tbad & <x> \"q\" end\n"
                                                "\n"
                                                "##Info\n"
                                                "/d/i.docx\t\tnote\n"
                                                "\n"));
}

TEST(ResultReportFormats, XmlGolden)
{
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

  <Errors>    <file number="4" message="bad &amp; &lt;x&gt; &quot;q&quot;	end" name="/d/t	ab.docx" />
  </Errors>

  <Infos>    <file number="" message="note" name="/d/i.docx" />
  </Infos>

</Results>
)"));
}

TEST(ResultReportFormats, EmptyListsKeepTheirSections)
{
    TReportSnapshot s;
    s.programName = QStringLiteral("P");
    s.version = QStringLiteral("1");
    s.errors.caption = QStringLiteral("Errors");
    EXPECT_TRUE(FormattedReport(s, 4).contains(QStringLiteral("  <Errors>  </Errors>\r\n\r\n")));
    EXPECT_TRUE(FormattedReport(s, 3).contains(QStringLiteral("##Errors\r\n\r\n")));
    EXPECT_FALSE(FormattedReport(s, 4).contains(QStringLiteral("Infos")));
}

TEST(ResultReportFormats, CaptionsLoseTheirAcceleratorPrefixAndBlanks)
{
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
    const struct {
        const char* name;
        int format;
    } cases[] = {{"r.htm", 1}, {"r.HTML", 1}, {"r.tab", 3}, {"r.Xml", 4}, {"r.csv", 2}, {"r.txt", 2}, {"r", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ReportFormatForFileName(QString::fromUtf8(c.name)), c.format) << c.name;
}

TEST(ResultReportFormats, InvalidFormatRaisesBeforeWriting)
{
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
    EXPECT_EQ(file.readAll(), QByteArray("Gr\xc3\xbc\xc3\x9f" "e\r\n"));
}

TEST(ResultReportFormats, UnwritableReportRaisesAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/r.xml"));
    EXPECT_THROW(WriteReportFile(missing, QStringLiteral("x")), EFCreateError);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // A folder in the way: nothing is written beside it either.
    const QString folder = dir.filePath(QStringLiteral("r.xml"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(WriteReportFile(folder, QStringLiteral("x")), EFCreateError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

} // namespace
} // namespace scribane
