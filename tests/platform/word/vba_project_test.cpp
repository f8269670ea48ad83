// The VBA project of a .docm through the automation surface: modules read
// from word/vbaProject.bin, edited line by line and saved into a compound
// file that keeps every other stream; damaged projects fail cleanly and
// leave the file as it was.

#include "compound_fixture.h"
#include "property_fixture.h"
#include "vba_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/word/vba/ovba_compression.h"

#include <QCryptographicHash>
#include <QFile>

#include <functional>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

// A one-paragraph body shared by every package built here.
const std::string kBody = "<w:p><w:r><w:t>body</w:t></w:r></w:p>";

// Returns an empty array when the file cannot be opened.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class VbaProjectTest : public PropertyDocumentTest {
protected:
    // Opens the package into the document member, which tests later Save or Close, so each call
    // replaces the previous document.
    OleObject openProject(const QByteArray& bin)
    {
        document = open(docmWithProject(bin, kBody));
        return document.getObject(QStringLiteral("VBProject"));
    }
    // index is 1-based, as VBComponents.Item takes it.
    OleObject module(const OleObject& project, int index)
    {
        return project.getObject(QStringLiteral("VBComponents")).getObject(QStringLiteral("Item"), {std::int32_t(index)}).getObject(
            QStringLiteral("CodeModule"));
    }
    OleObject document;
};

TEST_F(VbaProjectTest, ReadsModulesWithoutTheirAttributeLines)
{
    // Module1's source has four lines, but CountOfLines is 3 because its attribute line is hidden.
    // Types 1 and 100 are the standard and document module kinds, and Item also takes a name in
    // any case.
    OleObject project = openProject(vbaProjectBin(twoModuleProject()));
    EXPECT_EQ(project.get(QStringLiteral("Name")).toString(), QStringLiteral("Project"));
    EXPECT_EQ(project.get(QStringLiteral("Protection")).toInt(), 0);
    OleObject components = project.getObject(QStringLiteral("VBComponents"));
    ASSERT_EQ(components.get(QStringLiteral("Count")).toInt(), 2);
    EXPECT_EQ(components.getObject(QStringLiteral("Item"), {std::int32_t(1)}).get(QStringLiteral("Name")).toString(), QStringLiteral("Module1"));
    EXPECT_EQ(components.getObject(QStringLiteral("Item"), {std::int32_t(1)}).get(QStringLiteral("Type")).toInt(), 1);
    EXPECT_EQ(components.getObject(QStringLiteral("Item"), {QStringLiteral("thisdocument")}).get(QStringLiteral("Type")).toInt(), 100);
    // There are only two components, so item 3 throws.
    EXPECT_THROW(components.get(QStringLiteral("Item"), {std::int32_t(3)}), ole::EOleException);

    OleObject code = module(project, 1);
    ASSERT_EQ(code.get(QStringLiteral("CountOfLines")).toInt(), 3);
    // The joined lines have CR LF between them and none after the last.
    EXPECT_EQ(code.get(QStringLiteral("Lines"), {std::int32_t(1), std::int32_t(3)}).toString(),
              QStringLiteral("Sub Greet()\r\n    MsgBox \"Hello from Old Street\"\r\nEnd Sub"));
    EXPECT_EQ(code.get(QStringLiteral("Lines"), {std::int32_t(2), std::int32_t(1)}).toString(),
              QStringLiteral("    MsgBox \"Hello from Old Street\""));
    EXPECT_EQ(code.get(QStringLiteral("Lines"), {std::int32_t(1), std::int32_t(0)}).toString(), QString());
    EXPECT_THROW(code.get(QStringLiteral("Lines"), {std::int32_t(2), std::int32_t(3)}), ole::EOleException);
    EXPECT_EQ(module(project, 2).get(QStringLiteral("CountOfLines")).toInt(), 3);
}

// A package with no vbaProject part gives a project with no components and no protection, not an
// error.
TEST_F(VbaProjectTest, APackageWithoutAProjectHasAnEmptyOne)
{
    document = open(DocxBuilder(kBody));
    OleObject project = document.getObject(QStringLiteral("VBProject"));
    EXPECT_EQ(project.get(QStringLiteral("Protection")).toInt(), 0);
    EXPECT_EQ(project.getObject(QStringLiteral("VBComponents")).get(QStringLiteral("Count")).toInt(), 0);
}

