// Subdocuments of a master document: the w:subDoc elements of the body,
// read-only, each naming the file its relationship targets.

#include "docx_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

// Tests the Subdocuments collection of a master document opened through the automation surface.
// Before each test the fixture registers the application's automation class and creates the
// application object, and it quits that object afterwards. open() writes a package with
// DocxBuilder, then rebuilds the archive entry by entry. In the rebuild, the document's
// relationships part gains one external relationship of the subdocument type for each (id, target)
// pair. The result is opened with Documents.Open. The tests then read Count, Item, and each item's
// HasFile, Name and Path, and check that the collection is read-only and adds no body text.
const std::string kSubDocumentType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/subDocument";

class SubdocumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    // A master document whose body holds `body`, with these relationships
    // (id, target) of the subdocument type.
    OleObject open(const std::string& body, const std::vector<std::pair<std::string, std::string>>& relationships)
    {
        const QString file = dir.filePath(QStringLiteral("master.docx"));
        // Writes the package first so its stored entries can be read back and copied.
        DocxBuilder(body).write(file);
        std::string extra;
        for (const auto& [id, target] : relationships)
            extra += "<Relationship Id=\"" + id + "\" Type=\"" + kSubDocumentType + "\" Target=\"" + target + "\" TargetMode=\"External\"/>";
        std::vector<ZipEntry> entries;
        for (const StoredEntry& stored : storedEntries(file)) {
            std::string data = entryBytes(file, stored.name).toStdString();
            if (stored.name == "word/_rels/document.xml.rels")
                data.insert(data.rfind("</Relationships>"), extra);
            entries.push_back({stored.name, data});
        }
        // Every stored entry is copied, changed or not, so the rewritten archive keeps all the
        // other parts.
        writeFile(file, buildZip(entries));
        return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    }

    QTemporaryDir dir;
    OleObject word;
};

TEST_F(SubdocumentsTest, EachSubdocumentNamesItsFile)
{
    // There are three w:subDoc elements: one at body level, one inside a content control, and one
    // whose id has no relationship. All three count, and document order gives their index.
    OleObject document = open(para({"Master"}) + "<w:subDoc r:id=\"rIdS1\"/>" + para({"between"}) +
                                  "<w:sdt><w:sdtContent><w:subDoc r:id=\"rIdS2\"/></w:sdtContent></w:sdt><w:subDoc r:id=\"rIdNone\"/>",
                              {{"rIdS1", "file:///C:\\Docs\\Chapter%201.docx"}, {"rIdS2", "parts/two.docx"}});
    OleObject subdocuments = document.getObject(QStringLiteral("Subdocuments"));
    ASSERT_EQ(subdocuments.get(QStringLiteral("Count")).toInt(), 3);
    struct Expected {
        bool hasFile;
        QString name;
        QString path;
    };
    // For the file URI, %20 decodes to a space and Path uses forward slashes. The relative target
    // resolves against the master's folder. The id without a relationship has no file and an empty
    // name and path.
    const Expected expected[] = {
        {true, QStringLiteral("Chapter 1.docx"), QStringLiteral("C:/Docs")},
        {true, QStringLiteral("two.docx"), dir.filePath(QStringLiteral("parts"))},
        {false, QString(), QString()},
    };
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        OleObject subdocument = subdocuments.call(QStringLiteral("Item"), {i}).toObject();
        EXPECT_EQ(subdocument.get(QStringLiteral("HasFile")).toBool(), expected[i - 1].hasFile);
        EXPECT_EQ(subdocument.get(QStringLiteral("Name")).toString(), expected[i - 1].name);
        EXPECT_EQ(subdocument.get(QStringLiteral("Path")).toString(), expected[i - 1].path);
    }
    // Index 4 is past Count, so Item raises an error.
    EXPECT_THROW(subdocuments.call(QStringLiteral("Item"), {4}), ole::EOleException);
    // Read-only: a name cannot be put.
    EXPECT_THROW(subdocuments.call(QStringLiteral("Item"), {1}).toObject().put(QStringLiteral("Name"), QStringLiteral("x.docx")),
                 ole::EOleSysError);
    // Subdocuments are no text of the body.
    EXPECT_EQ(document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {1}).toObject().get(QStringLiteral("Text")).toString(),
              QStringLiteral("Master\rbetween\r"));
    // Only reads took place, so the document still counts as saved.
    EXPECT_TRUE(document.get(QStringLiteral("Saved")).toBool());
}

TEST_F(SubdocumentsTest, ADocumentWithoutSubdocumentsHasNone)
{
    OleObject document = open(para({"plain"}), {});
    EXPECT_EQ(document.getObject(QStringLiteral("Subdocuments")).get(QStringLiteral("Count")).toInt(), 0);
}

} // namespace
} // namespace scribane::word
