/*
 * Builds Word packages in memory and reads saved ones back, both through libzip. DocxBuilder only
 * records parts through its chained setters. bytes() then writes the content types, the package
 * and document relationships and every part in a fixed order, and hands the entries to buildZip,
 * which makes the archive in a growable memory buffer. storedEntries and entryBytes open a written
 * file again: the first gives each entry's raw stored bytes, the second one entry inflated. The
 * remaining helpers read, write and hash files, capture an error message and pull field codes out
 * of part XML.
 */
#include "docx_fixture.h"

#include "platform/rtl/exception.h"

#include <QCryptographicHash>
#include <QFile>

#include <zip.h>

#include <deque>
#include <stdexcept>

namespace scribane::word::test {

namespace {

// Every generated part starts with this declaration; documentXml and the part wrappers prepend it.
const std::string kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// Prefix of relationship type URIs; related parts append their short type name, e.g. "header".
const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Prefix of WordprocessingML content types; appending "document.main+xml" gives the main
// document's type.
const std::string kWmlType = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

} // namespace

// The archive is written into a memory buffer source that libzip fills only at zip_close; the
// finished bytes are then read back out of that buffer.
QByteArray buildZip(const std::vector<ZipEntry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer that libzip grows as it writes; ZIP_TRUNCATE starts the archive empty in it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("zip_open_from_source");
    // zip_close frees the archive and drops its reference to the source. The extra reference taken
    // here keeps the buffer alive for reading afterwards, and zip_source_free below releases it.
    zip_source_keep(buffer);
    for (const ZipEntry& entry : entries) {
        // With 0 for freep the source points at the entry's string without owning it. The strings
        // must outlive zip_close, which is when libzip reads them.
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            throw std::runtime_error("zip_file_add " + entry.name);
        // Stored entries are not compressed; the rest deflate at level 9. Unencrypted entries then
        // get a fixed base time plus one hour per index (index 2 gets base + 7200 s), so
        // rebuilding the same entries does not change their times.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
        // libzip takes the password check byte of PKWARE encryption from the
        // time it writes the entry, not from a time set here: encrypted
        // entries keep that time.
        if (entry.password.empty())
            zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 1262304000 + 3600 * static_cast<time_t>(index), 0);
        // Encryption is set only when a password is given: AES-256 if aes is true, traditional
        // PKWARE otherwise. A failure throws with the entry's name.
        if (!entry.password.empty() &&
            zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), entry.aes ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE,
                                    entry.password.c_str()) != 0)
            throw std::runtime_error("zip_file_set_encryption " + entry.name);
    }
    // A failing close throws; otherwise the buffer now holds the whole archive.
    if (zip_close(archive) != 0)
        throw std::runtime_error("zip_close");
    zip_stat_t status;
    zip_stat_init(&status);
    // The buffer is reopened for reading. Its stat gives the archive size, which sizes the
    // returned array before the read fills it.
    zip_source_open(buffer);
    zip_source_stat(buffer, &status);
    QByteArray bytes(static_cast<qsizetype>(status.size), '\0');
    zip_source_read(buffer, bytes.data(), status.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// Wraps bodyXml in a full document element with kWordNs and a fixed section with a page size. It
// also sets the default settings and the main content type; the setters below can replace each of
// these.
DocxBuilder::DocxBuilder(const std::string& bodyXml)
{
    FDocument = kXmlDecl + "<w:document " + kWordNs + "><w:body>" + bodyXml +
                "<w:sectPr w:rsidR=\"00A1B2C3\"><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:body></w:document>";
    // Inner XML only; bytes() adds the w:settings root and its namespaces.
    FSettings = "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/>";
    FMainType = kWmlType + "document.main+xml";
}

DocxBuilder& DocxBuilder::documentXml(const std::string& xml)
{
    // Replaces the generated document entirely; only the XML declaration is added in front.
    FDocument = kXmlDecl + xml;
    return *this;
}

DocxBuilder& DocxBuilder::settingsXml(const std::string& innerXml)
{
    FSettings = innerXml;
    return *this;
}

DocxBuilder& DocxBuilder::withoutSettings()
{
    // bytes() then leaves out the settings part, its content type override and its relationship.
    FHasSettings = false;
    return *this;
}

DocxBuilder& DocxBuilder::related(const std::string& id, const std::string& relType, const std::string& target,
                                  const std::string& contentType, const std::string& xml)
{
    // Nothing is checked here: a repeated id or target is written twice, as given.
    FRelated.push_back({id, relType, target, contentType, xml});
    return *this;
}

DocxBuilder& DocxBuilder::header(const std::string& id, const std::string& target, const std::string& innerXml)
{
    // Wraps innerXml in a w:hdr root with kWordNs; footer below does the same with w:ftr.
    return related(id, "header", target, kWmlType + "header+xml", kXmlDecl + "<w:hdr " + kWordNs + ">" + innerXml + "</w:hdr>");
}

DocxBuilder& DocxBuilder::footer(const std::string& id, const std::string& target, const std::string& innerXml)
{
    return related(id, "footer", target, kWmlType + "footer+xml", kXmlDecl + "<w:ftr " + kWordNs + ">" + innerXml + "</w:ftr>");
}

DocxBuilder& DocxBuilder::footnotes(const std::string& innerXml)
{
    // Uses the fixed id rIdFn and part footnotes.xml; endnotes and comments below follow the same
    // pattern with their own ids, names and roots.
    return related("rIdFn", "footnotes", "footnotes.xml", kWmlType + "footnotes+xml",
                   kXmlDecl + "<w:footnotes " + kWordNs + ">" + innerXml + "</w:footnotes>");
}

DocxBuilder& DocxBuilder::endnotes(const std::string& innerXml)
{
    return related("rIdEn", "endnotes", "endnotes.xml", kWmlType + "endnotes+xml",
                   kXmlDecl + "<w:endnotes " + kWordNs + ">" + innerXml + "</w:endnotes>");
}

DocxBuilder& DocxBuilder::comments(const std::string& innerXml)
{
    return related("rIdCm", "comments", "comments.xml", kWmlType + "comments+xml",
                   kXmlDecl + "<w:comments " + kWordNs + ">" + innerXml + "</w:comments>");
}

DocxBuilder& DocxBuilder::customProperties(const std::string& propertiesXml)
{
    FCustomProperties = propertiesXml;
    // The flag alone adds the part, so customProperties("") still writes an empty Properties
    // element.
    FHasCustomProperties = true;
    return *this;
}

DocxBuilder& DocxBuilder::packagePart(const std::string& id, const std::string& relTypeUri, const std::string& name,
                                      const std::string& contentType, const std::string& xml)
{
    // Unlike related, relTypeUri is used as the whole relationship type, and name as a path from
    // the package root rather than under word/.
    FPackageParts.push_back({id, relTypeUri, name, contentType, xml});
    return *this;
}

DocxBuilder& DocxBuilder::extra(const std::string& name, const std::string& data, bool stored)
{
    // The entry goes into the zip as is, with no content type or relationship.
    FExtra.push_back({name, data, stored});
    return *this;
}

DocxBuilder& DocxBuilder::encryptedExtra(const std::string& name, const std::string& data, const std::string& password, bool aes)
{
    // Encrypted entries are never marked stored, so they are deflated.
    FExtra.push_back({name, data, false, password, aes});
    return *this;
}

DocxBuilder& DocxBuilder::mainContentType(const std::string& type)
{
    // Becomes the Override content type of /word/document.xml.
    FMainType = type;
    return *this;
}

QByteArray DocxBuilder::bytes() const
{
    // Defaults cover the rels, xml and png extensions; every other part gets an Override by its
    // name.
    std::string types = kXmlDecl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                   "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                   "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                                   "<Override PartName=\"/word/document.xml\" ContentType=\"" + FMainType + "\"/>";
    // Relationships of word/document.xml; package-level ones are collected in packageRels below.
    std::string rels = kXmlDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    if (FHasSettings) {
        types += "<Override PartName=\"/word/settings.xml\" ContentType=\"" + kWmlType + "settings+xml\"/>";
        rels += "<Relationship Id=\"rIdSet\" Type=\"" + kRelNs + "settings\" Target=\"settings.xml\"/>";
    }
    // Each related part needs both an Override under /word/ and a relationship whose type is
    // kRelNs plus its short name.
    for (const Related& r : FRelated) {
        types += "<Override PartName=\"/word/" + r.target + "\" ContentType=\"" + r.contentType + "\"/>";
        rels += "<Relationship Id=\"" + r.id + "\" Type=\"" + kRelNs + r.type + "\" Target=\"" + r.target + "\"/>";
    }
    // The package relationship rId1 points to the main document.
    std::string packageRels = kXmlDecl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                         "<Relationship Id=\"rId1\" Type=\"" + kRelNs + "officeDocument\" Target=\"word/document.xml\"/>";
    if (FHasCustomProperties) {
        types += "<Override PartName=\"/docProps/custom.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>";
        packageRels += "<Relationship Id=\"rIdCustom\" Type=\"" + kRelNs + "custom-properties\" Target=\"docProps/custom.xml\"/>";
    }
    for (const Related& p : FPackageParts) {
        types += "<Override PartName=\"/" + p.target + "\" ContentType=\"" + p.contentType + "\"/>";
        packageRels += "<Relationship Id=\"" + p.id + "\" Type=\"" + p.type + "\" Target=\"" + p.target + "\"/>";
    }
    types += "</Types>";
    rels += "</Relationships>";
    packageRels += "</Relationships>";
    // Entry order: content types, package relationships, document and document relationships
    // first. Then come settings, related parts, custom properties, package parts and extras, each
    // in the order added.
    std::vector<ZipEntry> entries = {
        {"[Content_Types].xml", types},
        {"_rels/.rels", packageRels},
        {"word/document.xml", FDocument},
        {"word/_rels/document.xml.rels", rels},
    };
    if (FHasSettings)
        entries.push_back({"word/settings.xml", kXmlDecl + "<w:settings " + kWordNs + ">" + FSettings + "</w:settings>"});
    for (const Related& r : FRelated)
        entries.push_back({"word/" + r.target, r.xml});
    if (FHasCustomProperties)
        entries.push_back({"docProps/custom.xml",
                           kXmlDecl + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
                                      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
                               FCustomProperties + "</Properties>"});
    for (const Related& p : FPackageParts)
        entries.push_back({p.target, p.xml});
    for (const ZipEntry& e : FExtra)
        entries.push_back(e);
    return buildZip(entries);
}

void DocxBuilder::write(const QString& path) const
{
    writeFile(path, bytes());
}

std::string para(const std::vector<std::string>& runs)
{
    // Each string becomes one run with xml:space preserve, so leading and trailing spaces survive.
    // para({"Hel", "lo"}) gives one paragraph of two runs whose text reads "Hello".
    std::string xml = "<w:p w:rsidR=\"00C1D2E3\" w:rsidRDefault=\"00C1D2E3\">";
    for (const std::string& run : runs)
        xml += "<w:r><w:t xml:space=\"preserve\">" + run + "</w:t></w:r>";
    return xml + "</w:p>";
}

std::vector<StoredEntry> storedEntries(const QString& path)
{
    std::vector<StoredEntry> out;
    int code = 0;
    // A file that cannot be opened as a zip gives an empty list.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return out;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t status;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &status);
        StoredEntry entry;
        entry.name = status.name;
        entry.crc = status.crc;
        entry.mtime = status.mtime;
        entry.method = status.comp_method;
        entry.compressed.resize(static_cast<qsizetype>(status.comp_size));
        // Encrypted entries are read with ZIP_FL_ENCRYPTED and the rest with ZIP_FL_COMPRESSED.
        // Either way, comp_size bytes come back exactly as stored, neither decrypted nor inflated.
        const bool encrypted = (status.valid & ZIP_STAT_ENCRYPTION_METHOD) && status.encryption_method != ZIP_EM_NONE;
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), encrypted ? ZIP_FL_ENCRYPTED : ZIP_FL_COMPRESSED);
        zip_fread(file, entry.compressed.data(), status.comp_size);
        zip_fclose(file);
        out.push_back(entry);
    }
    // Discarding closes the archive without writing anything back.
    zip_discard(archive);
    return out;
}