// The engine's replacement: the whole text deleted and inserted again. The
// saved project holds the new source after the module's own cached bytes,
// keeps the attribute lines, resets _VBA_PROJECT, keeps every other stream
// and storage, and the package drops the signature and keeps the rest.
TEST_F(VbaProjectTest, ReplacingAModuleKeepsEverythingElse)
{
    const VbaFixture fixture = twoModuleProject();
    const QByteArray before = vbaProjectBin(fixture);
    OleObject code = module(openProject(before), 1);
    const QByteArray bodyBefore = entryBytes(file, "word/document.xml");
    const int count = code.get(QStringLiteral("CountOfLines")).toInt();
    QString text = code.get(QStringLiteral("Lines"), {std::int32_t(1), std::int32_t(count)}).toString();
    text.replace(QStringLiteral("Old Street"), QStringLiteral("New Street"));
    code.call(QStringLiteral("DeleteLines"), {std::int32_t(1), std::int32_t(count)});
    EXPECT_EQ(code.get(QStringLiteral("CountOfLines")).toInt(), 0);
    code.call(QStringLiteral("InsertLines"), {std::int32_t(1), text});
    // Unlike a plain read, the edit marks the document unsaved.
    EXPECT_FALSE(document.get(QStringLiteral("Saved")).toBool());
    document.call(QStringLiteral("Save"));
    document.call(QStringLiteral("Close"), {std::int32_t(0)});

    const QByteArray after = entryBytes(file, "word/vbaProject.bin");
    const QByteArray stream = compoundStream(after, QStringLiteral("VBA/Module1"));
    const QByteArray cache = fixture.modules[0].cache;
    // The fixture's cache bytes must come first, unchanged; the compressed source follows at the
    // cache's length.
    ASSERT_TRUE(stream.startsWith(cache));
    // The decompressed source has the hidden attribute line back in front, plus the trailing CR LF
    // that Lines leaves out.
    EXPECT_EQ(decompressVba(stream.mid(cache.size())),
              QByteArray("Attribute VB_Name = \"Module1\"\r\nSub Greet()\r\n    MsgBox \"Hello from New Street\"\r\nEnd Sub\r\n"));
    EXPECT_EQ(compoundStream(after, QStringLiteral("VBA/_VBA_PROJECT")), QByteArray::fromHex("CC61FFFF000000"));
    const auto oldStreams = compoundStreams(before);
    const auto newStreams = compoundStreams(after);
    // An equal count means no stream was added or lost; the loop then compares each stream except
    // the two rewritten ones.
    ASSERT_EQ(newStreams.size(), oldStreams.size());
    for (const auto& [name, bytes] : oldStreams) {
        if (name == QLatin1String("VBA/Module1") || name == QLatin1String("VBA/_VBA_PROJECT"))
            continue;
        EXPECT_EQ(compoundStream(after, name), bytes) << name.toStdString();
    }
    EXPECT_EQ(entryBytes(file, "word/document.xml"), bodyBefore);
    EXPECT_TRUE(entryBytes(file, "word/vbaProjectSignature.bin").isEmpty());
    EXPECT_FALSE(entryBytes(file, "word/_rels/vbaProject.bin.rels").contains("vbaProjectSignature"));

    // Read again: the new text, the other module as it was.
    OleObject project = reopen().getObject(QStringLiteral("VBProject"));
    EXPECT_EQ(module(project, 1).get(QStringLiteral("Lines"), {std::int32_t(2), std::int32_t(1)}).toString(),
              QStringLiteral("    MsgBox \"Hello from New Street\""));
    EXPECT_EQ(module(project, 2).get(QStringLiteral("Lines"), {std::int32_t(2), std::int32_t(1)}).toString(),
              QStringLiteral("    ' Old habits"));
}

