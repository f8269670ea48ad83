// Saving never loses another program's or another session's version of a
// file, keeps who owns the file and how it is protected, and cleans up after
// saves that were killed.

#include "docx_fixture.h"
#include "tests/support/failing_writes.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/system/made_file_record.h"
#include "platform/system/own_temporary_files.h"
#include "platform/system/whole_file.h"
#include "platform/word/package/file_exchange.h"
#include "platform/word/package/file_hold.h"
#include "platform/word/package/package.h"
#include "platform/word/word_registration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

QString readOnlyMessage(const QString& file)
{
    return QLatin1Char('"') + file + QStringLiteral("\" was opened read-only and cannot be saved; use SaveAs to save it under another name.");
}

struct stat statusOf(const QString& file)
{
    struct stat status {};
    ::stat(QFile::encodeName(file).constData(), &status);
    return status;
}

QStringList temporaryFiles(const QString& folder)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isTemporaryFileName(name))
            found.append(name);
    found.sort();
    return found;
}

// Whether a file named as a save's new file is in `folder`.
bool hasTemporaryName(const QByteArray& folder)
{
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return false;
    bool found = false;
    while (const dirent* item = ::readdir(listing)) {
        const size_t length = std::strlen(item->d_name);
        if (length > 6 && std::strncmp(item->d_name, ".~", 2) == 0 && std::strcmp(item->d_name + length - 4, ".tmp") == 0) {
            found = true;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

// The text of the saved body, markup left out.
QString bodyText(const QString& file)
{
    return QString::fromUtf8(entryBytes(file, "word/document.xml")).remove(QRegularExpression(QStringLiteral("<[^>]*>"))).trimmed();
}

bool unzipTests(const QString& file)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), file});
    return unzip.waitForFinished(30000) && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
}

// The original every test starts from, and another version of exactly the
// same size (the picture's bytes differ), as another program might write it.
DocxBuilder original() { return DocxBuilder(para({"alpha beta"})).extra("word/media/image1.png", std::string(4000, 'A'), true); }
DocxBuilder sameSizeVersion() { return DocxBuilder(para({"alpha beta"})).extra("word/media/image1.png", std::string(4000, 'B'), true); }
DocxBuilder otherVersion() { return DocxBuilder(para({"the other program's version"})); }

class SaveSafetyTest : public ::testing::Test {
protected:
    void SetUp() override { registerWordStandIn(); }
    void TearDown() override
    {
        for (OleObject& word : applications)
            word.call(QStringLiteral("Quit"));
    }

    OleObject application()
    {
        applications.push_back(ole::createOleObject(QStringLiteral("Word.Application")));
        return applications.back();
    }
    QString write(const DocxBuilder& builder, const QString& name = QStringLiteral("doc.docx")) const
    {
        const QString file = dir.filePath(name);
        builder.write(file);
        return file;
    }
    static OleObject open(const OleObject& word, const QString& file, bool readOnly = false)
    {
        return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file, false, readOnly}).toObject();
    }
    static void replaceAll(const OleObject& doc, const QString& from, const QString& to)
    {
        OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
        const OleVariant found = range.getObject(QStringLiteral("Find"))
                                     .call(QStringLiteral("Execute"), {},
                                           {{QStringLiteral("FindText"), from},
                                            {QStringLiteral("ReplaceWith"), to},
                                            {QStringLiteral("Replace"), std::int32_t(2)}});
        EXPECT_TRUE(found.toBool()) << from.toStdString();
    }

    QTemporaryDir dir;
    std::vector<OleObject> applications;
};

// What a child process reports: its exit code and what it wrote.
struct ChildRun {
    int exitCode = -1;
    QString output;
};

// Runs `work` in a child process as `uid`:`gid`; what it writes to the
// descriptor it is given comes back. The child never returns into the tests.
ChildRun runAsUser(uid_t uid, gid_t gid, const std::function<int(int)>& work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        int code = 100;
        if (::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0) {
            try {
                code = work(pipeFds[1]);
            } catch (...) {
                code = 101;
            }
        }
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    QByteArray output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        output.append(buffer, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(output)};
}

