// The Go page's Word monitor: the red panel follows a running Word, and its
// two commands ask before they act.
#include "tests/shell/job_start_fixture.h"

#include "foundation/threads/message_presenter.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QPushButton>
#include <QTimer>

namespace scribane::testing {
namespace {

using JobStartMonitor = JobStartTest;

// MonitorOfficeTimer is called by hand rather than waited for: the five-second timer is idle when
// the window is first made, and each call asks the factory's getActiveApplication once, whose
// answer is wordRunning.
TEST_F(JobStartMonitor, ThePanelIsShownExactlyWhileWordRuns)
{
    EXPECT_EQ(form->MonitorOffice->interval(), 5000);
    EXPECT_FALSE(form->MonitorOffice->isActive());
    EXPECT_TRUE(form->detectOfficePanel->isHidden());
    EXPECT_EQ(form->btnTerminate->text(), QStringLiteral("Force close"));
    EXPECT_EQ(form->btnTerminate->toolTip(), QStringLiteral("Terminate with extreme prejudice"));

    factory->wordRunning = true;
    form->MonitorOfficeTimer();
    EXPECT_FALSE(form->detectOfficePanel->isHidden());
    EXPECT_EQ(form->closeOfficeApp->text(), QStringLiteral("MS Word is still running. Click here to close it."));

    factory->wordRunning = false;
    form->MonitorOfficeTimer();
    EXPECT_TRUE(form->detectOfficePanel->isHidden());

    // The panel is shown first so that the hide after the throwing lookup shows that an automation
    // error counts as no Word running, not as "keep the last state".
    factory->wordRunning = true;
    form->MonitorOfficeTimer();
    factory->activeThrows = true;
    form->MonitorOfficeTimer();
    EXPECT_TRUE(form->detectOfficePanel->isHidden());
}

// messages->answer scripts the reply to the next box. After No, killApplication is never reached,
// so kills stays 0. After Yes it runs once.
TEST_F(JobStartMonitor, ForceCloseAsksThenEndsTheWordHosts)
{
    messages->answer(mrNo);
    form->btnTerminate->click();
    EXPECT_EQ(factory->kills, 0);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].type, TMsgDlgType::mtConfirmation);

    messages->answer(mrYes);
    form->btnTerminate->click();
    EXPECT_EQ(factory->kills, 1);
}

// Word (the stand-in) with two documents, the second with unsaved changes.
class CloseOfficeAppTest : public JobStartTest {
protected:
    void SetUp() override
    {
        JobStartTest::SetUp();
        static const bool registered = [] {
            word::registerWordStandIn();
            return true;
        }();
        (void)registered;
        word = ole::createOleObject(QStringLiteral("Word.Application"));
        documents = word.getObject(QStringLiteral("Documents"));
        documents.call(QStringLiteral("Add"));
        ole::OleObject changed = documents.call(QStringLiteral("Add")).toObject();
        changed.put(QStringLiteral("Saved"), false);
    }
    void TearDown() override
    {
        // Errors from Quit are swallowed so that the base TearDown, which waits for jobs and
        // deletes the form, always runs.
        try {
            word.call(QStringLiteral("Quit"), {std::int32_t(0)});
        } catch (...) {
        }
        JobStartTest::TearDown();
    }

    // A factory that finds the Word of the test.
    class Finding : public FakeJobFactory {
    public:
        explicit Finding(ole::OleObject word) : FWord(std::move(word)) {}
        // Always hands back the test's own Word and reports it found, so the close command acts on
        // the two documents made in SetUp.
        bool getActiveApplication(const TSettingsBaseWithList&, ole::OleObject& application) override
        {
            application = FWord;
            return true;
        }
        ole::OleObject FWord;
    };

    int openDocuments() const { return documents.get(QStringLiteral("Count")).toInt(); }

    ole::OleObject word;
    ole::OleObject documents;
};

// Each click shows one question. After No the count stays 2. After Yes it falls from 2 to 1, the
// document left is the saved one, and the Documents collection still answers, so Word was not
// quit.
TEST_F(CloseOfficeAppTest, ClosesOnlyUnsavedDocumentsAfterAskingAndWordKeepsRunning)
{
    form->setJobFactory(std::make_shared<Finding>(word));
    ASSERT_EQ(openDocuments(), 2);
    ASSERT_FALSE(documents.call(QStringLiteral("Item"), {std::int32_t(2)}).toObject().get(QStringLiteral("Saved")).toBool());

    messages->answer(mrNo);
    form->closeOfficeApp->click();
    EXPECT_EQ(openDocuments(), 2);

    messages->answer(mrYes);
    form->closeOfficeApp->click();
    EXPECT_EQ(openDocuments(), 1);
    EXPECT_TRUE(documents.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().get(QStringLiteral("Saved")).toBool());
    EXPECT_EQ(messages->shown().size(), 2u);
}

} // namespace
} // namespace scribane::testing
