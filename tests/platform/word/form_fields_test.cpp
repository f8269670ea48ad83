// Legacy form fields through the automation surface: the collection (a
// content-control list is not a form field), Type and Name, and drop-down
// entries renamed as the engine renames them.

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

// A legacy form field: `data` inside w:ffData, `result` shown (none when empty).
std::string formField(const std::string& code, const std::string& data, const std::string& result)
{
    // The begin marker carries the w:ffData, and the field code follows in its own run, padded
    // with a space on each side.
    std::string runs = "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>" + data + "</w:ffData></w:fldChar></w:r>"
                       "<w:r><w:instrText xml:space=\"preserve\"> " + code + " </w:instrText></w:r>";
    // An empty result leaves out the separate marker and the underlined result run, so the field
    // shows nothing.
    if (!result.empty())
        runs += "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>" + result + "</w:t></w:r>";
    // Every field is closed by an end marker, whether or not it has a result.
    return runs + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// Builds a drop-down whose entries are red, green and blue, in that order.
std::string dropDown(const std::string& name, const std::string& choice, const std::string& result)
{
    // The choice goes inside w:ddList before the entries, so a w:result or w:default given there
    // comes ahead of the w:listEntry elements.
    return formField("FORMDROPDOWN",
                     "<w:name w:val=\"" + name + "\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:ddList>" + choice
                         + "<w:listEntry w:val=\"red\"/><w:listEntry w:val=\"green\"/><w:listEntry w:val=\"blue\"/></w:ddList>",
                     result);
}

class FormFieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration comes first so that creating Word.Application on the next line can find it.
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
        file = dir.filePath(QStringLiteral("form.docx"));
    }
    // Each test ends its session here, even when an assertion failed earlier in the test.
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    OleObject open(const std::string& body)
    {
        // Every call writes to the same path, so each loop case in a test overwrites the previous
        // document.
        DocxBuilder(body).write(file);
        return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    }

    // The temporary directory is removed along with the fixture, taking the written document with
    // it.
    QTemporaryDir dir;
    QString file;
    OleObject word;
};

