// Jobs over a .docm: a line that looks in code modules replaces in the
// module that holds its text and leaves the other module, the project's
// other streams and the rest of the package alone; a search-only job counts
// and leaves the file untouched; a damaged project gives the document an
// error row and stays as it was.

#include "tests/engine/job_fixture.h"

#include "docx_fixture.h"
#include "vba_fixture.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "platform/ole/progid.h"
#include "platform/winui/pseudo_windows.h"
#include "platform/word/automation/application_object.h"
#include "platform/word/vba/ovba_compression.h"
#include "platform/word/word_registration.h"

namespace scribane::testing {
namespace {

using namespace word::test;

const std::string kBody = "<w:p><w:r><w:t xml:space=\"preserve\">Old Street in the body</w:t></w:r></w:p>";

class CodeModulesJob : public JobTest {
protected:
    QString writeDocm(const QByteArray& bin)
    {
        const QString file = path(QStringLiteral("macros.docm"));
        writeFile(file, docmWithProject(bin, kBody).bytes());
        return file;
    }
    std::unique_ptr<TSettings> settingsFor(const QString& file, bool justFind)
    {
        auto settings = newSettings({file});
        settings->justfind = justFind;
        settings->SetBackup(false);
        addLine(*settings, QStringLiteral("Old Street"), QStringLiteral("New Street")).SetRanges(1 << liCodeModules);
        return settings;
    }
};

TEST_F(CodeModulesJob, ReplacesInTheModuleThatHoldsTheText)
{
    const VbaFixture fixture = twoModuleProject();
    const QByteArray before = vbaProjectBin(fixture);
    const QString file = writeDocm(before);
    const QByteArray bodyBefore = entryBytes(file, "word/document.xml");
    ASSERT_TRUE(runJob(settingsFor(file, false)));

    const auto changed = window.rows(TResultList::changed);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[1].count, 1);
    EXPECT_TRUE(window.rows(TResultList::errors).empty()) << window.rows(TResultList::errors).front().text.toStdString();

    const QByteArray after = entryBytes(file, "word/vbaProject.bin");
    const QByteArray cache = fixture.modules[0].cache;
    const QByteArray module = compoundStream(after, QStringLiteral("VBA/Module1"));
    ASSERT_TRUE(module.startsWith(cache));
    EXPECT_EQ(word::decompressVba(module.mid(cache.size())),
              QByteArray("Attribute VB_Name = \"Module1\"\r\nSub Greet()\r\n    MsgBox \"Hello from New Street\"\r\nEnd Sub\r\n"));
    EXPECT_EQ(compoundStream(after, QStringLiteral("VBA/ThisDocument")), compoundStream(before, QStringLiteral("VBA/ThisDocument")));
    EXPECT_EQ(compoundStream(after, QStringLiteral("VBA/dir")), compoundStream(before, QStringLiteral("VBA/dir")));
    EXPECT_EQ(compoundStream(after, QStringLiteral("VBA/_VBA_PROJECT")), QByteArray::fromHex("CC61FFFF000000"));
    // The body was not a place this line looks in.
    EXPECT_EQ(entryBytes(file, "word/document.xml"), bodyBefore);
}

TEST_F(CodeModulesJob, SearchOnlyCountsAndLeavesTheFileAlone)
{
    const QString file = writeDocm(vbaProjectBin(twoModuleProject()));
    const FileState before = fileState(file);
    ASSERT_TRUE(runJob(settingsFor(file, true)));
    EXPECT_EQ(fileState(file), before);
    EXPECT_TRUE(window.rows(TResultList::errors).empty());
    const auto found = window.rows(TResultList::changed);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].count, 1);
}

TEST_F(CodeModulesJob, ADamagedProjectGivesAnErrorRowAndStaysAsItWas)
{
    VbaFixture fixture = twoModuleProject();
    fixture.modules[0].stream = QByteArray("short");
    const QString file = writeDocm(vbaProjectBin(fixture));
    const FileState before = fileState(file);
    ASSERT_TRUE(runJob(settingsFor(file, false)));
    const auto errors = window.rows(TResultList::errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors.front().text.contains(QStringLiteral("Old Street"))) << errors.front().text.toStdString();
    EXPECT_EQ(fileState(file), before);
}

