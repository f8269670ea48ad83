// A saved document read by an independent reader: headless LibreOffice
// converts it to text. Skipped where LibreOffice is not installed.

#include "libreoffice_reader.h"
#include "word_fixtures.h"

#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

TEST(IndependentReaderTest, LibreOfficeReadsTheReplacedText)
{
    const QString soffice = libreOfficeProgram();
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // The temporary directory holds the document, the LibreOffice profile and its output, and is
    // removed when the test ends.
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("replaced.docx"));
    // "quick" in the first paragraph is split over an italic run and a plain run with spelling
    // marks between them, so the replacement must match across runs. The footnote also holds
    // "quick", outside the story searched below.
    const std::string body = "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">The qu</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
                             "<w:r><w:t>ick fox</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>" +
                             para({"Second paragraph with quick words."});
    DocxBuilder(body).footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:t>quick note</w:t></w:r></w:p></w:footnote>").write(file);

    registerWordStandIn();
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    // Item 1 of StoryRanges is the main text story, the only one Find searches here.
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    // Replace 2 replaces every match in the range.
    range.getObject(QStringLiteral("Find")).call(QStringLiteral("Execute"), {},
                                                {{QStringLiteral("FindText"), QStringLiteral("quick")},
                                                 {QStringLiteral("ReplaceWith"), QStringLiteral("slow")},
                                                 {QStringLiteral("Replace"), std::int32_t(2)}});
    // Close with -1 saves the changes, so the file on disk is the edited one before LibreOffice
    // reads it.
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});

    const QString text = libreOfficeText(soffice, file, work);
    ASSERT_FALSE(text.isEmpty()) << "LibreOffice could not convert the saved document";
    // "The slow fox" can appear only if the match spanning the two runs was replaced.
    EXPECT_TRUE(text.contains(QStringLiteral("The slow fox"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Second paragraph with slow words."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("quick fox"))) << text.toStdString();
}

} // namespace
} // namespace scribane::word
