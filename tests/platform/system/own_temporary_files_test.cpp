// Leftovers of files the program writes under a name: removed when they are
// provably ours and stale, without listing a large folder on every call.
#include "platform/system/own_temporary_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace scribane::platform;

namespace {

class StaleMarkedFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder = dir.path();
    int namesSeen = 0; // names the last calls' listings went through

    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // Our own file of `name` as another process killed while writing it
    // leaves it: marked, and no longer locked. The folder's time moves on as
    // it does on a filesystem whose clock has ticked since the last change.
    void leaveKilledFile(const QString& name)
    {
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &before), 0);
        const int fd = createMarkedFile(path(name), 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
        const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    }

    void put(const QString& name)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not ours");
    }

    void sweep(const char* kind = "test")
    {
        removeNewStaleMarkedFiles(folder, kind, [this](const char* name) {
            ++namesSeen;
            return std::strncmp(name, ".~t", 3) == 0;
        });
    }

    // A file of our own put in place, as a save does after its sweep.
    void ownSave(const QString& name)
    {
        put(name);
        noteOwnFolderChange(folder);
    }
};

// The folder is listed the first time; after that a change of our own alone
// has it listed no more, and files a live process held are looked at again
// by name until their holder is gone.
TEST_F(StaleMarkedFilesTest, AFolderChangedOnlyByOurOwnSavesIsListedOnce)
{
    leaveKilledFile(QStringLiteral(".~tkilled"));
    put(QStringLiteral(".~tlookalike"));
    const int liveFd = createMarkedFile(path(QStringLiteral(".~tlive")), 0600);
    ASSERT_GE(liveFd, 0);

    sweep();
    EXPECT_GT(namesSeen, 0);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".~tkilled"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral(".~tlive"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral(".~tlookalike"))));
    ownSave(QStringLiteral("document 1.docx"));

    for (int save = 2; save <= 5; ++save) {
        namesSeen = 0;
        sweep();
        EXPECT_EQ(namesSeen, 0) << "listed again at save " << save;
        ownSave(QStringLiteral("document %1.docx").arg(save));
    }
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral(".~tlive"))));

    // Its writer gone, the held file is litter: found by its name.
    ::close(liveFd);
    namesSeen = 0;
    sweep();
    EXPECT_EQ(namesSeen, 0);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".~tlive"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral(".~tlookalike"))));

    // Another kind of file in the same folder has a look of its own.
    sweep("other");
    EXPECT_GT(namesSeen, 0);
}

// A change by another process (a save of its that was killed) has the folder
// listed again: at once in a small folder; in a large one within as many
// calls as keep a listing's cost per call that of a small folder.
TEST_F(StaleMarkedFilesTest, AFileLeftByAnotherIsRemovedWithoutListingALargeFolderEachTime)
{
    struct Case {
        int names;
        int callsUntilListed;
    };
    for (const Case& test : {Case{10, 1}, Case{2000, 8}}) {
        SCOPED_TRACE(test.names);
        QTemporaryDir large;
        folder = large.path();
        for (int i = 0; i < test.names; ++i)
            put(QStringLiteral("document %1.docx").arg(i));
        sweep();
        ownSave(QStringLiteral("document 0.docx"));

        leaveKilledFile(QStringLiteral(".~tkilled"));
        int calls = 0;
        int listings = 0;
        while (QFileInfo::exists(path(QStringLiteral(".~tkilled"))) && calls < 100) {
            namesSeen = 0;
            sweep();
            ++calls;
            listings += namesSeen > 0 ? 1 : 0;
            ownSave(QStringLiteral("document 0.docx"));
        }
        EXPECT_EQ(calls, test.callsUntilListed);
        EXPECT_EQ(listings, 1);
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("document 1.docx"))));
    }
}

} // namespace
