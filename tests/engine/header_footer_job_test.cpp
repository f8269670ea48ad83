// A job of several lines over headers and footers: the lines go through
// each header and footer together, yet the rows come line by line and a
// document that tracks its changes numbers them as line by line.

#include "tests/engine/job_fixture.h"

#include "docx_fixture.h"
#include "word_fixtures.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"

#include <QRegularExpression>

namespace scribane::testing {
namespace {

using namespace word::test;

constexpr int HeadersAndFooters = (1 << liHeaders) | (1 << liFooters);

class HeaderFooterJob : public JobTest {
protected:
    // Runs the lines (each word replaced by its capitals) over `document`
    // written to a file; the file.
    QString runLines(const DocxBuilder& document, const QStringList& words)
    {
        const QString file = path(QStringLiteral("Kopf und Fuß.docx"));
        document.write(file);
        auto settings = newSettings({file});
        settings->SetBackup(false);
        for (const QString& word : words)
            addLine(*settings, word, word.toUpper(), 0, true).SetRanges(HeadersAndFooters);
        EXPECT_TRUE(runJob(std::move(settings)));
        return file;
    }
};

// Every Execute in a protected document raises: one error row per line and
// story, all of the first line's before the second's.
TEST_F(HeaderFooterJob, RowsComeLineByLine)
{
    runLines(allStoriesDocument().settingsXml(formsProtectionWithLegacyHash(QStringLiteral("not the job's"))),
             {QStringLiteral("alpha"), QStringLiteral("head"), QStringLiteral("absent")});
    QStringList searched;
    static const QRegularExpression forSearch(QStringLiteral("For Search:(\\w+)"));
    for (const RecordedRow& row : window.rows(TResultList::errors))
        if (const QRegularExpressionMatch match = forSearch.match(row.text); match.hasMatch())
            searched << match.captured(1);
    ASSERT_GE(searched.size(), 6) << searched.join(u' ').toStdString();
    QStringList lineByLine = searched;
    std::stable_sort(lineByLine.begin(), lineByLine.end(), [](const QString& a, const QString& b) {
        const QStringList order = {QStringLiteral("alpha"), QStringLiteral("head"), QStringLiteral("absent")};
        return order.indexOf(a) < order.indexOf(b);
    });
    EXPECT_EQ(searched, lineByLine);
}

// Word numbers a tracked change as it is made: the first line's changes in
// every header come before the second line's.
TEST_F(HeaderFooterJob, TrackedChangesAreNumberedLineByLine)
{
    const QString file = runLines(allStoriesDocument().settingsXml("<w:trackRevisions/>"),
                                  {QStringLiteral("alpha"), QStringLiteral("head")});
    static const QRegularExpression insertion(QStringLiteral("<w:ins w:id=\"(\\d+)\"[^>]*>(?:(?!</w:ins>).)*<w:t[^>]*>(\\w+)</w:t>"));
    int lastAlpha = -1;
    int firstHead = -1;
    int insertions = 0;
    for (const char* part : {"word/header1.xml", "word/header2.xml", "word/header3.xml", "word/footer1.xml"}) {
        const QString xml = QString::fromUtf8(entryBytes(file, part));
        for (auto it = insertion.globalMatch(xml); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const int id = match.captured(1).toInt();
            ++insertions;
            if (match.captured(2) == QLatin1String("ALPHA"))
                lastAlpha = std::max(lastAlpha, id);
            else if (match.captured(2) == QLatin1String("HEAD") && (firstHead < 0 || id < firstHead))
                firstHead = id;
        }
    }
    ASSERT_GE(insertions, 6);
    ASSERT_GE(lastAlpha, 0);
    ASSERT_GE(firstHead, 0);
    EXPECT_LT(lastAlpha, firstHead);
}

} // namespace
} // namespace scribane::testing
