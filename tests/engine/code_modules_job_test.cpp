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
#include "platform/word/vba/ovba_compression.h"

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

} // namespace
} // namespace scribane::testing