void report(int fd, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    [[maybe_unused]] const ssize_t n = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// 1. Another program writes the file between Open and Save: in place (as cp
// does, also to the same size), renamed over it, or removed. Save refuses,
// names the document, keeps the other program's version, and stays dirty.
TEST_F(SaveSafetyTest, AFileChangedByAnotherProgramSinceOpenIsNotSaved)
{
    struct Change {
        const char* name;
        std::function<void(const QString& file)> apply;
        DocxBuilder result; // what the file holds afterwards
        const char* cause;
        bool sameInode;
    };
    const char* changed = "\" was changed by another program since it was opened; it was not saved, and the other program's version is kept.";
    const std::vector<Change> changes = {
        {"rewritten in place", [](const QString& file) { otherVersion().write(file); }, otherVersion(), changed, true},
        {"rewritten in place to the same size", [](const QString& file) { sameSizeVersion().write(file); }, sameSizeVersion(),
         changed, true},
        {"renamed over",
         [](const QString& file) {
             otherVersion().write(file + QStringLiteral(".new"));
             ASSERT_EQ(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(), QFile::encodeName(file).constData()), 0);
         },
         otherVersion(), changed, false},
        {"removed", [](const QString& file) { QFile::remove(file); }, DocxBuilder(std::string()),
         "\" was moved or deleted by another program since it was opened; it was not saved.", false},
    };
    ASSERT_EQ(original().bytes().size(), sameSizeVersion().bytes().size());
    OleObject word = application();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const QString file = write(original());
        const ino_t inode = statusOf(file).st_ino;
        OleObject doc = open(word, file);
        EXPECT_FALSE(doc.get(QStringLiteral("ReadOnly")).toBool());
        replaceAll(doc, QStringLiteral("alpha"), QStringLiteral("omega"));
        change.apply(file);
        const bool removed = !QFileInfo::exists(file);
        if (!removed) {
            EXPECT_EQ(statusOf(file).st_ino == inode, change.sameInode);
        }
        const QByteArray theirs = removed ? QByteArray() : sha256(file);

        const QString message = messageOf([&] { doc.call(QStringLiteral("Save")); });
        EXPECT_EQ(message, QLatin1Char('"') + file + QString::fromUtf8(change.cause));
        EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
        if (removed) {
            EXPECT_FALSE(QFileInfo::exists(file));
        } else {
            EXPECT_EQ(sha256(file), theirs);
            EXPECT_EQ(readFile(file), change.result.bytes());
            EXPECT_TRUE(unzipTests(file));
        }
        EXPECT_TRUE(temporaryFiles(dir.path()).isEmpty());
        // The document stays open and can still be saved elsewhere.
        const QString copy = dir.filePath(QStringLiteral("copy.docx"));
        if (change.sameInode) {
            // Its unchanged entries would come from the rewritten file.
            EXPECT_TRUE(messageOf([&] { doc.call(QStringLiteral("SaveAs"), {copy}); }).contains(QStringLiteral("was changed by another program")));
            EXPECT_FALSE(QFileInfo::exists(copy));
        } else {
            doc.call(QStringLiteral("SaveAs"), {copy});
            EXPECT_TRUE(unzipTests(copy));
            EXPECT_TRUE(bodyText(copy).contains(QStringLiteral("omega beta")));
            EXPECT_EQ(entryBytes(copy, "word/media/image1.png"), QByteArray(4000, 'A'));
            QFile::remove(copy);
        }
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
        QFile::remove(file);
    }

    // A part first read after a rewrite in place is not read from the new bytes.
    const QString file = write(original());
    auto package = Package::open(file);
    otherVersion().write(file);
    try {
        package->part(package->mainPartName());
        FAIL() << "read a part of the rewritten file";
    } catch (const ole::EOleException& error) {
        EXPECT_EQ(error.message(), QLatin1Char('"') + file +
                                       QStringLiteral("\" was changed by another program since it was opened; close it and open it again."));
    }
}

