// The spares killed writers leave beside a file: a name is a spare's only
// when it is exactly one a writer makes for that file, and the next writer
// of the file removes the ones that are the user's own plain files and that
// no one has open, never following a link, and tells once of each it could
// not remove.
#include "platform/system/file_calls.h"
#include "platform/system/rewritten_file.h"
#include "platform/system/stale_spares.h"

#include "tests/support/failing_writes.h"
#include "tests/support/folder_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace scribane::platform;
using scribane::testing::contentOf;
using scribane::testing::entriesOf;
using scribane::testing::put;
using scribane::testing::ReadOnlyFolder;
using scribane::testing::tradesNamesAndLeases;

namespace {

const QByteArray fileName = "Farben job.SBJ.restart";

QByteArray spareNamed(const QByteArray& random)
{
    return '.' + fileName + '.' + random + ".new";
}

// Names beside the file that are not its spares: another file's, and ones
// a character away from a spare's.
const std::vector<QByteArray>& notSpares()
{
    static const std::vector<QByteArray> names = {
        ".Farben job.SBJ.1a2b.new",                       // the job file's
        ".Farben job.SBJ.restart.old.1a2b.new",           // a longer name's
        ".farben job.SBJ.restart.1a2b.new",               // a name in another case
        ".Farben job.SBJ.restar.1a2b.new",                // a shorter name's
        "xFarben job.SBJ.restart.1a2b.new",               // not hidden
        "Farben job.SBJ.restart.1a2b.new",                // not hidden
        "..Farben job.SBJ.restart.1a2b.new",              // one dot too many
        ".Farben job.SBJ.restart_1a2b.new",               // no dot before the random part
        ".Farben job.SBJ.restart.1a2b_new",               // no dot after it
        ".Farben job.SBJ.restart.1a2b.neW",               // another suffix
        ".Farben job.SBJ.restart.1a2b.ne",                //
        ".Farben job.SBJ.restart.1a2b.new~",              //
        ".Farben job.SBJ.restart..new",                   // no random part
        ".Farben job.SBJ.restart.1A2b.new",               // upper-case digits
        ".Farben job.SBJ.restart.1a2g.new",               // not a digit
        ".Farben job.SBJ.restart.01a2b.new",              // a leading zero
        ".Farben job.SBJ.restart.10000000000000000.new", // more than 64 bits
    };
    return names;
}

// The name of a spare a writer of `target` makes, without its folder.
QByteArray newSpareName(const QString& target)
{
    const QByteArray path = newNameBeside(target);
    return path.mid(path.lastIndexOf('/') + 1);
}

TEST(SpareNames, AreExactlyTheOnesAWriterMakes)
{
    const QString target = QStringLiteral("/tmp/Aufträge – Отчёты 2026/") + QFile::decodeName(fileName);
    for (const QByteArray& random : {QByteArray("0"), QByteArray("7"), QByteArray("ffffffffffffffff"), QByteArray("1a2b")})
        EXPECT_TRUE(isNameBeside(fileName, spareNamed(random))) << random.toStdString();
    for (const QByteArray& name : notSpares())
        EXPECT_FALSE(isNameBeside(fileName, name)) << name.toStdString();
    // Every name a writer makes is one; none a character away from it is,
    // unless it is in the random part and still of its form.
    for (int i = 0; i < 500; ++i) {
        const QByteArray name = newSpareName(target);
        ASSERT_TRUE(isNameBeside(fileName, name)) << name.toStdString();
        const qsizetype randomStart = fileName.size() + 2;
        const qsizetype randomEnd = name.size() - 4;
        for (qsizetype at = 0; at < name.size(); ++at) {
            QByteArray changed = name;
            changed[at] = at >= randomStart && at < randomEnd ? 'g' : char(name[at] ^ 0x20);
            EXPECT_FALSE(isNameBeside(fileName, changed)) << changed.toStdString();
            if (at < randomStart || at >= randomEnd) {
                EXPECT_FALSE(isNameBeside(fileName, QByteArray(name).remove(at, 1))) << at << ' ' << name.toStdString();
                EXPECT_FALSE(isNameBeside(fileName, QByteArray(name).insert(at, name[at]))) << at << ' ' << name.toStdString();
            }
        }
    }
}

// A process of its own that holds `path` open until it is ended.
class Holder {
public:
    explicit Holder(const QByteArray& path)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        FPid = ::fork();
        if (FPid == 0) {
            ::close(ready[0]);
            const int fd = ::open(path.constData(), O_RDONLY);
            const char said = fd >= 0 ? 'y' : 'n';
            if (::write(ready[1], &said, 1) == 1)
                ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char said = 'n';
        FHolding = FPid > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
        ::close(ready[0]);
    }
    ~Holder() { end(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool holding() const { return FHolding; }
    void end()
    {
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
            FPid = -1;
        }
    }

private:
    pid_t FPid = -1;
    bool FHolding = false;
};

using StaleSpares = scribane::testing::FolderTest;

bool present(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// What is beside a file when a writer starts, and which of it goes: the
// file's own stale spares go; another file's, names a character away, a
// link, a folder, a pipe or another user's file under a spare's name, and
// a spare someone has open stay, and a link's file is left as it was. Once
// no one holds it, a spare goes with the next writer.
TEST_F(StaleSpares, AWriterRemovesItsFilesOwnUnusedSparesAndNothingElse)
{
    const QString folder = path(QStringLiteral("Aufträge – Отчёты 2026"));
    ASSERT_TRUE(QDir().mkpath(folder));
    if (!tradesNamesAndLeases(folder))
        GTEST_SKIP() << "the file system of " << folder.toStdString() << " lends no leases";
    const QString target = folder + QLatin1Char('/') + QFile::decodeName(fileName);
    const QString victim = folder + QStringLiteral("/Bericht über Farben.docx");
    put(victim, "the user's own");
    put(target, "\xEF\xBB\xBF/docs/earlier.docx\r\n");

    enum class Kind { File, OtherUsersFile, Link, DanglingLink, Folder, Pipe, HeldByAProcess, HeldHere };
    struct Case {
        const char* what;
        QByteArray name;
        Kind kind;
        bool removed;
    };
    std::vector<Case> cases = {
        {"a stale spare", newSpareName(target), Kind::File, true},
        {"another stale spare", newSpareName(target), Kind::File, true},
        {"a stale spare whose random part is 0", spareNamed("0"), Kind::File, true},
        {"a stale spare with the longest random part", spareNamed("ffffffffffffffff"), Kind::File, true},
        {"a link to the user's file", spareNamed("2b"), Kind::Link, false},
        {"a link to nothing", spareNamed("3c"), Kind::DanglingLink, false},
        {"a folder", spareNamed("4d"), Kind::Folder, false},
        {"a pipe", spareNamed("5e"), Kind::Pipe, false},
        {"a spare another process has open", spareNamed("7a"), Kind::HeldByAProcess, false},
        {"a spare a reader here has open", spareNamed("8b"), Kind::HeldHere, false},
    };
    if (::geteuid() == 0)
        cases.push_back({"another user's file", spareNamed("6f"), Kind::OtherUsersFile, false});
    for (const QByteArray& name : notSpares())
        cases.push_back({"not a spare's name", name, Kind::File, false});

    std::vector<std::unique_ptr<Holder>> holders;
    std::vector<std::unique_ptr<QFile>> readers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + std::string(": ") + c.name.toStdString());
        const QString file = folder + QLatin1Char('/') + QFile::decodeName(c.name);
        const QByteArray encoded = QFile::encodeName(file);
        switch (c.kind) {
        case Kind::File:
        case Kind::OtherUsersFile:
        case Kind::HeldByAProcess:
        case Kind::HeldHere:
            put(file, c.name);
            break;
        case Kind::Link:
            ASSERT_TRUE(QFile::link(victim, file));
            break;
        case Kind::DanglingLink:
            ASSERT_TRUE(QFile::link(folder + QStringLiteral("/nothing"), file));
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkpath(file));
            put(file + QStringLiteral("/inside.txt"), "inside");
            break;
        case Kind::Pipe:
            ASSERT_EQ(::mkfifo(encoded.constData(), 0600), 0);
            break;
        }
        if (c.kind == Kind::OtherUsersFile) {
            ASSERT_EQ(::chown(encoded.constData(), 65534, 65534), 0);
        }
        if (c.kind == Kind::HeldByAProcess) {
            holders.push_back(std::make_unique<Holder>(encoded));
            ASSERT_TRUE(holders.back()->holding());
        }
        if (c.kind == Kind::HeldHere) {
            readers.push_back(std::make_unique<QFile>(file));
            ASSERT_TRUE(readers.back()->open(QIODevice::ReadOnly));
        }
    }

