// The installed files the Office window copies into the user folder: the
// settings files, test files and samples follow the caller's mode, the
// language files are refreshed on every upgrade.

#include "tests/shell/office_form_pages_fixture.h"

#include <QDateTime>
#include <QFileInfo>

namespace scribane::testing {
namespace {

class OfficeFormInstallTest : public OfficeFormPagesTest {
protected:
    void SetUp() override
    {
        OfficeFormPagesTest::SetUp();
        // The installation (an hour old) ...
        installed("Demo.SBJ", "");
        installed("readme.txt", "");
        installed("letter.docx", "Samples/");
        installed("table.docx", "Test files/");
        installed("German.ini", "Languages/");
        user = GetRegistration().userFolder();
        prepareUserFiles();
    }

    // The user's older copies (two hours old).
    void prepareUserFiles()
    {
        for (const char* file : {"Demo.SBJ", "letter.docx", "Test files/table.docx", "Languages/German.ini"}) {
            writeFile(user + file, "user");
            setAge(user + file, 7200);
        }
    }

    void installed(const QString& name, const QString& folder)
    {
        writeFile(installFolder() + folder + name, "installed");
        setAge(installFolder() + folder + name, 3600);
    }

    static void setAge(const QString& file, int seconds)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
    }

    QString user;
};

TEST_F(OfficeFormInstallTest, LanguagesFollowEveryUpgradeAndTheUsersFilesTheMode)
{
    const struct {
        TCopyInstallFileMode mode;
        const char* settings;
        const char* sample;
        const char* test;
        const char* language;
    } cases[] = {
        {cifmFirstRun, "user", "user", "user", "user"},
        {cifmUpgradeKeepExisting, "user", "user", "user", "installed"},
        {cifmUpgradeOverwrite, "installed", "installed", "installed", "installed"},
    };
    for (const auto& c : cases) {
        prepareUserFiles();
        form->copyInstallFiles(c.mode);
        EXPECT_EQ(readFile(user + "Demo.SBJ"), c.settings) << c.mode;
        EXPECT_EQ(readFile(user + "letter.docx"), c.sample) << c.mode;
        EXPECT_EQ(readFile(user + "Test files/table.docx"), c.test) << c.mode;
        EXPECT_EQ(readFile(user + "Languages/German.ini"), c.language) << c.mode;
        // Only settings files come from the program folder itself; samples
        // land in the user folder, not in a folder of their own.
        EXPECT_FALSE(QFileInfo::exists(user + "readme.txt")) << c.mode;
        EXPECT_FALSE(QFileInfo::exists(user + "Samples")) << c.mode;
    }
}

TEST_F(OfficeFormInstallTest, MissingFilesAreCopiedInEveryMode)
{
    QDir(user).removeRecursively();
    form->copyInstallFiles(cifmUpgradeKeepExisting);
    for (const char* file : {"Demo.SBJ", "letter.docx", "Test files/table.docx", "Languages/German.ini"})
        EXPECT_EQ(readFile(user + file), "installed") << file;
}

} // namespace
} // namespace scribane::testing
