// A saved document read by an independent reader: headless LibreOffice
// converts it to text. Skipped where LibreOffice is not installed.

#include "word_fixtures.h"

#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

// The document's text as LibreOffice reads it ("" when the conversion failed).
QString convertedText(const QString& soffice, const QString& file, const QTemporaryDir& work)
{
    QProcess process;
    process.start(soffice, {QStringLiteral("--headless"),
                            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                            QStringLiteral("--convert-to"), QStringLiteral("txt:Text"), QStringLiteral("--outdir"),
                            work.filePath(QStringLiteral("out")), file});
    if (!process.waitForFinished(120000))
        return QString();
    const QString name = QFileInfo(file).completeBaseName() + QStringLiteral(".txt");
    return QString::fromUtf8(readFile(work.filePath(QStringLiteral("out/") + name)));
}

TEST(IndependentReaderTest, LibreOfficeReadsTheReplacedText)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("replaced.docx"));
    const std::string body = "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">The qu</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
                             "<w:r><w:t>ick fox</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>" +
                             para({"Second paragraph with quick words."});
    DocxBuilder(body).footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:t>quick note</w:t></w:r></w:p></w:footnote>").write(file);

    registerWordStandIn();
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    range.getObject(QStringLiteral("Find")).call(QStringLiteral("Execute"), {},
                                                {{QStringLiteral("FindText"), QStringLiteral("quick")},
                                                 {QStringLiteral("ReplaceWith"), QStringLiteral("slow")},
                                                 {QStringLiteral("Replace"), std::int32_t(2)}});
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});

    const QString text = convertedText(soffice, file, work);
    ASSERT_FALSE(text.isEmpty()) << "LibreOffice could not convert the saved document";
    EXPECT_TRUE(text.contains(QStringLiteral("The slow fox"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Second paragraph with slow words."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("quick fox"))) << text.toStdString();
}

} // namespace
} // namespace scribane::word