// A procedure's attribute lines are not in the code window: not read, not
// counted, and kept after the procedure's declaration when the whole text
// is replaced (where they stood when the procedure is declared no more).
TEST_F(VbaProjectTest, MemberAttributeLinesAreHiddenAndKept)
{
    // Nine source lines, four of them attributes: the module name, one after the Count declaration
    // and two after Greet's declaration, which spans two lines through a line continuation.
    VbaFixture fixture = twoModuleProject();
    fixture.modules[0].source = QStringLiteral("Attribute VB_Name = \"Module1\"\r\n"
                                               "Public Count As Long\r\n"
                                               "Attribute Count.VB_VarDescription = \"change the count\"\r\n"
                                               "Sub Greet(a, _\r\n"
                                               "          b)\r\n"
                                               "Attribute Greet.VB_Description = \"change the text\"\r\n"
                                               "Attribute Greet.VB_ProcData.VB_Invoke_Func = \" \\n14\"\r\n"
                                               "    MsgBox \"change the text\"\r\n"
                                               "End Sub\r\n");
    struct Case {
        const char* name;
        QString from;
        QString to;
        QByteArray saved;
    };
    // In the first case the attribute lines keep "change" because they never appear in the edited
    // text. In the second, the Count declaration becomes two lines and Count's attribute stays at
    // its old position, after the first of them.
    const Case cases[] = {
        {"the text changes", QStringLiteral("change"), QStringLiteral("alter"),
         "Attribute VB_Name = \"Module1\"\r\nPublic Count As Long\r\nAttribute Count.VB_VarDescription = \"change the count\"\r\n"
         "Sub Greet(a, _\r\n          b)\r\nAttribute Greet.VB_Description = \"change the text\"\r\n"
         "Attribute Greet.VB_ProcData.VB_Invoke_Func = \" \\n14\"\r\n    MsgBox \"alter the text\"\r\nEnd Sub\r\n"},
        {"a member declared no more", QStringLiteral("Public Count As Long"), QStringLiteral("' one\r\n' two"),
         "Attribute VB_Name = \"Module1\"\r\n' one\r\nAttribute Count.VB_VarDescription = \"change the count\"\r\n' two\r\n"
         "Sub Greet(a, _\r\n          b)\r\nAttribute Greet.VB_Description = \"change the text\"\r\n"
         "Attribute Greet.VB_ProcData.VB_Invoke_Func = \" \\n14\"\r\n    MsgBox \"change the text\"\r\nEnd Sub\r\n"},
    };
    // Each case opens a fresh package, since the previous document was closed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OleObject code = module(openProject(vbaProjectBin(fixture)), 1);
        const int count = code.get(QStringLiteral("CountOfLines")).toInt();
        ASSERT_EQ(count, 5);
        QString text = code.get(QStringLiteral("Lines"), {std::int32_t(1), std::int32_t(count)}).toString();
        // The visible text leaves out all four attribute lines, and Greet's continuation counts as
        // a line of its own.
        EXPECT_EQ(text, QStringLiteral("Public Count As Long\r\nSub Greet(a, _\r\n          b)\r\n    MsgBox \"change the text\"\r\nEnd Sub"));
        text.replace(c.from, c.to);
        code.call(QStringLiteral("DeleteLines"), {std::int32_t(1), std::int32_t(count)});
        code.call(QStringLiteral("InsertLines"), {std::int32_t(1), text});
        document.call(QStringLiteral("Save"));
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
        const QByteArray stream = compoundStream(entryBytes(file, "word/vbaProject.bin"), QStringLiteral("VBA/Module1"));
        EXPECT_EQ(decompressVba(stream.mid(fixture.modules[0].cache.size())), c.saved);
    }
}

TEST_F(VbaProjectTest, LineEditsInsertAndDeleteWhereAsked)
{
    OleObject code = module(openProject(vbaProjectBin(twoModuleProject())), 1);
    // From Sub Greet(), MsgBox and End Sub, inserting two lines at 2 gives five lines.
    code.call(QStringLiteral("InsertLines"), {std::int32_t(2), QStringLiteral("    Dim a\r\n    Dim b")});
    // Position 6 is one past the last line, so this appends.
    code.call(QStringLiteral("InsertLines"), {std::int32_t(6), QStringLiteral("' end")});
    // Without a count one line is removed, here "    Dim b", which leaves five lines.
    code.call(QStringLiteral("DeleteLines"), {std::int32_t(3)});
    EXPECT_EQ(code.get(QStringLiteral("Lines"), {std::int32_t(1), code.get(QStringLiteral("CountOfLines"))}).toString(),
              QStringLiteral("Sub Greet()\r\n    Dim a\r\n    MsgBox \"Hello from Old Street\"\r\nEnd Sub\r\n' end"));
    EXPECT_THROW(code.call(QStringLiteral("InsertLines"), {std::int32_t(8), QStringLiteral("x")}), ole::EOleException);
    EXPECT_THROW(code.call(QStringLiteral("DeleteLines"), {std::int32_t(5), std::int32_t(2)}), ole::EOleException);
}

