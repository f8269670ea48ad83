// Rows that are about no document of the job name what they are about,
// whenever they come: a list entry that is not there, met by the scan while
// the job is already processing a document, and a SharePoint document that
// cannot be taken after another was processed, are rows of their own names,
// never ones of the document processed before.

#include "tests/engine/job_fixture.h"

#include "jobmodel/search_line.h"
#include "platform/webdav/webdav_files.h"
#include "sharepoint/easy_sharepoint.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <memory>

namespace scribane::testing {
namespace {

const QString MissingEntry = QStringLiteral("https://sp.example.invalid/lib/gone.docx");

// A library that holds nothing. Its listing waits until the job has begun
// its first document, so the scan meets the missing entry while a document
// is being processed.
class LateLibrary : public TEasySharePoint {
public:
    explicit LateLibrary(std::shared_ptr<std::atomic<bool>> documentBegun) : FDocumentBegun(std::move(documentBegun)) {}

    bool FindFirst(const QString&, int, TSharePointSearchRec&, TErrorBehavior) override
    {
        QElapsedTimer clock;
        clock.start();
        while (!*FDocumentBegun && clock.elapsed() < 30000)
            QThread::msleep(5);
        return false;
    }
    QString GetErrors() const override { return QStringLiteral("The library holds no such document"); }

private:
    std::shared_ptr<std::atomic<bool>> FDocumentBegun;
};

class LateLibraries : public ISharePointFactory {
public:
    explicit LateLibraries(std::shared_ptr<std::atomic<bool>> documentBegun) : FDocumentBegun(std::move(documentBegun)) {}
    std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions&) override
    {
        return std::make_unique<LateLibrary>(FDocumentBegun);
    }
    std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions&) override { return nullptr; }

private:
    std::shared_ptr<std::atomic<bool>> FDocumentBegun;
};

// A library holding one document, "z.docx", that cannot be downloaded.
class UnreachableDocumentLibrary : public TEasySharePoint {
public:
    bool FindFirst(const QString& fileSpec, int, TSharePointSearchRec& searchRec, TErrorBehavior) override
    {
        if (!fileSpec.endsWith(QLatin1String("z.docx")))
            return false;
        searchRec.SearchRec.Name = QStringLiteral("z.docx");
        searchRec.SearchRec.Attr = platform::FILE_ATTR_NORMAL;
        return true;
    }
    bool Download(const QString&, bool, bool, TErrorBehavior) override { return false; }
    QString GetErrors() const override { return QStringLiteral("(403) Forbidden"); }
};

class UnreachableDocumentLibraries : public ISharePointFactory {
public:
    std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions&) override
    {
        return std::make_unique<UnreachableDocumentLibrary>();
    }
    std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions&) override { return nullptr; }
};

class ScanRows : public JobTest {};

TEST_F(ScanRows, AMissingEntryLastIsARowOfItsOwnNameWhileDocumentsAreProcessed)
{
    const auto makeDocuments = [this] {
        return QStringList{makeDocument(QStringLiteral("a.docx"), {QStringLiteral("The cat sat.")}),
                           makeDocument(QStringLiteral("b.docx"), {QStringLiteral("A cat ran.")}),
                           makeDocument(QStringLiteral("c.docx"), {QStringLiteral("No animal.")})};
    };
    const QStringList documents = makeDocuments();
    const auto documentBegun = std::make_shared<std::atomic<bool>>(false);
    const auto previous = SetSharePointFactory(std::make_shared<LateLibraries>(documentBegun));
    window.onStatus = [documentBegun](const QString& text) {
        if (text.startsWith(QLatin1String("Document 1 of")))
            *documentBegun = true;
    };
    // Every run: the race the scan's row once lost showed in some runs only.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        *documentBegun = false;
        const std::size_t before = window.allRows().size();
        auto settings = newSettings(QStringList(documents) << MissingEntry);
        addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
        ASSERT_TRUE(runJob(std::move(settings), false));
        ASSERT_TRUE(*documentBegun);

        QStringList errors;
        int changed = 0;
        int unchanged = 0;
        const std::vector<RecordedRow> all = window.allRows();
        for (std::size_t i = before; i < all.size(); ++i) {
            const RecordedRow& row = all[i];
            if (row.child)
                continue;
            if (row.list == TResultList::changed)
                ++changed;
            if (row.list == TResultList::notChanged)
                ++unchanged;
            if (row.list != TResultList::errors)
                continue;
            errors << row.text;
            EXPECT_EQ(row.fileName, MissingEntry) << qPrintable(row.text);
            EXPECT_EQ(row.fileNumber, 0);
            EXPECT_EQ(row.text, MissingEntry + QStringLiteral(": Error The library holds no such document during "
                                                              "processing of path(s) ") +
                                    MissingEntry);
        }
        EXPECT_EQ(errors.size(), 1) << qPrintable(errors.join(QLatin1Char('\n')));
        EXPECT_EQ(changed, 2);
        EXPECT_EQ(unchanged, 1);
        for (const QString& document : documents)
            EXPECT_FALSE(errors.join(QLatin1Char('\n')).contains(document));
        // The next run changes the same documents again.
        for (const QString& document : documents)
            ASSERT_TRUE(QFile::remove(document));
        makeDocuments();
    }
    SetSharePointFactory(previous);
}

// The SharePoint document comes after the local one in the queue: its rows,
// made while it is being taken, are about it; the one that says it could
// not be downloaded makes it the job's second document, a failed one.
TEST_F(ScanRows, ASharePointDocumentThatCannotBeTakenIsARowOfItsOwnName)
{
    const QString local = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("The cat sat.")});
    const QString remote = QStringLiteral("https://sp.example.invalid/lib/z.docx");
    const auto previous = SetSharePointFactory(std::make_shared<UnreachableDocumentLibraries>());
    auto settings = newSettings({local, remote});
    // The library has no folders to list.
    settings->SetSearch_Subdir(false);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings), false));
    SetSharePointFactory(previous);

    const auto errors = window.rows(TResultList::errors);
    ASSERT_FALSE(errors.empty());
    int downloads = 0;
    for (const RecordedRow& row : errors) {
        EXPECT_EQ(row.fileName, remote) << qPrintable(row.text);
        EXPECT_TRUE(row.text.startsWith(remote + QStringLiteral(" - "))) << qPrintable(row.text);
        const bool download = row.text.contains(QStringLiteral(" - error downloading from SharePoint: "));
        downloads += download ? 1 : 0;
        EXPECT_EQ(row.fileNumber, download ? 2 : 0) << qPrintable(row.text);
    }
    EXPECT_EQ(downloads, 1);
    ASSERT_EQ(window.rows(TResultList::changed).size(), 2u) << "the local document's row and its line's";
    EXPECT_EQ(window.rows(TResultList::changed).front().fileName, local);
}

} // namespace
} // namespace scribane::testing
