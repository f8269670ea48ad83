// The attached template (w:attachedTemplate and its external relationship)
// through Document.AttachedTemplate and the templates dialog, Dialogs(87).

#include "docx_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/automation/dialogs_object.h"
#include "platform/word/dialogs/word_dialogs.h"
#include "platform/word/model/attached_template.h"
#include "platform/word/word_registration.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

// Tests how a document's attached template is read, written and removed through
// Document.AttachedTemplate, Application.NormalTemplate and the templates dialog, number 87.
// attachedTo() builds a package whose settings part links an external target through the settings
// part's own relationships. Each fixture test registers the automation class with no GUI dialog
// factory and creates the application. open() writes the package to one temporary file, and
// reopen() opens that same file again. readFile and entryBytes then show exactly what a Close
// wrote. The final test calls the target conversion functions directly and needs no application.
const std::string kTemplateRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate";

// A document whose settings link the template `target`.
DocxBuilder attachedTo(const std::string& target)
{
    // rId1 is resolved in word/_rels/settings.xml.rels, not in the document's relationships.
    return DocxBuilder(para({"body"}))
        .settingsXml("<w:zoom w:percent=\"100\"/><w:attachedTemplate r:id=\"rId1\"/><w:defaultTabStop w:val=\"720\"/>")
        .extra("word/_rels/settings.xml.rels",
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" + kTemplateRelType + "\" Target=\"" + target + "\" TargetMode=\"External\"/>"
               "</Relationships>");
}

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        setWordDialogFactory({}); // the templates dialog needs no GUI dialogs
        word = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    OleObject open(const DocxBuilder& builder)
    {
        // Every open writes to the same file name, so a later open replaces the earlier package.
        file = dir.filePath(QStringLiteral("letter.docx"));
        builder.write(file);
        return reopen();
    }
    OleObject reopen() { return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject(); }
    OleObject templatesDialog() const
    {
        // Item takes the dialog number as its argument. 87 is the templates dialog.
        return word.getObject(QStringLiteral("Dialogs")).getObject(QStringLiteral("Item"), {std::int32_t(87)});
    }
    static QString fullName(const OleObject& doc)
    {
        return doc.getObject(QStringLiteral("AttachedTemplate")).get(QStringLiteral("FullName")).toString();
    }

    QTemporaryDir dir;
    QString file;
    OleObject word;
};

