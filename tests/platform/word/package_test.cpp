/*
 * Checks Package, the docx reader and writer, against sample packages that DocxBuilder writes into
 * a per-test temporary directory, reading results back through storedEntries, entryBytes and
 * sha256. Opening parses parts only when asked. Saving writes a part only when its bytes changed
 * and carries the other entries over with their compressed bytes, CRC and times, leaving no ".~"
 * temporary file. The tests also require the package to read from the file it last wrote, to keep
 * file mode, symbolic links and XML prologs, and to quote the path and the cause in every error
 * from a file it cannot read.
 */
#include "compound_fixture.h"
#include "docx_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/word/package/package.h"
#include "platform/word/word_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sys/stat.h>

#include <vector>

namespace scribane::word {
namespace {

using namespace test;

// Each test gets its own temporary directory, removed with the fixture, so files from one test
// never meet another.
class PackageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // Lists files in the directory whose names start with ".~". The save tests expect none, even
    // after a failed save, and QDir::Hidden is needed because such names begin with a dot.
    QStringList temporaryFiles() const
    {
        return QDir(dir.path()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
    }
    // Builds a main part with the runs "Hello " and "world", a header reached by rIdH1, and a
    // media entry; the edit tests look for the "world" run. The length 20 is the literal's byte
    // count: 8 leading bytes plus the 12 of "-not-really-".
    QString sample()
    {
        const QString file = path(QStringLiteral("sample.docx"));
        DocxBuilder(para({"Hello ", "world"}))
            .header("rIdH1", "header1.xml", para({"Head"}))
            .extra("word/media/image1.png", std::string("\x89PNG\r\n\x1a\n-not-really-", 20), true)
            .write(file);
        return file;
    }
};

// Opening parses one part. Asking for the main part by a differently cased name finds it and
// parses a second. A missing part yields null rather than throwing, and none of this marks the
// package changed.
TEST_F(PackageTest, OpensAndParsesOnlyWhatIsAskedFor)
{
    auto package = Package::open(sample());
    EXPECT_EQ(package->mainPartName(), QStringLiteral("word/document.xml"));
    EXPECT_EQ(package->mainContentType(),
              QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"));
    EXPECT_EQ(package->parsedPartCount(), 1); // the settings
    ASSERT_NE(package->part(QStringLiteral("WORD/Document.xml")), nullptr);
    EXPECT_EQ(package->parsedPartCount(), 2);
    EXPECT_EQ(package->relatedPartOfType(package->mainPartName(), QStringLiteral("header")), QStringLiteral("word/header1.xml"));
    EXPECT_EQ(package->part(QStringLiteral("word/missing.xml")), nullptr);
    EXPECT_FALSE(package->isChanged());
}

// Equal modification seconds and nanoseconds, equal change-time nanoseconds and the same inode
// show the file was neither rewritten nor replaced, even though a part was parsed and save was
// called.
TEST_F(PackageTest, UnchangedSessionWritesNothing)
{
    const QString file = sample();
    struct stat before {};
    ::stat(QFile::encodeName(file).constData(), &before);
    const QByteArray hash = sha256(file);
    {
        auto package = Package::open(file);
        package->part(package->mainPartName());
        package->save();
    }
    struct stat after {};
    ::stat(QFile::encodeName(file).constData(), &after);
    EXPECT_EQ(sha256(file), hash);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_ctim.tv_nsec, after.st_ctim.tv_nsec);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(PackageTest, SaveRewritesOnlyTheChangedPart)
{
    const QString file = sample();
    const auto before = storedEntries(file);
    {
        auto package = Package::open(file);
        XmlPart* document = package->part(package->mainPartName());
        pugi::xml_node text = document->root().find_node([](const pugi::xml_node& n) {
            return std::string(n.name()) == "w:t" && std::string(n.text().get()) == "world";
        });
        ASSERT_TRUE(text);
        text.text().set("planet");
        document->markChanged();
        EXPECT_TRUE(package->isChanged());
        package->save();
        EXPECT_FALSE(package->isChanged());
        // The package reads the new file afterwards.
        EXPECT_TRUE(package->partBytes(QStringLiteral("word/document.xml")).contains("planet"));
    }
    const auto after = storedEntries(file);
    ASSERT_EQ(before.size(), after.size());
    // Entries are compared by position, so the save must also keep their order. Every entry keeps
    // its time, and all but the edited one keep their compressed bytes, CRC and method.
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].name);
        EXPECT_EQ(before[i].name, after[i].name);
        EXPECT_EQ(before[i].mtime, after[i].mtime);
        if (before[i].name == "word/document.xml") {
            EXPECT_NE(before[i].crc, after[i].crc);
            continue;
        }
        EXPECT_EQ(before[i].compressed, after[i].compressed);
        EXPECT_EQ(before[i].crc, after[i].crc);
        EXPECT_EQ(before[i].method, after[i].method);
    }
    const QByteArray xml = entryBytes(file, "word/document.xml");
    // The edited part is serialized with a CRLF after a standalone declaration, keeps the
    // mc:Ignorable and w14 namespace declarations, and must still parse.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "));
    EXPECT_TRUE(xml.contains("mc:Ignorable=\"w14\""));
    EXPECT_TRUE(xml.contains("xmlns:w14="));
    EXPECT_TRUE(xml.contains("<w:t xml:space=\"preserve\">planet</w:t>"));
    pugi::xml_document check;
    EXPECT_TRUE(check.load_buffer(xml.constData(), static_cast<size_t>(xml.size())));
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

// After a save the package reads every entry from the file it wrote, by the
// entries' new places (a part removed and one added move them): what it
// reads is what the file holds, a second save copies the entries it did not
// change from that file, and a change another program makes to the file in
// between is noticed before anything is read from it.
TEST_F(PackageTest, AfterASaveEveryEntryIsReadFromTheNewFile)
{
    const QString file = sample();
    auto package = Package::open(file);
    package->removePart(QStringLiteral("word/header1.xml"), package->mainPartName());
    package->setPartBytes(QStringLiteral("docProps/added.xml"), "<added/>");
    package->setPartBytes(QStringLiteral("word/media/image1.png"), "first");
    package->save();
    // entryNames gives the entries in the order written, so index i of the names must match index
    // i of the file's own directory.
    const QStringList names = package->entryNames();
    EXPECT_FALSE(names.contains(QStringLiteral("word/header1.xml")));
    ASSERT_TRUE(names.contains(QStringLiteral("docProps/added.xml")));
    const std::vector<StoredEntry> written = storedEntries(file);
    ASSERT_EQ(written.size(), static_cast<size_t>(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(written[static_cast<size_t>(i)].name, names[i].toStdString());
        EXPECT_EQ(package->partBytes(names[i]), entryBytes(file, names[i].toStdString()));
    }

    package->setPartBytes(QStringLiteral("word/media/image1.png"), "second");
    package->save();
    const std::vector<StoredEntry> again = storedEntries(file);
    ASSERT_EQ(again.size(), written.size());
    // The second save changed only the image. Every other entry must carry over the compressed
    // bytes and CRC the first save wrote.
    for (size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(again[i].name);
        if (again[i].name == "word/media/image1.png") {
            EXPECT_EQ(entryBytes(file, again[i].name), QByteArray("second"));
            continue;
        }
        EXPECT_EQ(again[i].compressed, written[i].compressed);
        EXPECT_EQ(again[i].crc, written[i].crc);
    }

    package->setPartBytes(QStringLiteral("word/media/image1.png"), "third");
    package->save();
    // Appending after the third save alters the file behind the package's back. The next read must
    // fail rather than return bytes from the altered file.
    QFile grown(file);
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write("another program's bytes");
    grown.close();
    try {
        package->partBytes(QStringLiteral("docProps/added.xml"));
        FAIL() << "read a file another program changed";
    } catch (const ole::EOleException& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("was changed by another program"))) << error.message().toStdString();
    }
}

