// Field codes and field updates: a line searching inside field codes shows
// them and unlocks the locked fields, which are locked again when the codes
// hide; a new document starts from its own state; the update of all fields
// reaches every story, the selection, the tables of contents and the own
// headers and footers, the last field of a collection first, and goes on
// past a step that fails.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"
#include "tests/platform/ole/ole_test_support.h"

#include "docx_fixture.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "platform/rtl/exception.h"

namespace scribane::testing {
namespace {

using ole::OleObject;
using ole::OleVariant;
using word::test::DocxBuilder;

// A complex field; `locked` sets the lock on its begin mark.
std::string field(const std::string& code, const std::string& result, bool locked = false)
{
    return std::string("<w:r><w:fldChar w:fldCharType=\"begin\"") + (locked ? " w:fldLock=\"1\"" : "") + "/></w:r>"
           "<w:r><w:instrText xml:space=\"preserve\">" + code + "</w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t xml:space=\"preserve\">" + result + "</w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string paragraph(const std::string& inner)
{
    return "<w:p>" + inner + "</w:p>";
}

std::string customText(const std::string& name, const std::string& value)
{
    return "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"" + name + "\"><vt:lpwstr>" + value
           + "</vt:lpwstr></property>";
}

// A body with a locked field and an unlocked one, both naming Client.
DocxBuilder twoMergeFields()
{
    return DocxBuilder(paragraph(field(" MERGEFIELD Client ", "«Client»", true)) + paragraph(field(" MERGEFIELD Client ", "«Client»")));
}

class FieldCodes : public JobTest {
protected:
    void open(const DocxBuilder& builder)
    {
        file = path(QStringLiteral("fields.docx"));
        builder.write(file);
        job.open(file);
    }
    OleObject view() const
    {
        return job.application.getObject(QStringLiteral("ActiveWindow")).getObject(QStringLiteral("View"));
    }
    bool codesShown() const { return view().get(QStringLiteral("ShowFieldCodes")).toBool(); }
    bool locked(int index) const
    {
        return job.document.getObject(QStringLiteral("Fields"))
            .call(QStringLiteral("Item"), {std::int32_t(index)})
            .toObject()
            .get(QStringLiteral("Locked"))
            .toBool();
    }
    QByteArray savedDocumentXml()
    {
        job.saveAndClose();
        return word::test::entryBytes(file, "word/document.xml");
    }

    QString file;
    FakeReplaceJob job;
};

// The display and the lock of the first (locked) field after each call, for
// documents opened with codes hidden and shown; the second field is never locked.
TEST_F(FieldCodes, TheDisplayFollowsTheLinesAndLockedFieldsAreUnlockedOnlyWhileShown)
{
    struct Step {
        bool value;
        bool shown;
        bool firstLocked;
    };
    struct Case {
        const char* name;
        bool openedShown;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"hidden; two lines inside codes, then one outside", false, {{true, true, false}, {true, true, false}, {false, false, true}}},
        {"hidden; no line inside codes", false, {{false, false, true}, {false, false, true}}},
        {"hidden; one line inside codes, then the document's own state", false, {{true, true, false}, {false, false, true}}},
        // Switching back to the opening state (shown) changes nothing: the
        // fields unlocked for the last line stay unlocked.
        {"shown; a line outside codes, then one inside, then the own state", true,
         {{false, false, true}, {true, true, false}, {true, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(twoMergeFields());
        view().put(QStringLiteral("ShowFieldCodes"), c.openedShown);
        job.places.startDocument(c.openedShown);
        for (const Step& step : c.steps) {
            job.places.SetInsideFieldCodes(step.value);
            EXPECT_EQ(codesShown(), step.shown);
            EXPECT_EQ(locked(1), step.firstLocked);
            EXPECT_FALSE(locked(2));
        }
        job.closeWithoutSaving();
    }
}

// A document opened with codes shown: the fields unlocked for a line inside
// codes are locked again once the lines are done, though the display ends
// as it began.
TEST_F(FieldCodes, TheEndOfTheLinesLocksTheFieldsAgainInADocumentShownWithCodes)
{
    open(twoMergeFields());
    view().put(QStringLiteral("ShowFieldCodes"), true);
    job.places.startDocument(true);
    job.places.SetInsideFieldCodes(false);
    job.places.SetInsideFieldCodes(true);
    EXPECT_FALSE(locked(1));
    job.places.endLines(true);
    EXPECT_TRUE(codesShown());
    EXPECT_TRUE(locked(1));
    EXPECT_FALSE(locked(2));
}

// A body search with codes shown changes both codes; the locked field is
// saved locked again, and only that one.
TEST_F(FieldCodes, AReplacementInsideCodesIsSavedWithTheLockedFieldLockedAgain)
{
    open(twoMergeFields());
    job.addLine(QStringLiteral("Client"), QStringLiteral("Customer")).SetInsideFieldCodes(true);
    job.places.startDocument(false);
    job.places.SetInsideFieldCodes(true);
    job.places.searchBody(job.document);
    job.places.SetInsideFieldCodes(false);
    EXPECT_EQ(job.globalChanges, 1);
    const QByteArray xml = savedDocumentXml();
    EXPECT_EQ(word::test::instructionText(xml), QStringLiteral(" MERGEFIELD Customer  MERGEFIELD Customer "));
    EXPECT_EQ(xml.count("w:fldLock=\"1\""), 1) << xml.toStdString();
    EXPECT_LT(xml.indexOf("w:fldLock"), xml.indexOf("</w:p>")) << "the first field is the locked one";
}

// Fields the previous document left unlocked (it kept its codes shown) are
// no fields of the next one: they do not stop its fields being locked again.
TEST_F(FieldCodes, ANewDocumentLocksOnlyItsOwnFields)
{
    open(twoMergeFields());
    view().put(QStringLiteral("ShowFieldCodes"), false);
    job.places.startDocument(false);
    job.places.SetInsideFieldCodes(true);
    job.closeWithoutSaving(); // its unlocked field object is gone with it

    const QString second = path(QStringLiteral("second.docx"));
    twoMergeFields().write(second);
    job.open(second);
    job.places.startDocument(false);
    job.places.SetInsideFieldCodes(true);
    EXPECT_FALSE(locked(1));
    job.places.SetInsideFieldCodes(false);
    EXPECT_TRUE(locked(1));
}

TEST_F(FieldCodes, AnErrorSwitchingTheDisplayReachesTheCaller)
{
    job.places.startDocument(false);
    EXPECT_THROW(job.places.SetInsideFieldCodes(true), Exception) << "no document is open";
}

// The whole job: a line inside field codes (headers) and a body line; the
// document is saved with its locked field locked.
TEST_F(FieldCodes, AJobWithALineInsideCodesSavesTheFieldsLockedAgain)
{
    const QString name = path(QStringLiteral("job.docx"));
    DocxBuilder(paragraph(field(" MERGEFIELD Client ", "Acme", true)) + paragraph("<w:r><w:t>plain text</w:t></w:r>")).write(name);
    auto settings = newSettings({name});
    TSearchLine& inside = addLine(*settings, QStringLiteral("Client"), QStringLiteral("Customer"));
    inside.SetInsideFieldCodes(true);
    inside.SetRanges((1 << liHeaders) | (1 << liFooters));
    addLine(*settings, QStringLiteral("plain"), QStringLiteral("simple"));
    ASSERT_TRUE(runJob(std::move(settings)));
    EXPECT_TRUE(window.rows(TResultList::errors).empty());
    const auto changed = window.rows(TResultList::changed);
    ASSERT_FALSE(changed.empty());
    EXPECT_FALSE(changed[0].child);
    EXPECT_EQ(bodyText(name), QStringLiteral("Acme\rsimple text\r"));
    const QByteArray xml = word::test::entryBytes(name, "word/document.xml");
    EXPECT_EQ(xml.count("w:fldLock=\"1\""), 1) << xml.toStdString();
}

// The line's codes change in a header while the body's locked field is
// unlocked, and it is saved locked.
TEST_F(FieldCodes, AJobChangesAFieldCodeInAHeaderAndLocksTheFieldsAgain)
{
    const QString name = path(QStringLiteral("header.docx"));
    const std::string body = paragraph(field(" MERGEFIELD Client ", "«Client»", true))
                             + "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr></w:pPr></w:p>";
    DocxBuilder(body).header("rIdH", "header1.xml", paragraph(field(" MERGEFIELD Client ", "«Client»", true))).write(name);
    auto settings = newSettings({name});
    TSearchLine& inside = addLine(*settings, QStringLiteral("Client"), QStringLiteral("Customer"));
    inside.SetInsideFieldCodes(true);
    inside.SetRanges(1 << liHeaders);
    ASSERT_TRUE(runJob(std::move(settings)));
    const QByteArray header = word::test::entryBytes(name, "word/header1.xml");
    EXPECT_EQ(word::test::instructionText(header), QStringLiteral(" MERGEFIELD Customer "));
    EXPECT_EQ(header.count("w:fldLock=\"1\""), 1) << header.toStdString();
    EXPECT_EQ(word::test::entryBytes(name, "word/document.xml").count("w:fldLock=\"1\""), 1);
}

// --- updateAllFields ---------------------------------------------------------

class FieldUpdates : public FieldCodes {};

// DOCPROPERTY fields in the body, a footnote, a header and a footer take
// the property's value; a locked one keeps its result.
TEST_F(FieldUpdates, EveryStoryAndHeaderShowsTheNewValue)
{
    const std::string docProperty = field(" DOCPROPERTY Client ", "old");
    const std::string body = paragraph(docProperty) + paragraph(field(" DOCPROPERTY Client ", "kept", true))
                             + paragraph("<w:r><w:t>note</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>")
                             + "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
                               "<w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr></w:pPr></w:p>";
    open(DocxBuilder(body)
             .footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>" + docProperty + "</w:p></w:footnote>")
             .header("rIdH", "header1.xml", paragraph(docProperty))
             .footer("rIdF", "footer1.xml", paragraph(docProperty))
             .customProperties(customText("Client", "Acme")));
    job.places.updateAllFields();
    const OleObject stories = job.document.getObject(QStringLiteral("StoryRanges"));
    auto story = [&](int type) {
        return stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject().get(QStringLiteral("Text")).toString();
    };
    EXPECT_TRUE(story(1).startsWith(QStringLiteral("Acme\rkept\rnote"))) << story(1).toStdString();
    EXPECT_EQ(story(2), QStringLiteral("\x02" "Acme\r"));
    EXPECT_EQ(story(7), QStringLiteral("Acme\r"));
    EXPECT_EQ(story(9), QStringLiteral("Acme\r"));
}

// A recording Word: the order of the updates, tables of contents included,
// the last item of a collection first; headers linked to the previous
// section or missing are left out, and a step that fails (Sections of the
// second document) does not stop the steps after it.
TEST_F(FieldUpdates, TheStepsRunInOrderLastItemFirstAndAFailingStepIsPassed)
{
    using ole::testing::TestObject;
    QStringList calls;
    auto collection = [&calls](const QString& name, int count) {
        auto object = std::make_shared<TestObject>();
        object->addProperty(QStringLiteral("Count"), [count](const auto&) { return OleVariant(std::int32_t(count)); });
        object->addProperty(
            QStringLiteral("Item"),
            [&calls, name](const auto& args) {
                auto item = std::make_shared<TestObject>();
                const QString label = name + QString::number(args.value(0).toInt());
                item->addMethod(QStringLiteral("Update"), {}, [&calls, label](const auto&) {
                    calls << label;
                    return OleVariant();
                });
                return OleVariant(OleObject(item));
            },
            {}, {QStringLiteral("Index")});
        object->addMethod(QStringLiteral("Update"), {}, [&calls, name](const auto&) {
            calls << name + QStringLiteral(".Update");
            return OleVariant();
        });
        return OleObject(object);
    };
    auto headerFooter = [&](const QString& name, bool linked, bool exists) {
        auto part = std::make_shared<TestObject>();
        part->addProperty(QStringLiteral("LinkToPrevious"), [linked](const auto&) { return OleVariant(linked); });
        part->addProperty(QStringLiteral("Exists"), [exists](const auto&) { return OleVariant(exists); });
        auto range = std::make_shared<TestObject>();
        range->addProperty(QStringLiteral("Fields"), [=](const auto&) { return OleVariant(collection(name, 1)); });
        part->addProperty(QStringLiteral("Range"), [range](const auto&) { return OleVariant(OleObject(range)); });
        return OleObject(part);
    };
    auto parts = [](std::vector<OleObject> items) {
        auto object = std::make_shared<TestObject>();
        object->addProperty(QStringLiteral("Count"), [n = items.size()](const auto&) { return OleVariant(std::int32_t(n)); });
        object->addProperty(
            QStringLiteral("Item"), [items](const auto& args) { return OleVariant(items.at(size_t(args.value(0).toInt() - 1))); }, {},
            {QStringLiteral("Index")});
        return OleObject(object);
    };
    auto section = std::make_shared<TestObject>();
    const OleObject footers = parts({headerFooter(QStringLiteral("footer"), false, true), headerFooter(QStringLiteral("linked"), true, true)});
    const OleObject headers = parts({headerFooter(QStringLiteral("header"), false, true), headerFooter(QStringLiteral("missing"), false, false)});
    section->addProperty(QStringLiteral("Footers"), [footers](const auto&) { return OleVariant(footers); });
    section->addProperty(QStringLiteral("Headers"), [headers](const auto&) { return OleVariant(headers); });
    const OleObject sections = parts({OleObject(section)});

    // Story 1 and its next story; every other type is missing.
    auto story = [&](const QString& name, OleVariant next) {
        auto range = std::make_shared<TestObject>();
        range->addProperty(QStringLiteral("Fields"), [=](const auto&) { return OleVariant(collection(name, 2)); });
        range->addProperty(QStringLiteral("NextStoryRange"), [next](const auto&) { return next; });
        return OleObject(range);
    };
    const OleObject secondStory = story(QStringLiteral("story1b."), OleVariant());
    const OleObject firstStory = story(QStringLiteral("story1a."), OleVariant(secondStory));
    auto storyRanges = std::make_shared<TestObject>();
    storyRanges->addProperty(
        QStringLiteral("Item"),
        [firstStory](const auto& args) -> OleVariant {
            if (args.value(0).toInt() != 1)
                throw Exception(QStringLiteral("The requested member of the collection does not exist."));
            return firstStory;
        },
        {}, {QStringLiteral("Index")});

    auto document = std::make_shared<TestObject>();
    const OleObject fields = collection(QStringLiteral("document"), 0);
    const OleObject tables = collection(QStringLiteral("toc"), 2);
    document->addProperty(QStringLiteral("Fields"), [fields](const auto&) { return OleVariant(fields); });
    document->addProperty(QStringLiteral("StoryRanges"), [storyRanges](const auto&) { return OleVariant(OleObject(storyRanges)); });
    document->addProperty(QStringLiteral("TablesOfContents"), [tables](const auto&) { return OleVariant(tables); });
    document->addProperty(QStringLiteral("Sections"), [sections](const auto&) { return OleVariant(sections); });

    auto selection = std::make_shared<TestObject>();
    const OleObject selected = collection(QStringLiteral("selection"), 0);
    selection->addMethod(QStringLiteral("WholeStory"), {}, [&calls](const auto&) {
        calls << QStringLiteral("WholeStory");
        return OleVariant();
    });
    selection->addProperty(QStringLiteral("Fields"), [selected](const auto&) { return OleVariant(selected); });
    auto application = std::make_shared<TestObject>();
    application->addProperty(QStringLiteral("Selection"), [selection](const auto&) { return OleVariant(OleObject(selection)); });

    job.application = OleObject(application);
    job.document = OleObject(document);
    job.places.updateAllFields();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("document.Update"), QStringLiteral("story1a.2"), QStringLiteral("story1a.1"),
                                  QStringLiteral("story1b.2"), QStringLiteral("story1b.1"), QStringLiteral("WholeStory"),
                                  QStringLiteral("selection.Update"), QStringLiteral("toc2"), QStringLiteral("toc1"),
                                  QStringLiteral("footer1"), QStringLiteral("header1"), QStringLiteral("document.Update"),
                                  QStringLiteral("WholeStory"), QStringLiteral("selection.Update")}));

    // Without Sections and TablesOfContents the other steps still run.
    calls.clear();
    auto bare = std::make_shared<TestObject>();
    bare->addProperty(QStringLiteral("Fields"), [fields](const auto&) { return OleVariant(fields); });
    bare->addProperty(QStringLiteral("StoryRanges"), [storyRanges](const auto&) { return OleVariant(OleObject(storyRanges)); });
    job.document = OleObject(bare);
    job.places.updateAllFields();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("document.Update"), QStringLiteral("story1a.2"), QStringLiteral("story1a.1"),
                                  QStringLiteral("story1b.2"), QStringLiteral("story1b.1"), QStringLiteral("WholeStory"),
                                  QStringLiteral("selection.Update"), QStringLiteral("document.Update"), QStringLiteral("WholeStory"),
                                  QStringLiteral("selection.Update")}));
    job.document = OleObject();
    job.application = OleObject();
}

// The job option runs the update before the document is saved.
TEST_F(FieldUpdates, AJobWithTheUpdateOptionSavesUpdatedFields)
{
    const QString name = path(QStringLiteral("update.docx"));
    DocxBuilder(paragraph("<w:r><w:t>Dear Acme</w:t></w:r>") + paragraph(field(" DOCPROPERTY Client ", "old value")))
        .customProperties(customText("Client", "Acme"))
        .write(name);
    auto settings = newSettings({name});
    TSearchLine& line = addLine(*settings, QStringLiteral("Acme"), QStringLiteral("Brightstone"));
    line.SetRanges((1 << liBody) | (1 << liCustomProperties));
    settings->SetUpdateFieldCodes(true);
    ASSERT_TRUE(runJob(std::move(settings)));
    EXPECT_TRUE(window.rows(TResultList::errors).empty());
    EXPECT_EQ(bodyText(name), QStringLiteral("Dear Brightstone\rBrightstone\r"));
}

} // namespace
} // namespace scribane::testing
