// Packages built to hurt a reader: parts that could not be written back as
// they were, damaged zip entries, compression bombs, nesting deep enough to
// overflow a stack, a FIFO in place of a file. Each fails with a clear error
// naming the document, leaves the file as it was and no temporary file
// behind, and never takes the process down.

#include "docx_fixture.h"
#include "nothing_lost_cases.h"
#include "raw_zip_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/automation/word_host.h"
#include "platform/word/package/package.h"
#include "platform/word/package/xml_part.h"
#include "platform/word/word_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane::word::test {
namespace {

using ole::OleObject;

// A raw deflate stream that inflates to 1 + 258 * repeats spaces, at two
// bits for each 258 bytes: the densest deflate can be, as compression bombs
// are. One dynamic block: the literal " ", then (length 258, distance 1)
// pairs coded on one bit each.
QByteArray deflateBomb(quint64 repeats)
{
    QByteArray out;
    quint64 acc = 0;
    int bits = 0;
    auto put = [&](quint32 value, int count) {
        acc |= static_cast<quint64>(value) << bits;
        bits += count;
        while (bits >= 8) {
            out.append(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    auto huffman = [&](quint32 code, int length) { // most significant bit first
        for (int k = length - 1; k >= 0; --k)
            put((code >> k) & 1, 1);
    };
    put(1, 1);  // the last block
    put(2, 2);  // dynamic Huffman codes
    put(29, 5); // 286 literal/length codes
    put(0, 5);  // 1 distance code
    put(14, 4); // 18 code length codes
    // Code length code lengths, in their fixed order: 18 on one bit, 1 and 2 on two.
    for (const int symbol : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1})
        put(symbol == 18 ? 1 : (symbol == 1 || symbol == 2) ? 2 : 0, 3);
    auto zeros = [&](int count) { // code 18: a run of 11 to 138 zeros
        huffman(0, 1);
        put(static_cast<quint32>(count - 11), 7);
    };
    auto length = [&](int value) { huffman(value == 1 ? 2 : 3, 2); };
    zeros(32);  // 0..31
    length(2);  // " "
    zeros(138); // 33..170
    zeros(85);  // 171..255
    length(2);  // end of block
    zeros(28);  // 257..284
    length(1);  // length 258
    length(1);  // distance 1
    huffman(2, 2); // " "
    for (quint64 i = 0; i < repeats; ++i)
        put(0, 2); // length 258, distance 1
    huffman(3, 2); // end of block
    if (bits > 0)
        out.append(static_cast<char>(acc & 0xFF));
    return out;
}

// --- The table ------------------------------------------------------------

std::string documentOf(const std::string& body)
{
    return std::string("<w:document ") + kWordNs + "><w:body>" + body + "</w:body></w:document>";
}

std::string nested(const std::string& open, const std::string& close, int depth, const std::string& inner)
{
    std::string xml;
    xml.reserve((open.size() + close.size()) * static_cast<size_t>(depth) + inner.size());
    for (int i = 0; i < depth; ++i)
        xml += open;
    xml += inner;
    for (int i = 0; i < depth; ++i)
        xml += close;
    return xml;
}

const std::string kRun = "<w:r><w:t>alpha</w:t></w:r>";

struct HostileCase {
    const char* name;
    QByteArray bytes;
    const char* cause; // a fragment of the message after the quoted path
};

std::vector<HostileCase> hostileCases()
{
    const DocxBuilder plain(para({"alpha"}));
    auto document = [](const std::string& xml) { return DocxBuilder(std::string()).documentXml(xml).bytes(); };
    const std::string utf16 = [] {
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><w:document ") + QLatin1String(kWordNs) +
                            QStringLiteral("><w:body><w:p><w:r><w:t>alpha ") + QChar(0xD800) +
                            QStringLiteral(" beta</w:t></w:r></w:p></w:body></w:document>");
        std::string bytes = "\xFF\xFE";
        for (const QChar c : xml)
            bytes += std::string{static_cast<char>(c.unicode() & 0xFF), static_cast<char>(c.unicode() >> 8)};
        return bytes;
    }();
    return {
        // Parts that could not be written back as they were.
        {"doctype.docx",
         document("<!DOCTYPE w:document [<!ENTITY lol \"lol\"><!ENTITY lol9 \"&lol;&lol;\">]>" +
                  documentOf("<w:p><w:r><w:t>alpha &lol9;</w:t></w:r></w:p>")),
         "the part \"word/document.xml\" declares a document type (DTD)"},
        {"undeclared_entity.docx", document(documentOf("<w:p><w:r><w:t>alpha &lol9; beta</w:t></w:r></w:p>")),
         "the part \"word/document.xml\" holds \"&lol9;\", which is neither a predefined entity nor a character reference"},
        {"entity_in_attribute.docx", document(documentOf("<w:p><w:hyperlink w:tooltip=\"&x;\">" + kRun + "</w:hyperlink></w:p>")),
         "holds \"&x;\""},
        {"surrogate_reference.docx", document(documentOf("<w:p><w:r><w:t>alpha &#xD800;</w:t></w:r></w:p>")),
         "holds \"&#xD800;\""},
        {"control_character.docx", document(documentOf("<w:p><w:r><w:t>alpha \x01 beta</w:t></w:r></w:p>")),
         "holds the control character U+0001"},
        {"carriage_return_reference.docx", document(documentOf("<w:p><w:r><w:t>alpha&#13;beta</w:t></w:r></w:p>")),
         "holds \"&#13;\" in its text, a carriage return"},
        {"invalid_utf8.docx", document(documentOf("<w:p><w:r><w:t>alpha \xC3\x28 beta</w:t></w:r></w:p>")),
         "the part \"word/document.xml\" is not valid UTF-8"},
        {"encoded_surrogate.docx", document(documentOf("<w:p><w:r><w:t>alpha \xED\xA0\x80 beta</w:t></w:r></w:p>")),
         "is not valid UTF-8"},
        {"overlong_utf8.docx", document(documentOf("<w:p><w:r><w:t>alpha \xC0\xBC beta</w:t></w:r></w:p>")),
         "is not valid UTF-8"},
        {"lone_surrogate_utf16.docx", withEntry(plain, "word/document.xml",
                                                [&](RawEntry& e) {
                                                    e.data = QByteArray::fromStdString(utf16);
                                                    e.method = 0;
                                                    e.crc = crc32Of(e.data);
                                                    e.size = static_cast<quint32>(e.data.size());
                                                }),
         "is not valid UTF-16 (a lone surrogate"},
        {"footnotes_invalid_utf8.docx",
         DocxBuilder(para({"alpha"}))
             .footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:t>note \xFF alpha</w:t></w:r></w:p></w:footnote>")
             .bytes(),
         "the part \"word/footnotes.xml\" is not valid UTF-8"},
        {"encrypted_footnotes.docx", withEntry(DocxBuilder(para({"alpha"})).footnotes("<w:footnote w:id=\"1\"/>"),
                                               "word/footnotes.xml",
                                               [](RawEntry& e) {
                                                   e = rawEntries(buildZip({{e.name, "<w:footnotes/>", false, "pw"}}))[0];
                                               }),
         "the part \"word/footnotes.xml\" is encrypted with a zip password"},
        // Damaged zip entries.
        {"wrong_crc.docx", withEntry(plain, "word/document.xml", [](RawEntry& e) { e.crc ^= 0x00010000; }),
         "the zip entry \"word/document.xml\" is damaged"},
        {"longer_than_recorded.docx", withEntry(plain, "word/document.xml", [](RawEntry& e) { e.size -= 40; }),
         "the zip entry \"word/document.xml\" is damaged: it inflates to more than its recorded size"},
        {"shorter_than_recorded.docx", withEntry(plain, "word/document.xml", [](RawEntry& e) { e.size += 40; }),
         "the zip entry \"word/document.xml\" is damaged"},
        {"stored_wrong_crc.docx", withEntry(plain, "word/settings.xml", [](RawEntry& e) { e.crc ^= 1; }),
         "the zip entry \"word/settings.xml\" is damaged"},
        // A bomb that says what it is: 900 MiB from under 1 MB, refused before inflating.
        {"bomb.docx", withEntry(plain, "word/document.xml", [](RawEntry& e) {
             const quint64 repeats = ((quint64(900) << 20) - 1) / 258;
             e.data = deflateBomb(repeats);
             e.method = 8;
             e.crc = 0; // never reached: the sizes refuse it first
             e.size = static_cast<quint32>(1 + 258 * repeats);
         }),
         "the part \"word/document.xml\" would inflate from 893 KB to 900.0 MiB, more than 500 times its stored size"},
        // A bomb that hides: it records 64 KB and would inflate to 900 MiB.
        {"hidden_bomb.docx", withEntry(plain, "word/document.xml", [](RawEntry& e) {
             e.data = deflateBomb(((quint64(900) << 20) - 1) / 258);
             e.method = 8;
             e.size = 64 * 1024;
         }),
         "the zip entry \"word/document.xml\" is damaged: it inflates to more than its recorded size"},
        // Nesting past any real document, in the places a story walk goes into.
        {"nested_custom_xml.docx",
         document(documentOf("<w:p>" + nested("<w:customXml w:element=\"x\">", "</w:customXml>", 52000, kRun) + "</w:p>")),
         "the part \"word/document.xml\" nests elements more than 1000 deep"},
        {"nested_sdt.docx",
         document(documentOf(nested("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 26000, "<w:p>" + kRun + "</w:p>"))),
         "nests elements more than 1000 deep"},
        {"nested_hyperlink.docx",
         document(documentOf("<w:p>" + nested("<w:hyperlink w:anchor=\"a\">", "</w:hyperlink>", 52000, kRun) + "</w:p>")),
         "nests elements more than 1000 deep"},
        {"nested_tables.docx",
         document(documentOf(nested("<w:tbl><w:tr><w:tc>", "<w:p/></w:tc></w:tr></w:tbl>", 17000, "<w:p>" + kRun + "</w:p>"))),
         "nests elements more than 1000 deep"},
        {"nested_unknown.docx", document(documentOf("<w:p>" + nested("<x>", "</x>", 100000, kRun) + "</w:p>")),
         "nests elements more than 1000 deep"},
    };
}

class HostilePackageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerWordStandIn(); }
    QTemporaryDir dir;
    QStringList temporaryFiles() const
    {
        return QDir(dir.path()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
    }
    // Opens, replaces in every story and saves, as a job does; returns the
    // error message ("" when it all went through).
    QString replaceAndSave(const QString& file)
    {
        OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
        QString message;
        try {
            OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
            // Every story the document has: reading one that cannot be
            // read raises, one the document lacks says so.
            const OleObject stories = doc.getObject(QStringLiteral("StoryRanges"));
            for (int type = 1; type <= 11; ++type) {
                try {
                    stories.call(QStringLiteral("Item"), {std::int32_t(type)});
                } catch (const ole::EOleException& error) {
                    if (!error.message().endsWith(QStringLiteral("the requested member of the collection does not exist.")))
                        throw;
                }
            }
            replaceInEveryStory(doc, QStringLiteral("alpha"), QStringLiteral("beta"));
            doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
        } catch (const ole::EOleException& error) {
            EXPECT_EQ(error.source(), QStringLiteral("Word"));
            message = error.message();
        }
        word.call(QStringLiteral("Quit"));
        return message;
    }
};

TEST_F(HostilePackageTest, FailsNamingTheDocumentAndLeavesItAsItWas)
{
    for (const HostileCase& row : hostileCases()) {
        SCOPED_TRACE(row.name);
        const QString file = dir.filePath(QString::fromUtf8(row.name));
        writeFile(file, row.bytes);
        const QByteArray hash = sha256(file);
        const QString message = replaceAndSave(file);
        EXPECT_TRUE(message.startsWith(QLatin1Char('"') + file + QStringLiteral("\" cannot be opened: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(row.cause))) << message.toStdString();
        EXPECT_EQ(sha256(file), hash);
        EXPECT_TRUE(temporaryFiles().isEmpty());
    }
}

// Inputs the fuzz target found (two option bytes, then the package): each
// fails cleanly, naming the document, and leaves it as it was.
TEST_F(HostilePackageTest, FuzzFindingsFailCleanly)
{
    const QDir findings(QStringLiteral(SCRIBANE_FIXTURES_DIR "/word/fuzz"));
    const QStringList inputs = findings.entryList({QStringLiteral("*.bin")}, QDir::Files);
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        const QString file = dir.filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".docx"));
        writeFile(file, readFile(findings.filePath(input)).mid(2));
        const QByteArray hash = sha256(file);
        const QString message = replaceAndSave(file);
        EXPECT_TRUE(message.startsWith(QLatin1Char('"') + file + QLatin1Char('"'))) << message.toStdString();
        EXPECT_EQ(sha256(file), hash);
        EXPECT_TRUE(temporaryFiles().isEmpty());
    }
}

// What can be written back as it reads is read: the predefined entities,
// character references, "&" inside comments, CDATA and processing
// instructions, a carriage return referenced in an attribute.
TEST_F(HostilePackageTest, PartsThatReadBackExactlyAreAccepted)
{
    const QString file = dir.filePath(QStringLiteral("references.docx"));
    DocxBuilder(std::string())
        .documentXml("<?xml version=\"1.0\"?><?app x & y?><!-- made & kept -->" +
                     documentOf("<w:p><w:hyperlink w:anchor=\"a\" w:tooltip=\"one&#13;two &amp; three\"><w:r><w:t>alpha "
                                "&amp; &#x263A; &#9731; &lt;x&gt; &quot;q&apos;</w:t></w:r></w:hyperlink>"
                                "<w:r><w:t><![CDATA[c & d]]></w:t></w:r></w:p>"))
        .write(file);
    EXPECT_EQ(replaceAndSave(file), QString());
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    EXPECT_EQ(doc.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString(),
              QStringLiteral("beta & \u263A \u2603 <x> \"q'c & d\r"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    word.call(QStringLiteral("Quit"));
    const QByteArray xml = entryBytes(file, "word/document.xml");
    EXPECT_TRUE(xml.contains("<?app x & y?><!-- made & kept -->"));
    EXPECT_TRUE(xml.contains("w:tooltip=\"one&#13;two &amp; three\""));
}

// The generated bomb is a real deflate stream: a small one inflates to what
// it says.
TEST_F(HostilePackageTest, TheBombFixtureInflatesToItsSize)
{
    const QString file = dir.filePath(QStringLiteral("small.zip"));
    const QByteArray spaces(1 + 258 * 1000, ' ');
    writeFile(file, rawZip({{"spaces.txt", deflateBomb(1000), 8, crc32Of(spaces), static_cast<quint32>(spaces.size())}}));
    EXPECT_EQ(entryBytes(file, "spaces.txt"), spaces);
}

long peakMemoryKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A bomb under the 1 GiB part cap, read by a search-only session: refused
// before anything is inflated, the process's memory untouched.
TEST_F(HostilePackageTest, BombUnderThePartCapIsRefusedBeforeInflating)
{
    const QString file = dir.filePath(QStringLiteral("bomb.docx"));
    writeFile(file, withEntry(DocxBuilder(para({"alpha"})), "word/document.xml", [](RawEntry& e) {
                  const quint64 repeats = ((quint64(1000) << 20) - 1) / 258;
                  e.data = deflateBomb(repeats);
                  e.method = 8;
                  e.size = static_cast<quint32>(1 + 258 * repeats);
              }));
    const QByteArray hash = sha256(file);
    const long before = peakMemoryKiB();
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    try {
        doc.getObject(QStringLiteral("Content")).get(QStringLiteral("Text"));
        ADD_FAILURE() << "read the bomb";
    } catch (const ole::EOleException& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("more than 500 times its stored size"))) << error.message().toStdString();
    }
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    word.call(QStringLiteral("Quit"));
    EXPECT_LT(peakMemoryKiB() - before, 64 * 1024);
    EXPECT_EQ(sha256(file), hash);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

// Many parts each within the bounds, together past what one document may
// inflate: the part that would pass the bound is refused.
TEST_F(HostilePackageTest, PartsTogetherPastTheDocumentBoundAreRefused)
{
    const Package::InflationLimits saved = Package::inflationLimits();
    Package::InflationLimits small = saved;
    small.totalBytes = quint64(6) << 20;
    Package::setInflationLimits(small);
    // Text that does not compress much, so only the document's bound applies.
    std::string filler(2 << 20, ' ');
    quint32 seed = 12345;
    for (char& c : filler) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>('a' + (seed >> 16) % 26);
    }
    DocxBuilder document(para({"alpha"}));
    for (int i = 1; i <= 3; ++i)
        document.header("rIdH" + std::to_string(i), "header" + std::to_string(i) + ".xml",
                        "<w:p><w:r><w:t xml:space=\"preserve\">alpha" + filler + "</w:t></w:r></w:p>");
    const QString file = dir.filePath(QStringLiteral("many.docx"));
    document.write(file);
    const QByteArray hash = sha256(file);
    auto package = Package::open(file);
    EXPECT_NE(package->part(QStringLiteral("word/header1.xml")), nullptr);
    EXPECT_NE(package->part(QStringLiteral("word/header2.xml")), nullptr);
    // Reading a part again costs nothing more.
    EXPECT_FALSE(package->partBytes(QStringLiteral("word/header1.xml")).isEmpty());
    try {
        package->part(QStringLiteral("word/header3.xml"));
        ADD_FAILURE() << "read past the bound";
    } catch (const ole::EOleException& error) {
        EXPECT_TRUE(error.message().startsWith(QLatin1Char('"') + file + QStringLiteral("\" cannot be opened: its parts would "
                                                                                        "inflate to more than 6 MiB")))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("\"word/header3.xml\""))) << error.message().toStdString();
    }
    Package::setInflationLimits(saved);
    package.reset();
    EXPECT_EQ(sha256(file), hash);
    // With the default bound the same document is read whole.
    EXPECT_EQ(replaceAndSave(file), QString());
}

// A FIFO (or anything but a regular file) is refused at once: Open never
// waits for a writer.
TEST_F(HostilePackageTest, FifoIsRefusedWithoutBlocking)
{
    const QString fifo = dir.filePath(QStringLiteral("x.docx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::atomic<bool> done{false};
    std::atomic<bool> unblocked{false};
    // Should Open block, a writer turns up after a while so the test fails
    // instead of hanging.
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            unblocked = true;
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    try {
        word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {fifo});
        ADD_FAILURE() << "opened a FIFO";
    } catch (const ole::EOleException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unable to read file"));
        ASSERT_TRUE(error.inner());
        EXPECT_TRUE(error.inner()->message().contains(QStringLiteral("not a regular file")));
    }
    done = true;
    watchdog.join();
    word.call(QStringLiteral("Quit"));
    EXPECT_FALSE(unblocked) << "Open waited for a writer";
    EXPECT_TRUE(QFileInfo(fifo).exists());
}

// Nesting just inside the bound, in every container a story walk goes
// into, is searched and replaced on a thread with a small stack.
TEST_F(HostilePackageTest, NestingWithinTheBoundIsWalkedOnASmallStack)
{
    const int depth = XmlPart::kMaxDepth - 10;
    const std::vector<std::pair<std::string, std::string>> bodies = {
        {"custom_xml", "<w:p>" + nested("<w:customXml w:element=\"x\">", "</w:customXml>", depth - 4, kRun) + "</w:p>"},
        {"smart_tag", "<w:p>" + nested("<w:smartTag w:element=\"x\">", "</w:smartTag>", depth - 4, kRun) + "</w:p>"},
        {"sdt", nested("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", depth / 2 - 4, "<w:p>" + kRun + "</w:p>")},
        {"run_sdt", "<w:p>" + nested("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", depth / 2 - 4, kRun) + "</w:p>"},
        {"hyperlink", "<w:p>" + nested("<w:hyperlink w:anchor=\"a\">", "</w:hyperlink>", depth - 4, kRun) + "</w:p>"},
        {"insertion", "<w:p>" + nested("<w:ins w:id=\"1\" w:author=\"a\">", "</w:ins>", depth - 4, kRun) + "</w:p>"},
        {"tables", nested("<w:tbl><w:tr><w:tc>", "<w:p/></w:tc></w:tr></w:tbl>", depth / 3 - 4, "<w:p>" + kRun + "</w:p>")},
    };
    for (const auto& [name, body] : bodies) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(QString::fromStdString(name) + QStringLiteral(".docx"));
        DocxBuilder(body).write(file);
        QString message = QStringLiteral("not run");
        QThread* thread = QThread::create([&] { message = replaceAndSave(file); });
        thread->setStackSize(1 << 20);
        thread->start();
        thread->wait();
        delete thread;
        EXPECT_EQ(message, QString());
        const QByteArray xml = entryBytes(file, "word/document.xml");
        EXPECT_TRUE(xml.contains("beta")) << "not replaced";
        EXPECT_FALSE(xml.contains("alpha"));
    }
}

// What no caller may see: a std:: exception leaving the automation surface
// as anything but the document's error, or a member run outside the host's
// lock. Each kind of member fails in each way, and each is asked each way a
// caller asks: the ordinary call or get, or one expecting a failure (which
// may have it answered instead of raised).
class ThrowingObject : public WordObject {
public:
    ThrowingObject(std::shared_ptr<WordHost> host, std::function<void()> fails) : WordObject(std::move(host))
    {
        addMethod(QStringLiteral("Method"), {}, [fails](const Arguments&) -> ole::OleVariant {
            fails();
            return {};
        });
        addProperty(QStringLiteral("Property"), [fails](const Arguments&) -> ole::OleVariant {
            fails();
            return {};
        });
        addRefusableProperty(QStringLiteral("Refusing"), [fails](const Arguments&) -> ole::OleAnswer {
            fails();
            return {};
        });
    }
};

TEST_F(HostilePackageTest, StandardExceptionsLeaveAsTheDocumentsErrorAndTheProgramsOwnAsTheyAre)
{
    const QString file = dir.filePath(QStringLiteral("open.docx"));
    DocxBuilder(para({"alpha"})).write(file);
    auto host = std::make_shared<WordHost>();
    host->documents.push_back(std::make_shared<DocumentState>(DocumentModel::open(file, {})));
    const QString documentError = QLatin1Char('"') + file + QStringLiteral("\": ");
    struct Failure {
        const char* name;
        std::function<void()> raise;
        // The message the caller reads; an OLE error of the program's own
        // passes unchanged (the inverse).
        QString message;
    };
    const Failure failures[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, documentError + QStringLiteral("there was not enough memory to finish the call.")},
        {"out_of_range", [] { throw std::out_of_range("vector::at"); }, documentError + QStringLiteral("the call failed (vector::at).")},
        {"its own OLE error", [] { throw ole::EOleException(QStringLiteral("Its own."), ole::DISP_E_EXCEPTION, QStringLiteral("Word")); },
         QStringLiteral("Its own.")},
    };
    using Way = std::function<void(const OleObject&, const QString&)>;
    const std::pair<const char*, Way> ways[] = {
        {"call", [](const OleObject& object, const QString& member) { object.call(member); }},
        {"get", [](const OleObject& object, const QString& member) { object.get(member); }},
        {"tryCall", [](const OleObject& object, const QString& member) { object.tryCall(member).valueOrRaise(); }},
        {"tryGet", [](const OleObject& object, const QString& member) { object.tryGet(member).valueOrRaise(); }},
    };
    for (const Failure& failure : failures) {
        // Whether the host's lock was held while the member ran (another
        // thread cannot take it then).
        bool locked = false;
        OleObject object(std::make_shared<ThrowingObject>(host, [&] {
            locked = !std::async(std::launch::async, [&] {
                          const bool free = host->mutex.try_lock();
                          if (free)
                              host->mutex.unlock();
                          return free;
                      }).get();
            failure.raise();
        }));
        for (const QString& member : {QStringLiteral("Method"), QStringLiteral("Property"), QStringLiteral("Refusing")}) {
            for (const auto& [way, ask] : ways) {
                SCOPED_TRACE(std::string(failure.name) + ", " + member.toStdString() + ", " + way);
                locked = false;
                try {
                    ask(object, member);
                    ADD_FAILURE() << "returned";
                } catch (const ole::EOleException& error) {
                    EXPECT_EQ(error.message(), failure.message);
                    EXPECT_EQ(error.source(), QStringLiteral("Word"));
                } catch (const std::exception& error) {
                    ADD_FAILURE() << "let through " << typeid(error).name();
                }
                EXPECT_TRUE(locked) << "ran outside the host's lock";
            }
        }
    }
}

// An entry encrypted with a password no story needs (traditional PKWARE as
// zip -e writes it, and AES) is copied as it is stored: the save goes
// through, and the entry still opens with its password.
TEST_F(HostilePackageTest, EncryptedExtraEntriesAreCopiedAsStored)
{
    // AES entries under 20 bytes take the form without a CRC (AE-2).
    for (const auto& [aes, secret] : {std::pair{false, std::string("the secret notes, kept as they are")},
                                      std::pair{true, std::string("the secret notes, kept as they are")},
                                      std::pair{false, std::string("short")}, std::pair{true, std::string("short")}}) {
        SCOPED_TRACE((aes ? "AES " : "PKWARE ") + secret);
        const QString file = dir.filePath(QString::fromStdString((aes ? "aes_" : "pkware_") + std::to_string(secret.size()) + ".docx"));
        DocxBuilder(para({"alpha"})).encryptedExtra("word/secret.bin", secret, "pw", aes).write(file);
        const auto before = storedEntries(file);
        const QByteArray raw = readFile(file);
        EXPECT_EQ(replaceAndSave(file), QString());
        EXPECT_TRUE(entryBytes(file, "word/document.xml").contains("beta"));
        const auto after = storedEntries(file);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            if (before[i].name != "word/secret.bin")
                continue;
            EXPECT_EQ(after[i].compressed, before[i].compressed);
            EXPECT_EQ(after[i].crc, before[i].crc);
            EXPECT_EQ(after[i].method, before[i].method);
            EXPECT_EQ(after[i].mtime, before[i].mtime);
        }
        // The general-purpose flags (encryption, data descriptor) are kept.
        auto flagsOf = [](const QByteArray& zip) {
            const qsizetype at = zip.indexOf("word/secret.bin") - 46;
            return u16(zip, at + 8);
        };
        EXPECT_EQ(flagsOf(readFile(file)), flagsOf(raw));
        // A session that saves twice copies the entry the second time from
        // the file its first save wrote, and keeps it as stored too.
        {
            auto package = Package::open(file);
            for (const char* text : {"one", "two"}) {
                package->setPartBytes(QStringLiteral("docProps/extra.xml"), text);
                package->save();
            }
        }
        EXPECT_EQ(flagsOf(readFile(file)), flagsOf(raw));
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        if (unzip.isEmpty() || aes) // unzip reads no AES
            continue;
        QProcess process;
        process.start(unzip, {QStringLiteral("-P"), QStringLiteral("pw"), QStringLiteral("-p"), file, QStringLiteral("word/secret.bin")});
        process.waitForFinished(30000);
        EXPECT_EQ(process.readAllStandardOutput().toStdString(), secret);
        process.start(unzip, {QStringLiteral("-P"), QStringLiteral("pw"), QStringLiteral("-tq"), file});
        process.waitForFinished(30000);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
    }
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

// Text imported through w:altChunk is not searched (the README says so):
// a replacement in the body leaves the imported entry byte for byte.
TEST_F(HostilePackageTest, AltChunkEntryIsKeptByteIdentical)
{
    const QString file = dir.filePath(QStringLiteral("chunk.docx"));
    DocxBuilder(para({"one alpha"}) + "<w:altChunk r:id=\"rIdAlt\"/>")
        .related("rIdAlt", "aFChunk", "afchunk.htm", "text/html", "<html><body><p>chunk alpha</p></body></html>")
        .write(file);
    const auto before = storedEntries(file);
    EXPECT_EQ(replaceAndSave(file), QString());
    const auto after = storedEntries(file);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].name != "word/afchunk.htm")
            continue;
        EXPECT_EQ(after[i].compressed, before[i].compressed);
        EXPECT_EQ(after[i].crc, before[i].crc);
        EXPECT_EQ(after[i].mtime, before[i].mtime);
    }
    const QByteArray body = entryBytes(file, "word/document.xml");
    EXPECT_TRUE(body.contains("beta") && !body.contains("alpha"));
}

} // namespace
} // namespace scribane::word::test
