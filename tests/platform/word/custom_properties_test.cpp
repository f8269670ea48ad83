// Custom document properties (docProps/custom.xml) through the automation
// surface: Count, Item by number or name, Name, Type, Value read and written.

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
using ole::OleVariant;

const std::string kFmtid = "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\"";

std::string property(int pid, const std::string& name, const std::string& value)
{
    return "<property " + kFmtid + " pid=\"" + std::to_string(pid) + "\" name=\"" + name + "\">" + value + "</property>";
}

DocxBuilder documentWithProperties()
{
    return DocxBuilder(para({"body"}))
        .customProperties(property(2, "Revision", "<vt:i4>3</vt:i4>") + property(3, "Client", "<vt:lpwstr>Acme</vt:lpwstr>") +
                          property(4, "Rate", "<vt:r8>1.5</vt:r8>") + property(5, "Final", "<vt:bool>true</vt:bool>") +
                          property(6, "Due", "<vt:filetime>2024-03-01T12:00:00Z</vt:filetime>"));
}

class CustomPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    OleObject open(const DocxBuilder& builder)
    {
        file = dir.filePath(QStringLiteral("props.docx"));
        builder.write(file);
        return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    }

    QTemporaryDir dir;
    QString file;
    OleObject word;
};

TEST_F(CustomPropertiesTest, ReadsNamesTypesAndValues)
{
    OleObject doc = open(documentWithProperties());
    OleObject properties = doc.getObject(QStringLiteral("CustomDocumentProperties"));
    ASSERT_EQ(properties.get(QStringLiteral("Count")).toInt(), 5);
    struct Row {
        const char* name;
        int type;
        OleVariant value;
    };
    const Row rows[] = {
        {"Revision", 1, OleVariant(std::int32_t(3))},
        {"Client", 4, OleVariant(QStringLiteral("Acme"))},
        {"Rate", 5, OleVariant(1.5)},
        {"Final", 2, OleVariant(true)},
        {"Due", 3, OleVariant::date(45352.5)},
    };
    for (int i = 0; i < 5; ++i) {
        OleObject item = properties.getObject(QStringLiteral("Item"), {std::int32_t(i + 1)});
        EXPECT_EQ(item.get(QStringLiteral("Name")).toString(), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(item.get(QStringLiteral("Type")).toInt(), rows[i].type) << rows[i].name;
        EXPECT_EQ(item.get(QStringLiteral("Value")), rows[i].value) << rows[i].name;
    }
    // By name, ignoring case.
    EXPECT_EQ(properties.getObject(QStringLiteral("Item"), {QStringLiteral("client")}).get(QStringLiteral("Value")).toString(),
              QStringLiteral("Acme"));
    EXPECT_THROW(properties.get(QStringLiteral("Item"), {std::int32_t(6)}), ole::EOleException);
    EXPECT_THROW(properties.get(QStringLiteral("Item"), {QStringLiteral("Missing")}), ole::EOleException);
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

// A number written as a floating-point value stays a number; a value that
// does not convert to the stored type turns the property into text. Saving
// writes the custom part and leaves the document part as it was.
TEST_F(CustomPropertiesTest, WritesKeepTheStoredTypeWhenTheValueConverts)
{
    OleObject doc = open(documentWithProperties());
    const QByteArray bodyBefore = entryBytes(file, "word/document.xml");
    OleObject properties = doc.getObject(QStringLiteral("CustomDocumentProperties"));
    OleObject revision = properties.getObject(QStringLiteral("Item"), {std::int32_t(1)});
    revision.put(QStringLiteral("Value"), 4.0);
    EXPECT_EQ(revision.get(QStringLiteral("Value")), OleVariant(std::int32_t(4)));
    EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
    OleObject rate = properties.getObject(QStringLiteral("Item"), {QStringLiteral("Rate")});
    rate.put(QStringLiteral("Value"), QStringLiteral("high"));
    EXPECT_EQ(rate.get(QStringLiteral("Type")).toInt(), 4);
    doc.call(QStringLiteral("Save"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});

    const QByteArray custom = entryBytes(file, "docProps/custom.xml");
    EXPECT_TRUE(custom.contains("name=\"Revision\"><vt:i4>4</vt:i4>")) << custom.toStdString();
    EXPECT_TRUE(custom.contains("name=\"Rate\"><vt:lpwstr>high</vt:lpwstr>")) << custom.toStdString();
    EXPECT_TRUE(custom.contains("<vt:lpwstr>Acme</vt:lpwstr>"));
    EXPECT_EQ(entryBytes(file, "word/document.xml"), bodyBefore);
}

TEST_F(CustomPropertiesTest, ADocumentWithoutThePartHasNone)
{
    OleObject doc = open(DocxBuilder(para({"body"})));
    OleObject properties = doc.getObject(QStringLiteral("CustomDocumentProperties"));
    EXPECT_EQ(properties.get(QStringLiteral("Count")).toInt(), 0);
    EXPECT_THROW(properties.get(QStringLiteral("Item"), {std::int32_t(1)}), ole::EOleException);
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

} // namespace
} // namespace scribane::word