// --- projects locked for viewing -------------------------------------------------------

const QString kNoAccess = QStringLiteral("Access to code modules disallowed for term [Old Street]. See the help file under Code Modules security");

// A Word whose host turns programmatic access to VBA projects off.
class NoVbaAccessApplication : public word::ApplicationObject {
public:
    NoVbaAccessApplication() : ApplicationObject(QStringLiteral("16.0")) { host().vbaAccess = false; }
};

class LockedCodeModulesJob : public CodeModulesJob {
protected:
    void TearDown() override
    {
        // The stand-in as every other test has it.
        word::registerWordStandIn();
        CodeModulesJob::TearDown();
    }
    QString writeLockedDocm()
    {
        return writeDocm(vbaProjectBin(lockedForViewing(twoModuleProject(), "pa55 word", QByteArray::fromHex("0A1B2C3D"))));
    }
    std::unique_ptr<TSettings> settingsWithPassword(const QString& file, const QString& password)
    {
        auto settings = settingsFor(file, false);
        settings->SetUnprotectPassword(password);
        return settings;
    }
};

// The job fills in the project's password window with UnprotectPassword and
// confirms it: the project opens and its module is replaced.
TEST_F(LockedCodeModulesJob, TheRightPasswordOpensTheProjectAndItsModuleIsReplaced)
{
    const QString file = writeLockedDocm();
    ASSERT_TRUE(runJob(settingsWithPassword(file, QStringLiteral("pa55 word"))));
    EXPECT_TRUE(window.rows(TResultList::errors).empty()) << window.rows(TResultList::errors).front().text.toStdString();
    const auto changed = window.rows(TResultList::changed);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[1].count, 1);
    const QByteArray after = entryBytes(file, "word/vbaProject.bin");
    const QByteArray module = compoundStream(after, QStringLiteral("VBA/Module1"));
    EXPECT_TRUE(word::decompressVba(module.mid(twoModuleProject().modules[0].cache.size())).contains("Hello from New Street"));
    // Unlocking wrote nothing: the project is locked as it was.
    EXPECT_TRUE(compoundStream(after, QStringLiteral("PROJECT")).contains("GC="));
    EXPECT_TRUE(winui::openPseudoWindowTitles().empty());
}

// A wrong password, no password, or VBA access turned off: the row, the
// file as it was, and no password window left open.
struct ClosedProjectCase {
    const char* name;
    const char* password;
    bool vbaAccess;
};

class ClosedProjectJob : public LockedCodeModulesJob, public ::testing::WithParamInterface<ClosedProjectCase> {};

TEST_P(ClosedProjectJob, GivesTheRowAndTheFileStaysAsItWas)
{
    const ClosedProjectCase& c = GetParam();
    if (!c.vbaAccess)
        ole::registerProgId(QStringLiteral("Word.Application"), [](const QString&) { return std::make_shared<NoVbaAccessApplication>(); });
    const QString password = QString::fromUtf8(c.password);
    const QString file = writeLockedDocm();
    const FileState before = fileState(file);
    ASSERT_TRUE(runJob(settingsWithPassword(file, password)));
    const auto errors = window.rows(TResultList::errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors.front().text.endsWith(kNoAccess)) << errors.front().text.toStdString();
    if (!password.isEmpty()) {
        EXPECT_FALSE(errors.front().text.contains(password));
    }
    EXPECT_EQ(fileState(file), before);
    EXPECT_TRUE(winui::openPseudoWindowTitles().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedProjectJob,
                         ::testing::Values(ClosedProjectCase{"WrongPassword", "pa55 Word", true},
                                           ClosedProjectCase{"NoPassword", "", true},
                                           ClosedProjectCase{"VbaAccessOff", "pa55 word", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace scribane::testing
