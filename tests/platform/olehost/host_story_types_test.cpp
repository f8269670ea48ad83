// The body pass asks for every body story type of each document, and most
// documents lack most of them: Word in a host process answers an absent
// type without a throw in this process, with the error the ordinary call
// raises, as the stand-in in this process does.
#include "docx_fixture.h"
#include "host_test_support.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"
#include "tests/platform/ole/throw_counter.h"

#include <gtest/gtest.h>

using namespace scribane;
using namespace scribane::olehost::testing;
using ole::OleAnswer;
using ole::OleObject;
using ole::testing::thrownSoFar;

namespace {

struct ItemOutcome {
    bool failed = false;
    QString className;
    ole::HResult code = ole::S_OK_;
    QString message;
    QString source;
    bool operator==(const ItemOutcome&) const = default;
};

ItemOutcome raisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ole::EOleException& e) {
        return {true, e.className(), e.errorCode(), e.message(), e.source()};
    } catch (const ole::EOleSysError& e) {
        return {true, e.className(), e.errorCode(), e.message(), QString()};
    }
    return {};
}

// StoryRanges.Item of every story type, asked as a call that expects the
// failure (which must throw nothing here) and raised by the ordinary call.
void checkStoryTypes(const OleObject& word, const QString& path, int& absent)
{
    const OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {path}).toObject();
    const OleObject stories = doc.getObject(QStringLiteral("StoryRanges"));
    for (int type = 1; type <= 11; ++type) {
        SCOPED_TRACE(type);
        const std::uint64_t before = thrownSoFar();
        const OleAnswer answer = stories.tryCall(QStringLiteral("Item"), {std::int32_t(type)});
        EXPECT_EQ(thrownSoFar(), before);
        const ItemOutcome raised = raisedBy([&] { stories.call(QStringLiteral("Item"), {std::int32_t(type)}); });
        EXPECT_EQ(answer.failed(), raised.failed);
        EXPECT_EQ(raisedBy([&] { answer.valueOrRaise(); }), raised);
        if (!answer.failed()) {
            EXPECT_EQ(answer.value.toObject().get(QStringLiteral("StoryType")).toInt(), type);
            continue;
        }
        ++absent;
        EXPECT_EQ(raised, (ItemOutcome{true, QStringLiteral("EOleException"), ole::DISP_E_EXCEPTION,
                                       QLatin1Char('"') + path + QStringLiteral("\": the requested member of the collection does not exist."),
                                       QStringLiteral("Word")}));
    }
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

class HostStoryTypes : public WordHostTest {};

} // namespace

TEST_F(HostStoryTypes, AnAbsentStoryTypeIsAnsweredWithoutAThrowAsTheOrdinaryCallRaisesIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("body only ünïcode.docx"));
    word::test::writeFile(path, word::test::DocxBuilder(word::test::para({"only a body"})).bytes());

    int absentHere = 0;
    const OleObject inProcess(word::newServedWordApplication(QStringLiteral("Word.Application")).application);
    checkStoryTypes(inProcess, path, absentHere);

    int absentThere = 0;
    const OleObject host = ole::createOleObject(QStringLiteral("Word.Application"));
    ASSERT_GT(host.dispatch()->serverProcessId(), 0);
    checkStoryTypes(host, path, absentThere);
    host.call(QStringLiteral("Quit"));

    EXPECT_EQ(absentHere, 10) << "the body alone is there";
    EXPECT_EQ(absentThere, absentHere);
}
