/*
 * Tests the text helpers, the choice of backup file names and the lookups of the all-users and
 * common-documents folders. The folder tests use only environment variables. Each opens a
 * ScopedEnvironment and sets ALLUSERSPROFILE, PUBLIC and XDG_DATA_DIRS itself, so the results do
 * not depend on the machine that runs them. The all-users folder comes from ALLUSERSPROFILE, else
 * from the first absolute XDG_DATA_DIRS entry, else from a fixed default. The common-documents
 * folder is that folder or PUBLIC, with "Documents/" appended.
 */
#include "foundation/files/common_utils.h"

#include "tests/support/test_environment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scribane;
using namespace scribane::testing;

TEST(CommonUtils, TextHelpers)
{
    // StripChar removes at most one matching character from each end. A lone quote strips to
    // empty, three quotes leave one, and text without the character comes back unchanged.
    EXPECT_EQ(StripChar("\"a\"", '"'), "a");
    EXPECT_EQ(StripChar("\"", '"'), "");
    EXPECT_EQ(StripChar("\"\"\"", '"'), "\"");
    EXPECT_EQ(StripChar("abc", '"'), "abc");

    const QStringList list {"Alpha", "beta"};
    // The third argument switches case sensitivity for a substring search. With false, "BET" is
    // found inside "beta" at index 1. With true it is not found, while "lph" still matches inside
    // "Alpha" at index 0. No match gives -1.
    EXPECT_EQ(IndexOfText(list, "BET", false), 1);
    EXPECT_EQ(IndexOfText(list, "BET", true), -1);
    EXPECT_EQ(IndexOfText(list, "lph", true), 0);
    EXPECT_EQ(IndexOfText(list, "gamma", false), -1);

    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
    try {
        // RaiseFmt fills printf-style placeholders from the list and throws Exception. FAIL() is
        // reached only if nothing is thrown.
        RaiseFmt("row %d of %s", {3, "x"});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "row 3 of x");
    }
}

TEST(CommonUtils, BackupNamesSkipExistingOnes)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/a.sbj";
    // With no backup present the name is the file name plus ".old".
    EXPECT_EQ(GetBackupFileName(file, ""), file + ".old");
    for (const char* existing : {"/a.sbj.old", "/a.sbj.1.old"}) {
        QFile f(dir.path() + existing);
        f.open(QIODevice::WriteOnly);
    }
    // Once a.sbj.old and a.sbj.1.old exist, the number counts up to the first free one, here 2.
    EXPECT_EQ(GetBackupFileName(file, ""), file + ".2.old");
    // Given a folder, the backup goes there under the file's own name, and the folder is created
    // if it is missing.
    EXPECT_EQ(GetBackupFileName(file, dir.path() + "/backups"), dir.path() + "/backups/a.sbj.old");
    EXPECT_TRUE(QFileInfo(dir.path() + "/backups").isDir());
}

TEST(CommonUtils, CommonDocumentsFolder)
{
    ScopedEnvironment env;
    env->setVariable("XDG_DATA_DIRS", "");
    env->setVariable("PUBLIC", "/home/Public");
    EXPECT_EQ(GetCommonDocumentsFolder(), "/home/Public/Documents/");
    env->setVariable("PUBLIC", "");
    env->setVariable("ALLUSERSPROFILE", "/srv/all");
    EXPECT_EQ(GetCommonDocumentsFolder(), "/srv/all/Documents/");
    env->setVariable("ALLUSERSPROFILE", "");
    env->setVariable("XDG_DATA_DIRS", "relative");
    // If PUBLIC and ALLUSERSPROFILE are empty and XDG_DATA_DIRS holds only a relative entry, no
    // folder can be found and the call throws.
    EXPECT_THROW(GetCommonDocumentsFolder(), Exception);
    // The call is made again so the message can be checked, which EXPECT_THROW cannot do.
    try {
        GetCommonDocumentsFolder();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "ALLUSERSPROFILE environment variable not set.");
    }
}

// Cron jobs, ssh commands and services run with neither variable set.
TEST(CommonUtils, WithoutEitherVariableTheAllUsersFolderIsTheSystemDataDefault)
{
    ScopedEnvironment env;
    env->setVariable("ALLUSERSPROFILE", "");
    env->setVariable("XDG_DATA_DIRS", "");
    env->setVariable("PUBLIC", "");
    // With all three variables empty the all-users folder falls back to "/usr/local/share/".
    EXPECT_EQ(GetAllUsersFolder(), "/usr/local/share/");
    EXPECT_EQ(GetCommonDocumentsFolder(), "/usr/local/share/Documents/");
}

TEST(CommonUtils, AFailedSaveInAnAllUsersFolderThatIsNotWritableSaysSo)
{
    ScopedEnvironment env;
    // Not writable even for the administrator.
    env->setVariable("ALLUSERSPROFILE", "/proc/self");
    // The hint starts with a space so it can be appended to an error message. It is given only
    // when the path lies inside the all-users folder and that folder is not writable.
    EXPECT_EQ(AllUsersFolderWriteHint("/proc/self/Quorvel/Scribane/install.info"),
              " The all-users folder \"/proc/self/\" is not writable by this user; "
              "set ALLUSERSPROFILE to a folder that is.");
    EXPECT_EQ(AllUsersFolderWriteHint("/elsewhere/install.info"), "");
    QTemporaryDir writable;
    env->setVariable("ALLUSERSPROFILE", writable.path());
    EXPECT_EQ(AllUsersFolderWriteHint(writable.path() + "/Quorvel/install.info"), "");
    env->setVariable("ALLUSERSPROFILE", "");
    env->setVariable("XDG_DATA_DIRS", "relative");
    // A folder lookup that would throw yields no hint rather than an exception.
    EXPECT_EQ(AllUsersFolderWriteHint("/usr/share/x"), "");
}

TEST(CommonUtils, AllUsersFolderFallsBackToTheFirstAbsoluteSystemDataFolder)
{
    ScopedEnvironment env;
    env->setVariable("ALLUSERSPROFILE", "/srv/all");
    env->setVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    // ALLUSERSPROFILE comes before XDG_DATA_DIRS and gets a trailing slash.
    EXPECT_EQ(GetAllUsersFolder(), "/srv/all/");
    env->setVariable("ALLUSERSPROFILE", "");
    EXPECT_EQ(GetAllUsersFolder(), "/usr/local/share/");
    env->setVariable("XDG_DATA_DIRS", "relative:/usr/share/");
    // Relative entries are skipped, and a trailing slash that is already there is not doubled.
    EXPECT_EQ(GetAllUsersFolder(), "/usr/share/");
    env->setVariable("PUBLIC", "");
    EXPECT_EQ(GetCommonDocumentsFolder(), "/usr/share/Documents/");
    env->setVariable("XDG_DATA_DIRS", "relative");
    EXPECT_THROW(GetAllUsersFolder(), Exception);
}