// Another program that renames its version over the document while the
// save runs, at any moment, never loses it: either the save refuses, or the
// other program's rename comes after it. The other program renames once per
// round, at a moment spread over the length of a save.
TEST_F(SaveSafetyTest, AVersionRenamedInDuringTheSaveIsNeverReplaced)
{
    using Clock = std::chrono::steady_clock;
    const QString file = dir.filePath(QStringLiteral("raced.docx"));
    const QString theirsFile = file + QStringLiteral(".new");
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString changed = QLatin1Char('"') + file +
                            QStringLiteral("\" was changed by another program since it was opened; it was not saved, and the other "
                                           "program's version is kept.");
    OleObject word = application();

    // How long an undisturbed save takes, from the call to its end.
    original().write(file);
    OleObject first = open(word, file);
    replaceAll(first, QStringLiteral("alpha"), QStringLiteral("omega"));
    const Clock::time_point before = Clock::now();
    first.call(QStringLiteral("Save"));
    const auto saveTime = std::max<Clock::duration>(Clock::now() - before, std::chrono::microseconds(200));
    first.call(QStringLiteral("Close"), {std::int32_t(0)});

    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    int rounds = 0;
    int refused = 0;
    for (; rounds < 300 && Clock::now() < deadline; ++rounds) {
        SCOPED_TRACE(rounds);
        original().write(file);
        const QByteArray theirs = DocxBuilder(para({"the other program's version " + std::to_string(rounds)})).bytes();
        writeFile(theirsFile, theirs);
        OleObject doc = open(word, file);
        replaceAll(doc, QStringLiteral("alpha"), QStringLiteral("omega"));

        // Every other round the rename comes as soon as the new file has a
        // name in the folder, just before it is put in place; the others
        // spread it over the save. It comes after the save at the latest.
        const bool watch = rounds % 2 == 0;
        const auto delay = saveTime * (rounds % 120) / 100;
        std::atomic<bool> go{false};
        std::atomic<bool> saved{false};
        std::thread other([&] {
            while (!go.load())
                std::this_thread::yield();
            const Clock::time_point at = Clock::now() + delay;
            while (!saved.load() && (watch ? !hasTemporaryName(folder) : Clock::now() < at)) {
            }
            ::rename(QFile::encodeName(theirsFile).constData(), QFile::encodeName(file).constData());
        });
        go = true;
        const QString message = messageOf([&] { doc.call(QStringLiteral("Save")); });
        saved = true;
        other.join();
        if (message != QStringLiteral("(no error)")) {
            EXPECT_EQ(message, changed);
            EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
            ++refused;
        }
        // The save tells which file it made (none when it refused before
        // writing one: the other program's rename came before its first
        // look), and that file is not the other program's now under the name.
        const QString made = doc.get(QStringLiteral("LastSaveFile")).toString();
        if (message == QStringLiteral("(no error)") || !made.isEmpty()) {
            EXPECT_TRUE(platform::FileKey::fromText(made).has_value()) << made.toStdString();
        }
        EXPECT_NE(made, platform::FileKey::ofPath(file)->text());
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
        ASSERT_EQ(readFile(file), theirs) << "the other program's version was lost; the save said: " << message.toStdString();
        EXPECT_TRUE(temporaryFiles(dir.path()).isEmpty());
    }
    EXPECT_GT(rounds, 20);
    RecordProperty("rounds", rounds);
    RecordProperty("refused", refused);
}

