// A job's Word in a host process of its own: created through the ProgID as
// a child of this process, called over its socket, failing as a gone host
// when it crashes or is ended, and never left behind.
#include "platform/olehost/child_hosts.h"
#include "platform/olehost/host_registry.h"

#include "docx_fixture.h"
#include "host_test_support.h"
#include "platform/ole/com_utils.h"
#include "platform/ole/progid.h"

#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace scribane;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;
using ole::OleObject;

namespace {

// This text, together with RPC_E_SERVERFAULT, is how every call to a host that crashed, quit or
// was ended is reported.
const QString kGone = QStringLiteral("The server threw an exception");

// Adds a temporary directory of generated documents to the Word host tests; QTemporaryDir removes
// it together with the fixture.
class ChildWordHost : public WordHostTest {
protected:
    // Writes a document of one paragraph holding text under name and returns its full path.
    QString document(const QString& name, const std::string& text)
    {
        const QString path = FDocuments.filePath(name);
        word::test::writeFile(path, word::test::DocxBuilder(word::test::para({text})).bytes());
        return path;
    }

    QTemporaryDir FDocuments;
};

} // namespace

TEST_F(ChildWordHost, WordIsCreatedInAChildHostOfTheVersionAsked)
{
    // A ProgID with a version suffix yields a host reporting that version ("12.0"), while the
    // plain ProgID below yields "16.0".
    const OleObject word = ole::createOleObject(QStringLiteral("Word.Application.12"));
    const std::int64_t pid = pidOf(word);
    EXPECT_GT(pid, 0);
    EXPECT_NE(pid, ::getpid());
    EXPECT_TRUE(isChildHostRunning(pid));
    EXPECT_EQ(word.get(QStringLiteral("Version")).toString(), QStringLiteral("12.0"));
    EXPECT_FALSE(word.dispatch()->isServerGone());

    const OleObject other = ole::createOleObject(QStringLiteral("Word.Application"));
    EXPECT_NE(pidOf(other), pid) << "every Word created is a host of its own";
    EXPECT_EQ(other.get(QStringLiteral("Version")).toString(), QStringLiteral("16.0"));
    // A job's own hosts are never registered, so never attached to.
    EXPECT_TRUE(userHosts().empty());
    // Being unregistered, the job's hosts cannot be found as a running object either.
    EXPECT_TRUE(ole::GetRunningObject(QStringLiteral("Word.Application"), ole::comCheckAnswer).isNull());
    other.call(QStringLiteral("Quit"));
}

TEST_F(ChildWordHost, DocumentsAreEditedAndSavedInTheHost)
{
    const QString path = document(QStringLiteral("a.docx"), "alpha beta alpha");
    const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {path}).toObject();
    EXPECT_EQ(word.getObject(QStringLiteral("ActiveDocument")).get(QStringLiteral("FullName")).toString(), path);
    const OleObject find = doc.getObject(QStringLiteral("Content")).getObject(QStringLiteral("Find"));
    // Replace 2 must replace every match: the reopened text below expects both "alpha" words
    // changed.
    EXPECT_TRUE(find.call(QStringLiteral("Execute"), {},
                          {{QStringLiteral("FindText"), QStringLiteral("alpha")},
                           {QStringLiteral("ReplaceWith"), QStringLiteral("gamma")},
                           {QStringLiteral("Replace"), std::int32_t(2)}})
                    .toBool());
    // Closing with -1 has to write the change to disk, because a fresh host reopens the file and
    // checks its text.
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    word.call(QStringLiteral("Quit"));

    const OleObject check = ole::createOleObject(QStringLiteral("Word.Application"));
    const OleObject again = check.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {path}).toObject();
    // Word ends the content with a paragraph mark, hence the trailing carriage return.
    EXPECT_EQ(again.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString(), QStringLiteral("gamma beta gamma\r"));
    check.call(QStringLiteral("Quit"));
}

