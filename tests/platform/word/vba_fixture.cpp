/*
 * Builds VBA projects for tests from a VbaFixture description. vbaDirStream writes the
 * uncompressed dir records, and vbaProjectBin wraps the compressed dir, each module stream and a
 * PROJECT text stream into a libgsf compound file. docmWithProject puts that file in a
 * macro-enabled package that has a signature part. compoundStreams and compoundStream read a
 * compound file back as path and bytes pairs, so tests can compare streams before and after a
 * save. lockedForViewing only fills projectLines, so it must run before vbaProjectBin builds the
 * file.
 */
#include "vba_fixture.h"

#include "tests/support/corpus_folder.h"

#include <QDir>
#include <QFile>

#include "platform/word/vba/ovba_compression.h"
#include "platform/word/vba/vba_protection.h"
#include "platform/word/vba/vba_text.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

namespace scribane::word::test {

namespace {

// Appends the low `size` bytes of value, least significant first; little(out, 0x409, 2) appends 09
// 04.
void little(QByteArray& out, quint32 value, int size)
{
    for (int k = 0; k < size; ++k)
        out.append(char((value >> (8 * k)) & 0xFF));
}

// A dir record is a 2-byte id, a 4-byte length taken from data, then data; record(dir, 0x0003,
// number(1252, 2)) gives 03 00 02 00 00 00 E4 04.
void record(QByteArray& out, quint16 id, const QByteArray& data)
{
    little(out, id, 2);
    little(out, quint32(data.size()), 4);
    out.append(data);
}

QByteArray number(quint32 value, int size)
{
    QByteArray out;
    little(out, value, size);
    return out;
}

// Copies the string's UTF-16 code units in host byte order, two bytes each, with no terminator.
QByteArray utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// FALSE makes the child a stream, not a storage; it is written, closed and released at once, so no
// handle outlives the call.
void writeStream(GsfOutfile* storage, const char* name, const QByteArray& bytes)
{
    GsfOutput* child = gsf_outfile_new_child(storage, name, FALSE);
    gsf_output_write(child, size_t(bytes.size()), reinterpret_cast<const guint8*>(bytes.constData()));
    gsf_output_close(child);
    g_object_unref(child);
}

// An explicit stream replaces everything; otherwise the cache bytes come first and the source
// follows, encoded in the fixture's code page and compressed, at the offset vbaDirStream records
// as cache.size().
QByteArray moduleStream(const VbaFixture& fixture, const VbaFixtureModule& module)
{
    if (module.stream)
        return *module.stream;
    return module.cache + compressVba(encodeCodePage(module.source, fixture.codePage));
}

// Walks depth first in index order, appending each stream's slash-joined path and contents to out.
void collect(GsfInfile* storage, const QString& prefix, std::vector<std::pair<QString, QByteArray>>& out)
{
    for (int i = 0; i < gsf_infile_num_children(storage); ++i) {
        GsfInput* child = gsf_infile_child_by_index(storage, i);
        const QString path = prefix + QString::fromUtf8(gsf_input_name(child));
        // A non-negative child count marks a storage and streams report a negative one, so an
        // empty storage recurses and adds nothing.
        if (gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            collect(GSF_INFILE(child), path + QLatin1Char('/'), out);
        } else {
            QByteArray bytes(qsizetype(gsf_input_size(child)), '\0');
            // A zero-length stream is recorded as an empty array without a read.
            if (!bytes.isEmpty())
                gsf_input_read(child, size_t(bytes.size()), reinterpret_cast<guint8*>(bytes.data()));
            out.emplace_back(path, bytes);
        }
        g_object_unref(child);
    }
}

} // namespace

// Module1 is procedural, with one attribute line and three code lines; ThisDocument has six
// attribute lines and three code lines. Tests look for "Old Street" and "' Old habits" in them.
VbaFixture twoModuleProject()
{
    VbaFixture fixture;
    fixture.modules.push_back({QStringLiteral("Module1"),
                               QStringLiteral("Attribute VB_Name = \"Module1\"\r\n"
                                              "Sub Greet()\r\n"
                                              "    MsgBox \"Hello from Old Street\"\r\n"
                                              "End Sub\r\n")});
    VbaFixtureModule document{QStringLiteral("ThisDocument"),
                              QStringLiteral("Attribute VB_Name = \"ThisDocument\"\r\n"
                                             "Attribute VB_Base = \"1Normal.ThisDocument\"\r\n"
                                             "Attribute VB_GlobalNameSpace = False\r\n"
                                             "Attribute VB_Creatable = False\r\n"
                                             "Attribute VB_PredeclaredId = True\r\n"
                                             "Attribute VB_Exposed = True\r\n"
                                             "Private Sub Document_Open()\r\n"
                                             "    ' Old habits\r\n"
                                             "End Sub\r\n")};
    // This switches ThisDocument's dir record id and its PROJECT line to the document form.
    document.procedural = false;
    fixture.modules.push_back(document);
    return fixture;
}

QByteArray vbaDirStream(const VbaFixture& fixture)
{
    const auto encode = [&fixture](const QString& text) { return encodeCodePage(text, fixture.codePage); };
    QByteArray dir;
    record(dir, 0x0001, number(3, 4));       // SYSKIND: 64-bit Windows
    record(dir, 0x004A, number(3, 4));       // COMPATVERSION
    record(dir, 0x0002, number(0x409, 4));   // LCID
    record(dir, 0x0014, number(0x409, 4));   // LCIDINVOKE
    // A dirCodePage of 0 falls back to codePage; setting it (12345 in a damaged-project test)
    // makes dir name a code page the sources were not encoded in.
    record(dir, 0x0003, number(fixture.dirCodePage ? fixture.dirCodePage : fixture.codePage, 2));
    record(dir, 0x0004, encode(fixture.projectName));
    record(dir, 0x0005, QByteArray());       // DOCSTRING
    record(dir, 0x0040, QByteArray());
    record(dir, 0x0006, QByteArray());       // HELPFILEPATH
    record(dir, 0x003D, QByteArray());
    record(dir, 0x0007, number(0, 4));       // HELPCONTEXT
    record(dir, 0x0008, number(0, 4));       // LIBFLAGS
    // VERSION: its size field says 4, yet 6 bytes follow.
    little(dir, 0x0009, 2);
    // The VERSION record is written by hand because record() would derive the length from the
    // data; the declared 4 is followed by a 4-byte field and a 2-byte field.
    little(dir, 4, 4);
    little(dir, 0x6B2D9B5A, 4);
    little(dir, 0x0011, 2);
    record(dir, 0x000C, QByteArray());       // CONSTANTS
    record(dir, 0x003C, QByteArray());
    // One registered reference.
    record(dir, 0x0016, QByteArrayLiteral("stdole"));
    record(dir, 0x003E, utf16(QStringLiteral("stdole")));
    // 14 bytes of data: a 4-byte length covering the four characters after it, then six zero
    // bytes.
    record(dir, 0x000D, number(4, 4) + QByteArrayLiteral("*\\G{") + number(0, 6));
    // Counts every fixture module, including those with omitStream set, so a skipped stream is
    // still listed.
    record(dir, 0x000F, number(quint32(fixture.modules.size()), 2));
    record(dir, 0x0013, number(0xFFFF, 2));
    for (const VbaFixtureModule& module : fixture.modules) {
        record(dir, 0x0019, encode(module.name));
        record(dir, 0x0047, utf16(module.name));
        record(dir, 0x001A, encode(module.name));
        record(dir, 0x0032, utf16(module.name));
        record(dir, 0x001C, QByteArray());
        record(dir, 0x0048, QByteArray());
        // The source offset equals the cache's length, matching moduleStream; an explicit stream
        // keeps this offset, so a 5-byte stream puts the source past its end.
        record(dir, 0x0031, number(quint32(module.cache.size()), 4));
        record(dir, 0x001E, number(0, 4));
        record(dir, 0x002C, number(0xFFFF, 2));
        // The flag chooses 0x0021 for procedural modules and 0x0022 for document modules.
        record(dir, module.procedural ? 0x0021 : 0x0022, QByteArray());
        record(dir, 0x002B, QByteArray());
    }
    record(dir, 0x0010, QByteArray());
    return dir;
}

QByteArray vbaProjectBin(const VbaFixture& fixture)
{
    gsf_init();
    // projectId goes in as raw bytes, then a Module= or Document= line follows for each module in
    // fixture order.
    QByteArray project = "ID=\"" + fixture.projectId + "\"\r\n";
    for (const VbaFixtureModule& module : fixture.modules)
        project += (module.procedural ? "Module=" + module.name.toLatin1() : "Document=" + module.name.toLatin1() + "/&H00000000") + "\r\n";
    project += "Name=\"" + fixture.projectName.toLatin1() + "\"\r\nHelpContextID=\"0\"\r\nVersionCompatible32=\"393222000\"\r\n";
    // Extra lines such as lockedForViewing's CMG, DPB and GC go after the fixed header lines and
    // before the host extender section.
    project += fixture.projectLines;
    project += "\r\n[Host Extender Info]\r\n&H00000001={3832D640-CF90-11CF-8E43-00A0C911005A};VBE;&H00000000\r\n";

    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* root = gsf_outfile_msole_new(memory);
    writeStream(root, "PROJECT", project);
    // The explicit length 26 keeps the embedded NUL bytes a C string would stop at; this content
    // names Module1 whatever modules the fixture has.
    writeStream(root, "PROJECTwm", QByteArray("Module1\0M\0o\0d\0u\0l\0e\0001\0\0\0\0\0", 26));
    GsfOutfile* vba = GSF_OUTFILE(gsf_outfile_new_child(root, "VBA", TRUE));
    // A 6-byte header plus 300 filler bytes; the tests expect a save to rewrite this stream.
    writeStream(vba, "_VBA_PROJECT", QByteArray::fromHex("CC61B2000003") + QByteArray(300, '\x5C'));
    // An explicit dirStream is stored exactly as given, which lets a test store one that is
    // uncompressed or cut short.
    writeStream(vba, "dir", fixture.dirStream ? *fixture.dirStream : compressVba(vbaDirStream(fixture)));
    for (const VbaFixtureModule& module : fixture.modules)
        if (!module.omitStream)
            writeStream(vba, module.name.toUtf8().constData(), moduleStream(fixture, module));
    // At 5003 bytes this stream is above the compound format's 4096-byte mini stream cutoff, so
    // the file holds regular sectors as well as mini stream data.
    writeStream(vba, "__SRP_0", QByteArray(5000, '\x7E') + QByteArrayLiteral("srp"));
    // Each storage is closed and released before the root is closed, so the root's close writes a
    // finished tree.
    gsf_output_close(GSF_OUTPUT(vba));
    g_object_unref(vba);
    // A storage of a form's designer data, kept as it is.
    GsfOutfile* form = GSF_OUTFILE(gsf_outfile_new_child(root, "UserForm1", TRUE));
    const guint8 clsid[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01};
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(form), clsid);
    writeStream(form, "f", QByteArrayLiteral("form data"));
    writeStream(form, "o", QByteArray(70, '\x01'));
    gsf_output_close(GSF_OUTPUT(form));
    g_object_unref(form);
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    // The QByteArray copies the memory output's buffer before the object that owns it is released.
    const QByteArray bytes(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
                           qsizetype(gsf_output_size(memory)));
    g_object_unref(memory);
    return bytes;
}

