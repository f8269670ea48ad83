// Rows of the nothing-lost table: package.

#include "nothing_lost_cases.h"

namespace scribane::word::test {

std::vector<NothingLostCase> packageCases()
{
    std::vector<NothingLostCase> rows;
    {
        // Text imported through w:altChunk is not searched; the imported
        // document stays in the package as it was.
        NothingLostCase row;
        row.name = "alt_chunk_is_kept";
        row.document = DocxBuilder(para({"one alpha"}) + "<w:altChunk r:id=\"rIdAlt\"/>" + para({"two alpha"}))
                           .related("rIdAlt", "aFChunk", "afchunk.htm", "text/html",
                                    "<html><body><p>chunk alpha</p></body></html>");
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("beta"));
        };
        row.expectedStories = {{1, QStringLiteral("one beta\rtwo beta\r")}};
        row.expectedExport = QStringLiteral("one beta");
        row.contains = {{"word/afchunk.htm", "<p>chunk alpha</p>"}, {"word/document.xml", "<w:altChunk r:id=\"rIdAlt\"/>"}};
        rows.push_back(std::move(row));
    }
    for (const bool aes : {false, true}) {
        // An encrypted entry that no story needs does not stop the save.
        NothingLostCase row;
        row.name = aes ? "encrypted_extra_entry_aes" : "encrypted_extra_entry";
        row.document = DocxBuilder(para({"one alpha"})).encryptedExtra("word/private.bin", "kept private", "pw", aes);
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("beta"));
        };
        row.expectedStories = {{1, QStringLiteral("one beta\r")}};
        // No text export: LibreOffice opens no package that holds an
        // encrypted entry, the original included.
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace scribane::word::test