TEST_F(ChildWordHost, AHostThatQuitsOrIsLetGoEndsAndIsReaped)
{
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const std::int64_t quitting = pidOf(word);
    // After Quit the process must end and be reaped, and later calls on the same object fail as
    // gone while pidOf still reports the old pid.
    word.call(QStringLiteral("Quit"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processExists(quitting); }, 20000)) << "left running or unreaped";
    const auto [code, message] = errorOf([&] { word.get(QStringLiteral("Version")); });
    EXPECT_EQ(code, ole::RPC_E_SERVERFAULT);
    EXPECT_EQ(message, kGone);
    EXPECT_TRUE(word.dispatch()->isServerGone());
    EXPECT_EQ(pidOf(word), quitting);

    word = ole::createOleObject(QStringLiteral("Word.Application"));
    const std::int64_t dropped = pidOf(word);
    // Releasing the last reference ends the host as well, without any Quit.
    word = OleObject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processExists(dropped); }, 20000)) << "left running or unreaped";
    EXPECT_FALSE(isChildHostRunning(dropped));
}

TEST_F(ChildWordHost, AHostEndedByItsPidfdFailsEveryCallAsGone)
{
    const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const OleObject documents = word.getObject(QStringLiteral("Documents"));
    const std::int64_t pid = pidOf(word);
    // Objects obtained before the end, the application and its Documents alike, fail every call as
    // gone.
    ASSERT_TRUE(endChildHost(pid, true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processExists(pid); }, 20000));
    for (const OleObject& object : {word, documents}) {
        const auto [code, message] = errorOf([&] { object.get(QStringLiteral("Count")); });
        EXPECT_EQ(code, ole::RPC_E_SERVERFAULT);
        EXPECT_EQ(message, kGone);
        EXPECT_TRUE(object.dispatch()->isServerGone());
        EXPECT_EQ(pidOf(object), pid);
    }
}

TEST_F(ChildWordHost, TheCrashHookEndsTheHostInTheCallItNames)
{
    const QString spared = document(QStringLiteral("spared.docx"), "one");
    const QString fatal = document(QStringLiteral("fatal.docx"), "two");
    // Armed for Open with "fatal", the hook lets the spared document open and ends the host only
    // in the call opening the fatal one.
    arm(QStringLiteral("crash.Open"), "fatal");
    const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const std::int64_t pid = pidOf(word);
    const OleObject documents = word.getObject(QStringLiteral("Documents"));
    documents.call(QStringLiteral("Open"), {spared});
    const auto [code, message] = errorOf([&] { documents.call(QStringLiteral("Open"), {fatal}); });
    EXPECT_EQ(code, ole::RPC_E_SERVERFAULT);
    EXPECT_EQ(message, kGone);
    EXPECT_TRUE(word.dispatch()->isServerGone());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processExists(pid); }, 20000)) << "left unreaped";

    // The hook fired once: the next host opens the same document.
    const OleObject next = ole::createOleObject(QStringLiteral("Word.Application"));
    // A new host opens the fatal document without error, which shows that the hook fired only
    // once.
    EXPECT_NO_THROW(next.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {fatal}));
    next.call(QStringLiteral("Quit"));
}

TEST_F(ChildWordHost, TheBusyHookRejectsOneCall)
{
    // The busy hook rejects the first Version call with RPC_E_CALL_REJECTED, yet the host stays up
    // and the next call answers.
    arm(QStringLiteral("busy.Version"));
    const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const auto [code, message] = errorOf([&] { word.get(QStringLiteral("Version")); });
    EXPECT_EQ(code, ole::RPC_E_CALL_REJECTED);
    EXPECT_EQ(message, QStringLiteral("Call was rejected by callee"));
    EXPECT_FALSE(word.dispatch()->isServerGone());
    EXPECT_EQ(word.get(QStringLiteral("Version")).toString(), QStringLiteral("16.0"));
    word.call(QStringLiteral("Quit"));
}

TEST_F(ChildWordHost, ADamagedDocumentsErrorIsWordsOwn)
{
    const QString damaged = FDocuments.filePath(QStringLiteral("damaged.docx"));
    // These bytes begin like a package but are not one, so Word itself has to refuse them.
    word::test::writeFile(damaged, QByteArray("PK\x03\x04 not really a package", 30));
    const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const auto [code, message] = errorOf([&] { word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {damaged}); });
    // The error must be Word's own: non-zero, not a gone host, none of the host's messages in its
    // text, and the host still running.
    EXPECT_NE(code, 0);
    EXPECT_NE(code, ole::RPC_E_SERVERFAULT);
    for (const QString& hostText : {kGone, QStringLiteral("Call was rejected by callee"), QStringLiteral("Unable to read file")})
        EXPECT_FALSE(message.contains(hostText)) << message.toStdString();
    EXPECT_FALSE(word.dispatch()->isServerGone());
    word.call(QStringLiteral("Quit"));
}