// Reading, searching and closing without saving leave the file as it was.
TEST_F(VbaProjectTest, ReadingAloneLeavesTheFileUntouched)
{
    OleObject project = openProject(vbaProjectBin(twoModuleProject()));
    // The hash is taken after opening, so it describes the file before the read and the save.
    const QByteArray digest = QCryptographicHash::hash(fileBytes(file), QCryptographicHash::Sha256);
    module(project, 1).get(QStringLiteral("Lines"), {std::int32_t(1), std::int32_t(3)});
    // A read leaves Saved true, so the Save that follows must leave the bytes as they were.
    EXPECT_TRUE(document.get(QStringLiteral("Saved")).toBool());
    document.call(QStringLiteral("Save"));
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
    EXPECT_EQ(QCryptographicHash::hash(fileBytes(file), QCryptographicHash::Sha256), digest);
}

// A character the project's code page lacks is refused when inserted; the
// module and the file stay as they were.
TEST_F(VbaProjectTest, TextTheCodePageCannotHoldIsRefused)
{
    // Ω has no byte in code page 1252. The error message must name both the document's path and
    // the code page, and the module keeps its 3 lines.
    OleObject code = module(openProject(vbaProjectBin(twoModuleProject())), 1);
    const QByteArray original = fileBytes(file);
    try {
        code.call(QStringLiteral("InsertLines"), {std::int32_t(1), QStringLiteral("' Ω")});
        FAIL() << "inserted a character code page 1252 lacks";
    } catch (const ole::EOleException& error) {
        EXPECT_TRUE(error.message().contains(file)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("1252"))) << error.message().toStdString();
    }
    EXPECT_EQ(code.get(QStringLiteral("CountOfLines")).toInt(), 3);
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
    // Close with 0 discards, so the file keeps its bytes.
    EXPECT_EQ(fileBytes(file), original);
}

TEST_F(VbaProjectTest, DamagedProjectsFailNamingTheDocument)
{
    const VbaFixture good = twoModuleProject();
    const QByteArray valid = vbaProjectBin(good);
    // Copies the good fixture, applies one change and builds a project from it, so each case
    // differs from a valid project in one place.
    auto changed = [&good](const std::function<void(VbaFixture&)>& change) {
        VbaFixture fixture = good;
        change(fixture);
        return vbaProjectBin(fixture);
    };
    // "only the header" keeps only the compound file's 512-byte header. "source offset past the
    // end" stores a 5-byte stream while dir still points at the cache's length. "module stream
    // missing" leaves ThisDocument listed in dir with no stream.
    const struct {
        const char* name;
        QByteArray bin;
    } cases[] = {
        {"not a compound file", QByteArray("PK not a compound file")},
        {"cut in half", valid.left(valid.size() / 2)},
        {"only the header", valid.left(512)},
        {"no VBA storage", compoundFile({"PROJECT"})},
        {"no dir stream", compoundFile({"VBA"})},
        {"dir stream not compressed", changed([](VbaFixture& f) { f.dirStream = vbaDirStream(f); })},
        {"dir stream cut short", changed([](VbaFixture& f) { f.dirStream = compressVba(vbaDirStream(f).chopped(8)); })},
        {"unknown code page", changed([](VbaFixture& f) { f.dirCodePage = 12345; })},
        {"module stream missing", changed([](VbaFixture& f) { f.modules[1].omitStream = true; })},
        {"source offset past the end", changed([](VbaFixture& f) { f.modules[0].stream = QByteArray("short"); })},
        {"copy token before its chunk",
         changed([](VbaFixture& f) { f.modules[0].stream = f.modules[0].cache + QByteArray::fromHex("0102B0010000"); })},
        {"source not in its code page",
         changed([](VbaFixture& f) { f.modules[0].stream = f.modules[0].cache + compressVba(QByteArray("Sub \x81\x8D()")); })},
    };
    for (const auto& c : cases) {
        document = open(docmWithProject(c.bin, kBody));
        const QByteArray original = fileBytes(file);
        try {
            // Each damaged project must throw as soon as VBProject is read, with a message that
            // starts with the document's path in double quotes.
            document.get(QStringLiteral("VBProject"));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ole::EOleException& error) {
            EXPECT_TRUE(error.message().startsWith(QLatin1Char('"') + file + QLatin1Char('"'))) << error.message().toStdString();
        }
        // Close with -1 asks for a save, yet the file must keep the bytes it had after opening.
        document.call(QStringLiteral("Close"), {std::int32_t(-1)});
        EXPECT_EQ(fileBytes(file), original) << c.name;
    }
}

} // namespace
} // namespace scribane::word