    {
        RewrittenFile writer(NewFileMode::OwnerOnly);
        ASSERT_TRUE(writer.write(target, "\xEF\xBB\xBF/docs/a.docx\r\n").isEmpty());
        EXPECT_TRUE(writer.takeStaleSparesNotRemoved().isEmpty());
        for (const Case& c : cases) {
            const QString file = folder + QLatin1Char('/') + QFile::decodeName(c.name);
            EXPECT_EQ(present(file), !c.removed) << c.what << ": " << c.name.toStdString();
        }
        EXPECT_EQ(contentOf(target), "\xEF\xBB\xBF/docs/a.docx\r\n");
        EXPECT_EQ(contentOf(victim), "the user's own");
        EXPECT_EQ(contentOf(folder + QLatin1Char('/') + QFile::decodeName(spareNamed("4d")) + QStringLiteral("/inside.txt")),
                  "inside");
        // The reader reads what it opened.
        EXPECT_EQ(readers.front()->readAll(), spareNamed("8b"));
    }

    // No one holds them now: the next writer removes them.
    holders.clear();
    readers.clear();
    {
        RewrittenFile writer(NewFileMode::OwnerOnly);
        ASSERT_TRUE(writer.write(target, "\xEF\xBB\xBF/docs/b.docx\r\n").isEmpty());
    }
    for (const Case& c : cases) {
        const QString file = folder + QLatin1Char('/') + QFile::decodeName(c.name);
        const bool removed = c.removed || c.kind == Kind::HeldByAProcess || c.kind == Kind::HeldHere;
        EXPECT_EQ(present(file), !removed) << c.what << ": " << c.name.toStdString();
    }
}