// Some writers put in local headers what the central directory does not
// say: such a package is read by its directory, every entry still checked
// against its CRC there, and saves as any other.
TEST_F(PackageTest, LocalHeadersThatDisagreeWithTheDirectoryAreReadByTheDirectory)
{
    const QString file = sample();
    QByteArray bytes = readFile(file);
    ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
    // Offset 14 is past the signature, version, flags, method, time and date fields (4+2+2+2+2+2).
    // XOR with 0x5A flips bits, so that CRC no longer matches the central directory's.
    bytes[14] = static_cast<char>(bytes[14] ^ 0x5A); // the first local header's CRC
    writeFile(file, bytes);
    auto package = Package::open(file);
    for (const QString& name : package->entryNames()) {
        SCOPED_TRACE(name.toStdString());
        // Every entry, including the one whose local header was altered, must read as the
        // directory describes it.
        EXPECT_EQ(package->partBytes(name), entryBytes(file, name.toStdString()));
    }
    package->setPartBytes(QStringLiteral("word/media/image1.png"), "changed");
    package->save();
    EXPECT_EQ(entryBytes(file, "word/media/image1.png"), QByteArray("changed"));
    EXPECT_TRUE(package->partBytes(QStringLiteral("word/document.xml")).contains("world"));
}

// A part given new bytes and then edited through its parsed form is saved
// as edited, whether it is new to the package or replaces a stored part.
TEST_F(PackageTest, PartGivenBytesThenEditedIsSavedAsEdited)
{
    const QString file = sample();
    {
        auto package = Package::open(file);
        for (const QString& name : {QStringLiteral("docProps/extra.xml"), QStringLiteral("word/header1.xml")}) {
            package->setPartBytes(name, "<r><v>old</v></r>");
            // part() parses the bytes just given, and the edit to that parsed form, not the
            // earlier bytes, must reach the file. No XML declaration is added, as the expected
            // bytes show.
            XmlPart* part = package->part(name);
            ASSERT_NE(part, nullptr);
            part->root().child("v").text().set("new");
            part->markChanged();
        }
        package->save();
    }
    for (const char* name : {"docProps/extra.xml", "word/header1.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(entryBytes(file, name), QByteArray("<r><v>new</v></r>"));
    }
}

// Relationships added to a relationships part through its parsed form are
// seen at once, by the relationships and by the parts they lead to.
TEST_F(PackageTest, RelationshipsEditedInTheirParsedFormAreSeen)
{
    auto package = Package::open(sample());
    const QString main = package->mainPartName();
    EXPECT_TRUE(package->relatedPartOfType(main, QStringLiteral("customXml")).isEmpty());
    const qsizetype before = package->relationships(main).items().size();
    XmlPart* rels = package->part(relationshipsPartName(main));
    ASSERT_NE(rels, nullptr);
    pugi::xml_node added = rels->root().append_child("Relationship");
    added.append_attribute("Id") = "rIdNew";
    added.append_attribute("Type") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
    added.append_attribute("Target") = "media/image1.png";
    rels->markChanged();
    // markChanged alone makes the package see the new relationship, since no save comes between
    // the edit and these checks. Its Target is relative to word/ and resolves to
    // "word/media/image1.png".
    EXPECT_EQ(package->relationships(main).items().size(), before + 1);
    EXPECT_EQ(package->relatedPartOfType(main, QStringLiteral("customXml")), QStringLiteral("word/media/image1.png"));
}

// A part marked changed is written only when its bytes differ from the
// stored ones: an edit undone before saving leaves the file alone, while an
// edit that keeps the part's size is still seen (by its CRC).
TEST_F(PackageTest, MarkedPartIsWrittenOnlyWhenItsBytesDiffer)
{
    struct Case {
        const char* name;
        std::vector<const char*> edits; // the text of "world", in turn
        bool rewritten;
    };
    // Undoing the edit gives the stored bytes back, so nothing is written. "WORLD" has the five
    // letters of "world", so only the CRC tells the bytes apart. "planet" changes the size as
    // well.
    for (const Case& c : {Case{"edit undone", {"planet", "world"}, false},
                          Case{"same size, other text", {"WORLD"}, true},
                          Case{"other size", {"planet"}, true}}) {
        SCOPED_TRACE(c.name);
        const QString file = sample();
        const QByteArray before = entryBytes(file, "word/document.xml");
        const QByteArray hash = sha256(file);
        {
            auto package = Package::open(file);
            XmlPart* document = package->part(package->mainPartName());
            pugi::xml_node text = document->root().find_node([](const pugi::xml_node& n) {
                return std::string(n.name()) == "w:t" && std::string(n.text().get()) == "world";
            });
            ASSERT_TRUE(text);
            for (const char* edit : c.edits)
                text.text().set(edit);
            document->markChanged();
            package->save();
        }
        if (c.rewritten) {
            EXPECT_NE(sha256(file), hash);
            EXPECT_TRUE(entryBytes(file, "word/document.xml").contains(c.edits.back()));
        } else {
            EXPECT_EQ(sha256(file), hash);
            EXPECT_EQ(entryBytes(file, "word/document.xml"), before);
        }
    }
}

TEST_F(PackageTest, SaveKeepsModeAndReplacesTheLinkTarget)
{
    const QString real = sample();
    // The sample is made 0640 and opened through a symbolic link. The save must write the link's
    // target, keep the link and the package path, keep the mode bits, and leave no temporary file.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    const QString link = path(QStringLiteral("link.docx"));
    ASSERT_TRUE(QFile::link(real, link));
    auto package = Package::open(link);
    package->setPartBytes(QStringLiteral("word/media/image1.png"), "changed");
    package->save();
    EXPECT_EQ(package->path(), link);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat status {};
    ::stat(QFile::encodeName(real).constData(), &status);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(entryBytes(real, "word/media/image1.png"), QByteArray("changed"));
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(PackageTest, FailedSaveLeavesNothingBehind)
{
    const QString file = sample();
    const QByteArray hash = sha256(file);
    auto package = Package::open(file);
    package->setPartBytes(QStringLiteral("word/media/image1.png"), "changed");
    // A target in a missing folder fails the save. The package still reports unsaved changes,
    // while the original file and the directory are left as they were.
    const QString target = path(QStringLiteral("missing-folder/out.docx"));
    try {
        package->save(target);
        FAIL() << "saved into a missing folder";
    } catch (const ole::EOleException& error) {
        EXPECT_EQ(error.source(), QStringLiteral("Word"));
        EXPECT_TRUE(error.message().startsWith(QLatin1Char('"') + target + QStringLiteral("\" could not be saved: ")))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().endsWith(QStringLiteral("; the file is unchanged.")));
    }
    EXPECT_TRUE(package->isChanged());
    EXPECT_EQ(sha256(file), hash);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

// Saving to another path writes a full copy with the same number of entries and makes that path
// the package's own, leaving the original file's bytes alone.
TEST_F(PackageTest, SaveAsWritesANewFileAndMovesThere)
{
    const QString file = sample();
    const QByteArray hash = sha256(file);
    auto package = Package::open(file);
    const QString copy = path(QStringLiteral("copy.docx"));
    package->save(copy);
    EXPECT_EQ(package->path(), copy);
    EXPECT_EQ(sha256(file), hash);
    EXPECT_EQ(storedEntries(copy).size(), storedEntries(file).size());
    auto again = Package::open(copy);
    EXPECT_EQ(again->mainPartName(), QStringLiteral("word/document.xml"));
}

// A blank package has no path until its first save names one.
TEST_F(PackageTest, BlankDocumentSavesToItsFirstFile)
{
    auto package = Package::createBlank();
    EXPECT_TRUE(package->path().isEmpty());
    const QString file = path(QStringLiteral("new.docx"));
    package->save(file);
    auto again = Package::open(file);
    ASSERT_NE(again->part(again->mainPartName()), nullptr);
}

// Everything before the root and the byte-order mark survive an edit.
TEST_F(PackageTest, PrologAndByteOrderMarkAreKept)
{
    const QString file = path(QStringLiteral("bom.docx"));
    // The body starts with a UTF-8 byte-order mark, a declaration without standalone and a
    // comment, and ends with CRLF. The expected result keeps every byte up to the first <w:t>, and
    // after it differs only in the edited text.
    const std::string body = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->\n<w:document " +
                             std::string(kWordNs) + "><w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>\r\n";
    DocxBuilder(para({"x"})).write(file);
    // The same package with this document.xml, byte-order mark included.
    std::vector<ZipEntry> entries;
    // Copies every entry of the built package and swaps in this body for the main part, so the
    // rest of the package stays as DocxBuilder made it.
    for (const StoredEntry& e : storedEntries(file)) {
        const QByteArray data = entryBytes(file, e.name);
        entries.push_back({e.name, e.name == "word/document.xml" ? body : data.toStdString()});
    }
    writeFile(file, buildZip(entries));
    auto package = Package::open(file);
    XmlPart* part = package->part(package->mainPartName());
    part->root().find_node([](const pugi::xml_node& n) { return std::string(n.name()) == "w:t"; }).text().set("y");
    part->markChanged();
    package->save();
    const QByteArray xml = entryBytes(file, "word/document.xml");
    const std::string expected = body.substr(0, body.find("<w:t>")) + "<w:t>y</w:t></w:r></w:p></w:body></w:document>\r\n";
    EXPECT_EQ(xml.toStdString(), expected);
}

// Holds one unreadable file and what opening it must report. The name is also the file name
// written, so its suffix is the one the package sees.
struct BadFile {
    const char* name;
    QByteArray bytes;
    const char* cause; // a fragment of the message after the quoted path
    // A damaged package raises Word's "The file appears to be corrupted"
    // code; a file of another kind, Word's general one.
    ole::HResult code = ole::DISP_E_EXCEPTION;
};

// Shifts the central directory start recorded in the last end-of-central-directory record by
// delta. The field sits 16 bytes in, after the signature, two disk numbers, two entry counts and
// the directory size (4+2+2+2+2+4), little-endian. The top byte is widened to quint32 before the
// 24-bit shift so the shift cannot overflow int. With delta 7 the directory is looked for 7 bytes
// past where it is.
QByteArray withCentralDirectoryOffset(QByteArray zip, int delta)
{
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    auto* p = reinterpret_cast<unsigned char*>(zip.data() + end + 16);
    quint32 offset = p[0] | p[1] << 8 | p[2] << 16 | static_cast<quint32>(p[3]) << 24;
    offset += static_cast<quint32>(delta);
    p[0] = offset & 0xFF;
    p[1] = (offset >> 8) & 0xFF;
    p[2] = (offset >> 16) & 0xFF;
    p[3] = (offset >> 24) & 0xFF;
    return zip;
}

std::vector<BadFile> badFiles()
{
    // The two extra parts give badFiles a name to duplicate. "word/dup2.xml" and "word/DUP1.xml"
    // are both 13 bytes, so replacing every occurrence in the raw zip renames the entry in its
    // local header and directory record without moving any offset. That leaves two names that
    // differ only in case.
    const QByteArray good = DocxBuilder(para({"text"})).extra("word/dup1.xml", "<a/>").extra("word/dup2.xml", "<b/>").bytes();
    QByteArray duplicate = good;
    duplicate.replace("word/dup2.xml", "word/DUP1.xml");
    // A types part cut off after "<Types", in an otherwise readable zip.
    QByteArray malformedTypes = buildZip({{"[Content_Types].xml", "<Types"}, {"_rels/.rels", "<Relationships/>"}});
    return {
        {"legacy.doc", test::compoundFile({"WordDocument", "1Table"}), "is a Word 97–2003 binary document"},
        {"encrypted.docx", test::compoundFile({"EncryptionInfo", "EncryptedPackage"}), "has a password to open, but this Word cannot decrypt it"},
        {"storage.docx", test::compoundFile({"Workbook"}), "is a compound file that is not a Word document"},
        {"letter.rtf", QByteArray("{\\rtf1\\ansi hello}"), "is an RTF document"},
        {"notes.docx", QByteArray("just some text"), "is not a Word document"},
        {"empty.docx", QByteArray(), "is not a Word document"},
        {"truncated.docx", good.left(good.size() / 2), "cannot be opened: the zip package is damaged", word::kDocumentDamaged},
        {"central.docx", withCentralDirectoryOffset(good, 7), "cannot be opened: the zip package is damaged", word::kDocumentDamaged},
        {"duplicate.docx", duplicate, "twice", word::kDocumentDamaged},
        {"types.docx", malformedTypes, "[Content_Types].xml is not well-formed XML", word::kDocumentDamaged},
        {"sheet.docx", DocxBuilder(para({"x"})).mainContentType("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml").bytes(),
         "its main part has the content type"},
        {"text.odt", buildZip({{"mimetype", "application/vnd.oasis.opendocument.text", true}, {"content.xml", "<x/>"}}),
         "is an OpenDocument file"},
    };
}

TEST_F(PackageTest, UnreadableDocumentsFailNamingTheDocumentAndStayUnchanged)
{
    // Each file must fail with its path quoted at the start, its cause and its code, and the
    // failed open must leave its bytes and the directory untouched.
    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(bad.name);
        const QString file = path(QString::fromUtf8(bad.name));
        writeFile(file, bad.bytes);
        const QByteArray hash = sha256(file);
        try {
            Package::open(file);
            ADD_FAILURE() << "opened";
        } catch (const ole::EOleException& error) {
            const QString message = error.message();
            EXPECT_TRUE(message.startsWith(QLatin1Char('"') + file + QLatin1Char('"'))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(bad.cause))) << message.toStdString();
            EXPECT_EQ(error.errorCode(), bad.code);
        }
        EXPECT_EQ(sha256(file), hash);
    }
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(PackageTest, FilesTheSystemCannotReadGiveTheHostText)
{
    // A path that does not exist and the temporary directory itself: the system refuses both. The
    // message is the fixed host text, and the path is kept in the inner exception.
    for (const QString& file : {path(QStringLiteral("missing.docx")), dir.path()}) {
        try {
            Package::open(file);
            ADD_FAILURE() << "opened " << file.toStdString();
        } catch (const ole::EOleException& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Unable to read file"));
            ASSERT_TRUE(error.inner());
            EXPECT_TRUE(error.inner()->message().contains(file));
        }
    }
}

TEST_F(PackageTest, MalformedPartFailsWhenFirstNeeded)
{
    const QString file = path(QStringLiteral("broken.docx"));
    // Open succeeds although the main part cannot parse, because parts are parsed when first asked
    // for. The error then names the file and the part.
    DocxBuilder(std::string()).documentXml("<w:document><w:body><w:p></w:body>").write(file);
    auto package = Package::open(file);
    try {
        package->part(package->mainPartName());
        FAIL() << "parsed";
    } catch (const ole::EOleException& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("\"word/document.xml\" is not well-formed XML")));
        EXPECT_TRUE(error.message().startsWith(QLatin1Char('"') + file));
    }
}

} // namespace
} // namespace scribane::word
