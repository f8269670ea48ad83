// Documents with a password to open: files encrypted by two independent
// writers (tests/fixtures/word/encrypted) are opened with the password,
// replaced in and saved encrypted again; the saved files are read back by
// independent readers (python3-msoffcrypto-tool, LibreOffice through UNO).

#include "docx_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/package/encrypted_package.h"
#include "platform/word/package/package.h"
#include "platform/word/vba/compound_storage.h"
#include "platform/word/word_registration.h"

#include "tests/support/corpus_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <functional>
#include <sys/resource.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

// The password holds a non-ASCII letter and a space; the wrong-password test below tries
// lower-case, padded and ASCII-spelled forms of it.
const QString kPassword = QStringLiteral("Grüße 42");
// Body text as a document reads back, each paragraph ending in \r.
const QString kText = QStringLiteral("The quarterly report is confidential.\rPrepared by Mira Sokol for the board.\r");
// Both the module checks and the independent readers run under this interpreter.
const QString python = QStringLiteral("/usr/bin/python3");

// Path of an encrypted fixture file, by its name.
QString fixture(const QString& name)
{
    return QStringLiteral(SCRIBANE_FIXTURES_DIR "/word/encrypted/") + name;
}

QString readerScript()
{
    // The reader script sits beside this test's sources; it receives the reader name, the file and
    // "-" as arguments.
    return QStringLiteral(SCRIBANE_FIXTURES_DIR "/../platform/word/encrypted_reader.py");
}

