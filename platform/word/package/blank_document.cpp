/*
 * Builds the blank .docx in memory: each constant is one package part, written with libzip into a
 * growable buffer that is then read back as bytes. The content types declare the document and
 * settings parts, the package relationships point at the document, and the document relationships
 * point at the settings.
 */
#include "platform/word/package/blank_document.h"

#include "platform/rtl/exception.h"

#include <zip.h>

#include <deque>
#include <utility>

namespace scribane::word {

namespace {

// Defaults cover .rels and .xml parts; overrides give the main document and settings parts their
// own types.
const char* const kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/settings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
    "</Types>";

const char* const kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

const char* const kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
    "Target=\"settings.xml\"/></Relationships>";

// One empty paragraph followed by the section properties that set page size and margins.
const char* const kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<w:body><w:p/><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
    "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
    "</w:sectPr></w:body></w:document>";

const char* const kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:defaultTabStop w:val=\"720\"/><w:compat/></w:settings>";

} // namespace

QByteArray blankDocumentPackage()
{
    // Entry names are package paths without the leading slash that the content types' PartName
    // values carry.
    const std::pair<const char*, const char*> parts[] = {
        {"[Content_Types].xml", kContentTypes},
        {"_rels/.rels", kPackageRels},
        {"word/document.xml", kDocument},
        {"word/_rels/document.xml.rels", kDocumentRels},
        {"word/settings.xml", kSettings},
    };
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source that the archive is written into; zip_source_keep holds an extra
    // reference so the buffer outlives zip_close, which releases the archive's sources.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_source_keep(buffer);
    for (const auto& [name, text] : parts) {
        // The parts are string constants that live as long as the program, so libzip is asked
        // neither to copy nor to free them.
        zip_source_t* source = zip_source_buffer(archive, text, std::char_traits<char>::length(text), 0);
        zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written into the buffer only here; on failure nothing is returned.
    if (zip_close(archive) != 0)
        throw Exception(QStringLiteral("The blank document could not be built."));
    zip_stat_t status;
    zip_stat_init(&status);
    // The finished archive is read back from the same buffer: its stat gives the size the byte
    // array is sized to.
    zip_source_open(buffer);
    zip_source_stat(buffer, &status);
    QByteArray bytes(static_cast<qsizetype>(status.size), '\0');
    zip_source_read(buffer, bytes.data(), status.size);
    zip_source_close(buffer);
    // Drops the reference kept above.
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

} // namespace scribane::word
