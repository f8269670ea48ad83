// The scan's rows name what they are about, whenever the scan adds them: a
// list entry that is not there, met while the job is already processing a
// document, is a row of its own name, never one of that document.

#include "tests/engine/job_fixture.h"

#include "jobmodel/search_line.h"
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

} // namespace
} // namespace scribane::testing