// True only when python3 imports the module within a minute and exits normally with code 0; a
// missing interpreter also gives false.
bool pythonHas(const QString& module)
{
    QProcess check;
    check.start(python, {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return check.waitForFinished(60000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

// What an independent reader makes of `file` with `password` (through the
// environment, not the command line): its exit code and output.
std::pair<int, QString> independentlyRead(const QString& reader, const QString& file, const QString& password)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("READER_PASSWORD"), password);
    process.setProcessEnvironment(environment);
    process.start(python, {readerScript(), reader, file, QStringLiteral("-")});
    // A reader still running after three minutes is killed and reported as exit code -1 with no
    // output; otherwise its exit code and trimmed standard output are returned.
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString()};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

// A stream of the compound file `bytes`.
QByteArray streamOf(const QByteArray& bytes, const QString& name)
{
    // Gives an empty array when the compound file has no stream of that name.
    const CompoundEntry root = readCompoundFile(bytes);
    const CompoundEntry* entry = childEntry(root, name);
    return entry ? entry->bytes : QByteArray();
}

// The compound file `bytes` with the stream `name` changed by `change`.
QByteArray withStream(const QByteArray& bytes, const QString& name, const std::function<void(QByteArray&)>& change)
{
    // A missing stream leaves the bytes unchanged; otherwise the whole compound file is written
    // again around the changed stream.
    CompoundEntry root = readCompoundFile(bytes);
    CompoundEntry* entry = childEntry(root, name);
    if (!entry)
        return bytes;
    change(entry->bytes);
    return writeCompoundFile(root);
}

bool isCompoundFile(const QByteArray& bytes)
{
    // Only the first eight bytes, the compound-file signature, are compared.
    return bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"));
}

// The agile encryption description of an EncryptionInfo stream.
QByteArray agileXml(const QByteArray& info)
{
    // The first eight bytes of the stream are skipped: the first four are the version compared
    // elsewhere, and what follows them is the XML description.
    return info.mid(8);
}

class EncryptedDocumentTest : public ::testing::Test {
protected:
    // A fresh application for each test; TearDown quits it so no document stays open into the next
    // one.
    void SetUp() override
    {
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    // A copy of a fixture under a name with a space and non-Latin letters.
    QString copyOf(const QString& name, const QString& as = QStringLiteral("Отчёт für Mira.docx"))
    {
        const QString file = dir.filePath(as);
        writeFile(file, readFile(fixture(name)));
        return file;
    }
    OleObject open(const QString& file, const QString& password)
    {
        // The same password is passed as both the fifth and eighth argument of Documents.Open,
        // with the other arguments false, empty or 0. A wrong password surfaces as an Exception
        // whose message the tests compare.
        return word.getObject(QStringLiteral("Documents"))
            .call(QStringLiteral("Open"), {file, false, false, false, password, QString(), false, password, QString(), std::int32_t(0)})
            .toObject();
    }
    static OleObject body(const OleObject& document)
    {
        // The first story range, the document's main text.
        return document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    }
    static QString bodyText(const OleObject& document) { return body(document).get(QStringLiteral("Text")).toString(); }
    QString textWith(const QString& file, const QString& password)
    {
        // Opens, reads the body text and closes with 0, so nothing is saved.
        OleObject document = open(file, password);
        const QString text = bodyText(document);
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
        return text;
    }
    QStringList leftovers() const
    {
        // Hidden files named .~* in the test folder; tests that open and save documents expect
        // none to remain after closing.
        return QDir(dir.path()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir;
    OleObject word;
};

struct Writer {
    // File name under the encrypted fixtures folder.
    const char* file;
    const char* form; // as msoffcrypto names it
};

class EncryptedByWriter : public EncryptedDocumentTest, public ::testing::WithParamInterface<Writer> {};

// Each writer runs every TEST_P below, named after its form, agile or standard.
INSTANTIATE_TEST_SUITE_P(Writers, EncryptedByWriter,
                         ::testing::Values(Writer{"agile-officecrypto-tool.docx", "agile"}, Writer{"standard-libreoffice.docx", "standard"}),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.form); });

TEST_P(EncryptedByWriter, OpensWithItsPasswordAndANoOpSessionLeavesItUntouched)
{
    const QString file = copyOf(QString::fromUtf8(GetParam().file));
    // The file's hash before opening. Save with nothing changed must leave it identical and create
    // no leftovers.
    const QByteArray hash = sha256(file);
    OleObject document = open(file, kPassword);
    EXPECT_EQ(bodyText(document), kText);
    EXPECT_EQ(document.get(QStringLiteral("FullName")).toString(), file);
    document.call(QStringLiteral("Save")); // nothing changed: nothing written
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
    EXPECT_EQ(sha256(file), hash);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_P(EncryptedByWriter, AWrongOrEmptyPasswordIsIncorrectAndTheFileUntouched)
{
    const QString file = copyOf(QString::fromUtf8(GetParam().file));
    const QByteArray hash = sha256(file);
    // Each must fail the same way: empty, unrelated, differing only in case, with a trailing
    // space, and an ASCII spelling.
    for (const QString& password : {QString(), QStringLiteral("zorph"), QStringLiteral("grüße 42"), kPassword + QLatin1Char(' '),
                                    QStringLiteral("Grusse 42")}) {
        SCOPED_TRACE(password.toStdString());
        // The message quotes the full file name and states only that the password is incorrect.
        EXPECT_EQ(messageOf([&] { open(file, password); }), QLatin1Char('"') + file + QStringLiteral("\": The password is incorrect."));
    }
    EXPECT_EQ(sha256(file), hash);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_P(EncryptedByWriter, ReplacingSavesItEncryptedTheSameWayWithAFreshKey)
{
    // Nothing decrypted may reach the temporary folder either.
    QTemporaryDir temporary;
    // TMPDIR points at a new empty folder only while the document is open and saved. The isEmpty
    // check after restoring it shows nothing was written there.
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QString file = copyOf(QString::fromUtf8(GetParam().file));
    const QByteArray before = readFile(file);
    {
        OleObject document = open(file, kPassword);
        // Replaces "confidential" with "public" (Replace 2, replace-all in Word's numbering), then
        // saves in place.
        body(document)
            .getObject(QStringLiteral("Find"))
            .call(QStringLiteral("Execute"), {},
                  {{QStringLiteral("FindText"), QStringLiteral("confidential")},
                   {QStringLiteral("ReplaceWith"), QStringLiteral("public")},
                   {QStringLiteral("Replace"), std::int32_t(2)}});
        document.call(QStringLiteral("Save"));
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
    qputenv("TMPDIR", oldTemporary);
    EXPECT_TRUE(QDir(temporary.path()).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());

    const QByteArray after = readFile(file);
    ASSERT_TRUE(isCompoundFile(after));
    // Neither a part name nor the new word may appear in the saved bytes, so the zip is not stored
    // readable inside the compound file.
    EXPECT_FALSE(after.contains("word/document.xml"));
    EXPECT_FALSE(after.contains("public"));
    const QByteArray infoBefore = streamOf(before, QStringLiteral("EncryptionInfo"));
    const QByteArray infoAfter = streamOf(after, QStringLiteral("EncryptionInfo"));
    EXPECT_EQ(infoAfter.left(4), infoBefore.left(4)); // the same version: the same kind
    // The same first four bytes but a different stream: the same version with a new salt and key.
    EXPECT_NE(infoAfter, infoBefore);                 // a fresh salt and key
    if (QByteArray(GetParam().form) == "agile") {
        pugi::xml_document xml;
        const QByteArray description = agileXml(infoAfter);
        ASSERT_TRUE(xml.load_buffer(description.constData(), size_t(description.size())));
        // The password key encryptor must use SHA512 with 100000 spins, and the data integrity
        // element must carry an HMAC value.
        const pugi::xml_node key = xml.document_element().child("keyEncryptors").child("keyEncryptor").child("p:encryptedKey");
        EXPECT_STREQ(key.attribute("hashAlgorithm").value(), "SHA512");
        EXPECT_EQ(key.attribute("spinCount").as_uint(), 100000u);
        EXPECT_TRUE(xml.document_element().child("dataIntegrity").attribute("encryptedHmacValue"));
    } else {
        // Standard: the header (AES-128, SHA-1, the provider) as it was.
        const qsizetype header = 12 + qsizetype(quint8(infoBefore[8]) | quint8(infoBefore[9]) << 8);
        EXPECT_EQ(infoAfter.left(header), infoBefore.left(header));
    }
    // Only the first paragraph changes; the second stays as it was.
    const QString expected = QStringLiteral("The quarterly report is public.\rPrepared by Mira Sokol for the board.\r");
    EXPECT_EQ(textWith(file, kPassword), expected);
    EXPECT_EQ(messageOf([&] { open(file, QStringLiteral("zorph")); }),
              QLatin1Char('"') + file + QStringLiteral("\": The password is incorrect."));

    // A missing msoffcrypto fails the test. The libreoffice reader below is used only when both
    // soffice and the uno module are found.
    if (pythonHas(QStringLiteral("msoffcrypto"))) {
        const auto [code, text] = independentlyRead(QStringLiteral("msoffcrypto"), file, kPassword);
        EXPECT_EQ(code, 0);
        // This reader prints the form first, then the text with \n between paragraphs.
        EXPECT_EQ(text, QString::fromLatin1(GetParam().form) + QStringLiteral("\nThe quarterly report is public.\nPrepared by Mira Sokol for the board."));
        // The wrong password must make the reader exit with 3.
        EXPECT_EQ(independentlyRead(QStringLiteral("msoffcrypto"), file, QStringLiteral("zorph")).first, 3);
    } else {
        ADD_FAILURE() << "python3-msoffcrypto-tool is not installed (scripts/setup installs it)";
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() && pythonHas(QStringLiteral("uno"))) {
        const auto [code, text] = independentlyRead(QStringLiteral("libreoffice"), file, kPassword);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(text, QStringLiteral("The quarterly report is public.\nPrepared by Mira Sokol for the board."));
    }
}

TEST_P(EncryptedByWriter, SaveAsWithoutAPasswordKeepsTheDocumentsOwn)
{
    // The engine's way of changing the read-only recommendation: SaveAs
    // "<name>.new" with an empty Password. The copy stays encrypted.
    const QString file = copyOf(QString::fromUtf8(GetParam().file));
    // The copy's name is the original's with ".new" appended.
    const QString copy = file + QStringLiteral(".new");
    OleObject document = open(file, kPassword);
    document.put(QStringLiteral("ReadOnlyRecommended"), true);
    // The fourth argument, the password, is empty, yet the copy must be encrypted with the
    // document's own password and the same version.
    document.call(QStringLiteral("SaveAs"), {copy, std::int32_t(0), false, QString(), false, QString(), true, false, false, false, false});
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
    const QByteArray saved = readFile(copy);
    ASSERT_TRUE(isCompoundFile(saved));
    EXPECT_EQ(streamOf(saved, QStringLiteral("EncryptionInfo")).left(4), streamOf(readFile(file), QStringLiteral("EncryptionInfo")).left(4));
    OleObject again = open(copy, kPassword);
    // The read-only recommendation set before SaveAs is kept in the encrypted copy.
    EXPECT_TRUE(again.get(QStringLiteral("ReadOnlyRecommended")).toBool());
    EXPECT_EQ(bodyText(again), kText);
    again.call(QStringLiteral("Close"), {std::int32_t(0)});
}

TEST_F(EncryptedDocumentTest, SaveAsWithAPasswordEncryptsAgileAes256Sha512)
{
    const QString plain = dir.filePath(QStringLiteral("plain.docx"));
    DocxBuilder(para({"Budget ", "draft"})).write(plain);
    const QString file = dir.filePath(QStringLiteral("Budget ✓.docx"));
    const QString password = QStringLiteral("Nouveau mot ✓ 7");
    // A plain package opens with an empty password. SaveAs with a password as its fourth argument
    // encrypts the new file and makes it the document's name.
    OleObject document = open(plain, QString());
    document.call(QStringLiteral("SaveAs"), {file, std::int32_t(0), false, password});
    EXPECT_EQ(document.get(QStringLiteral("FullName")).toString(), file);
    // Saved again under its new name, it stays encrypted.
    body(document).put(QStringLiteral("Text"), QStringLiteral("Budget final"));
    document.call(QStringLiteral("Save"));
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
    // The source file stays a plain zip; only the new file is encrypted, both by SaveAs and by the
    // later Save.
    EXPECT_TRUE(readFile(plain).startsWith("PK"));

    const QByteArray saved = readFile(file);
    ASSERT_TRUE(isCompoundFile(saved));
    const QByteArray info = streamOf(saved, QStringLiteral("EncryptionInfo"));
    // The first four bytes, the version, must match this value.
    EXPECT_EQ(info.left(4), QByteArray::fromHex("04000400"));
    pugi::xml_document xml;
    const QByteArray description = agileXml(info);
    ASSERT_TRUE(xml.load_buffer(description.constData(), size_t(description.size())));
    // keyData describes the data key: AES with 256 bits and SHA512. The password key encryptor
    // adds 100000 spins and the same key size.
    const pugi::xml_node keyData = xml.document_element().child("keyData");
    EXPECT_STREQ(keyData.attribute("cipherAlgorithm").value(), "AES");
    EXPECT_EQ(keyData.attribute("keyBits").as_int(), 256);
    EXPECT_STREQ(keyData.attribute("hashAlgorithm").value(), "SHA512");
    const pugi::xml_node key = xml.document_element().child("keyEncryptors").child("keyEncryptor").child("p:encryptedKey");
    EXPECT_EQ(key.attribute("spinCount").as_uint(), 100000u);
    EXPECT_EQ(key.attribute("keyBits").as_int(), 256);
    // The data spaces Word looks for are there.
    const CompoundEntry root = readCompoundFile(saved);
    // The storage name starts with the character 0x06, followed by DataSpaces.
    const CompoundEntry* spaces = childEntry(root, QStringLiteral("\x06" "DataSpaces"));
    ASSERT_NE(spaces, nullptr);
    EXPECT_NE(childEntry(*spaces, QStringLiteral("DataSpaceMap")), nullptr);

    EXPECT_EQ(textWith(file, password), QStringLiteral("Budget final\r"));
    // An empty password now fails like a wrong one.
    EXPECT_EQ(messageOf([&] { open(file, QString()); }), QLatin1Char('"') + file + QStringLiteral("\": The password is incorrect."));
    if (pythonHas(QStringLiteral("msoffcrypto"))) {
        EXPECT_EQ(independentlyRead(QStringLiteral("msoffcrypto"), file, password).second, QStringLiteral("agile\nBudget final"));
    }
}

// Agile encryption as other Office versions write it: SHA-1 with AES-128
// (Office 2010; keys cut from the hash), SHA-1 with AES-256 (keys padded
// with 0x36 bytes), SHA-256 with AES-128 and SHA-384 with AES-192 (a key
// shorter than its padded block). Each is checked by the independent reader
// that knows it; neither pads short keys or cuts padded ones.
TEST_F(EncryptedDocumentTest, AgileVariantsOfOtherOfficeVersionsReadBothWays)
{
    const QByteArray plain = DocxBuilder(para({"Variant text"})).bytes();
    // Checked once, before the loop, since each check starts a Python process.
    const bool libreOffice = !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() && pythonHas(QStringLiteral("uno"));
    const bool msoffcrypto = pythonHas(QStringLiteral("msoffcrypto"));
    struct Variant {
        const char* name;
        CryptoHash hash;
        int keyBits;
        const char* reader; // "" for none
    };
    for (const Variant& variant : {Variant{"sha1-aes128", CryptoHash::Sha1, 128, "libreoffice"},
                                   Variant{"sha1-aes256", CryptoHash::Sha1, 256, ""},
                                   Variant{"sha256-aes128", CryptoHash::Sha256, 128, "msoffcrypto"},
                                   Variant{"sha384-aes192", CryptoHash::Sha384, 192, ""}}) {
        SCOPED_TRACE(variant.name);
        // Each variant seals the same plain package with its hash and key size for both data and
        // password, at 1000 spins.
        PackageSealing sealing;
        sealing.method.dataHash = sealing.method.passwordHash = variant.hash;
        sealing.method.dataKeyBits = sealing.method.passwordKeyBits = variant.keyBits;
        sealing.method.spinCount = 1000;
        sealing.password = kPassword;
        sealing.others.storage = true;
        const QString file = dir.filePath(QString::fromLatin1(variant.name) + QStringLiteral(".docx"));
        writeFile(file, sealPackage(plain, sealing));
        EXPECT_EQ(textWith(file, kPassword), QStringLiteral("Variant text\r"));
        EXPECT_EQ(messageOf([&] { open(file, QStringLiteral("zorph")); }),
                  QLatin1Char('"') + file + QStringLiteral("\": The password is incorrect."));
        const QString reader = QString::fromLatin1(variant.reader);
        // A variant is read independently only when it names a reader and that reader is
        // installed; the others are checked only by opening them here.
        if ((reader == QLatin1String("libreoffice") && libreOffice) || (reader == QLatin1String("msoffcrypto") && msoffcrypto)) {
            const QString expected = reader == QLatin1String("msoffcrypto") ? QStringLiteral("agile\nVariant text") : QStringLiteral("Variant text");
            EXPECT_EQ(independentlyRead(reader, file, kPassword).second, expected);
        }
    }
}

// One way of damaging a fixture: a case name, the fixture it starts from, the change made to its
// bytes, and text the error message must contain.
struct Damage {
    const char* name;
    const char* fixture;
    std::function<QByteArray(const QByteArray&)> damage;
    const char* cause;
};

// The first eight bytes of EncryptedPackage hold the declared size, written lowest byte first: 1
// << 40 sets only byte 5 to 1, and the message then declares 1099511627776 bytes.
QByteArray setDeclaredSize(const QByteArray& file, quint64 size)
{
    return withStream(file, QStringLiteral("EncryptedPackage"), [size](QByteArray& stream) {
        for (int i = 0; i < 8; ++i)
            stream[i] = char((size >> (8 * i)) & 0xFF);
    });
}

QByteArray withAgileAttribute(const QByteArray& file, const char* name, const QByteArray& value)
{
    return withStream(file, QStringLiteral("EncryptionInfo"), [&](QByteArray& info) {
        // Only the first occurrence of ` name="` is changed, up to its closing quote. start skips
        // the space, the equals sign and the quote, three characters beyond the name itself. An
        // absent attribute leaves the stream as it was.
        const qsizetype at = info.indexOf(QByteArray(" ") + name + "=\"");
        if (at < 0)
            return;
        const qsizetype start = at + qsizetype(std::strlen(name)) + 3;
        info.replace(start, info.indexOf('"', start) - start, value);
    });
}

std::vector<Damage> damages()
{
    const char* agile = "agile-officecrypto-tool.docx";
    const char* standard = "standard-libreoffice.docx";
    // Halving the encrypted package leaves less data than its size field declares.
    auto cut = [](const QByteArray& file) {
        return withStream(file, QStringLiteral("EncryptedPackage"), [](QByteArray& stream) { stream.truncate(stream.size() / 2); });
    };
    // Agile cases cover a cut or altered package, a zeroed integrity value, a declared size of
    // 2^40, a spin count of four billion and a cut description. Standard cases have no integrity
    // check, so a garbled package is noticed only once the decrypted bytes fail as a zip.
    return {
        {"agile package cut", agile, cut, "its encrypted package declares"},
        {"agile package byte flipped", agile,
         [](const QByteArray& file) {
             // Flipping one bit at byte 100 must be caught by the agile integrity check.
             return withStream(file, QStringLiteral("EncryptedPackage"), [](QByteArray& stream) { stream[100] = char(stream[100] ^ 0x01); });
         },
         "its data integrity check fails"},
        {"agile wrong integrity value", agile,
         [](const QByteArray& file) { return withAgileAttribute(file, "encryptedHmacValue", QByteArray(64, '\0').toBase64()); },
         "its data integrity check fails"},
        {"agile huge declared size", agile, [](const QByteArray& file) { return setDeclaredSize(file, quint64(1) << 40); },
         "declares 1099511627776 bytes but holds"},
        {"agile endless spins", agile, [](const QByteArray& file) { return withAgileAttribute(file, "spinCount", "4000000000"); },
         "spins, more than Office allows"},
        {"agile description cut", agile,
         [](const QByteArray& file) {
             // 300 bytes end the stream inside its XML description.
             return withStream(file, QStringLiteral("EncryptionInfo"), [](QByteArray& info) { info.truncate(300); });
         },
         "its encryption description is not well-formed XML"},
        {"standard package cut", standard, cut, "its encrypted package declares"},
        {"standard huge declared size", standard, [](const QByteArray& file) { return setDeclaredSize(file, ~quint64(0)); },
         "bytes but holds"},
        {"standard description cut", standard,
         [](const QByteArray& file) {
             // 200 bytes end the stream before its password verifier is complete.
             return withStream(file, QStringLiteral("EncryptionInfo"), [](QByteArray& info) { info.truncate(200); });
         },
         "its password verifier is cut off"},
        {"standard package garbled", standard,
         [](const QByteArray& file) {
             // No integrity check: the decrypted bytes are no zip.
             return withStream(file, QStringLiteral("EncryptedPackage"), [](QByteArray& stream) {
                 // Starts at 8 to skip the size field, then changes one byte in every 16.
                 for (qsizetype i = 8; i < stream.size(); i += 16)
                     stream[i] = char(stream[i] ^ 0x5A);
             });
         },
         "the zip package is damaged"},
    };
}

TEST_F(EncryptedDocumentTest, DamagedEncryptedFilesFailCleanlyAndStayUnchanged)
{
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        // Each damage gets its own file, written from the fixture's bytes after its change.
        const QString file = dir.filePath(QString::fromUtf8(damage.name) + QStringLiteral(".docx"));
        writeFile(file, damage.damage(readFile(fixture(QString::fromUtf8(damage.fixture)))));
        const QByteArray hash = sha256(file);
        const QString message = messageOf([&] { open(file, kPassword); });
        // Every message starts with the quoted file and "cannot be opened: ", then names the
        // cause. The file's hash must stay the same.
        EXPECT_TRUE(message.startsWith(QLatin1Char('"') + file + QStringLiteral("\" cannot be opened: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(damage.cause))) << message.toStdString();
        EXPECT_EQ(sha256(file), hash);
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(EncryptedDocumentTest, TheDecryptedPackageCountsAgainstTheDocumentsBound)
{
    // The limits apply to the whole process, so the old ones are saved and put back right after
    // the open attempt, before any check runs.
    const Package::InflationLimits saved = Package::inflationLimits();
    Package::InflationLimits small = saved;
    small.totalBytes = 1024; // the agile fixture's package has 1,578 bytes
    Package::setInflationLimits(small);
    const QString file = copyOf(QStringLiteral("agile-officecrypto-tool.docx"));
    const QString message = messageOf([&] { open(file, kPassword); });
    Package::setInflationLimits(saved);
    EXPECT_TRUE(message.contains(QStringLiteral("cannot be opened: its encrypted package declares 1578 bytes, more than one document may take")))
        << message.toStdString();
}

long peakMemoryKiB()
{
    // ru_maxrss is the process's peak resident size, in KiB on Linux. It never falls, so a
    // difference measures how far a step raised the peak.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A compound file is read from the file as far as needed, never whole: a
// 4 GiB file (sparse: it takes no disk) that starts with the compound-file
// signature, and an encrypted document grown to 4 GiB at its end, each take
// the process far less memory than their size. The first is no Word
// document, the second opens with its password.
TEST_F(EncryptedDocumentTest, AHugeCompoundFileIsNeverReadWhole)
{
    // A sector short of 4 GiB: libgsf compares stream sizes with the file's
    // cut to 32 bits, and takes any larger compound file for damaged.
    constexpr off_t kSize = (off_t(4) << 30) - 512;
    struct Case {
        const char* name;
        QByteArray start;
        QString tail; // of the message; "" when the document opens
    };
    // The first case is only the signature, so the rest of the file reads as zeros; the second is
    // the agile fixture followed by zeros up to the size.
    const std::vector<Case> cases = {
        {"signature alone", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
         QStringLiteral("\" is a compound file that is not a Word document; only .docx, .docm, .dotx and .dotm can be opened.")},
        {"encrypted document", readFile(fixture(QStringLiteral("agile-officecrypto-tool.docx"))), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("huge %1.docx").arg(QString::fromLatin1(c.name)));
        writeFile(file, c.start);
        // Resizing extends the file without writing its bytes, so the file stays sparse.
        ASSERT_TRUE(QFile::resize(file, kSize));
        const long before = peakMemoryKiB();
        // An empty tail means the document must open and show its text.
        if (c.tail.isEmpty()) {
            EXPECT_TRUE(textWith(file, kPassword).startsWith(QStringLiteral("The quarterly report")));
        } else {
            EXPECT_EQ(messageOf([&] { open(file, kPassword); }), QLatin1Char('"') + file + c.tail);
        }
        // The peak may rise by less than 64 MiB, a small fraction of the file's size.
        EXPECT_LT(peakMemoryKiB() - before, 64 * 1024) << "KiB more at the peak";
        QFile::remove(file);
    }
}

// Some writers put in local headers what the central directory does not
// say; such a package opens by its directory, and it does so encrypted just
// as it does plain: it is read, replaced in and saved encrypted again.
TEST_F(EncryptedDocumentTest, ADecryptedPackageOpensWheneverThePlainPackageWould)
{
    // A plain package whose first local header disagrees with the central directory.
    QByteArray disagreeing = DocxBuilder(para({"Local headers disagree"})).bytes();
    ASSERT_TRUE(disagreeing.startsWith("PK\x03\x04"));
    disagreeing[14] = static_cast<char>(disagreeing[14] ^ 0x5A); // the first local header's CRC
    struct Case {
        const char* name;
        QByteArray plain;
    };
    std::vector<Case> cases = {{"local header disagrees", disagreeing}};
    // A shared corpus file is added only when it is present.
    const QString corpus = QDir(scribane::testing::CorpusFolder(QStringLiteral("docx"))).filePath(QStringLiteral("docx4j__separator_missing.docx"));
    if (QFileInfo::exists(corpus))
        cases.push_back({"written by docx4j", readFile(corpus)});
    // The default sealing method, except for 1000 spins.
    PackageSealing sealing;
    sealing.method.spinCount = 1000;
    sealing.password = kPassword;
    sealing.others.storage = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString plainFile = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(" plain.docx"));
        const QString encryptedFile = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(" encrypted.docx"));
        writeFile(plainFile, c.plain);
        writeFile(encryptedFile, sealPackage(c.plain, sealing));
        // The plain file's text is the reference that the encrypted copy must match.
        const QString text = textWith(plainFile, QString());
        ASSERT_FALSE(text.trimmed().isEmpty());
        EXPECT_EQ(textWith(encryptedFile, kPassword), text);

        // The same edit in both, saved: they read the same again.
        for (const auto& [file, password] : {std::pair(plainFile, QString()), std::pair(encryptedFile, kPassword)}) {
            // Each file opens with its own password, empty for the plain one; the same text is
            // inserted at the start and saved.
            OleObject document = open(file, password);
            document.call(QStringLiteral("Range"), {0, 0}).toObject().put(QStringLiteral("Text"), QStringLiteral("Saved again. "));
            document.call(QStringLiteral("Save"));
            document.call(QStringLiteral("Close"), {std::int32_t(0)});
        }
        // Saving keeps the encrypted file a compound file, and both files read back with the same
        // edited text.
        EXPECT_TRUE(isCompoundFile(readFile(encryptedFile)));
        const QString edited = textWith(plainFile, QString());
        EXPECT_TRUE(edited.startsWith(QStringLiteral("Saved again. "))) << edited.toStdString();
        EXPECT_EQ(textWith(encryptedFile, kPassword), edited);
    }
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(EncryptedDocumentTest, ADocumentWordEncryptedOpensWithItsPassword)
{
    const QString corpus = QDir(scribane::testing::CorpusFolder(QStringLiteral("docx"))).filePath(QStringLiteral("poi__bug53475-password-is-pass.docx"));
    // Skipped when the shared corpus is missing. The file is copied so the corpus stays unchanged.
    if (!QFileInfo::exists(corpus))
        GTEST_SKIP() << "no shared corpus";
    const QString file = dir.filePath(QStringLiteral("word.docx"));
    writeFile(file, readFile(corpus));
    // The password "pass" must give some body text, and a wrong one the usual incorrect-password
    // message.
    EXPECT_FALSE(textWith(file, QStringLiteral("pass")).trimmed().isEmpty());
    EXPECT_EQ(messageOf([&] { open(file, QStringLiteral("zorph")); }), QLatin1Char('"') + file + QStringLiteral("\": The password is incorrect."));
}

} // namespace
} // namespace scribane::word
