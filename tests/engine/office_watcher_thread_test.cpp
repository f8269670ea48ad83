/*
 * Tests the office watcher thread: the mapping from application to office program name and
 * security notice title, that the thread keeps running until Terminate is called and then ends
 * with no fatal exception, and that the window lookup finds no security notice here.
 */
#include "engine/connection/office_watcher_thread.h"

#include "jobmodel/settings.h"
#include "platform/system/top_level_window.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

namespace scribane {
namespace {

TEST(OfficeWatcherThread, NamesTheOfficeProgramOfTheApplication)
{
    EXPECT_EQ(TOfficeWatcherThread::officeApplicationName(qvaScribane), QStringLiteral("Word"));
    EXPECT_EQ(TOfficeWatcherThread::officeApplicationName(qvaSibling2), QStringLiteral("PowerPoint"));
    EXPECT_EQ(TOfficeWatcherThread::officeApplicationName(qvaTabrivo), QStringLiteral("Excel"));
    // Each other application value must throw rather than return a name.
    for (TQuorvelApplication other : {qvaCurrent, qvaRunelast, qvaGrapnelle, qvaIDE}) {
        try {
            TOfficeWatcherThread::officeApplicationName(other);
            ADD_FAILURE() << "no exception for " << int(other);
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Not implemented: "));
        }
    }
    EXPECT_EQ(TOfficeWatcherThread::securityNoticeTitle(QStringLiteral("Word")),
              QStringLiteral("Microsoft Office Word Security Notice"));
}

TEST(OfficeWatcherThread, RunsUntilAskedToStop)
{
    RegisterJobModelClasses();
    TOfficeWatcherThread watcher;
    watcher.start();
    // The wait times out after 50 ms because the thread does not end on its own.
    EXPECT_FALSE(watcher.wait(QDeadlineTimer(50))); // still watching
    watcher.Terminate();
    EXPECT_TRUE(watcher.wait());
    EXPECT_EQ(watcher.FatalException(), nullptr);
}

TEST(OfficeWatcherThread, NoSecurityNoticeWindowIsFoundHere)
{
    // The window title is the one securityNoticeTitle builds for Word.
    EXPECT_FALSE(platform::findTopLevelWindow(QStringLiteral("NUIDialog"),
                                              QStringLiteral("Microsoft Office Word Security Notice")));
}

} // namespace
} // namespace scribane