// A document tells which file its last save made: none before a save wrote
// one, the file now under its name after a save, none again after a save
// that had nothing to write.
TEST_F(SaveSafetyTest, TheDocumentTellsWhichFileItsLastSaveMade)
{
    const QString file = write(original(), QStringLiteral("Отчёт made.docx"));
    OleObject doc = open(application(), file);
    EXPECT_EQ(doc.get(QStringLiteral("LastSaveFile")).toString(), QString());
    replaceAll(doc, QStringLiteral("alpha"), QStringLiteral("omega"));
    const QString opened = platform::FileKey::ofPath(file)->text();
    doc.call(QStringLiteral("Save"));
    const QString made = doc.get(QStringLiteral("LastSaveFile")).toString();
    EXPECT_EQ(made, platform::FileKey::ofPath(file)->text());
    EXPECT_NE(made, opened);
    doc.call(QStringLiteral("Save"));
    EXPECT_EQ(doc.get(QStringLiteral("LastSaveFile")).toString(), QString());
    EXPECT_EQ(platform::FileKey::ofPath(file)->text(), made);
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

// The exchange puts the new file in place only when the file it takes out is
// the expected one; else it puts the other file back, and the new one keeps
// its name. Where names cannot be exchanged, the new file is renamed over.
TEST_F(SaveSafetyTest, TheNewFileReplacesOnlyTheExpectedOne)
{
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    struct Case {
        const char* name;
        bool exchange;
        bool accept;
        Placement placement;
        QByteArray atTarget;
        bool freshKept;
    };
    const std::vector<Case> cases = {
        {"expected file", true, true, Placement::Placed, "new", false},
        {"another file", true, false, Placement::Refused, "theirs", true},
        {"no exchange", false, false, Placement::Placed, "new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(target, "theirs");
        writeFile(fresh, "new");
        const ino_t theirInode = statusOf(target).st_ino;
        setNameExchangeAllowed(c.exchange);
        ino_t seen = 0;
        const Placement placement = replaceExpectedFile(QFile::encodeName(fresh), QFile::encodeName(target), [&](const struct stat& out) {
            seen = out.st_ino;
            return c.accept;
        });
        setNameExchangeAllowed(true);
        EXPECT_EQ(placement, c.placement);
        if (c.exchange) {
            EXPECT_EQ(seen, theirInode);
        }
        EXPECT_EQ(readFile(target), c.atTarget);
        EXPECT_EQ(QFileInfo::exists(fresh), c.freshKept);
        if (c.freshKept) {
            EXPECT_EQ(readFile(fresh), QByteArray("new"));
        }
        QFile::remove(fresh);
    }
    // A target that is gone is not made anew by the exchange.
    QFile::remove(target);
    writeFile(fresh, "new");
    EXPECT_EQ(replaceExpectedFile(QFile::encodeName(fresh), QFile::encodeName(target), [](const struct stat&) { return true; }),
              Placement::Failed);
    EXPECT_FALSE(QFileInfo::exists(target));
}

// The file the exchange takes out lives on under its other names (hard
// links): it is the user's file there, never one marked as the program's.
TEST_F(SaveSafetyTest, AReplacedFileKeptUnderAnotherNameCarriesNoMark)
{
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString other = dir.filePath(QStringLiteral("other name"));
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    writeFile(target, "theirs");
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
    writeFile(fresh, "new");
    ASSERT_EQ(replaceExpectedFile(QFile::encodeName(fresh), QFile::encodeName(target), [](const struct stat&) { return true; }),
              Placement::Placed);
    EXPECT_EQ(readFile(target), QByteArray("new"));
    EXPECT_EQ(readFile(other), QByteArray("theirs"));
    const int fd = ::open(QFile::encodeName(other).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(platform::isMarkedFile(fd));
    ::close(fd);
}

// 2. Read-only is the owner-write bit, whoever opens the file (root too).
TEST_F(SaveSafetyTest, AFileWithoutOwnerWriteOpensReadOnly)
{
    struct Mode {
        mode_t mode;
        bool readOnly;
    };
    OleObject word = application();
    for (const Mode& row : {Mode{0444, true}, Mode{0464, true}, Mode{0400, true}, Mode{0644, false}, Mode{0200, false}}) {
        SCOPED_TRACE(QString::number(row.mode, 8).toStdString());
        const QString file = write(original());
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), row.mode), 0);
        if (::access(QFile::encodeName(file).constData(), R_OK) != 0) {
            ASSERT_TRUE(row.mode == 0200);
            continue; // only root can read a file with no read bit
        }
        const QByteArray before = sha256(file);
        OleObject doc = open(word, file);
        EXPECT_EQ(doc.get(QStringLiteral("ReadOnly")).toBool(), row.readOnly);
        replaceAll(doc, QStringLiteral("alpha"), QStringLiteral("omega"));
        if (row.readOnly) {
            EXPECT_EQ(messageOf([&] { doc.call(QStringLiteral("Save")); }), readOnlyMessage(file));
            EXPECT_EQ(messageOf([&] { doc.call(QStringLiteral("SaveAs"), {file}); }), readOnlyMessage(file));
            EXPECT_EQ(messageOf([&] { doc.call(QStringLiteral("Close"), {std::int32_t(-1)}); }), readOnlyMessage(file));
            EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
            EXPECT_EQ(sha256(file), before);
            EXPECT_EQ(statusOf(file).st_mode & 07777, row.mode);
            // Saved under another name, it is an editable document there.
            const QString copy = dir.filePath(QStringLiteral("copy.docx"));
            doc.call(QStringLiteral("SaveAs"), {copy});
            EXPECT_FALSE(doc.get(QStringLiteral("ReadOnly")).toBool());
            EXPECT_TRUE(bodyText(copy).contains(QStringLiteral("omega beta")));
            EXPECT_EQ(sha256(file), before);
            doc.call(QStringLiteral("Close"), {std::int32_t(0)});
            QFile::remove(copy);
        } else {
            doc.call(QStringLiteral("Save"));
            EXPECT_TRUE(bodyText(file).contains(QStringLiteral("omega beta")));
            EXPECT_EQ(statusOf(file).st_mode & 07777, row.mode);
            doc.call(QStringLiteral("Close"), {std::int32_t(0)});
        }
        EXPECT_TRUE(temporaryFiles(dir.path()).isEmpty());
        QFile::remove(file);
    }
}

