// Custom document properties (docProps/custom.xml) through the automation
// surface: Count, Item by number or name, Name, Type, Value read and written.

#include "property_fixture.h"

#include "platform/ole/ole_errors.h"

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

// Written in front of pid in every property element. TextPutsKeepTheTypeTheyConvertTo expects it
// to stay there after the part is rewritten.
const std::string kFmtid = "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\"";

std::string property(int pid, const std::string& name, const std::string& value)
{
    // value is inserted as raw XML, so an empty value gives an element with no value child. For
    // example, property(2, "Empty", "") yields <property … pid="2" name="Empty"></property>.
    return "<property " + kFmtid + " pid=\"" + std::to_string(pid) + "\" name=\"" + name + "\">" + value + "</property>";
}

DocxBuilder documentWithProperties()
{
    // Five properties with pids 2 to 6, one of each value type: i4, lpwstr, r8, bool, filetime.
    // Item by number returns them in this order.
    return DocxBuilder(para({"body"}))
        .customProperties(property(2, "Revision", "<vt:i4>3</vt:i4>") + property(3, "Client", "<vt:lpwstr>Acme</vt:lpwstr>") +
                          property(4, "Rate", "<vt:r8>1.5</vt:r8>") + property(5, "Final", "<vt:bool>true</vt:bool>") +
                          property(6, "Due", "<vt:filetime>2024-03-01T12:00:00Z</vt:filetime>"));
}