QByteArray entryBytes(const QString& path, const std::string& name)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t status;
    // A missing entry or an unopenable file gives an empty array; otherwise size bytes, inflated.
    if (zip_stat(archive, name.c_str(), 0, &status) == 0) {
        bytes.resize(static_cast<qsizetype>(status.size));
        zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
        zip_fread(file, bytes.data(), status.size);
        zip_fclose(file);
    }
    zip_discard(archive);
    return bytes;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file reads as empty, so sha256 of a missing file is the hash of no bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An existing file is truncated first. Throws when the file cannot be opened or fewer bytes
    // are written than given.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture");
}

QByteArray sha256(const QString& path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

QString messageOf(const std::function<void()>& action)
{
    // Only Exception is caught and its message returned; any other exception passes through to the
    // test.
    try {
        action();
    } catch (const Exception& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

QString instructionText(const QByteArray& xml)
{
    QString code;
    // Each "<w:instrText" is followed to the end of its opening tag, and the text up to the next
    // closing tag is appended with no separator. Elements " PAGE " and "\* ARABIC " give " PAGE \*
    // ARABIC ".
    for (qsizetype at = xml.indexOf("<w:instrText"); at >= 0; at = xml.indexOf("<w:instrText", at + 1)) {
        const qsizetype open = xml.indexOf('>', at) + 1;
        code += QString::fromUtf8(xml.mid(open, xml.indexOf("</w:instrText>", open) - open));
    }
    return code;
}

} // namespace scribane::word::test
