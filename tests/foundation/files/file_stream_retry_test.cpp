// Opening a file another holder has locked: the open waits a growing pause
// between tries and gives up with the usual file error; a lock that goes
// away in time lets the open succeed; other failures are raised at once.

#include "foundation/files/file_stream_retry.h"

#include "platform/rtl/exception.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace scribane::testing {
namespace {

// An exclusive lock through a descriptor of its own, as another process
// holding the file has (flock locks belong to the open file, not the process).
class ForeignLock {
public:
    // Opens a descriptor of its own, creating the file if needed, and takes a non-blocking
    // exclusive flock. A failed open or lock is reported but does not stop the test.
    explicit ForeignLock(const QString& fileName)
        : FFd(::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        EXPECT_GE(FFd, 0);
        EXPECT_EQ(::flock(FFd, LOCK_EX | LOCK_NB), 0);
    }
    ~ForeignLock() { release(); }
    // Closing the descriptor drops the lock. Setting it to -1 makes a second call, such as the
    // destructor after a manual release, do nothing.
    void release()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    int FFd;
};

// Each test gets a fresh temporary folder holding held.data with the text "content".
class FileStreamRetry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
    QByteArray content() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    // This must be declared after folder: members are initialised in declaration order, and path
    // reads folder.path().
    const QString path = folder.path() + QStringLiteral("/held.data");
    // Each pause the open asks for is recorded here instead of slept, so tests run at once and can
    // check the sequence.
    std::vector<int> pauses;
};

TEST_F(FileStreamRetry, AHeldFileIsTriedAgainWithGrowingPausesThenRefused)
{
    ForeignLock lock(path);
    const struct {
        QIODevice::OpenMode mode;
        const char* message;
    } cases[] = {
        {QIODevice::ReadOnly, "Cannot open file \"%1\". The file is locked by another process."},
        {QIODevice::WriteOnly, "Cannot create file \"%1\". The file is locked by another process."},
    };
    for (const auto& c : cases) {
        pauses.clear();
        try {
            // With 3 and 50 the callback is asked for 50, 100 and 150 ms, 50 times the retry
            // number. After that the open gives up and throws.
            OpenFileStreamRetry(path, c.mode, 3, 50, [&](int ms) { pauses.push_back(ms); });
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message).arg(path));
            // A read that is refused raises EFOpenError and a write raises EFCreateError; the
            // message is the same apart from the verb.
            EXPECT_EQ(c.mode == QIODevice::ReadOnly, dynamic_cast<const EFOpenError*>(&e) != nullptr);
            EXPECT_EQ(c.mode == QIODevice::WriteOnly, dynamic_cast<const EFCreateError*>(&e) != nullptr);
        }
        EXPECT_EQ(pauses, (std::vector<int>{50, 100, 150}));
    }
    // A write open truncates, so an unchanged file shows that the refused attempts never opened it
    // for writing.
    EXPECT_EQ(content(), "content") << "a refused write leaves the held file whole";
}

TEST_F(FileStreamRetry, ALockReleasedDuringThePausesLetsTheOpenSucceed)
{
    ForeignLock lock(path);
    auto file = OpenFileStreamRetry(path, QIODevice::WriteOnly, 3, 50, [&](int ms) {
        pauses.push_back(ms);
        // The lock is dropped during the second pause, so the next try opens the file and no third
        // pause is asked for.
        if (pauses.size() == 2)
            lock.release();
    });
    EXPECT_EQ(pauses, (std::vector<int>{50, 100}));
    ASSERT_TRUE(file->isOpen());
    // Once it gets through, a write open truncates the file like a plain open.
    EXPECT_EQ(file->size(), 0) << "a write opens the file empty once it is free";
    file->write("new");
    file->close();
    EXPECT_EQ(content(), "new");
}

TEST_F(FileStreamRetry, ReadersShareAndOtherFailuresAreRaisedAtOnce)
{
    // Two read opens of the same file coexist without any pause.
    auto first = OpenFileStreamRetry(path, QIODevice::ReadOnly, 3, 50, [&](int ms) { pauses.push_back(ms); });
    auto second = OpenFileStreamRetry(path, QIODevice::ReadOnly, 3, 50, [&](int ms) { pauses.push_back(ms); });
    EXPECT_EQ(second->readAll(), "content");
    EXPECT_TRUE(pauses.empty());

    const QString missing = folder.path() + QStringLiteral("/missing.data");
    // A missing file or folder is not a lock. It is raised on the first try, with the error type
    // set by the open mode, and no pause is recorded.
    EXPECT_THROW(OpenFileStreamRetry(missing, QIODevice::ReadOnly, 3, 50, [&](int ms) { pauses.push_back(ms); }),
                 EFOpenError);
    EXPECT_THROW(OpenFileStreamRetry(folder.path() + QStringLiteral("/no/such/folder"), QIODevice::WriteOnly, 3, 50,
                                     [&](int ms) { pauses.push_back(ms); }),
                 EFCreateError);
    EXPECT_TRUE(pauses.empty());
}

} // namespace
} // namespace scribane::testing