class CustomPropertiesTest : public PropertyDocumentTest {};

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
    // Type numbers as asserted here: i4 is 1, bool 2, filetime 3, lpwstr 4, r8 5.
    const Row rows[] = {
        {"Revision", 1, OleVariant(std::int32_t(3))},
        {"Client", 4, OleVariant(QStringLiteral("Acme"))},
        {"Rate", 5, OleVariant(1.5)},
        {"Final", 2, OleVariant(true)},
        {"Due", 3, localDate(2024, 3, 1, 12, 0, 0)}, // filetime is UTC, DATE local
    };
    for (int i = 0; i < 5; ++i) {
        // Items are numbered from 1, so rows[i] is Item(i + 1).
        OleObject item = properties.getObject(QStringLiteral("Item"), {std::int32_t(i + 1)});
        EXPECT_EQ(item.get(QStringLiteral("Name")).toString(), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(item.get(QStringLiteral("Type")).toInt(), rows[i].type) << rows[i].name;
        EXPECT_EQ(item.get(QStringLiteral("Value")), rows[i].value) << rows[i].name;
    }
    // By name, ignoring case.
    EXPECT_EQ(properties.getObject(QStringLiteral("Item"), {QStringLiteral("client")}).get(QStringLiteral("Value")).toString(),
              QStringLiteral("Acme"));
    // A number one past Count and an unknown name both throw rather than returning an empty item.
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
    // Read after opening but before any edit, so the comparison after Save shows the document part
    // was left as it was.
    const QByteArray bodyBefore = entryBytes(file, "word/document.xml");
    OleObject properties = doc.getObject(QStringLiteral("CustomDocumentProperties"));
    OleObject revision = properties.getObject(QStringLiteral("Item"), {std::int32_t(1)});
    // Putting 4.0 into an i4 property reads back as the integer 4 and clears Saved.
    revision.put(QStringLiteral("Value"), 4.0);
    EXPECT_EQ(revision.get(QStringLiteral("Value")), OleVariant(std::int32_t(4)));
    EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
    OleObject rate = properties.getObject(QStringLiteral("Item"), {QStringLiteral("Rate")});
    // "high" does not convert to r8, so Rate becomes type 4 and is stored as lpwstr.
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

// The engine reads a value as text and writes back the replaced text: a
// number stays a number when the text is one ("3" plus 1 gives "4"), and
// each type keeps itself for a text that converts without loss.
TEST_F(CustomPropertiesTest, TextPutsKeepTheTypeTheyConvertTo)
{
    OleObject doc = open(documentWithProperties());
    OleObject properties = doc.getObject(QStringLiteral("CustomDocumentProperties"));
    struct Row {
        const char* name;
        QString put;
        int type;
        OleVariant value;
        const char* stored;
    };
    // Each put text converts without loss, so the type stays the same. The date row puts the
    // toString() of the same localDate value it expects to read back.
    const Row rows[] = {
        {"Revision", QStringLiteral("4"), 1, OleVariant(std::int32_t(4)), "<vt:i4>4</vt:i4>"},
        {"Rate", QStringLiteral("2.25"), 5, OleVariant(2.25), "<vt:r8>2.25</vt:r8>"},
        {"Final", QStringLiteral("False"), 2, OleVariant(false), "<vt:bool>false</vt:bool>"},
        {"Due", localDate(2024, 4, 2, 6, 30, 0).toString(), 3, localDate(2024, 4, 2, 6, 30, 0),
         "<vt:filetime>2024-04-02T06:30:00Z</vt:filetime>"},
    };
    for (const Row& row : rows) {
        OleObject item = properties.getObject(QStringLiteral("Item"), {QString::fromLatin1(row.name)});
        // The text read back must be non-empty first, as the engine reads each value as text
        // before writing the replaced text.
        const QString before = item.get(QStringLiteral("Value")).toString();
        EXPECT_FALSE(before.isEmpty()) << row.name;
        item.put(QStringLiteral("Value"), row.put);
        EXPECT_EQ(item.get(QStringLiteral("Type")).toInt(), row.type) << row.name;
        EXPECT_EQ(item.get(QStringLiteral("Value")), row.value) << row.name;
    }
    // Closing with -1 must write the edits, since the custom part is then read from the file.
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    const QByteArray custom = entryBytes(file, "docProps/custom.xml");
    for (const Row& row : rows)
        EXPECT_TRUE(custom.contains(row.stored)) << row.stored << " in " << custom.toStdString();
    // The fmtid attribute and the pid-then-name order survive the rewrite.
    EXPECT_TRUE(custom.contains(QByteArray::fromStdString(kFmtid + " pid=\"2\" name=\"Revision\"")));
}

// A text that does not convert without loss makes the property text.
TEST_F(CustomPropertiesTest, TextThatDoesNotConvertMakesTheValueText)
{
    OleObject doc = open(documentWithProperties());
    OleObject properties = doc.getObject(QStringLiteral("CustomDocumentProperties"));
    // None of these texts converts without loss: a fraction for an integer, and words for a
    // number, a boolean and a date. Each must turn its property into text.
    const std::pair<const char*, const char*> rows[] = {
        {"Revision", "4.5"}, {"Rate", "n/a"}, {"Final", "maybe"}, {"Due", "next week"}};
    for (const auto& [name, put] : rows) {
        OleObject item = properties.getObject(QStringLiteral("Item"), {QString::fromLatin1(name)});
        item.put(QStringLiteral("Value"), QString::fromLatin1(put));
        EXPECT_EQ(item.get(QStringLiteral("Type")).toInt(), 4) << name;
        EXPECT_EQ(item.get(QStringLiteral("Value")), OleVariant(QString::fromLatin1(put))) << name;
    }
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    EXPECT_TRUE(entryBytes(file, "docProps/custom.xml").contains("name=\"Revision\"><vt:lpwstr>4.5</vt:lpwstr>"));
}

TEST_F(CustomPropertiesTest, APropertyWithoutAValueElementGetsOne)
{
    // A property with no value child reads as an empty string. Putting text adds an lpwstr element
    // inside it.
    OleObject doc = open(DocxBuilder(para({"body"})).customProperties(property(2, "Empty", "")));
    OleObject item = doc.getObject(QStringLiteral("CustomDocumentProperties")).getObject(QStringLiteral("Item"), {std::int32_t(1)});
    EXPECT_EQ(item.get(QStringLiteral("Value")).toString(), QString());
    item.put(QStringLiteral("Value"), QStringLiteral("filled"));
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    EXPECT_TRUE(entryBytes(file, "docProps/custom.xml").contains("name=\"Empty\"><vt:lpwstr>filled</vt:lpwstr></property>"));
}

TEST_F(CustomPropertiesTest, ADocumentWithoutThePartHasNone)
{
    OleObject doc = open(DocxBuilder(para({"body"})));
    OleObject properties = doc.getObject(QStringLiteral("CustomDocumentProperties"));
    // Without custom.xml there are no properties, so Item(1) throws.
    EXPECT_EQ(properties.get(QStringLiteral("Count")).toInt(), 0);
    EXPECT_THROW(properties.get(QStringLiteral("Item"), {std::int32_t(1)}), ole::EOleException);
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

} // namespace
} // namespace scribane::word
