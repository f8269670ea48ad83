// The file-open macro: [FileOpen("<name>")] opens the file, anything else
// is refused with message 2190; and the per-user channel that carries it.
#include "tests/shell/default_form_fixture.h"

#include "shell/main_window/file_open_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace scribane::testing {
namespace {

class FileOpenMacro : public DefaultFormTest {
protected:
    // Runs events until `done` holds or two seconds have passed.
    static bool runUntil(const std::function<bool()>& done)
    {
        // Events are run in slices of up to 20 ms with 5 ms pauses until the two-second deadline.
        // The final done() means a condition met during the last slice still counts.
        QDeadlineTimer deadline(2000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return done();
    }
    // Runs events for a while (nothing is expected to happen).
    static void settle()
    {
        // Used after sends that must have no effect, giving them 300 ms to show one.
        QDeadlineTimer deadline(300);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Connects to the channel and sends `data`; the connection is closed
    // afterwards unless `keepOpen`.
    static std::unique_ptr<QLocalSocket> send(const QString& name, const QByteArray& data, bool keepOpen = false)
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void. Empty data only connects. Callers that pass keepOpen hold the connection
        // until they drop the returned socket.
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(name);
        EXPECT_TRUE(socket->waitForConnected(2000)) << socket->errorString().toStdString();
        if (!data.isEmpty()) {
            socket->write(data);
            EXPECT_TRUE(socket->waitForBytesWritten(2000));
        }
        if (!keepOpen)
            socket->disconnectFromServer();
        return socket;
    }
    // The socket file lies in the per-test documents folder, so each test has its own name and the
    // file goes with the temporary folder.
    QString serverName() const { return documents.path() + QStringLiteral("/open.sock"); }
    std::vector<QString> shownTexts() const { return texts(); }
};

// A macro must start exactly with [FileOpen(" — case matters and no leading space is allowed. The
// name runs to the next quote or, without one, to the end. Only the first macro counts. Names are
// cut to 255 characters: the 306-character path keeps its first 255. A refusal opens nothing and
// shows one box reading "Invalid DDE message " plus the macro.
TEST_F(FileOpenMacro, PrefixTable)
{
    const QString longName = QStringLiteral("/jobs/") + QString(300, QLatin1Char('n'));
    struct Case {
        QString macro;
        // The name opened; null: refused with 2190.
        QString opened;
    };
    const Case cases[] = {
        {QStringLiteral("[FileOpen(\"/jobs/a.sbj\")]"), QStringLiteral("/jobs/a.sbj")},
        {QStringLiteral("[FileOpen(\"/jobs/a.sbj"), QStringLiteral("/jobs/a.sbj")},
        {QStringLiteral("[FileOpen(\"/jobs/a b.sbj\")][FileOpen(\"/x.sbj\")]"), QStringLiteral("/jobs/a b.sbj")},
        {QStringLiteral("[FileOpen(\"") + longName + QStringLiteral("\")]"), longName.left(255)},
        {QStringLiteral("[FileOpen(/jobs/a.sbj)]"), QString()},
        {QStringLiteral("[fileopen(\"/jobs/a.sbj\")]"), QString()},
        {QStringLiteral("[FILEOPEN(\"/jobs/a.sbj\")]"), QString()},
        {QStringLiteral(" [FileOpen(\"/jobs/a.sbj\")]"), QString()},
        {QStringLiteral("[Run(\"/bin/sh\")]"), QString()},
        {QStringLiteral("[FileOpen(\""), QString(QLatin1String(""))},
    };
    TTestMainWindow& form = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro.toStdString());
        // A script per case, so each case counts only its own boxes.
        ScopedMessageScript boxes;
        form.opened.clear();
        form.AppDDEExecuteMacro(c.macro);
        if (c.opened.isNull()) {
            EXPECT_TRUE(form.opened.isEmpty());
            ASSERT_EQ(boxes->shown().size(), 1u);
            EXPECT_EQ(boxes->shown()[0].text, QStringLiteral("Invalid DDE message ") + c.macro);
        } else {
            EXPECT_EQ(form.opened, QStringList{c.opened});
            EXPECT_TRUE(boxes->shown().empty());
        }
    }
}

// openForReal passes the name on to the real opening. A missing file must raise EFOpenError naming
// the quoted path. The file must not be created, and the settings must keep no current file name.
TEST_F(FileOpenMacro, MissingFileIsAnErrorAndIsNotMade)
{
    TTestMainWindow& form = start();
    form.openForReal = true;
    const QString missing = documents.path() + QStringLiteral("/missing.sbj");
    try {
        form.AppDDEExecuteMacro(QStringLiteral("[FileOpen(\"%1\")]").arg(missing));
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file \"%1\". No such file or not readable").arg(missing));
    }
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(form.GetSettings()->CurrentFileName().isEmpty());
}

