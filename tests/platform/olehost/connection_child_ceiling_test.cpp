// A call of our own host past its ceiling ends that host, through its pidfd.

#ifdef SCRIBANE_WORD_HOST

#include "platform/olehost/child_hosts.h"
#include "platform/olehost/host_connection.h"

#include "docx_fixture.h"
#include "host_test_support.h"
#include "platform/ole/progid.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace scribane;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;
using ole::OleObject;

namespace {

class OwnHostCeiling : public WordHostTest {
protected:
    ~OwnHostCeiling() override { setDefaultOpenCeiling(std::chrono::milliseconds(300000)); }
};

TEST_F(OwnHostCeiling, AnOpenHangingPastTheCeilingEndsTheHost)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("slow.docx"));
    word::test::writeFile(path, word::test::DocxBuilder(word::test::para({"text"})).bytes());
    arm(QStringLiteral("hang.Open"), "slow.docx");
    setDefaultOpenCeiling(std::chrono::milliseconds(500));
    const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const std::int64_t pid = pidOf(word);
    const auto [code, message] = errorOf([&] { word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {path}); });
    EXPECT_EQ(code, ole::RPC_E_SERVERFAULT);
    EXPECT_EQ(message, QStringLiteral("The server threw an exception"));
    EXPECT_TRUE(word.dispatch()->isServerGone());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isChildHostRunning(pid); }, 20000)) << "the hung host was left running";
    EXPECT_FALSE(processExists(pid));
}

} // namespace

#endif