// The signature part hangs off vbaProject.bin through its own relationships part; the tests expect
// a save to drop both.
DocxBuilder docmWithProject(const QByteArray& bin, const std::string& bodyXml)
{
    return DocxBuilder(bodyXml)
        .mainContentType("application/vnd.ms-word.document.macroEnabled.main+xml")
        .related("rIdVba", "vbaProject", "vbaProject.bin", "application/vnd.ms-office.vbaProject", bin.toStdString())
        .extra("word/_rels/vbaProject.bin.rels",
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rIdSig\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProjectSignature\" "
               "Target=\"vbaProjectSignature.bin\"/></Relationships>")
        .extra("word/vbaProjectSignature.bin", std::string(64, '\x33'));
}

std::vector<std::pair<QString, QByteArray>> compoundStreams(const QByteArray& compound)
{
    gsf_init();
    std::vector<std::pair<QString, QByteArray>> out;
    // FALSE leaves the buffer owned by compound, which outlives every use here.
    GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(compound.constData()), compound.size(), FALSE);
    GsfInfile* root = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    // Input that is not a compound file gives an empty list.
    if (!root)
        return out;
    collect(root, QString(), out);
    g_object_unref(root);
    return out;
}

// Parses the whole file again on each call and matches the path exactly, case included; a missing
// stream and an empty one both return an empty array.
QByteArray compoundStream(const QByteArray& compound, const QString& path)
{
    for (const auto& [name, bytes] : compoundStreams(compound))
        if (name == path)
            return bytes;
    return QByteArray();
}