TEST_F(FileOpenMacro, ChannelOpensTheFileSent)
{
    const QString job = documents.path() + QStringLiteral("/a.sbj");
    // A freshly created settings object is saved first, so the real opening finds a readable file.
    create<TSettings>()->saveToFile(job);
    TTestMainWindow& form = start();
    form.openForReal = true;
    ASSERT_TRUE(form.startFileOpenServer(serverName()));
    EXPECT_EQ(form.AppDDE->objectName(), QStringLiteral("AppDDE"));
    // Made for its owner only.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther;
    // fullServerName() is the socket file's path. None of the group or other read and write bits
    // may be set on it.
    EXPECT_FALSE(QFileInfo(form.AppDDE->fullServerName()).permissions() & others);

    // The macro is built as UTF-8 bytes, with the placeholder replaced by the path's bytes.
    send(serverName(), QStringLiteral("[FileOpen(\"%1\")]").toUtf8().replace("%1", job.toUtf8()));
    ASSERT_TRUE(runUntil([&] { return !form.opened.isEmpty(); }));
    EXPECT_EQ(form.opened, QStringList{job});
    EXPECT_EQ(form.GetSettings()->CurrentFileName(), job);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(FileOpenMacro, ChannelRefusesABadPrefix)
{
    TTestMainWindow& form = start();
    ASSERT_TRUE(form.startFileOpenServer(serverName()));
    send(serverName(), QByteArrayLiteral("[FileOpen(/tmp/a.sbj)]"));
    ASSERT_TRUE(runUntil([&] { return !shownTexts().empty(); }));
    EXPECT_EQ(shownTexts(), std::vector<QString>{QStringLiteral("Invalid DDE message [FileOpen(/tmp/a.sbj)]")});
    EXPECT_TRUE(form.opened.isEmpty());
}

TEST_F(FileOpenMacro, ChannelTakesOneMacroPerConnection)
{
    TTestMainWindow& form = start();
    ASSERT_TRUE(form.startFileOpenServer(serverName()));
    // A line break ends the macro while the connection stays open; the text
    // after it is never run.
    auto open = send(serverName(), QByteArrayLiteral("[FileOpen(\"/j/\xC3\xA9t\xC3\xA9.sbj\")]\n[FileOpen(\"/j/b.sbj\")]"), true);
    ASSERT_TRUE(runUntil([&] { return !form.opened.isEmpty(); }));
    settle();
    EXPECT_EQ(form.opened, QStringList{QStringLiteral("/j/\u00E9t\u00E9.sbj")});
}

TEST_F(FileOpenMacro, ChannelDropsWhatIsNoMacro)
{
    TTestMainWindow& form = start();
    ASSERT_TRUE(form.startFileOpenServer(serverName()));
    // Nothing sent, too long, no UTF-8: nothing happens and nothing is told.
    send(serverName(), QByteArray());
    // The run of x's alone is MaxMacroBytes long, so with the prefix the macro is over the limit.
    send(serverName(), "[FileOpen(\"/j/" + QByteArray(TFileOpenServer::MaxMacroBytes, 'x') + "\")]");
    // Bytes FF and FE are not valid UTF-8.
    send(serverName(), QByteArrayLiteral("[FileOpen(\"/j/\xFF\xFE.sbj\")]"));
    settle();
    EXPECT_TRUE(form.opened.isEmpty());
    EXPECT_TRUE(shownTexts().empty());
    // The channel still serves.
    send(serverName(), QByteArrayLiteral("[FileOpen(\"/j/c.sbj\")]"));
    ASSERT_TRUE(runUntil([&] { return !form.opened.isEmpty(); }));
    EXPECT_EQ(form.opened, QStringList{QStringLiteral("/j/c.sbj")});
}

// While one server listens, a second listen on the same name must fail without disturbing the
// first. After close(), the name can be taken.
TEST_F(FileOpenMacro, NameServedByAnotherCopyIsLeftToIt)
{
    TFileOpenServer first;
    ASSERT_TRUE(first.listen(serverName()));
    TFileOpenServer second;
    EXPECT_FALSE(second.listen(serverName()));
    EXPECT_TRUE(first.isListening());
    // Once the first has ended, the name is free again.
    first.close();
    EXPECT_TRUE(second.listen(serverName()));
}

TEST_F(FileOpenMacro, SocketLeftByACopyThatEndedIsReplaced)
{
    // A socket file nobody listens on any more.
    const QByteArray path = QFile::encodeName(serverName());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus a terminating zero. The address was zero-initialised, so
    // copying only the path's bytes leaves the zero in place.
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding without listening, then closing, leaves a socket file with no listener behind it.
    // startFileOpenServer must replace that file and serve.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(serverName()));

    TTestMainWindow& form = start();
    ASSERT_TRUE(form.startFileOpenServer(serverName()));
    send(serverName(), QByteArrayLiteral("[FileOpen(\"/j/d.sbj\")]"));
    ASSERT_TRUE(runUntil([&] { return !form.opened.isEmpty(); }));
    EXPECT_EQ(form.opened, QStringList{QStringLiteral("/j/d.sbj")});
}

TEST_F(FileOpenMacro, WindowsServeNothingUnlessTheProgramNamesAChannel)
{
    // With no channel name given to the program, no window starts a server, and AppDDE stays null.
    ASSERT_TRUE(FileOpenServerName().isEmpty());
    TTestMainWindow& form = start();
    EXPECT_EQ(form.AppDDE, nullptr);
}

} // namespace
} // namespace scribane::testing
