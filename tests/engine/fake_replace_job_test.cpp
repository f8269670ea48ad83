// The test job itself: a body line replaces through the engine and the
// change is counted for the line, the document and the job.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"

#include "jobmodel/search_line.h"

namespace scribane::testing {
namespace {

class FakeReplaceJobTest : public JobTest {};

TEST_F(FakeReplaceJobTest, ABodyLineReplacesAndCountsOncePerRange)
{
    const QString file = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat and cat"), QStringLiteral("dog")});
    FakeReplaceJob job;
    TSearchLine& line = job.addLine(QStringLiteral("cat"), QStringLiteral("bird"));
    job.open(file);
    job.places.searchBody(job.document);
    job.saveAndClose();
    EXPECT_EQ(bodyText(file), QStringLiteral("bird and bird\rdog\r"));
    EXPECT_EQ(line.ChangesCount(), 1);
    EXPECT_EQ(job.globalChanges, 1);
    EXPECT_EQ(job.changesCaption, QStringLiteral("At least 1 change(s) made"));
}

} // namespace
} // namespace scribane::testing
