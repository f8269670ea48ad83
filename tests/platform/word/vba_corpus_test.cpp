// The corpus's documents with a VBA project: every module reads, and a line
// added to one module is saved into a project that reads again with that
// line, the other modules as they were and every other stream unchanged.

#include "docx_fixture.h"
#include "vba_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include "tests/support/corpus_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

// Gives one two-item list per component: its name, then its whole code text, or an empty string
// when it has no lines. The components are walked by Item from 1 through Count.
std::vector<QStringList> moduleTexts(const OleObject& document)
{
    std::vector<QStringList> texts;
    OleObject components = document.getObject(QStringLiteral("VBProject")).getObject(QStringLiteral("VBComponents"));
    for (int i = 1; i <= components.get(QStringLiteral("Count")).toInt(); ++i) {
        OleObject component = components.getObject(QStringLiteral("Item"), {std::int32_t(i)});
        OleObject code = component.getObject(QStringLiteral("CodeModule"));
        const int count = code.get(QStringLiteral("CountOfLines")).toInt();
        // Lines is only asked for when the count is non-zero; a module with no lines is given an
        // empty string without that call.
        texts.push_back({component.get(QStringLiteral("Name")).toString(),
                         count ? code.get(QStringLiteral("Lines"), {std::int32_t(1), std::int32_t(count)}).toString() : QString()});
    }
    return texts;
}

TEST(VbaCorpus, ModulesReadAndOneChangedModuleSavesAlone)
{
    const QStringList names = corpusDocumentsWithProjects();
    if (names.isEmpty())
        GTEST_SKIP() << "no corpus documents with a VBA project";
    registerWordStandIn();
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    QTemporaryDir dir;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.filePath(name);
        // Each corpus document is copied into the temporary folder, so the save below changes only
        // the copy.
        ASSERT_TRUE(QFile::copy(QDir(scribane::testing::CorpusFolder(QStringLiteral("docx"))).absoluteFilePath(name), file));
        // The project's bytes from before the edit are kept so that each stream can be compared
        // after the save.
        const QByteArray before = entryBytes(file, "word/vbaProject.bin");
        OleObject document = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
        const std::vector<QStringList> texts = moduleTexts(document);
        ASSERT_FALSE(texts.empty());
        // The project counts as having code if at least one module contains "Sub " or "Function ",
        // in any case.
        bool someCode = false;
        for (const QStringList& module : texts)
            someCode = someCode || module[1].contains(QLatin1String("Sub "), Qt::CaseInsensitive) ||
                       module[1].contains(QLatin1String("Function "), Qt::CaseInsensitive);
        EXPECT_TRUE(someCode);

        OleObject first = document.getObject(QStringLiteral("VBProject"))
                              .getObject(QStringLiteral("VBComponents"))
                              .getObject(QStringLiteral("Item"), {std::int32_t(1)})
                              .getObject(QStringLiteral("CodeModule"));
        first.call(QStringLiteral("InsertLines"), {std::int32_t(1), QStringLiteral("' changed by a test")});
        // Closing with -1 has to save the change, since the reopened document is expected to show
        // the new line; the second close passes 0.
        document.call(QStringLiteral("Close"), {std::int32_t(-1)});

        OleObject again = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
        std::vector<QStringList> expected = texts;
        // For example, if the old text is "Sub A()", the expected text is the new line, then CRLF,
        // then "Sub A()". An empty module gets the new line alone.
        expected[0][1] = texts[0][1].isEmpty() ? QStringLiteral("' changed by a test")
                                               : QStringLiteral("' changed by a test\r\n") + texts[0][1];
        EXPECT_EQ(moduleTexts(again), expected);
        again.call(QStringLiteral("Close"), {std::int32_t(0)});

        const QByteArray after = entryBytes(file, "word/vbaProject.bin");
        const QString changedStream = QStringLiteral("VBA/") + texts[0][0];
        // The edited module's stream is found as "VBA/" plus the module's name, ignoring case.
        // That stream and VBA/_VBA_PROJECT are skipped, and every other stream must be byte for
        // byte the same.
        for (const auto& [path, bytes] : compoundStreams(before)) {
            if (path.compare(changedStream, Qt::CaseInsensitive) == 0 || path == QLatin1String("VBA/_VBA_PROJECT"))
                continue;
            EXPECT_EQ(compoundStream(after, path), bytes) << path.toStdString();
        }
        // After the save, _VBA_PROJECT must hold exactly these seven bytes, whatever it held
        // before.
        EXPECT_EQ(compoundStream(after, QStringLiteral("VBA/_VBA_PROJECT")), QByteArray::fromHex("CC61FFFF000000"));
    }
    word.call(QStringLiteral("Quit"));
}

} // namespace
} // namespace scribane::word
