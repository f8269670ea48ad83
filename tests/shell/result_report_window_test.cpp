// The status window's reports: search-only captions, the copy texts of one
// tab and of all tabs, the Save button and the job's XML report.
#include "tests/shell/status_window_fixture.h"

#include "platform/rtl/exception.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace scribane::testing {
namespace {

class ResultReportWindow : public StatusWindowTest {
protected:
    void fill(bool justFind)
    {
        // With justFind true the two document lists take the search-only captions checked below.
        window->setJobType(justFind, false);
        window->addChangedFile(1, QStringLiteral("/d/a.docx"), QStringLiteral("a changed"), 3, QString());
        // The child goes under the last changed row: term "term", count 3, and "term (3)" as the
        // text the copy shows.
        window->addChildRow(TResultList::changed, QStringLiteral("term"), 3, QStringLiteral("term (3)"));
        window->addNotChangedFile(2, QStringLiteral("/d/b.docx"), QStringLiteral("b shown"));
    }
};

TEST_F(ResultReportWindow, SearchOnlyCaptionsLoseTheirPrefix)
{
    fill(true);
    // Format 2 is CSV. The "&1 " and "&2 " prefixes of the search-only captions must be gone.
    const QString csv = window->formattedResult(2, QString());
    EXPECT_TRUE(csv.contains(QStringLiteral("\"##Files with search text\"\r\n"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("\"##Files without search text\"\r\n"))) << csv.toStdString();
}

TEST_F(ResultReportWindow, CopyTextsOfOneTabAndOfAllTabs)
{
    fill(false);
    const int changedTab = window->tabIndexOf(TResultList::changed);
    // getResults of one tab copies only its paths, each followed by CR LF. LogTypeResult copies
    // the caption, each row's message and its children indented by two blanks.
    EXPECT_EQ(window->getResults(changedTab), QStringLiteral("/d/a.docx\r\n"));
    EXPECT_EQ(window->LogTypeResult(changedTab), QStringLiteral("Files changed\r\na changed\r\n  term (3)\r\n"));
    // Index 0 means all tabs: each block holds a caption and paths, and blank lines separate the
    // blocks.
    const QString all = window->getResults(0);
    EXPECT_TRUE(all.startsWith(QStringLiteral("Files changed\r\n/d/a.docx\r\n\r\n\r\nFiles not changed\r\n/d/b.docx\r\n")))
        << all.toStdString();
    // Every result tab, hidden ones included.
    EXPECT_TRUE(all.contains(QStringLiteral("Link Report\r\n"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Info\r\n"))) << all.toStdString();
    // An index that matches no tab gives an empty text, as does -1.
    EXPECT_EQ(window->getResults(99), QString());
    EXPECT_EQ(window->LogTypeResult(-1), QString());

    window->PageControl1->setCurrentIndex(changedTab);
    window->copyFilenames->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/d/a.docx\r\n"));
    window->copyToClipboard->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), window->LogTypeResult(changedTab));
}

TEST_F(ResultReportWindow, SaveButtonWritesTheFormatOfTheChosenExtension)
{
    fill(false);
    QTemporaryDir dir;
    QString chosen;
    // The chooser replaces the file dialog. It returns the chosen path, and an empty path counts
    // as a cancel.
    window->setReportFileChooser([&chosen](QWidget*) { return chosen; });
    for (const char* name : {"r.HTM", "r.tab", "r.xml", "r.txt"}) {
        chosen = dir.filePath(QString::fromUtf8(name));
        window->saveButton->click();
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        // Each file must equal formattedResult in the format its extension chooses, so "r.txt" is
        // written as CSV.
        EXPECT_EQ(QString::fromUtf8(file.readAll()),
                  window->formattedResult(ReportFormatForFileName(chosen), QString()))
            << name;
    }
    chosen.clear();
    window->saveButton->click(); // cancelled: nothing happens
}

TEST_F(ResultReportWindow, JobReportIsTheXmlReport)
{
    fill(false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.xml"));
    // saveReport always writes XML, whatever the extension. A path whose folder is missing throws
    // EFCreateError.
    window->saveReport(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<Results>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<term count=\"3\">term</term>")));
    EXPECT_THROW(window->saveReport(dir.filePath(QStringLiteral("no/folder/r.xml"))), EFCreateError);
}

} // namespace
} // namespace scribane::testing