// A stale spare that cannot be removed (its folder is read-only now) is
// told once, with its name and why; the writer goes on as it would.
TEST(StaleSparesNotRemoved, AreToldOnceWithTheirNames)
{
    ReadOnlyFolder folder;
    if (!folder.available())
        GTEST_SKIP() << "needs root to mount a file system";
    const QString target = folder.filePath(QFile::decodeName(fileName));
    put(target, "\xEF\xBB\xBF/docs/earlier.docx\r\n");
    const QStringList stale = {folder.filePath(QFile::decodeName(newSpareName(target))),
                               folder.filePath(QFile::decodeName(newSpareName(target)))};
    for (const QString& spare : stale)
        put(spare, "\xEF\xBB\xBF/docs/before that.docx\r\n");
    ASSERT_TRUE(folder.makeReadOnly());

    RewrittenFile writer;
    EXPECT_EQ(writer.write(target, "\xEF\xBB\xBF/docs/a.docx\r\n"), QStringLiteral("Read-only file system"));
    QStringList told;
    for (const SpareNotRemoved& left : writer.takeStaleSparesNotRemoved()) {
        told << left.fileName;
        EXPECT_EQ(left.reason, QStringLiteral("Read-only file system")) << left.fileName.toStdString();
    }
    told.sort();
    QStringList expected = stale;
    expected.sort();
    EXPECT_EQ(told, expected);
    EXPECT_EQ(writer.write(target, "\xEF\xBB\xBF/docs/b.docx\r\n"), QStringLiteral("Read-only file system"));
    EXPECT_TRUE(writer.takeStaleSparesNotRemoved().isEmpty());
    for (const QString& spare : stale) {
        EXPECT_EQ(contentOf(spare), "\xEF\xBB\xBF/docs/before that.docx\r\n");
    }
}

} // namespace
