// Document protection, the read-only recommendation and the passwords of
// SaveAs, through the automation surface.

#include "docx_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

// Each test gets its own Application and temporary folder. Every document in a test is written to
// one path, so each one must be closed before the next write replaces the file.
class ProtectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
        file = dir.filePath(QStringLiteral("protected.docx"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    // The arguments follow Word's Documents.Open order: FileName, ConfirmConversions, ReadOnly,
    // AddToRecentFiles, PasswordDocument, PasswordTemplate, Revert, WritePasswordDocument. When
    // writePassword is omitted, a null QString goes in the eighth place.
    OleObject open(const QString& path, const QString& writePassword = QString())
    {
        return word.getObject(QStringLiteral("Documents"))
            .call(QStringLiteral("Open"), {path, false, false, false, QString(), QString(), false, writePassword})
            .toObject();
    }
    // Writes a one-paragraph document with `settings` inside its settings part to the shared file,
    // then opens it for editing.
    OleObject openSettings(const std::string& settings)
    {
        DocxBuilder(para({"text"})).settingsXml(settings).write(file);
        return open(file);
    }
    // Returns the first name="..." value anywhere in xml, or an empty array when there is none.
    // name goes into the pattern unescaped; the ':' in names like "w:spinCount" has no special
    // meaning there.
    static QByteArray attribute(const QByteArray& xml, const char* name)
    {
        const QRegularExpression pattern(QStringLiteral("%1=\"([^\"]*)\"").arg(QLatin1String(name)));
        return pattern.match(QString::fromUtf8(xml)).captured(1).toUtf8();
    }

    QTemporaryDir dir;
    QString file;
    OleObject word;
};

TEST_F(ProtectionTest, ProtectionTypeReadsTheEditAndItsEnforcement)
{
    // ProtectionType follows Word's constants: trackedChanges 0, comments 1, forms 2, readOnly 3,
    // none -1. Enforcement "1", "true" or "on" applies the edit; "0", "false" or "off", or edit
    // "none", gives -1.
    const std::pair<const char*, int> rows[] = {
        {"", -1},
        {"<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\"/>", 3},
        {"<w:documentProtection w:edit=\"comments\" w:enforcement=\"true\"/>", 1},
        {"<w:documentProtection w:edit=\"forms\"/>", 2}, // no enforcement attribute: enforced
        {"<w:documentProtection w:edit=\"trackedChanges\" w:enforcement=\"on\"/>", 0},
        {"<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"0\"/>", -1},
        {"<w:documentProtection w:edit=\"forms\" w:enforcement=\"false\"/>", -1},
        {"<w:documentProtection w:edit=\"comments\" w:enforcement=\"off\"/>", -1},
        {"<w:documentProtection w:edit=\"none\" w:enforcement=\"1\"/>", -1},
    };
    // Close with 0 discards changes, so the next row rewrites the file from scratch.
    for (const auto& [settings, type] : rows) {
        OleObject doc = openSettings(settings);
        EXPECT_EQ(doc.get(QStringLiteral("ProtectionType")).toInt(), type) << settings;
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

TEST_F(ProtectionTest, TrackRevisionsReadsTheSetting)
{
    // trackRevisions with no w:val counts as on; an absent element or w:val="false" counts as off.
    const std::pair<const char*, bool> rows[] = {
        {"", false},
        {"<w:trackRevisions/>", true},
        {"<w:trackRevisions w:val=\"false\"/>", false},
    };
    for (const auto& [settings, tracked] : rows) {
        OleObject doc = openSettings(settings);
        EXPECT_EQ(doc.get(QStringLiteral("TrackRevisions")).toBool(), tracked) << settings;
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

// Protect writes the ISO hash of a password, keeps a hash that matches the
// password it is given again, and refuses a protected document.
TEST_F(ProtectionTest, ProtectWritesAndKeepsThePasswordItIsGiven)
{
    OleObject doc = openSettings("<w:zoom w:percent=\"100\"/>");
    // Type 4 lies outside the 0..3 range mapped above and raises EOleException; a missing Type
    // raises a different class, EOleSysError.
    EXPECT_THROW(doc.call(QStringLiteral("Protect"), {std::int32_t(4)}), ole::EOleException);
    EXPECT_THROW(doc.call(QStringLiteral("Protect")), ole::EOleSysError); // Type is required
    // Arguments by position: Type, NoReset, Password.
    doc.call(QStringLiteral("Protect"), {std::int32_t(3), false, QStringLiteral("pw")});
    EXPECT_EQ(doc.get(QStringLiteral("ProtectionType")).toInt(), 3);
    // Protecting a document that is already protected fails, and the message starts with the
    // quoted path.
    const QString twice = messageOf([&] { doc.call(QStringLiteral("Protect"), {std::int32_t(1)}); });
    EXPECT_TRUE(twice.startsWith(QLatin1Char('"') + file + QLatin1Char('"'))) << twice.toStdString();
    doc.call(QStringLiteral("Save"));
    const QByteArray first = entryBytes(file, "word/settings.xml");
    EXPECT_EQ(attribute(first, "w:algorithmName"), QByteArray("SHA-512"));
    EXPECT_EQ(attribute(first, "w:spinCount"), QByteArray("100000"));
    // Base64 of the stored salt decodes to 16 bytes.
    EXPECT_EQ(QByteArray::fromBase64(attribute(first, "w:saltValue")).size(), 16);

    // Unprotect and protect again with the same password: the hash stays.
    doc.call(QStringLiteral("Unprotect"), {QStringLiteral("pw")});
    // The same hashValue after re-protecting means the salt and spin count were kept. Type 2 still
    // changes w:edit to forms.
    doc.call(QStringLiteral("Protect"), {std::int32_t(2), false, QStringLiteral("pw")});
    doc.call(QStringLiteral("Save"));
    const QByteArray second = entryBytes(file, "word/settings.xml");
    EXPECT_EQ(attribute(second, "w:hashValue"), attribute(first, "w:hashValue"));
    EXPECT_EQ(attribute(second, "w:edit"), QByteArray("forms"));

    // Without a password there is no hash, and any password unprotects.
    doc.call(QStringLiteral("Unprotect"), {QStringLiteral("pw")});
    doc.call(QStringLiteral("Protect"), {std::int32_t(1)});
    // Close with -1 saves, so the settings part read below is the one written by that save.
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    EXPECT_FALSE(entryBytes(file, "word/settings.xml").contains("hashValue"));
    OleObject again = open(file);
    EXPECT_EQ(again.get(QStringLiteral("ProtectionType")).toInt(), 1);
    again.call(QStringLiteral("Unprotect"), {QStringLiteral("anything")});
    EXPECT_EQ(again.get(QStringLiteral("ProtectionType")).toInt(), -1);
    again.call(QStringLiteral("Close"), {std::int32_t(0)});
}

// Forms protection leaves sections with w:formProt off open for editing;
// an edit that reaches a protected section raises and changes nothing.
TEST_F(ProtectionTest, FormsProtectionAllowsEditsInUnprotectedSections)
{
    // A sectPr inside the first paragraph's pPr ends the first section after "open word" and turns
    // form protection off for it. The body's final sectPr has no formProt, so that last section
    // stays protected.
    const std::string open0 = "<w:sectPr><w:formProt w:val=\"0\"/></w:sectPr>";
    const std::string closed = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
    auto document = [&](const std::string& firstSection, const std::string& lastSection) {
        return DocxBuilder(std::string())
            .documentXml(std::string("<w:document ") + kWordNs + "><w:body><w:p><w:pPr>" + firstSection +
                         "</w:pPr><w:r><w:t>open word</w:t></w:r></w:p><w:p><w:r><w:t>closed word</w:t></w:r></w:p>" + lastSection +
                         "</w:body></w:document>")
            .settingsXml("<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\"/>");
    };
    // Replace 2 asks Find.Execute to replace every match within the range.
    auto replaceIn = [](const OleObject& range) {
        range.getObject(QStringLiteral("Find"))
            .call(QStringLiteral("Execute"), {}, {{QStringLiteral("FindText"), QStringLiteral("word")},
                                                  {QStringLiteral("ReplaceWith"), QStringLiteral("term")},
                                                  {QStringLiteral("Replace"), std::int32_t(2)}});
    };
    {
        document(open0, closed).write(file);
        const QByteArray hash = sha256(file);
        OleObject doc = open(file);
        // Story 1 is the main text, which reaches into the protected section, so replacing across
        // it must fail.
        OleObject whole = doc.getObject(QStringLiteral("StoryRanges")).getObject(QStringLiteral("Item"), {std::int32_t(1)});
        EXPECT_THROW(replaceIn(whole), ole::EOleException);
        // "open word" is 0..8, the section break is at 9 and "closed word" starts at 10, so 11..17
        // lies in the protected section.
        EXPECT_THROW(doc.call(QStringLiteral("Range"), {std::int32_t(11), std::int32_t(17)}).toObject().put(QStringLiteral("Text"), QStringLiteral("x")),
                     ole::EOleException);
        // Saved still true shows the refused edits left nothing behind.
        EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
        // 0..9 covers only "open word"; then 0..4, "open", becomes "free", which gives "free
        // term\fclosed word\r".
        OleObject first = doc.call(QStringLiteral("Range"), {std::int32_t(0), std::int32_t(9)}).toObject();
        replaceIn(first);
        doc.call(QStringLiteral("Range"), {std::int32_t(0), std::int32_t(4)}).toObject().put(QStringLiteral("Text"), QStringLiteral("free"));
        EXPECT_EQ(whole.get(QStringLiteral("Text")).toString(), QStringLiteral("free term\fclosed word\r"));
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
        // Close without saving leaves the file byte for byte as written.
        EXPECT_EQ(sha256(file), hash);
    }
    {
        // One unprotected section: the whole story is open.
        document(open0, "<w:sectPr><w:formProt w:val=\"false\"/></w:sectPr>").write(file);
        OleObject doc = open(file);
        OleObject whole = doc.getObject(QStringLiteral("StoryRanges")).getObject(QStringLiteral("Item"), {std::int32_t(1)});
        replaceIn(whole);
        EXPECT_EQ(whole.get(QStringLiteral("Text")).toString(), QStringLiteral("open term\fclosed term\r"));
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
        // w:formProt on protects its section.
        document(open0, "<w:sectPr><w:formProt/></w:sectPr>").write(file);
        OleObject again = open(file);
        EXPECT_THROW(replaceIn(again.getObject(QStringLiteral("StoryRanges")).getObject(QStringLiteral("Item"), {std::int32_t(1)})),
                     ole::EOleException);
        again.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

// The recommendation is a settings change that a plain Save stores.
TEST_F(ProtectionTest, ReadOnlyRecommendedIsStoredBySave)
{
    // With zoom present, the test expects writeProtection to be written immediately before it.
    OleObject doc = openSettings("<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/>");
    doc.put(QStringLiteral("ReadOnlyRecommended"), true);
    // The change marks the document dirty, so Close(-1) writes it.
    EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    EXPECT_TRUE(entryBytes(file, "word/settings.xml").contains("<w:writeProtection w:recommended=\"1\"/><w:zoom"));
    OleObject again = open(file);
    EXPECT_TRUE(again.get(QStringLiteral("ReadOnlyRecommended")).toBool());
    again.put(QStringLiteral("ReadOnlyRecommended"), false);
    again.call(QStringLiteral("Close"), {std::int32_t(-1)});
    // Clearing the flag removes the element, not just its attribute.
    EXPECT_FALSE(entryBytes(file, "word/settings.xml").contains("writeProtection"));
}

// SaveAs: an omitted WritePassword keeps the document's, an empty one
// drops it, another one replaces it.
TEST_F(ProtectionTest, SaveAsWritePasswords)
{
    DocxBuilder(para({"text"})).write(file);
    OleObject doc = open(file);
    // SaveAs arguments by position: FileName, FileFormat, LockComments, Password,
    // AddToRecentFiles, WritePassword. The next call leaves WritePassword out, and the password is
    // kept.
    doc.call(QStringLiteral("SaveAs"), {file, std::int32_t(0), false, QString(), false, QStringLiteral("first")});
    doc.call(QStringLiteral("SaveAs"), {file});
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    // A wrong write password still opens the document, but read-only.
    OleObject wrong = open(file, QStringLiteral("wrong"));
    EXPECT_TRUE(wrong.get(QStringLiteral("ReadOnly")).toBool());
    wrong.call(QStringLiteral("Close"), {std::int32_t(0)});
    OleObject writable = open(file, QStringLiteral("first"));
    EXPECT_FALSE(writable.get(QStringLiteral("ReadOnly")).toBool());
    // An empty WritePassword removes the protection, so any password afterwards opens the file
    // writable.
    writable.call(QStringLiteral("SaveAs"), {file, std::int32_t(0), false, QString(), false, QString()});
    writable.call(QStringLiteral("Close"), {std::int32_t(0)});
    EXPECT_FALSE(entryBytes(file, "word/settings.xml").contains("writeProtection"));
    OleObject free = open(file, QStringLiteral("wrong"));
    EXPECT_FALSE(free.get(QStringLiteral("ReadOnly")).toBool());
    free.call(QStringLiteral("Close"), {std::int32_t(0)});
}

// A password hash that asks for more spins than Word allows is refused at
// once, naming the document and why, and never spun: Unprotect of such a
// protection, and an Open for editing of such a write protection.
TEST_F(ProtectionTest, AHashWithTooManySpinsIsRefusedAtOnce)
{
    // Shared salt and hash attributes; only the spin counts differ between cases.
    const std::string salt = "w:saltValue=\"AAAAAAAAAAAAAAAAAAAAAA==\" w:hashValue=\"AAAA\"";
    struct Case {
        const char* name;
        std::string settings;
        bool atOpen;
        const char* tail;
    };
    // The limit is 10000000 spins: the ISO case asks for 4294967295, the legacy case for 10000001,
    // one too many. tail is the message that follows the quoted path.
    const std::vector<Case> cases = {
        {"document protection, ISO hash",
         "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\" w:algorithmName=\"SHA-512\" " + salt +
             " w:spinCount=\"4294967295\"/>",
         false,
         "\" cannot be unprotected: its documentProtection password hash asks for 4294967295 spins, more than the 10000000 Word "
         "allows."},
        {"document protection, legacy hash",
         "<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\" w:cryptAlgorithmSid=\"4\" w:salt=\"AAAA\" "
         "w:hash=\"AAAA\" w:cryptSpinCount=\"10000001\"/>",
         false,
         "\" cannot be unprotected: its documentProtection password hash asks for 10000001 spins, more than the 10000000 Word "
         "allows."},
        {"write protection",
         "<w:writeProtection w:algorithmName=\"SHA-512\" " + salt + " w:spinCount=\"4294967295\"/>", true,
         "\" cannot be opened: its writeProtection password hash asks for 4294967295 spins, more than the 10000000 Word allows."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocxBuilder(para({"text"})).settingsXml(c.settings).write(file);
        const QString expected = QLatin1Char('"') + file + QString::fromUtf8(c.tail);
        if (c.atOpen) {
            EXPECT_EQ(messageOf([&] { open(file); }), expected);
            // Opened read-only, the hash is not needed and the document opens.
            OleObject readOnly = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file, false, true}).toObject();
            EXPECT_TRUE(readOnly.get(QStringLiteral("ReadOnly")).toBool());
            readOnly.call(QStringLiteral("Close"), {std::int32_t(0)});
            continue;
        }
        OleObject doc = open(file);
        EXPECT_EQ(messageOf([&] { doc.call(QStringLiteral("Unprotect"), {QStringLiteral("pw")}); }), expected);
        EXPECT_NE(doc.get(QStringLiteral("ProtectionType")).toInt(), -1);
        // A change the protection refuses says why it cannot come off.
        const QString refused = messageOf([&] { doc.getObject(QStringLiteral("Content")).put(QStringLiteral("Text"), QStringLiteral("changed")); });
        // section(..., 1) keeps the part after "unprotected: ", e.g. "its documentProtection
        // password hash asks for ... spins, more than the 10000000 Word allows.", so the refused
        // edit repeats the same reason.
        EXPECT_TRUE(refused.endsWith(QStringLiteral("protection, which does not allow this change; it cannot be unprotected: ") +
                                     QString::fromUtf8(c.tail).section(QStringLiteral("unprotected: "), 1)))
            << qPrintable(refused);
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    }

    // Protecting again over such a hash that no longer protects replaces it
    // without spinning it.
    DocxBuilder(para({"text"}))
        .settingsXml("<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"0\" w:algorithmName=\"SHA-512\" " + salt +
                     " w:spinCount=\"4294967295\"/>")
        .write(file);
    // Enforcement 0 means the oversized hash is not protecting anything, so Protect can replace
    // it. The saved spinCount of 100000 shows a new hash was written.
    OleObject doc = open(file);
    doc.call(QStringLiteral("Protect"), {std::int32_t(3), false, QStringLiteral("pw")});
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    EXPECT_EQ(attribute(entryBytes(file, "word/settings.xml"), "w:spinCount"), QByteArray("100000"));
}

// A package without settings cannot hold a write password or the
// recommendation: SaveAs raises before writing anything.
TEST_F(ProtectionTest, APackageWithoutSettingsRefusesWhatNeedsThem)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    // A minimal package: content types, the package relationship and the body, with no settings
    // part and no relationship pointing to one.
    writeFile(file, buildZip({
                        {"[Content_Types].xml",
                         decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
                                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
                        {"_rels/.rels", decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                               "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
                        {"word/document.xml", decl + "<w:document " + kWordNs + "><w:body>" + para({"text"}) + "</w:body></w:document>"},
                    }));
    OleObject doc = open(file);
    const QString target = dir.filePath(QStringLiteral("copy.docx"));
    EXPECT_THROW(doc.call(QStringLiteral("SaveAs"), {target, std::int32_t(0), false, QString(), false, QStringLiteral("pw")}),
                 ole::EOleException);
    // The seventh SaveAs argument, true, is ReadOnlyRecommended, which also needs the missing
    // settings part.
    EXPECT_THROW(doc.call(QStringLiteral("SaveAs"), {target, std::int32_t(0), false, QString(), false, QString(), true}),
                 ole::EOleException);
    EXPECT_THROW(doc.put(QStringLiteral("ReadOnlyRecommended"), true), ole::EOleException);
    EXPECT_THROW(doc.put(QStringLiteral("AttachedTemplate"), QStringLiteral("x.dotx")), ole::EOleException);
    // None of the refusals created the target or changed the protection or the template.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(doc.get(QStringLiteral("ProtectionType")).toInt(), -1);
    EXPECT_EQ(doc.getObject(QStringLiteral("AttachedTemplate")).get(QStringLiteral("Name")).toString(), QStringLiteral("Normal.dotm"));
    // A plain SaveAs needs nothing from settings and succeeds.
    doc.call(QStringLiteral("SaveAs"), {target});
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    EXPECT_TRUE(QFile::exists(target));
}

} // namespace
} // namespace scribane::word
