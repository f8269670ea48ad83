// Close(SaveChanges:=-1) saves and then discards the document without
// reading the new file again: the edit is on disk, nothing of the save is
// left behind (temporary file, descriptor, lock), and the file opens for
// editing again.

#include "docx_fixture.h"

#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size();
}

QString bodyText(const QString& file)
{
    return QString::fromUtf8(entryBytes(file, "word/document.xml")).remove(QRegularExpression(QStringLiteral("<[^>]*>"))).trimmed();
}

TEST(CloseSaving, WritesTheEditAndLeavesNothingBehind)
{
    registerWordStandIn();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.docx"));
    DocxBuilder(para({"alpha beta"})).write(file);
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const qsizetype descriptors = openDescriptors();

    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    OleObject story = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    ASSERT_TRUE(story.getObject(QStringLiteral("Find"))
                    .call(QStringLiteral("Execute"), {},
                          {{QStringLiteral("FindText"), QStringLiteral("alpha")},
                           {QStringLiteral("ReplaceWith"), QStringLiteral("omega")},
                           {QStringLiteral("Replace"), std::int32_t(2)}})
                    .toBool());
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});

    EXPECT_EQ(bodyText(file), QStringLiteral("omega beta"));
    EXPECT_EQ(word.getObject(QStringLiteral("Documents")).get(QStringLiteral("Count")).toInt(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.docx")});
    EXPECT_EQ(openDescriptors(), descriptors);
    // Another session opens it for editing: no lock is left.
    OleObject other = ole::createOleObject(QStringLiteral("Word.Application"));
    OleObject again = other.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    EXPECT_FALSE(again.get(QStringLiteral("ReadOnly")).toBool());
    again.call(QStringLiteral("Close"), {std::int32_t(0)});
    other.call(QStringLiteral("Quit"));
    word.call(QStringLiteral("Quit"));
}

} // namespace
} // namespace scribane::word
