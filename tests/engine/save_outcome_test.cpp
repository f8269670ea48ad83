// What a save left under the document's name decides what the job reports:
// only the save's own new file makes a saved document, the file the job
// opened, untouched, one where nothing was written, and anything else
// (another program's file renamed in, the opened file written over in place,
// no file) one whose outcome is unknown. Every way the save can end meets
// every one of those files: returned, raised by Word at each step, and Word's
// host ended (killed, or hung and then ended) at each step, when the save's
// file is known only from the record the host left behind.

#include "engine/job/save_outcome.h"

#include "platform/system/made_file_record.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scribane {
namespace {

bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What stands under the document's name when the job looks.
enum class Under { SavesFile, OpenedFile, OtherRenamedIn, RewrittenInPlace, NoFile };

const char* nameOf(Under under)
{
    switch (under) {
    case Under::SavesFile: return "the save's own file";
    case Under::OpenedFile: return "the opened file, untouched";
    case Under::OtherRenamedIn: return "another program's file renamed in";
    case Under::RewrittenInPlace: return "the opened file rewritten in place";
    case Under::NoFile: return "no file";
    }
    return "";
}

// How the save ended, and how the job learns which file it made.
enum class Told { ByWord, ByRecord, NotAtAll };

struct Ending {
    const char* name;
    SaveEnding ending;
    bool fileMade; // the save made its new file before it ended
    Told told;
    // The outcome against each file under the name, in the order of Under;
    // S saved, N nothing written, U unknown, - cannot happen (no new file).
    const char* outcomes;
};

SaveOutcome outcomeOf(char letter)
{
    return letter == 'S' ? SaveOutcome::Saved : letter == 'N' ? SaveOutcome::NotWritten : SaveOutcome::Unknown;
}

class SaveOutcomeTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(records.isValid());
        platform::setMadeFileRecordFolder(records.path());
    }
    void TearDown() override { platform::setMadeFileRecordFolder(QString()); }

    QTemporaryDir folder;
    QTemporaryDir records;
};

// The record a host leaves when it ends during the save: begun before the
// file was made, naming the file once made, never ended.
void leaveRecordAsAKilledHost(const QString& target, int madeFd)
{
    const pid_t child = ::fork();
    if (child == 0) {
        auto* record = new platform::MadeFileRecord;
        record->begin(target);
        if (madeFd >= 0)
            record->noteMade(madeFd);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST_F(SaveOutcomeTable, OnlyTheSavesOwnFileIsASavedDocument)
{
    // Under:                                         saves opened other rewritten none
    const Ending endings[] = {
        {"returned", SaveEnding::Returned, true, Told::ByWord, "SNUUU"},
        {"returned without writing (the text already read so)", SaveEnding::Returned, false, Told::ByWord, "-NUUU"},
        {"returned by a Word that cannot tell its file", SaveEnding::Returned, true, Told::NotAtAll, "SNSUU"},
        {"raised before the new file was made", SaveEnding::Raised, false, Told::ByWord, "-NUUU"},
        {"raised before the link", SaveEnding::Raised, true, Told::ByWord, "SNUUU"},
        {"raised after the exchange", SaveEnding::Raised, true, Told::ByWord, "SNUUU"},
        {"raised by a Word that cannot tell its file", SaveEnding::Raised, true, Told::NotAtAll, "UNUUU"},
        {"host killed before the new file was made", SaveEnding::HostLost, false, Told::ByRecord, "-NUUU"},
        {"host killed before the link", SaveEnding::HostLost, true, Told::ByRecord, "SNUUU"},
        {"host killed after the exchange", SaveEnding::HostLost, true, Told::ByRecord, "SNUUU"},
        {"host hung before the link, then ended", SaveEnding::HostLost, true, Told::ByRecord, "SNUUU"},
        {"host hung after the exchange, then ended", SaveEnding::HostLost, true, Told::ByRecord, "SNUUU"},
        {"host lost without a record", SaveEnding::HostLost, true, Told::NotAtAll, "UNUUU"},
    };
    const Under unders[] = {Under::SavesFile, Under::OpenedFile, Under::OtherRenamedIn, Under::RewrittenInPlace,
                            Under::NoFile};
    int rows = 0;
    for (const Ending& ending : endings) {
        for (int u = 0; u < 5; ++u) {
            if (ending.outcomes[u] == '-')
                continue;
            const Under under = unders[u];
            SCOPED_TRACE(std::string(ending.name) + " / " + nameOf(under));
            ++rows;
            QDir(records.path()).removeRecursively();
            QDir().mkpath(records.path());
            const QString sub = folder.filePath(QString::number(rows));
            ASSERT_TRUE(QDir().mkpath(sub));
            const QString document = sub + QStringLiteral("/r\u00e9sum\u00e9 \u0436 1.docx");
            ASSERT_TRUE(writeFile(document, "old version"));
            const std::optional<FileIdentity> opened = FileIdentity::of(document);
            ASSERT_TRUE(opened.has_value());

            // The save's new file, made as Word makes it: with no name yet.
            int made = -1;
            if (ending.fileMade) {
                made = ::open(QFile::encodeName(sub).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
                ASSERT_GE(made, 0) << std::strerror(errno);
                ASSERT_EQ(::write(made, "new version", 11), 11);
            }
            const QString target = platform::resolvedTargetName(document);
            SaveFile saveFile;
            switch (ending.told) {
            case Told::ByWord:
                saveFile = SaveFile{true, made >= 0 ? platform::FileKey::ofDescriptor(made) : std::nullopt};
                break;
            case Told::ByRecord: {
                leaveRecordAsAKilledHost(target, made);
                const std::optional<platform::FileKey> recorded = platform::recordedMadeFile(target);
                saveFile = SaveFile{recorded.has_value(), recorded};
                break;
            }
            case Told::NotAtAll:
                break;
            }

            const QString other = sub + QStringLiteral("/other.tmp");
            switch (under) {
            case Under::SavesFile: {
                const QString named = sub + QStringLiteral("/.~0123456789abcdef.tmp");
                const QByteArray self = "/proc/self/fd/" + QByteArray::number(made);
                ASSERT_EQ(::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(named).constData(),
                                   AT_SYMLINK_FOLLOW),
                          0);
                ASSERT_TRUE(QFile::remove(document) && QFile::rename(named, document));
                break;
            }
            case Under::OpenedFile:
                break;
            case Under::OtherRenamedIn:
                ASSERT_TRUE(writeFile(other, "other program's version"));
                ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(document).constData()), 0);
                break;
            case Under::RewrittenInPlace: {
                QFile file(document);
                ASSERT_TRUE(file.open(QIODevice::Append) && file.write(" and more") == 9);
                break;
            }
            case Under::NoFile:
                ASSERT_TRUE(QFile::remove(document));
                break;
            }
            EXPECT_EQ(saveOutcome(ending.ending, opened, saveFile, document), outcomeOf(ending.outcomes[u]));
            if (made >= 0)
                ::close(made);
        }
    }
    EXPECT_EQ(rows, 62);
}

} // namespace
} // namespace scribane