TEST_F(FormFieldsTest, TheCollectionHoldsTheLegacyFormFieldsOnly)
{
    const std::string contentControlList =
        "<w:sdt><w:sdtPr><w:dropDownList><w:listItem w:displayText=\"x\" w:value=\"x\"/></w:dropDownList></w:sdtPr>"
        "<w:sdtContent><w:r><w:t>x</w:t></w:r></w:sdtContent></w:sdt>";
    // One paragraph holds four candidates for the collection: a text field, a check box with no
    // result, the content-control list, the drop-down and, last, a plain PAGE field.
    OleObject doc = open("<w:p>" + formField("FORMTEXT", "<w:name w:val=\"Text1\"/><w:textInput/>", "typed")
                         + formField("FORMCHECKBOX", "<w:name w:val=\"Check1\"/><w:checkBox><w:sizeAuto/><w:default w:val=\"0\"/></w:checkBox>", "")
                         + contentControlList + dropDown("Colour", "", "red")
                         + "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
                           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
    OleObject fields = doc.getObject(QStringLiteral("FormFields"));
    // Only the three legacy form fields count: the content-control list and PAGE are left out.
    ASSERT_EQ(fields.get(QStringLiteral("Count")).toInt(), 3);
    // These are the Type values expected for the text field, the check box and the drop-down, in
    // the order they appear.
    const int types[] = {70, 71, 83};
    const char* names[] = {"Text1", "Check1", "Colour"};
    for (int k = 0; k < 3; ++k) {
        // Indexes into the collection start at 1.
        OleObject field = fields.call(QStringLiteral("Item"), {std::int32_t(k + 1)}).toObject();
        EXPECT_EQ(field.get(QStringLiteral("Type")).toInt(), types[k]);
        EXPECT_EQ(field.get(QStringLiteral("Name")).toString(), QString::fromLatin1(names[k]));
    }
    // Looking up by name ignores case: "colour" finds the field named "Colour".
    EXPECT_EQ(fields.call(QStringLiteral("Item"), {QStringLiteral("colour")}).toObject().get(QStringLiteral("Type")).toInt(), 83);
    // The first field is a text field, so asking it for DropDown raises an error.
    EXPECT_THROW(fields.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().getObject(QStringLiteral("DropDown")), ole::EOleException);
    // Fields counts PAGE along with the three form fields, but not the content control.
    EXPECT_EQ(doc.getObject(QStringLiteral("Fields")).get(QStringLiteral("Count")).toInt(), 4);
}

// Renaming "green" (entry 2): the shown result follows when green is the
// shown entry (w:result, else w:default, else the first).
TEST_F(FormFieldsTest, RenamingAnEntryRewritesTheResultWhenItIsTheShownOne)
{
    struct Case {
        const char* name;
        std::string choice;
        std::string result;
        QString shownAfter;
    };
    // Entries are numbered from 0 in w:result and w:default, so 1 is green and 2 is blue. When
    // w:result is present, w:default is ignored. In the first_shown case neither is given, so red
    // stays shown. In the no_result_shown case the field has no result run, so the text after the
    // rename is only "Pick: ".
    const std::vector<Case> cases = {
        {"result_names_it", "<w:result w:val=\"1\"/><w:default w:val=\"0\"/>", "green", QStringLiteral("lime")},
        {"default_names_it", "<w:default w:val=\"1\"/>", "green", QStringLiteral("lime")},
        {"first_shown", "", "red", QStringLiteral("red")},
        {"result_names_another", "<w:result w:val=\"2\"/><w:default w:val=\"1\"/>", "blue", QStringLiteral("blue")},
        {"no_result_shown", "<w:result w:val=\"1\"/>", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OleObject doc = open("<w:p><w:r><w:t xml:space=\"preserve\">Pick: </w:t></w:r>" + dropDown("Colour", c.choice, c.result) + "</w:p>");
        OleObject entries = doc.getObject(QStringLiteral("FormFields"))
                                .call(QStringLiteral("Item"), {std::int32_t(1)})
                                .toObject()
                                .getObject(QStringLiteral("DropDown"))
                                .getObject(QStringLiteral("ListEntries"));
        ASSERT_EQ(entries.get(QStringLiteral("Count")).toInt(), 3);
        // As the engine walks them: last to first, renaming the one that matches.
        for (int k = 3; k >= 1; --k) {
            // Only an entry still named green is renamed. After the rename, a second pass would
            // find nothing to change.
            OleObject entry = entries.call(QStringLiteral("Item"), {std::int32_t(k)}).toObject();
            if (entry.get(QStringLiteral("Name")).toString() == QStringLiteral("green"))
                entry.put(QStringLiteral("Name"), QStringLiteral("lime"));
        }
        EXPECT_EQ(entries.call(QStringLiteral("Item"), {std::int32_t(2)}).toObject().get(QStringLiteral("Name")).toString(), QStringLiteral("lime"));
        // The story text ends with the paragraph mark "\r", and the field's shown result sits
        // right after "Pick: ".
        EXPECT_EQ(doc.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString(), QStringLiteral("Pick: ") + c.shownAfter + QLatin1Char('\r'));
        // The rename shows up in the XML read back below, so this Close writes the changes to the
        // file.
        doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
        const QByteArray xml = entryBytes(file, "word/document.xml");
        EXPECT_TRUE(xml.contains("<w:listEntry w:val=\"red\"/><w:listEntry w:val=\"lime\"/><w:listEntry w:val=\"blue\"/>")) << xml.toStdString();
        if (!c.shownAfter.isEmpty()) {
            // The underlined run is the result run that formField writes, so this checks that the
            // shown text itself was rewritten.
            EXPECT_TRUE(xml.contains("<w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>" + c.shownAfter.toUtf8() + "</w:t>")) << xml.toStdString();
        }
    }
}

// A name holding a character no Word part may hold is refused, and the
// entry keeps its name.
TEST_F(FormFieldsTest, AnEntryNameWithAControlCharacterIsRefused)
{
    OleObject doc = open("<w:p>" + dropDown("Colour", "<w:result w:val=\"1\"/>", "green") + "</w:p>");
    OleObject entry = doc.getObject(QStringLiteral("FormFields"))
                          .call(QStringLiteral("Item"), {std::int32_t(1)})
                          .toObject()
                          .getObject(QStringLiteral("DropDown"))
                          .getObject(QStringLiteral("ListEntries"))
                          .call(QStringLiteral("Item"), {std::int32_t(2)})
                          .toObject();
    try {
        // Renaming to a name that holds U+0001 must raise an error. If it returns normally, the
        // test fails.
        entry.put(QStringLiteral("Name"), QStringLiteral("li\x01me"));
        ADD_FAILURE() << "the name was taken";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("U+0001"))) << error.message().toStdString();
    }
    // After the refusal, the entry still has its earlier name.
    EXPECT_EQ(entry.get(QStringLiteral("Name")).toString(), QStringLiteral("green"));
}

} // namespace
} // namespace scribane::word
