#pragma once
// Small Word packages built in test code with libzip, in Word's own habits,
// and readers that look at a saved package entry by entry.

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace scribane::word::test {

inline constexpr const char* kWordNs =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "mc:Ignorable=\"w14\"";

struct ZipEntry {
    std::string name;
    std::string data;
    bool stored = false;
    // When set, the entry is encrypted with this password: traditional
    // PKWARE encryption (written with a data descriptor), or AES-256.
    std::string password = {};
    bool aes = false;
};

// A zip archive of the entries, in order.
QByteArray buildZip(const std::vector<ZipEntry>& entries);

// A Word document package. Parts are added with their content type and,
// for parts related to the main document, the relationship type name
// ("header", "footnotes"...) and id.
class DocxBuilder {
public:
    explicit DocxBuilder(const std::string& bodyXml);
    // The whole document.xml instead of the generated one.
    DocxBuilder& documentXml(const std::string& xml);
    DocxBuilder& settingsXml(const std::string& innerXml);
    // No settings part (it is optional).
    DocxBuilder& withoutSettings();
    // A part related to the main document.
    DocxBuilder& related(const std::string& id, const std::string& relType, const std::string& target,
                         const std::string& contentType, const std::string& xml);
    DocxBuilder& header(const std::string& id, const std::string& target, const std::string& innerXml);
    DocxBuilder& footer(const std::string& id, const std::string& target, const std::string& innerXml);
    DocxBuilder& footnotes(const std::string& innerXml);
    DocxBuilder& endnotes(const std::string& innerXml);
    DocxBuilder& comments(const std::string& innerXml);
    // docProps/custom.xml with these property elements, related to the package.
    DocxBuilder& customProperties(const std::string& propertiesXml);
    // A part related to the package itself, by its full relationship type
    // (docProps/core.xml, docProps/app.xml, ...).
    DocxBuilder& packagePart(const std::string& id, const std::string& relTypeUri, const std::string& name,
                             const std::string& contentType, const std::string& xml);
    // Another entry written as is (an image, ...).
    DocxBuilder& extra(const std::string& name, const std::string& data, bool stored = false);
    // Another entry, encrypted with `password`.
    DocxBuilder& encryptedExtra(const std::string& name, const std::string& data, const std::string& password, bool aes = false);
    DocxBuilder& mainContentType(const std::string& type);

    QByteArray bytes() const;
    // Writes the package to `path`.
    void write(const QString& path) const;

private:
    std::string FDocument;
    std::string FSettings;
    bool FHasSettings = true;
    std::string FMainType;
    std::string FCustomProperties;
    bool FHasCustomProperties = false;
    struct Related {
        std::string id, type, target, contentType, xml;
    };
    std::vector<Related> FRelated;
    std::vector<Related> FPackageParts; // type holds the full relationship type, target the part name
    std::vector<ZipEntry> FExtra;
};

// A paragraph of plain runs, e.g. para({"Hel", "lo"}).
std::string para(const std::vector<std::string>& runs);

// One entry of a package as stored (encrypted entries as encrypted).
struct StoredEntry {
    std::string name;
    QByteArray compressed;
    quint32 crc = 0;
    qint64 mtime = 0;
    int method = 0;
};
std::vector<StoredEntry> storedEntries(const QString& path);
// The inflated bytes of one entry ("" when missing).
QByteArray entryBytes(const QString& path, const std::string& name);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray sha256(const QString& path);

// Every w:instrText of a part's XML, joined: its field codes.
QString instructionText(const QByteArray& xml);

// The message of the error `action` raises, or "(no error)".
QString messageOf(const std::function<void()>& action);

} // namespace scribane::word::test
