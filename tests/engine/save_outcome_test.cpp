// What a save that raised left on disk, told from the file's identity
// before the save: the steps a save takes (the new file written beside the
// document, then put in its place, then the old one removed), each where a
// host may be lost.

#include "engine/job/save_outcome.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace scribane {
namespace {

bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool exchange(const QString& a, const QString& b)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE) == 0;
}

TEST(SaveOutcome, TheFileOnDiskTellsWhetherTheSaveHappened)
{
    const struct {
        const char* name;
        // The steps of the save that ran before it was lost.
        std::function<bool(const QString& document, const QString& temporary)> steps;
        SaveOutcome outcome;
    } cases[] = {
        {"lost before anything was written", [](const QString&, const QString&) { return true; }, SaveOutcome::NotSaved},
        {"lost with the new file written beside it",
         [](const QString&, const QString& temporary) { return writeFile(temporary, "new version"); },
         SaveOutcome::NotSaved},
        {"lost once the names were exchanged",
         [](const QString& document, const QString& temporary) {
             return writeFile(temporary, "new version") && exchange(temporary, document);
         },
         SaveOutcome::Saved},
        {"lost once the old file was removed",
         [](const QString& document, const QString& temporary) {
             return writeFile(temporary, "new version") && exchange(temporary, document) && QFile::remove(temporary);
         },
         SaveOutcome::Saved},
        {"renamed over the old one (no exchange)",
         [](const QString& document, const QString& temporary) {
             return writeFile(temporary, "new version") && QFile::remove(document) && QFile::rename(temporary, document);
         },
         SaveOutcome::Saved},
        {"the document is gone", [](const QString& document, const QString&) { return QFile::remove(document); },
         SaveOutcome::Unknown},
        {"the same file written over",
         [](const QString& document, const QString&) {
             QFile file(document);
             return file.open(QIODevice::Append) && file.write("half") == 4;
         },
         SaveOutcome::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString document = folder.filePath(QStringLiteral("r\u00e9sum\u00e9 \u0436.docx"));
        const QString temporary = folder.filePath(QStringLiteral(".r\u00e9sum\u00e9.tmp"));
        ASSERT_TRUE(writeFile(document, "old version"));
        const std::optional<FileIdentity> before = FileIdentity::of(document);
        ASSERT_TRUE(before.has_value());
        ASSERT_TRUE(c.steps(document, temporary));
        EXPECT_EQ(saveOutcome(before, document), c.outcome);
    }
    // A file that could not be read before the save cannot be told apart.
    EXPECT_EQ(saveOutcome(std::nullopt, QStringLiteral("/")), SaveOutcome::Unknown);
}

} // namespace
} // namespace scribane