TEST_F(TemplateTest, ReadsTheLinkedTemplateAsAPath)
{
    struct Row {
        const char* target;
        const char* fullName;
        const char* name;
        const char* path;
    };
    // A file URI loses its scheme and percent escapes, and drive and UNC paths keep their
    // backslashes. A URI holding a POSIX path gives that path. A plain relative target is only
    // unescaped: Letter%20Head becomes Letter Head, and Path is empty because there is no folder.
    const Row rows[] = {
        {"file:///C:\\Users\\ann\\Templates\\Letter%20Head.dotx", "C:\\Users\\ann\\Templates\\Letter Head.dotx", "Letter Head.dotx",
         "C:\\Users\\ann\\Templates"},
        {"file:///\\\\server\\share\\Templates\\Memo.dot", "\\\\server\\share\\Templates\\Memo.dot", "Memo.dot",
         "\\\\server\\share\\Templates"},
        {"file:///home/ann/Templates/Report.dotm", "/home/ann/Templates/Report.dotm", "Report.dotm", "/home/ann/Templates"},
        {"Report%202024.dotx", "Report 2024.dotx", "Report 2024.dotx", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        OleObject doc = open(attachedTo(row.target));
        OleObject attached = doc.getObject(QStringLiteral("AttachedTemplate"));
        EXPECT_EQ(attached.get(QStringLiteral("FullName")).toString(), QString::fromUtf8(row.fullName));
        EXPECT_EQ(attached.get(QStringLiteral("Name")).toString(), QString::fromUtf8(row.name));
        EXPECT_EQ(attached.get(QStringLiteral("Path")).toString(), QString::fromUtf8(row.path));
        // The dialog's Template reads the open document's template, in the same form as FullName.
        EXPECT_EQ(templatesDialog().get(QStringLiteral("Template")).toString(), QString::fromUtf8(row.fullName));
        // 0 closes without saving, so the next row starts from a freshly written file.
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

TEST_F(TemplateTest, WithoutALinkTheDocumentHasTheNormalTemplate)
{
    OleObject doc = open(DocxBuilder(para({"body"})));
    OleObject attached = doc.getObject(QStringLiteral("AttachedTemplate"));
    const QString normal = defaultNormalTemplatePath();
    // The default Normal template lives in the host's own Templates folder under the application's
    // data folder.
    EXPECT_TRUE(normal.endsWith(QStringLiteral("/Quorvel/Scribane/Templates/Normal.dotm"))) << normal.toStdString();
    EXPECT_EQ(attached.get(QStringLiteral("Name")).toString(), QStringLiteral("Normal.dotm"));
    EXPECT_EQ(attached.get(QStringLiteral("FullName")).toString(), normal);
    EXPECT_EQ(attached.get(QStringLiteral("Path")).toString(), QFileInfo(normal).absolutePath());
    EXPECT_EQ(templatesDialog().get(QStringLiteral("Template")).toString(), normal);
    // Template.Save writes nothing.
    const QByteArray bytes = readFile(file);
    attached.call(QStringLiteral("Save"));
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    // Close with -1 asks to save changes. The identical bytes show that neither Template.Save nor
    // that Close changed the file.
    EXPECT_EQ(readFile(file), bytes);
}

// Application.NormalTemplate is the host's Normal template. Attaching it,
// by its path or as the object, in the document or through the dialog,
// names no template: its path is never written into a document, and a
// document without a settings part takes it without a change.
TEST_F(TemplateTest, AttachingTheNormalTemplateNamesNone)
{
    const QString normal = defaultNormalTemplatePath();
    const OleObject normalTemplate = word.getObject(QStringLiteral("NormalTemplate"));
    EXPECT_EQ(normalTemplate.get(QStringLiteral("FullName")).toString(), normal);
    EXPECT_EQ(normalTemplate.get(QStringLiteral("Name")).toString(), QStringLiteral("Normal.dotm"));
    EXPECT_EQ(normalTemplate.get(QStringLiteral("Path")).toString(), QFileInfo(normal).absolutePath());

    struct Case {
        const char* name;
        DocxBuilder builder;
        bool named; // the document names a template first
    };
    const Case cases[] = {
        {"a named template", attachedTo("file:///C:\\Templates\\Old.dotx"), true},
        {"no template named", DocxBuilder(para({"body"})), false},
        {"no settings part", DocxBuilder(para({"body"})).withoutSettings(), false},
    };
    // Three ways to attach: the path as a string, the NormalTemplate object, and the dialog's
    // Template followed by Execute.
    const std::function<void(const OleObject&)> attachings[] = {
        [&](const OleObject& doc) { doc.put(QStringLiteral("AttachedTemplate"), normal); },
        [&](const OleObject& doc) { doc.put(QStringLiteral("AttachedTemplate"), OleVariant(normalTemplate)); },
        [&](const OleObject&) {
            OleObject dialog = templatesDialog();
            dialog.put(QStringLiteral("Template"), normal);
            dialog.call(QStringLiteral("Execute"));
        },
    };
    // That gives 3 cases times 3 ways, 9 runs, each on a freshly written file.
    for (const Case& c : cases) {
        for (size_t way = 0; way < std::size(attachings); ++way) {
            SCOPED_TRACE(std::string(c.name) + ", way " + std::to_string(way));
            OleObject doc = open(c.builder);
            const QByteArray before = readFile(file);
            attachings[way](doc);
            EXPECT_EQ(fullName(doc), normal);
            // The document becomes unsaved only when a named template was dropped. Attaching
            // Normal to a document that names none changes nothing.
            EXPECT_EQ(doc.get(QStringLiteral("Saved")).toBool(), !c.named);
            doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
            if (!c.named) {
                EXPECT_EQ(readFile(file), before);
            }
            // In every run, no template relationship remains in the settings relationships after
            // the saving close.
            EXPECT_FALSE(entryBytes(file, "word/_rels/settings.xml.rels").contains("attachedTemplate"));
        }
    }
}

// A put keeps the stored style (a file URI or plain text) and reads back
// exactly, also after saving; only the relationship changes.
TEST_F(TemplateTest, APutWritesTheStoredStyleAndReadsBackExactly)
{
    struct Row {
        const char* stored;
        const char* put;
        const char* target;
    };
    // A stored file URI turns absolute puts into URIs: a space becomes %20 and % becomes %25. A
    // relative put stays plain. A plain stored target writes a drive path as plain text.
    const Row rows[] = {
        {"file:///C:\\Templates\\Old.dotx", "C:\\New Folder\\B 100%.dotx", "file:///C:\\New%20Folder\\B%20100%25.dotx"},
        {"file:///C:\\Templates\\Old.dotx", "/home/ann/T.dotm", "file:///home/ann/T.dotm"},
        {"file:///C:\\Templates\\Old.dotx", "Relative.dotx", "Relative.dotx"},
        {"Old.dotx", "C:\\Templates\\New.dotx", "C:\\Templates\\New.dotx"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.put);
        OleObject doc = open(attachedTo(row.stored));
        const QByteArray settings = entryBytes(file, "word/settings.xml");
        doc.put(QStringLiteral("AttachedTemplate"), QString::fromUtf8(row.put));
        // FullName returns the exact string put, not the encoded target.
        EXPECT_EQ(fullName(doc), QString::fromUtf8(row.put));
        EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
        doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
        const QByteArray rels = entryBytes(file, "word/_rels/settings.xml.rels");
        EXPECT_TRUE(rels.contains(QByteArray("Target=\"") + row.target + "\" TargetMode=\"External\"")) << rels.toStdString();
        // Only the relationship target changes; the settings part stays byte for byte.
        EXPECT_EQ(entryBytes(file, "word/settings.xml"), settings);
        OleObject again = reopen();
        // After the reopen, the target read back from the file decodes to the same string that was
        // put.
        EXPECT_EQ(fullName(again), QString::fromUtf8(row.put));
        again.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

// Settings without the element and without a relationships part get both.
TEST_F(TemplateTest, APutCreatesTheLink)
{
    OleObject doc = open(DocxBuilder(para({"body"})));
    // The put must add both the settings element and a new settings relationships part.
    doc.put(QStringLiteral("AttachedTemplate"), QStringLiteral("/srv/templates/Letter.dotx"));
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    const QByteArray settings = entryBytes(file, "word/settings.xml");
    // In its schema place: after w:zoom, before w:defaultTabStop.
    EXPECT_TRUE(settings.contains("<w:zoom w:percent=\"100\"/><w:attachedTemplate r:id=\"rId1\"/><w:defaultTabStop w:val=\"720\"/>"))
        << settings.toStdString();
    const QByteArray rels = entryBytes(file, "word/_rels/settings.xml.rels");
    EXPECT_TRUE(rels.contains(QByteArray::fromStdString("<Relationship Id=\"rId1\" Type=\"" + kTemplateRelType +
                                                        "\" Target=\"file:///srv/templates/Letter.dotx\" TargetMode=\"External\"/>")))
        << rels.toStdString();
    OleObject again = reopen();
    EXPECT_EQ(fullName(again), QStringLiteral("/srv/templates/Letter.dotx"));
    // An empty name attaches the Normal template: the link goes.
    again.put(QStringLiteral("AttachedTemplate"), QString());
    EXPECT_EQ(again.getObject(QStringLiteral("AttachedTemplate")).get(QStringLiteral("Name")).toString(), QStringLiteral("Normal.dotm"));
    again.call(QStringLiteral("Close"), {std::int32_t(-1)});
    EXPECT_FALSE(entryBytes(file, "word/settings.xml").contains("attachedTemplate"));
    EXPECT_FALSE(entryBytes(file, "word/_rels/settings.xml.rels").contains("attachedTemplate"));
}

// The engine's template step: read the dialog's Template, replace in it,
// put it as the document's AttachedTemplate and save the template.
TEST_F(TemplateTest, TheEnginesTemplateStepRenamesTheLink)
{
    OleObject doc = open(attachedTo("file:///C:\\Templates\\Acme%20Letter.dotx"));
    OleObject dialog = templatesDialog();
    EXPECT_EQ(dialog.get(QStringLiteral("Type")).toInt(), 87);
    // The dialog gives the decoded path, with a space where %20 was, so the replace works on plain
    // text.
    QString name = dialog.get(QStringLiteral("Template")).toString();
    name.replace(QStringLiteral("Acme"), QStringLiteral("Initech"));
    doc.put(QStringLiteral("AttachedTemplate"), name);
    doc.getObject(QStringLiteral("AttachedTemplate")).call(QStringLiteral("Save"));
    EXPECT_EQ(templatesDialog().get(QStringLiteral("Template")).toString(), QStringLiteral("C:\\Templates\\Initech Letter.dotx"));
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    // The put kept the file URI style and encoded the space again as %20.
    EXPECT_TRUE(entryBytes(file, "word/_rels/settings.xml.rels").contains("Target=\"file:///C:\\Templates\\Initech%20Letter.dotx\""));
}

TEST_F(TemplateTest, TheDialogsTemplateIsPutAndExecuted)
{
    OleObject doc = open(attachedTo("Old.dotx"));
    OleObject dialog = templatesDialog();
    dialog.put(QStringLiteral("Template"), QStringLiteral("New.dotx"));
    EXPECT_EQ(dialog.get(QStringLiteral("Template")).toString(), QStringLiteral("New.dotx"));
    // Putting the dialog's Template alone does not attach anything.
    EXPECT_EQ(fullName(doc), QStringLiteral("Old.dotx")); // not before Execute
    // With no dialog factory set, Display is expected to return 0.
    EXPECT_EQ(dialog.call(QStringLiteral("Display")).toInt(), 0);
    dialog.call(QStringLiteral("Execute"));
    EXPECT_EQ(fullName(doc), QStringLiteral("New.dotx"));
    // A Template object put attaches its template.
    doc.put(QStringLiteral("AttachedTemplate"), OleVariant(doc.getObject(QStringLiteral("AttachedTemplate"))));
    EXPECT_EQ(fullName(doc), QStringLiteral("New.dotx"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    // No document open: nothing to read.
    EXPECT_THROW(templatesDialog().get(QStringLiteral("Template")), ole::EOleException);
}

// Installing the GUI dialogs leaves dialog 87 as it is.
TEST_F(TemplateTest, TheGuiDialogsLeaveTheTemplatesDialog)
{
    // This installs a global dialog factory, so the test resets it at the end and later tests are
    // not affected.
    dialogs::registerWordDialogs();
    OleObject doc = open(attachedTo("Old.dotx"));
    EXPECT_EQ(templatesDialog().get(QStringLiteral("Template")).toString(), QStringLiteral("Old.dotx"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    // Restores the empty factory that SetUp set, because the factory outlives this fixture.
    setWordDialogFactory({});
}

TEST(TemplateTargets, FileUrisAndPlainTargetsReadBackExactly)
{
    // The paths cover a percent sign, spaces, a UNC share, a leading double slash, a relative name
    // and non-ASCII text. Each one is encoded both plainly and as a file URI.
    for (const char* path : {"C:\\a b\\c%d.dotx", "\\\\srv\\share\\x.dot", "/home/ann/My Templates/x.dotm", "//srv/share/x.dotx",
                             "x.dotx", "Vorlagen/Brief ü.dotx"}) {
        for (const bool fileUri : {false, true}) {
            const QString target = templateTargetFromPath(QString::fromUtf8(path), fileUri);
            // Each of the 12 encodings must decode back to exactly the path that went in.
            EXPECT_EQ(templatePathFromTarget(target), QString::fromUtf8(path)) << target.toStdString();
        }
    }
}

} // namespace
} // namespace scribane::word
