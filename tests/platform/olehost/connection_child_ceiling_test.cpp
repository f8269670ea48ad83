// A call of our own host past its ceiling ends that host, through its pidfd.

#ifdef SCRIBANE_WORD_HOST

#include "platform/olehost/child_hosts.h"
#include "platform/olehost/host_connection.h"

#include "docx_fixture.h"
#include "host_test_support.h"
#include "platform/ole/progid.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using namespace scribane;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;
using ole::OleObject;

namespace {

// Each test here lowers a default ceiling, so the destructor puts back the open and call ceilings
// to keep those values from reaching later tests.
class OwnHostCeiling : public WordHostTest {
protected:
    ~OwnHostCeiling() override
    {
        setDefaultOpenCeiling(std::chrono::milliseconds(300000));
        setDefaultCallCeiling(std::chrono::milliseconds(0));
    }
};

TEST_F(OwnHostCeiling, AnOpenHangingPastTheCeilingEndsTheHost)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("slow.docx"));
    word::test::writeFile(path, word::test::DocxBuilder(word::test::para({"text"})).bytes());
    // The host is armed to hang on Open of slow.docx, and the 500 ms open ceiling makes that hang
    // end the host instead of the call waiting.
    arm(QStringLiteral("hang.Open"), "slow.docx");
    setDefaultOpenCeiling(std::chrono::milliseconds(500));
    const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    // The pid is read before the hanging call, since afterwards the host is gone and the process
    // can only be checked by this number.
    const std::int64_t pid = pidOf(word);
    const auto [code, message] = errorOf([&] { word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {path}); });
    EXPECT_EQ(code, ole::RPC_E_SERVERFAULT);
    EXPECT_EQ(message, QStringLiteral("The server threw an exception"));
    // The object's dispatch must see its server as gone, so any later call through it fails at
    // once instead of reaching a dead host.
    EXPECT_TRUE(word.dispatch()->isServerGone());
    // Up to 20 s is allowed for the host to end once the ceiling passes; the process check below
    // then confirms it really exited.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isChildHostRunning(pid); }, 20000)) << "the hung host was left running";
    EXPECT_FALSE(processExists(pid));
}

// A request waits one ceiling whatever number of calls travel in it: a
// search that hangs after the calls posted before it ends at the call
// ceiling, not at the sum of their ceilings.
TEST_F(OwnHostCeiling, ASearchHangingAfterPostedCallsEndsAtOneCeiling)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("slow search.docx"));
    word::test::writeFile(path, word::test::DocxBuilder(word::test::para({"text to find"})).bytes());
    constexpr auto ceiling = std::chrono::seconds(2);
    setDefaultCallCeiling(ceiling);
    const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const std::int64_t pid = pidOf(word);
    const OleObject document = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {path}).toObject();
    const OleObject find = document.getObject(QStringLiteral("Content")).getObject(QStringLiteral("Find"));
    // These posted calls are not sent yet; they travel with Execute in one request.
    find.post(QStringLiteral("ClearFormatting"));
    find.postPut(QStringLiteral("Text"), QStringLiteral("text"));
    find.postPut(QStringLiteral("Forward"), true);
    find.postPut(QStringLiteral("MatchCase"), false);
    find.postPut(QStringLiteral("MatchWholeWord"), false);
    find.postPut(QStringLiteral("MatchWildcards"), false);
    find.postPut(QStringLiteral("Wrap"), std::int32_t(0));
    // The hang is armed only after the posts, so it is Execute that hangs, not a posted call.
    arm(QStringLiteral("hang.Execute"));
    QElapsedTimer waited;
    waited.start();
    const auto [code, message] = errorOf([&] { find.call(QStringLiteral("Execute")); });
    const qint64 ms = waited.elapsed();
    EXPECT_EQ(code, ole::RPC_E_SERVERFAULT) << message.toStdString();
    // With 100 ms of slack, the call must still have waited at least 1900 ms of the 2000 ms
    // ceiling.
    EXPECT_GE(ms, std::chrono::milliseconds(ceiling).count() - 100);
    // Eight calls went together: their ceilings added up would be 16 s.
    EXPECT_LT(ms, 4000) << "the request waited past one ceiling";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isChildHostRunning(pid); }, 20000)) << "the hung host was left running";
}

} // namespace

#endif