// Replaces projectLines instead of appending to it, and scrambles all three values with the same
// key.
VbaFixture lockedForViewing(VbaFixture fixture, const QByteArray& password, const QByteArray& salt)
{
    // The obscured values are keyed by the sum of the project id's bytes.
    quint8 key = 0;
    // The sum wraps at 256. For the default id, one '{', 32 '0', four '-' and one '}' sum to 1964,
    // so the key is 1964 − 7 × 256 = 172.
    for (char c : fixture.projectId)
        key = quint8(key + quint8(c));
    fixture.projectLines = "CMG=\"" + scrambleVbaValue(QByteArray(4, '\0'), 0x21, key) + "\"\r\n" + "DPB=\"" +
                           scrambleVbaValue(vbaPasswordHashData(password, salt), 0x4C, key) + "\"\r\n" + "GC=\"" +
                           scrambleVbaValue(QByteArray(1, '\0'), 0x07, key) + "\"\r\n";
    return fixture;
}

QStringList corpusDocumentsWithProjects()
{
    const QString folder = scribane::testing::CorpusFolder(QStringLiteral("docx"));
    // The inventory sits one level above the docx corpus folder; if it cannot be opened the list
    // is empty, and the corpus test then skips.
    QFile inventory(QDir(folder).absoluteFilePath(QStringLiteral("../inventory.tsv")));
    QStringList names;
    if (!inventory.open(QIODevice::ReadOnly))
        return names;
    const QList<QByteArray> header = inventory.readLine().trimmed().split('\t');
    // indexOf gives -1 when the header has no "vba" column.
    const qsizetype column = header.indexOf("vba");
    while (!inventory.atEnd()) {
        const QList<QByteArray> row = inventory.readLine().trimmed().split('\t');
        // column > 0 rules out both a missing column and the first column, which holds the names;
        // rows that are too short or don't hold a positive integer there are skipped.
        if (column > 0 && row.size() > column && row[column].toInt() > 0)
            names.append(QString::fromUtf8(row[0]));
    }
    return names;
}

} // namespace scribane::word::test