// 3. Root saving a user's file gives the new file the user's owner, group,
// mode and extended attributes (an access list among them). Where the saver
// cannot give them, Save refuses and the original stays.
TEST_F(SaveSafetyTest, ReplacingKeepsOwnerGroupModeAndExtendedAttributes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    const QString file = write(original());
    const QByteArray native = QFile::encodeName(file);
    ASSERT_EQ(::chown(native.constData(), 12345, 12345), 0);
    ASSERT_EQ(::chmod(native.constData(), 0640), 0);
    const QByteArray origin("saved by its owner");
    const bool haveUserAttribute = ::setxattr(native.constData(), "user.scribane.origin", origin.constData(), static_cast<size_t>(origin.size()), 0) == 0;
    if (!haveUserAttribute) {
        ASSERT_EQ(errno, ENOTSUP);
    }
    // user::rw-, user:4242:r--, group::r--, mask::r--, other::---
    const unsigned char acl[] = {2, 0, 0, 0,                                   // version
                                 0x01, 0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF,        // user owner
                                 0x02, 0, 4, 0, 0x92, 0x10, 0, 0,              // user 4242
                                 0x04, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,        // group owner
                                 0x10, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,        // mask
                                 0x20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};       // other
    const bool haveAcl = ::setxattr(native.constData(), "system.posix_acl_access", acl, sizeof acl, 0) == 0;
    if (!haveAcl) {
        ASSERT_EQ(errno, ENOTSUP);
    }
    auto attribute = [](const QString& path, const char* name) {
        QByteArray value(4096, '\0');
        const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), static_cast<size_t>(value.size()));
        value.resize(n < 0 ? 0 : n);
        return value;
    };
    const QByteArray aclBefore = attribute(file, "system.posix_acl_access");
    const struct stat before = statusOf(file);

    OleObject word = application();
    OleObject doc = open(word, file);
    EXPECT_FALSE(doc.get(QStringLiteral("ReadOnly")).toBool());
    replaceAll(doc, QStringLiteral("alpha"), QStringLiteral("omega"));
    doc.call(QStringLiteral("Save"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});

    const struct stat after = statusOf(file);
    EXPECT_NE(after.st_ino, before.st_ino) << "the file was replaced by a new one";
    EXPECT_TRUE(bodyText(file).contains(QStringLiteral("omega beta")));
    EXPECT_EQ(after.st_uid, 12345u);
    EXPECT_EQ(after.st_gid, 12345u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (haveUserAttribute) {
        EXPECT_EQ(attribute(file, "user.scribane.origin"), origin);
    }
    if (haveAcl) {
        EXPECT_FALSE(aclBefore.isEmpty());
        EXPECT_EQ(attribute(file, "system.posix_acl_access"), aclBefore);
    }
    EXPECT_TRUE(temporaryFiles(dir.path()).isEmpty());

    // Another user may write the file and its folder, but cannot give a new
    // file to the owner: the save is refused and the original stays.
    QTemporaryDir shared(QStringLiteral("/tmp/scribane-shared-XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    const QString theirs = shared.filePath(QStringLiteral("theirs.docx"));
    original().write(theirs);
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 12345, 12345), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0666), 0);
    const QByteArray hash = sha256(theirs);
    const ChildRun run = runAsUser(23456, 23456, [&](int out) {
        auto package = Package::open(theirs);
        package->setPartBytes(QStringLiteral("word/media/image1.png"), "changed");
        try {
            package->save();
        } catch (const ole::EOleException& error) {
            report(out, error.message());
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.output, QLatin1Char('"') + theirs +
                              QStringLiteral("\" could not be saved: its owner and group (12345:12345) cannot be kept (Operation not "
                                             "permitted); the file is unchanged."));
    EXPECT_EQ(sha256(theirs), hash);
    EXPECT_EQ(statusOf(theirs).st_uid, 12345u);
    EXPECT_TRUE(temporaryFiles(shared.path()).isEmpty());
}

// Turns unnamed files off for its life, as on a filesystem that lacks them.
struct WithoutUnnamedFiles {
    WithoutUnnamedFiles() { platform::setUnnamedFilesAllowed(false); }
    ~WithoutUnnamedFiles() { platform::setUnnamedFilesAllowed(true); }
};

// 4. A save's file has no name until it is in place, so a save leaves
// nothing behind, and files of others whose names look like a save's survive
// every save. Where the filesystem cannot make unnamed files, a save killed
// half-way leaves its marked file: the next save in that folder removes it,
// but never one a live save holds, nor any file without the mark.
TEST_F(SaveSafetyTest, OnlyOurOwnTemporaryFilesAreEverRemoved)
{
    const QString folder = dir.path();
    const QString file = write(original(), QStringLiteral("a.docx"));
    const QStringList lookAlikes = {QStringLiteral(".~0123456789abcdef.tmp"), QStringLiteral(".~b.docx.1f2e3d4c5b6a7980.tmp")};
    const QStringList others = QStringList{QStringLiteral(".~notes.txt"), QStringLiteral(".~b.docx.tmp"), QStringLiteral(".~lock.b.docx#"),
                                           QStringLiteral(".~b.docx.XYZ.tmp"), QStringLiteral(".~b.docx.cafe.tmp")} +
                               lookAlikes;
    for (const QString& name : others)
        writeFile(dir.filePath(name), "not ours");
    auto othersKept = [&] {
        for (const QString& name : others)
            EXPECT_EQ(readFile(dir.filePath(name)), QByteArray("not ours")) << name.toStdString();
    };
    OleObject word = application();
    OleObject doc = open(word, file);
    replaceAll(doc, QStringLiteral("alpha"), QStringLiteral("omega"));
    doc.call(QStringLiteral("Save"));
    othersKept();
    EXPECT_EQ(temporaryFiles(folder), lookAlikes);
    EXPECT_TRUE(bodyText(file).contains(QStringLiteral("omega beta")));

    const WithoutUnnamedFiles named;
    // As a killed save leaves it: created by the save's own code, never removed.
    QString killed;
    int fd = createTemporaryFile(dir.filePath(QStringLiteral("d.docx")), 0600, &killed);
    ASSERT_GE(fd, 0);
    ::close(fd);
    QString live;
    const int liveFd = createTemporaryFile(dir.filePath(QStringLiteral("c.docx")), 0600, &live);
    ASSERT_GE(liveFd, 0);
    EXPECT_EQ(QFileInfo(live).absolutePath(), QFileInfo(folder).absoluteFilePath());

    // A read-only open writes nothing, in the folder either, and neither
    // does an open for editing.
    open(word, write(original(), QStringLiteral("e.docx")), true).call(QStringLiteral("Close"), {std::int32_t(0)});
    open(word, dir.filePath(QStringLiteral("e.docx"))).call(QStringLiteral("Close"), {std::int32_t(0)});
    EXPECT_TRUE(QFileInfo::exists(killed));

    replaceAll(doc, QStringLiteral("omega"), QStringLiteral("alpha"));
    doc.call(QStringLiteral("Save"));
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(live)) << "a live save's file was removed";
    othersKept();
    EXPECT_TRUE(bodyText(file).contains(QStringLiteral("alpha beta")));

    // Once the live save is gone, its file is litter too.
    ::close(liveFd);
    replaceAll(doc, QStringLiteral("alpha"), QStringLiteral("omega"));
    doc.call(QStringLiteral("Save"));
    EXPECT_FALSE(QFileInfo::exists(live));
    othersKept();
    EXPECT_EQ(temporaryFiles(folder), lookAlikes);
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

// Where a save's file has a name, the folder is looked through for what
// killed saves left on the first save there, not on every save: a folder of
// thousands of documents is not listed again for a save's own changes. A
// file that a save killed in another process leaves later is still removed
// within a few saves, and a file of another program that looks like ours is
// never touched.
TEST_F(SaveSafetyTest, InAFolderOfManyDocumentsAKilledSavesFileIsStillRemoved)
{
    const WithoutUnnamedFiles named;
    const QString folder = dir.path();
    for (int i = 0; i < 2000; ++i)
        writeFile(dir.filePath(QStringLiteral("letter %1.docx").arg(i)), "x");
    const QString lookAlike = QStringLiteral(".~0123456789abcdef.tmp");
    writeFile(dir.filePath(lookAlike), "not ours");
    const QString file = write(original(), QStringLiteral("Отчёт 1.docx"));
    OleObject doc = open(application(), file);
    const QStringList words = {QStringLiteral("alpha"), QStringLiteral("omega")};
    int saves = 0;
    const auto save = [&] {
        replaceAll(doc, words[saves % 2], words[(saves + 1) % 2]);
        doc.call(QStringLiteral("Save"));
        ++saves;
    };
    save();
    EXPECT_EQ(temporaryFiles(folder), QStringList{lookAlike});

    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &before), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        QString killed;
        ::_exit(createTemporaryFile(dir.filePath(QStringLiteral("letter 7.docx")), 0600, &killed) >= 0 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(temporaryFiles(folder).size(), 2);
    // As on a filesystem whose clock has ticked since the last save.
    const timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);

    const int first = saves;
    while (temporaryFiles(folder).size() > 1 && saves < first + 20)
        save();
    EXPECT_LE(saves - first, 8);
    EXPECT_EQ(temporaryFiles(folder), QStringList{lookAlike});
    EXPECT_EQ(readFile(dir.filePath(lookAlike)), QByteArray("not ours"));
    EXPECT_TRUE(bodyText(file).contains(words[saves % 2] + QStringLiteral(" beta")));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

// A save killed at any step, with its Word host: the file it leaves under a
// save's name (the new version before the exchange, the old one after it) is
// known for ours by the record the save wrote in the program's data folder,
// also on a file system that keeps no extended attributes, and the next run
// removes it; the document holds one whole version and never carries the
// program's mark, and files of others that look like a save's are kept.
struct KilledSaveCase {
    const char* name;
    platform::DiskStep killedAt;
    bool unnamedFiles;
    bool exchange;
    bool withoutAttributes; // on a ramfs, which keeps no extended attributes
    const char* bodyAfter; // the document's text after the kill
    bool leftover;         // the kill left a file under a save's name
};

class KilledSave : public SaveSafetyTest, public ::testing::WithParamInterface<KilledSaveCase> {
protected:
    void SetUp() override
    {
        SaveSafetyTest::SetUp();
        ASSERT_TRUE(records.isValid());
        platform::setMadeFileRecordFolder(records.path());
    }
    void TearDown() override
    {
        platform::setMadeFileRecordFolder(QString());
        SaveSafetyTest::TearDown();
    }

    QTemporaryDir records;
};

bool carriesMark(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    const bool marked = fd >= 0 && platform::isMarkedFile(fd);
    if (fd >= 0)
        ::close(fd);
    return marked;
}

TEST_P(KilledSave, LeavesNothingOfOursAfterTheNextRun)
{
    const KilledSaveCase& c = GetParam();
    testing::NoAttributesFolder bare;
    if (c.withoutAttributes && !bare.available())
        GTEST_SKIP() << "a file system without extended attributes needs root to mount";
    const QString folder = c.withoutAttributes ? bare.path() : dir.path();
    const QString file = folder + QStringLiteral("/Отчёт 1.docx");
    original().write(file);
    const QStringList lookAlikes = {QStringLiteral(".~0123456789abcdef.tmp"), QStringLiteral(".~b.docx.1f2e3d4c5b6a7980.tmp"),
                                    QStringLiteral(".scribane-copy-Ab12Cd")};
    for (const QString& name : lookAlikes)
        writeFile(folder + QLatin1Char('/') + name, "not ours");

    const pid_t child = ::fork();
    if (child == 0) {
        platform::setUnnamedFilesAllowed(c.unnamedFiles);
        setNameExchangeAllowed(c.exchange);
        OleObject doc = open(application(), file);
        replaceAll(doc, QStringLiteral("alpha"), QStringLiteral("omega"));
        platform::setDiskStepListener([&](platform::DiskStep step, const QString&) {
            if (step == c.killedAt)
                ::kill(::getpid(), SIGKILL);
        });
        doc.call(QStringLiteral("Save"));
        ::_exit(1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save did not reach the step";
    EXPECT_EQ(bodyText(file), QString::fromLatin1(c.bodyAfter));
    EXPECT_EQ(temporaryFiles(folder).size(), lookAlikes.size() - 1 + (c.leftover ? 1 : 0)) << temporaryFiles(folder).join(' ').toStdString();
    EXPECT_FALSE(carriesMark(file));

    // The next run: the records first, then its look through the folder.
    EXPECT_EQ(platform::removeRecordedLeftovers(), c.leftover ? 1 : 0);
    platform::removeStaleOwnFiles(folder);
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.sort();
    QStringList expected = lookAlikes + QStringList{QStringLiteral("Отчёт 1.docx")};
    expected.sort();
    EXPECT_EQ(left, expected);
    for (const QString& name : lookAlikes)
        EXPECT_EQ(readFile(folder + QLatin1Char('/') + name), QByteArray("not ours")) << name.toStdString();
    EXPECT_EQ(bodyText(file), QString::fromLatin1(c.bodyAfter));
    EXPECT_FALSE(carriesMark(file));
    EXPECT_TRUE(QDir(records.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, KilledSave,
    ::testing::Values(
        KilledSaveCase{"NamedBeforeTheExchange", platform::DiskStep::Named, true, true, false, "alpha beta", true},
        KilledSaveCase{"AfterTheExchange", platform::DiskStep::Renamed, true, true, false, "omega beta", true},
        KilledSaveCase{"NamedWithoutUnnamedFiles", platform::DiskStep::Named, false, true, false, "alpha beta", true},
        KilledSaveCase{"AfterTheExchangeWithoutUnnamedFiles", platform::DiskStep::Renamed, false, true, false, "omega beta", true},
        KilledSaveCase{"NamedWithoutExchange", platform::DiskStep::Named, true, false, false, "alpha beta", true},
        KilledSaveCase{"RenamedWithoutExchange", platform::DiskStep::Renamed, true, false, false, "omega beta", false},
        KilledSaveCase{"NamedWithoutAttributes", platform::DiskStep::Named, true, true, true, "alpha beta", true},
        KilledSaveCase{"AfterTheExchangeWithoutAttributes", platform::DiskStep::Renamed, true, true, true, "omega beta", true},
        KilledSaveCase{"NamedWithoutAttributesOrUnnamedFiles", platform::DiskStep::Named, false, true, true, "alpha beta", true},
        KilledSaveCase{"AfterTheExchangeWithoutAttributesOrUnnamedFiles", platform::DiskStep::Renamed, false, true, true,
                       "omega beta", true}),
    [](const ::testing::TestParamInfo<KilledSaveCase>& info) { return std::string(info.param.name); });

// A document whose name takes all 255 bytes a name may have is saved: the
// temporary file's name has a length of its own, not the document's.
TEST_F(SaveSafetyTest, ADocumentWithTheLongestNameIsSaved)
{
    const QString name = QString(250, QLatin1Char('n')) + QStringLiteral(".docx");
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    const QString file = write(original(), name);
    QString temporary;
    const int fd = createTemporaryFile(file, 0600, &temporary);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    EXPECT_EQ(QFile::encodeName(QFileInfo(temporary).fileName()).size(), 22);
    EXPECT_TRUE(isTemporaryFileName(QFileInfo(temporary).fileName()));
    QFile::remove(temporary);

    OleObject doc = open(application(), file);
    replaceAll(doc, QStringLiteral("alpha"), QStringLiteral("omega"));
    doc.call(QStringLiteral("Save"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    EXPECT_TRUE(bodyText(file).contains(QStringLiteral("omega beta")));
    EXPECT_TRUE(temporaryFiles(dir.path()).isEmpty());
}

// 5. Two sessions on one file: the second opens it read-only, in another
// Application of this process as in another process, and cannot save over the
// first; the first's edit is kept and the file stays held across its saves.
TEST_F(SaveSafetyTest, TwoSessionsOnOneFileKeepTheFirstEdit)
{
    const QString file = write(original());
    OleObject first = application();
    OleObject second = application();
    OleObject mine = open(first, file);
    OleObject theirs = open(second, file);
    EXPECT_FALSE(mine.get(QStringLiteral("ReadOnly")).toBool());
    EXPECT_TRUE(theirs.get(QStringLiteral("ReadOnly")).toBool());

    replaceAll(mine, QStringLiteral("alpha"), QStringLiteral("first"));
    replaceAll(theirs, QStringLiteral("beta"), QStringLiteral("second"));
    EXPECT_EQ(messageOf([&] { theirs.call(QStringLiteral("Save")); }), readOnlyMessage(file));
    EXPECT_EQ(messageOf([&] { theirs.call(QStringLiteral("SaveAs"), {file}); }), readOnlyMessage(file));
    mine.call(QStringLiteral("Save"));
    EXPECT_TRUE(mine.get(QStringLiteral("Saved")).toBool());
    EXPECT_EQ(messageOf([&] { theirs.call(QStringLiteral("Save")); }), readOnlyMessage(file));
    EXPECT_EQ(bodyText(file), QStringLiteral("first beta"));
    theirs.call(QStringLiteral("Close"), {std::int32_t(0)});

    // The file the save wrote is held as the opened one was: by this process
    // for another Application, and for another process.
    OleObject third = application();
    OleObject again = open(third, file);
    EXPECT_TRUE(again.get(QStringLiteral("ReadOnly")).toBool());
    again.call(QStringLiteral("Close"), {std::int32_t(0)});
#ifdef WORDSCRIPT_PATH
    QProcess tool;
    tool.start(QStringLiteral(WORDSCRIPT_PATH), {});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(QStringLiteral("doc = Documents.Open(\"%1\")\ndoc.ReadOnly\ndoc.Save\n").arg(file).toUtf8());
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("2: True\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("3: EOleException: ") + readOnlyMessage(file))) << output.toStdString();
#endif

    // A package saved over a held file by other means than a document is refused too.
    auto package = Package::open(file);
    package->setPartBytes(QStringLiteral("word/media/image1.png"), "changed");
    EXPECT_EQ(messageOf([&] { package->save(); }),
              QLatin1Char('"') + file + QStringLiteral("\" is open for editing in another session; it was not saved."));
    EXPECT_TRUE(bodyText(file).contains(QStringLiteral("first beta")));
    package.reset();

    // Closed, the file is free for the next session, even when a program
    // started meanwhile still runs (it inherited no lock). The program says
    // when it runs: only then has it dropped what it must not inherit.
    char shell[] = "sh";
    char option[] = "-c";
    char command[] = "echo running; exec sleep 60";
    char* sleepArguments[] = {shell, option, command, nullptr};
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    struct Sleeper {
        pid_t pid = 0;
        ~Sleeper()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } sleeper;
    const int spawned = ::posix_spawnp(&sleeper.pid, "sh", &actions, nullptr, sleepArguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    char said = 0;
    const ssize_t got = ::read(ready[0], &said, 1);
    ::close(ready[0]);
    ASSERT_EQ(spawned, 0);
    ASSERT_EQ(got, 1);
    mine.call(QStringLiteral("Close"), {std::int32_t(0)});
    OleObject next = open(third, file);
    EXPECT_FALSE(next.get(QStringLiteral("ReadOnly")).toBool());
    next.call(QStringLiteral("Close"), {std::int32_t(0)});
    EXPECT_TRUE(temporaryFiles(dir.path()).isEmpty());
}

} // namespace
} // namespace scribane::word
