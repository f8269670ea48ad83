// Runs the built wordscript tool on a small document and script.

#include "docx_fixture.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;

struct ToolRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

ToolRun runWordscript(const QStringList& arguments, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.start(QStringLiteral(WORDSCRIPT_PATH), arguments);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

class WordscriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = dir.filePath(QStringLiteral("colour.docx"));
        DocxBuilder(para({"The colour of ", "colour"})).write(document);
        script = QStringLiteral("doc = Documents.Open(\"%1\")\n"
                                "' a comment line\n"
                                "body = doc.StoryRanges.Item(1)\n"
                                "body.Find.Execute(FindText:=\"colour\", ReplaceWith:=\"color\", Replace:=2)\n"
                                "doc.Saved\n"
                                "body.Text\n"
                                "doc.Close(-1)\n"
                                "Documents.Open(\"%2\")\n"
                                "Documents.Count\n")
                     .arg(document, dir.filePath(QStringLiteral("missing.docx")))
                     .toUtf8();
    }

    QTemporaryDir dir;
    QString document;
    QByteArray script;
};

TEST_F(WordscriptTest, RunsAScriptFromAFileOrStandardInput)
{
    const QString scriptFile = dir.filePath(QStringLiteral("s.wordscript"));
    writeFile(scriptFile, script);
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "file" : "standard input");
        DocxBuilder(para({"The colour of ", "colour"})).write(document);
        const ToolRun run = fromFile ? runWordscript({scriptFile}) : runWordscript({}, script);
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString(); // the one line that raised
        EXPECT_EQ(run.output.toStdString(), "1: doc = [object]\n"
                                            "3: body = [object]\n"
                                            "4: True\n"
                                            "5: False\n"
                                            "6: \"The color of color\r\"\n"
                                            "8: EOleException: Unable to read file\n"
                                            "9: 0\n");
        EXPECT_TRUE(entryBytes(document, "word/document.xml").contains("color")) << "the document was saved";
        EXPECT_FALSE(entryBytes(document, "word/document.xml").contains("colour"));
    }
}

// The formatting members of Find and Replacement print as Word gives them:
// wdUndefined (9999999) and "" while unset, -1 for a flag put True.
TEST_F(WordscriptTest, PrintsTheFormattingMembersOfFind)
{
    const QByteArray formatScript = QStringLiteral("doc = Documents.Open(\"%1\")\n"
                                                   "find = doc.StoryRanges.Item(1).Find\n"
                                                   "find.Font.Bold\n"
                                                   "find.Font.Name\n"
                                                   "find.Font.Size\n"
                                                   "find.Font.Bold = True\n"
                                                   "find.Font.Bold\n"
                                                   "find.Font.Size = 14.5\n"
                                                   "find.Font.Size\n"
                                                   "find.Font.TextColor.RGB\n"
                                                   "find.ParagraphFormat.LeftIndent\n"
                                                   "find.Frame.HorizontalPosition\n"
                                                   "find.Style\n"
                                                   "find.LanguageID\n"
                                                   "find.Replacement.Highlight = True\n"
                                                   "find.Replacement.Highlight\n"
                                                   "find.Execute(FindText:=\"colour\", Format:=True, ReplaceWith:=\"color\", Replace:=2)\n"
                                                   "find.ClearFormatting\n"
                                                   "find.Execute(FindText:=\"colour\", Format:=True, ReplaceWith:=\"color\", Replace:=2)\n"
                                                   "doc.Close(0)\n")
                                        .arg(document)
                                        .toUtf8();
    const ToolRun run = runWordscript({}, formatScript);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.toStdString(), "1: doc = [object]\n"
                                        "2: find = [object]\n"
                                        "3: 9999999\n"
                                        "4: \"\"\n"
                                        "5: 9999999\n"
                                        "7: -1\n"
                                        "9: 14.5\n"
                                        "10: 9999999\n"
                                        "11: 9999999\n"
                                        "12: 9999999\n"
                                        "13: \"\"\n"
                                        "14: 9999999\n"
                                        "16: -1\n"
                                        "17: False\n"
                                        "19: True\n");
}

TEST_F(WordscriptTest, AnUnreadableScriptFileIsAnError)
{
    const ToolRun run = runWordscript({dir.filePath(QStringLiteral("none.wordscript"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("cannot read"))) << run.errors.toStdString();
    EXPECT_TRUE(run.output.isEmpty());
}

} // namespace
} // namespace scribane::word
