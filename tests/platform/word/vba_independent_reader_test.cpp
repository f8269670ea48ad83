// A changed VBA project as independent readers see it: a Python reader
// (olefile for the compound file, its own MS-OVBA decompression) reads the
// module sources, and headless LibreOffice opens the document. Skipped where
// either is not installed.

#include "libreoffice_reader.h"
#include "vba_fixture.h"

#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include "tests/support/corpus_folder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

// The interpreter path is fixed; where it is absent readerAvailable returns false and every test
// skips.
const QString python = QStringLiteral("/usr/bin/python3");
const QString marker = QStringLiteral("' replaced by a test");

QString readerScript()
{
    // The Python script is looked up next to this source file, through __FILE__.
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("vba_independent_reader.py"));
}

bool readerAvailable()
{
    // Only a normal exit with code 0 within 60 seconds counts, which needs both python3 and an
    // importable olefile.
    QProcess check;
    check.start(python, {QStringLiteral("-c"), QStringLiteral("import olefile")});
    return check.waitForFinished(60000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

// The project as the independent reader sees it; empty when it failed.
QJsonObject independentlyRead(const QString& file)
{
    // A nonzero exit or a timeout records a non-fatal failure with the reader's stderr and returns
    // an empty object, which callers assert against; output that is not a JSON object also comes
    // back empty.
    QProcess reader;
    reader.start(python, {readerScript(), file});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        ADD_FAILURE() << "the reader failed on " << file.toStdString() << ": " << reader.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// The leading "Attribute VB_" lines of a module's source.
QString attributeLines(const QString& source)
{
    // \A anchors at the start and the star allows zero lines, so the match always succeeds. It is
    // empty when there are no leading attribute lines and holds six CR LF lines for ThisDocument.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\A(Attribute VB_[^\\r\\n]*\\r\\n)*")).match(source);
    return match.captured(0);
}

QString withoutTrailingBreaks(QString text)
{
    // Strips any number of trailing CR LF pairs, so the comparison ignores how many breaks end a
    // module; a lone LF stays.
    while (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text;
}

// Replaces the whole code of the first module that has code, as a job
// does: the marker line goes before the code. The module's name.
QString replaceFirstModule(const OleObject& document)
{
    const OleObject components = document.getObject(QStringLiteral("VBProject")).getObject(QStringLiteral("VBComponents"));
    // Components are indexed from 1 to Count. Modules with no code lines are skipped, and an empty
    // name means none had code.
    for (int i = 1; i <= components.get(QStringLiteral("Count")).toInt(); ++i) {
        const OleObject component = components.getObject(QStringLiteral("Item"), {std::int32_t(i)});
        const OleObject module = component.getObject(QStringLiteral("CodeModule"));
        const int lines = module.get(QStringLiteral("CountOfLines")).toInt();
        if (lines == 0)
            continue;
        // Reads, deletes and reinserts the whole code in one InsertLines call with the marker
        // first, so the module becomes the marker line followed by the old code.
        const QString code = module.call(QStringLiteral("Lines"), {std::int32_t(1), std::int32_t(lines)}).toString();
        module.call(QStringLiteral("DeleteLines"), {std::int32_t(1), std::int32_t(lines)});
        module.call(QStringLiteral("InsertLines"), {std::int32_t(1), marker + QStringLiteral("\r\n") + code});
        return component.get(QStringLiteral("Name")).toString();
    }
    return QString();
}

class VbaIndependentReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp still runs TearDown, where the null word object skips the Quit call.
        if (!readerAvailable())
            GTEST_SKIP() << "python3-olefile is not installed";
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    void TearDown() override
    {
        if (!word.isNull())
            word.call(QStringLiteral("Quit"));
    }

    // Replaces in one module of `file` and checks the saved project with
    // the independent reader.
    void checkReplace(const QString& file)
    {
        // The read before the edit is the baseline; the read after it must match except where the
        // change is expected.
        const QJsonObject before = independentlyRead(file);
        ASSERT_FALSE(before.isEmpty());
        const OleObject document = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
        const QString changed = replaceFirstModule(document);
        ASSERT_FALSE(changed.isEmpty()) << "no module with code";
        // -1 saves the changes on close, which the second read of the file depends on.
        document.call(QStringLiteral("Close"), {std::int32_t(-1)});

        const QJsonObject after = independentlyRead(file);
        ASSERT_FALSE(after.isEmpty());
        const QJsonObject modulesBefore = before.value(QStringLiteral("modules")).toObject();
        const QJsonObject modulesAfter = after.value(QStringLiteral("modules")).toObject();
        // Equal key lists mean the save neither added nor dropped a module.
        EXPECT_EQ(modulesAfter.keys(), modulesBefore.keys());
        for (const QString& name : modulesBefore.keys()) {
            const QString old = modulesBefore.value(name).toString();
            const QString now = modulesAfter.value(name).toString();
            // The reader's module name is compared case-insensitively with the component name Word
            // reported.
            if (name.compare(changed, Qt::CaseInsensitive) != 0) {
                EXPECT_EQ(now, old) << name.toStdString();
                continue;
            }
            // The attribute lines stay where they were, the code follows the marker.
            const QString attributes = attributeLines(old);
            EXPECT_FALSE(attributes.isEmpty());
            EXPECT_EQ(withoutTrailingBreaks(now),
                      withoutTrailingBreaks(attributes + marker + QStringLiteral("\r\n") + old.mid(attributes.size())))
                << name.toStdString();
        }
        // Every stream but the changed module's and _VBA_PROJECT keeps its bytes.
        const QJsonObject streamsBefore = before.value(QStringLiteral("streams")).toObject();
        const QJsonObject streamsAfter = after.value(QStringLiteral("streams")).toObject();
        EXPECT_EQ(streamsAfter.keys(), streamsBefore.keys());
        for (const QString& path : streamsBefore.keys()) {
            // The changed module's stream and _VBA_PROJECT are the streams a save rewrites; every
            // other path, in any storage, must keep its bytes.
            if (path.endsWith(QLatin1Char('/') + changed, Qt::CaseInsensitive) || path.endsWith(QLatin1String("/_VBA_PROJECT")))
                continue;
            EXPECT_EQ(streamsAfter.value(path), streamsBefore.value(path)) << path.toStdString();
        }
        // The reader gives _VBA_PROJECT as lowercase hex, and the save writes this fixed content.
        EXPECT_EQ(after.value(QStringLiteral("vbaProject")).toString(), QStringLiteral("cc61ffff000000"));
        // The edited project no longer carries a signature part.
        EXPECT_TRUE(after.value(QStringLiteral("signatureParts")).toArray().isEmpty());
    }

    OleObject word;
    QTemporaryDir folder;
};

} // namespace

TEST_F(VbaIndependentReader, ATwoModuleProjectChangesInOneModuleAndLibreOfficeOpensIt)
{
    const QString file = folder.filePath(QStringLiteral("two modules.docm"));
    writeFile(file, docmWithProject(vbaProjectBin(twoModuleProject()), "<w:p><w:r><w:t>Body text</w:t></w:r></w:p>").bytes());
    const QJsonObject before = independentlyRead(file);
    // Checking that the package is signed first means the later empty-signature check proves the
    // save removed it.
    ASSERT_FALSE(before.value(QStringLiteral("signatureParts")).toArray().isEmpty()) << "the fixture is signed";
    checkReplace(file);

    const QString soffice = libreOfficeProgram();
    // The skip comes after checkReplace, so the reader checks still count where LibreOffice is
    // missing.
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir work;
    EXPECT_TRUE(libreOfficeText(soffice, file, work).contains(QStringLiteral("Body text")));
}

TEST_F(VbaIndependentReader, ASearchThatChangesNothingLeavesTheFileAsItWas)
{
    const QString file = folder.filePath(QStringLiteral("searched.docm"));
    writeFile(file, docmWithProject(vbaProjectBin(twoModuleProject()), "<w:p><w:r><w:t>Body</w:t></w:r></w:p>").bytes());
    const QByteArray digest = sha256(file);
    // The digest is taken before opening. Module1's code is read, and Close with 0 discards, so
    // the hash must not change.
    const OleObject document = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    const OleObject module = document.getObject(QStringLiteral("VBProject"))
                                 .getObject(QStringLiteral("VBComponents"))
                                 .getObject(QStringLiteral("Item"), {std::int32_t(1)})
                                 .getObject(QStringLiteral("CodeModule"));
    // CountOfLines goes straight into Lines as the variant get returned, without converting it to
    // an int.
    EXPECT_TRUE(module.call(QStringLiteral("Lines"), {std::int32_t(1), module.get(QStringLiteral("CountOfLines"))})
                    .toString()
                    .contains(QStringLiteral("Old Street")));
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
    EXPECT_EQ(sha256(file), digest);
}

TEST_F(VbaIndependentReader, TheCorpusProjectsChangeInOneModule)
{
    const QStringList names = corpusDocumentsWithProjects();
    if (names.isEmpty())
        GTEST_SKIP() << "no corpus documents with a VBA project";
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString file = folder.filePath(name);
        // Each corpus document is copied into the temporary folder before it is changed, so the
        // corpus stays as it is; the first failed copy ends the test.
        ASSERT_TRUE(QFile::copy(QDir(scribane::testing::CorpusFolder(QStringLiteral("docx"))).absoluteFilePath(name), file));
        checkReplace(file);
    }
}

} // namespace scribane::word
